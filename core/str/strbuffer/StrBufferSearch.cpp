/*
 * Implements StrBuffer's read-only searches: forward and backward search for one unit, any unit of
 * a set, or a whole text, each with a case-blind twin. It also covers region, prefix and suffix
 * matching and splitting into pieces or words. Every finder returns true on a hit and writes the
 * index through store; a miss returns false. Backward finders count down from backwardBound(from,
 * length_) with i-- > 0, visiting bound - 1 first and 0 last. Single units fold with asciiLower or
 * the set helpers, whole texts compare with plat::text::compareNoCaseN, and the splitters return
 * pooled arrays that the caller owns.
 */
#include "core/str/strbuffer/StrBuffer.h"

#include "core/str/strbuffer/Helpers.h"

namespace s::str::strbuffer {

using namespace detail;

// ---------------------------------------------------------------------------------------
// Searches

bool StrBuffer::indexOfChar(char16_t ch, uint32_t* out, uint32_t from) const {
    // An empty text, or a start at or past the end, finds nothing. findUnit scans from data_ +
    // from up to data_ + length_.
    if (length_ == 0 || from >= length_) return false;
    const char16_t* hit = findUnit(data_ + from, data_ + length_, ch);
    if (!hit) return false;
    store(out, static_cast<uint32_t>(hit - data_));
    return true;
}

bool StrBuffer::indexOfCharNoCase(char16_t ch, uint32_t* out, uint32_t from) const {
    if (length_ == 0 || from >= length_) return false;
    // Both sides are folded with asciiLower before they are compared.
    char16_t folded = asciiLower(ch);
    for (uint32_t i = from; i < length_; ++i) {
        if (asciiLower(data_[i]) == folded) {
            store(out, i);
            return true;
        }
    }
    return false;
}

// A start past the length means the loop never runs.
bool StrBuffer::indexOfAny(const char16_t* set, int32_t n, uint32_t* out, uint32_t from) const {
    uint32_t count = countOf(set, n);
    for (uint32_t i = from; i < length_; ++i) {
        if (inSet(data_[i], set, count)) {
            store(out, i);
            return true;
        }
    }
    return false;
}

bool StrBuffer::indexOfAnyNoCase(const char16_t* set, int32_t n, uint32_t* out, uint32_t from) const {
    uint32_t count = countOf(set, n);
    for (uint32_t i = from; i < length_; ++i) {
        if (inSetNoCase(data_[i], set, count)) {
            store(out, i);
            return true;
        }
    }
    return false;
}

bool StrBuffer::lastIndexOfChar(char16_t ch, uint32_t* out, uint32_t from) const {
    for (uint32_t i = backwardBound(from, length_); i-- > 0;) {
        if (data_[i] == ch) {
            store(out, i);
            return true;
        }
    }
    return false;
}

bool StrBuffer::lastIndexOfCharNoCase(char16_t ch, uint32_t* out, uint32_t from) const {
    char16_t folded = asciiLower(ch);
    for (uint32_t i = backwardBound(from, length_); i-- > 0;) {
        if (asciiLower(data_[i]) == folded) {
            store(out, i);
            return true;
        }
    }
    return false;
}

bool StrBuffer::lastIndexOfAny(const char16_t* set, int32_t n, uint32_t* out, uint32_t from) const {
    uint32_t count = countOf(set, n);
    for (uint32_t i = backwardBound(from, length_); i-- > 0;) {
        if (inSet(data_[i], set, count)) {
            store(out, i);
            return true;
        }
    }
    return false;
}

bool StrBuffer::lastIndexOfAnyNoCase(const char16_t* set, int32_t n, uint32_t* out, uint32_t from) const {
    uint32_t count = countOf(set, n);
    for (uint32_t i = backwardBound(from, length_); i-- > 0;) {
        if (inSetNoCase(data_[i], set, count)) {
            store(out, i);
            return true;
        }
    }
    return false;
}

// A null text or a start past the length fails before anything is measured. A start equal to the
// length is allowed, so an empty text is found there.
bool StrBuffer::indexOf(const char16_t* text, uint32_t* out, uint32_t from) const {
    if (length_ == 0 || !text || from > length_) return false;
    const uint32_t m = wideLength(text);
    if (m == 0) { // the empty text is found where the search starts
        store(out, from);
        return true;
    }
    if (m > length_ - from) return false;
    // Scan for the first unit, then compare the rest: linear, no extra memory.
    const char16_t first = text[0];
    const size_t rest = size_t{m - 1} * sizeof(char16_t);
    // Candidates start at most at `last`, so the whole of `text` fits after them.
    const char16_t* last = data_ + (length_ - m);
    // Example: a length of 5 and m = 2 give last = data_ + 3, so the candidates are 0 to 3. After
    // a failed compare the scan resumes one past the candidate.
    for (const char16_t* p = data_ + from; (p = findUnit(p, last + 1, first)) != nullptr; ++p) {
        if (std::memcmp(p + 1, text + 1, rest) == 0) {
            store(out, static_cast<uint32_t>(p - data_));
            return true;
        }
    }
    return false;
}

bool StrBuffer::indexOfNoCase(const char16_t* text, uint32_t* out, uint32_t from) const {
    store(out, 0);
    uint32_t m = wideLength(text);
    if (length_ == 0 || m == 0) return false;
    uint32_t candidate;
    // Each hit on the folded first unit is checked with regionMatchesNoCase over m units, which
    // also fails when fewer than m units remain. The search then resumes one past that hit.
    while (indexOfCharNoCase(text[0], &candidate, from)) {
        if (regionMatchesNoCase(candidate, text, 0, static_cast<int32_t>(m))) {
            store(out, candidate);
            return true;
        }
        from = candidate + 1;
    }
    return false;
}

bool StrBuffer::lastIndexOf(const char16_t* text, uint32_t* out, uint32_t from) const {
    uint32_t m = wideLength(text);
    uint32_t bound = backwardBound(from, length_);
    if (m == 0 || m > bound) return false;
    // Candidates start at or below bound - m, so the match ends at or before the bound.
    for (uint32_t i = bound - m + 1; i-- > 0;) {
        // Example: bound 5 and m 2 start i at 4, so 3 is the first candidate and its match covers
        // units 3 and 4. The first-unit test skips the full compare at most positions.
        if (data_[i] == text[0] && std::char_traits<char16_t>::compare(data_ + i, text, m) == 0) {
            store(out, i);
            return true;
        }
    }
    return false;
}

bool StrBuffer::lastIndexOfNoCase(const char16_t* text, uint32_t* out, uint32_t from) const {
    uint32_t m = wideLength(text);
    uint32_t bound = backwardBound(from, length_);
    if (m == 0 || m > bound) return false;
    // The folded first unit is a quick filter, and the full check is compareNoCaseN over m units.
    char16_t first = asciiLower(text[0]);
    for (uint32_t i = bound - m + 1; i-- > 0;) {
        if (asciiLower(data_[i]) == first && plat::text::compareNoCaseN(data_ + i, text, m) == 0) {
            store(out, i);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Regions

bool StrBuffer::regionMatches(uint32_t i, const char16_t* text, uint32_t j, int32_t len) const {
    if (!text) return false;
    // With -1 the rest of `text` from j must match (not its whole length: that would read
    // past its end when j > 0) and the region must end with this text.
    uint32_t n = len < 0 ? wideLength(text + j) : static_cast<uint32_t>(len);
    // i and n are checked separately, so i + n cannot wrap.
    if (i > length_ || n > length_ - i) return false;
    if (len < 0 && i + n != length_) return false;
    // n = 0 matches without touching memory.
    return n == 0 || std::memcmp(data_ + i, text + j, size_t{n} * sizeof(char16_t)) == 0;
}

bool StrBuffer::regionMatchesNoCase(uint32_t i, const char16_t* text, uint32_t j, int32_t len) const {
    if (!text) return false;
    uint32_t n = len < 0 ? wideLength(text + j) : static_cast<uint32_t>(len);
    if (i > length_ || n > length_ - i) return false;
    if (len < 0 && i + n != length_) return false;
    return n == 0 || plat::text::compareNoCaseN(data_ + i, text + j, n) == 0;
}

bool StrBuffer::endsWith(const char16_t* text, int32_t len) const {
    // A prefix or suffix longer than this text fails at once. Otherwise the region check runs with
    // an explicit length, so the -1 rule of regionMatches does not apply.
    uint32_t n = countOf(text, len);
    if (length_ < n) return false;
    return regionMatches(length_ - n, text, 0, static_cast<int32_t>(n));
}

bool StrBuffer::endsWithNoCase(const char16_t* text, int32_t len) const {
    uint32_t n = countOf(text, len);
    if (length_ < n) return false;
    return regionMatchesNoCase(length_ - n, text, 0, static_cast<int32_t>(n));
}

bool StrBuffer::startsWith(const char16_t* text, int32_t len) const {
    uint32_t n = countOf(text, len);
    if (length_ < n) return false;
    return regionMatches(0, text, 0, static_cast<int32_t>(n));
}

bool StrBuffer::startsWithNoCase(const char16_t* text, int32_t len) const {
    uint32_t n = countOf(text, len);
    if (length_ < n) return false;
    return regionMatchesNoCase(0, text, 0, static_cast<int32_t>(n));
}

// ---------------------------------------------------------------------------------------
// Splitting

strarray::StrArray* StrBuffer::split(char16_t ch) const {
    // Separators are dropped and empty pieces are skipped, so "a,,b," split on ',' gives "a" and
    // "b". Each piece is a new substring added to the array.
    auto* pieces = thread::take<strarray::StrArray>();
    uint32_t s = 0;
    uint32_t f;
    while (indexOfChar(ch, &f, s)) {
        if (f != s) pieces->add(substring(s, f));
        s = f + 1;
    }
    if (s < length_) pieces->add(substring(s, length_));
    return pieces;
}

strarray::StrArray* StrBuffer::splitWords(bool dropStopWord) const {
    auto* words = thread::take<strarray::StrArray>();
    uint32_t i = 0;
    // Words are runs of units between isWordSeparator units.
    while (i < length_) {
        while (i < length_ && isWordSeparator(data_[i]))
            ++i;
        if (i == length_) break;
        uint32_t start = i;
        while (i < length_ && !isWordSeparator(data_[i]))
            ++i;
        StrBuffer* word = substring(start, i);
        // A word already in the list, compared without regard to case, is released instead of
        // added. The stop-word list is consulted only when dropStopWord is set, and only for a
        // word that reaches the end of the text.
        bool drop = strarray::containsNoCase(words, word, nullptr);
        if (!drop && dropStopWord && i == length_)
            drop = strarray::containsNoCase(stopWords(), word, nullptr);
        if (drop)
            word->release();
        else
            words->add(word);
    }
    return words;
}

} // namespace s::str::strbuffer
