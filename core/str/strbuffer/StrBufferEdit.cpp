/*
 * Implements the editing half of StrBuffer, a growable buffer of UTF-16 units held in data_,
 * length_ and capacity_: trimming, comparing at an offset, appending raw units, narrow text, hex
 * dumps and formatted numbers, replacing, slicing and assigning. Length changes go through
 * putLength, and growth goes through roomFor or reserveExact. An append that cannot get room
 * returns without changing the text. A source that may point into the buffer itself is found again
 * by roomKeeping after a reallocation and copied with memmove. Methods that make new texts take
 * them from the thread pool, and the caller owns them.
 */
#include "core/str/strbuffer/StrBuffer.h"

#include "core/digest/md5/Md5.h"
#include "core/str/strbuffer/Helpers.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace s::str::strbuffer {

using namespace detail;

// ---------------------------------------------------------------------------------------
// Trimming

StrBuffer* StrBuffer::trimRight() {
    return trimRightChars(kWhiteSpace, kWhiteSpaceCount);
}

StrBuffer* StrBuffer::trimRightKeep(uint32_t min) {
    return trimRightCharsKeep(kWhiteSpace, min, kWhiteSpaceCount);
}

// Drops units from the end while they are in the set, whose size comes from countOf(set, n). A
// text made only of set units ends empty.
StrBuffer* StrBuffer::trimRightChars(const char16_t* set, int32_t n) {
    uint32_t count = countOf(set, n);
    while (length_ > 0 && inSet(data_[length_ - 1], set, count))
        putLength(length_ - 1);
    return this;
}

StrBuffer* StrBuffer::trimRightCharsKeep(const char16_t* set, uint32_t min, int32_t n) {
    // With min at or past the length nothing can be trimmed. Otherwise at least min units stay,
    // even when all of them are in the set: "ab  " with min 3 becomes "ab ".
    if (min >= length_) return this;
    uint32_t count = countOf(set, n);
    while (length_ > min && inSet(data_[length_ - 1], set, count))
        putLength(length_ - 1);
    return this;
}

StrBuffer* StrBuffer::trimLeft() {
    return trimLeftChars(kWhiteSpace, kWhiteSpaceCount);
}

StrBuffer* StrBuffer::trimLeftChars(const char16_t* set, int32_t n) {
    uint32_t count = countOf(set, n);
    uint32_t k = 0;
    // k counts the leading set units. The rest of the text is then moved down once, which costs
    // one pass and one move instead of a move per dropped unit.
    while (k < length_ && inSet(data_[k], set, count))
        ++k;
    if (k > 0) {
        std::memmove(data_, data_ + k, size_t{length_ - k} * sizeof(char16_t));
        putLength(length_ - (k));
    }
    return this;
}

// Compares this text from i with text from j, unit by unit, for at most len units. When len is
// negative it runs until a difference or a terminator both sides share. A start past the length
// counts as smaller, and a null text compares as kEmptyText. The result is -1, 0 or 1, taken from
// the first differing unit.
int32_t StrBuffer::compareAt(uint32_t i, const char16_t* text, uint32_t j, int32_t len) const {
    if (i > length_) return -1;
    const char16_t* mine = cStr() + i;
    const char16_t* theirs = text ? text + j : kEmptyText;
    uint32_t limit = len < 0 ? UINT32_MAX : static_cast<uint32_t>(len);
    for (uint32_t k = 0; k < limit; ++k) {
        if (mine[k] != theirs[k]) return mine[k] < theirs[k] ? -1 : 1;
        if (mine[k] == 0) return 0;
    }
    return 0;
}

int32_t StrBuffer::compareAtNoCase(uint32_t i, const char16_t* text, uint32_t j, int32_t len) const {
    if (i > length_) return -1;
    const char16_t* theirs = text ? text + j : kEmptyText;
    // Follows the same rules as compareAt, with the case-blind comparison left to
    // plat::text::compareNoCaseN. A negative len becomes UINT32_MAX.
    return plat::text::compareNoCaseN(cStr() + i, theirs, len < 0 ? UINT32_MAX : static_cast<uint32_t>(len));
}

// ---------------------------------------------------------------------------------------
// Building

// The units may lie in this very buffer: they are found again by offset after a reallocation.
const char16_t* StrBuffer::roomKeeping(const char16_t* units, uint32_t count) {
    // A pointer anywhere up to data_ + capacity_ counts as inside the buffer. The offset is taken
    // before roomFor can move data_.
    const bool own = data_ && units >= data_ && units < data_ + capacity_ + 1;
    const size_t offset = own ? static_cast<size_t>(units - data_) : 0;
    // Null tells the caller that no room could be had, and the buffer is then unchanged.
    if (!roomFor(uint64_t{length_} + count)) return nullptr;
    return own ? data_ + offset : units;
}

StrBuffer* StrBuffer::prepend(const char16_t* units, int32_t n) {
    uint32_t count = countOf(units, n);
    if (count == 0 || !(units = roomKeeping(units, count))) return this;
    // own is tested again against the possibly new data_, because roomKeeping returned a pointer
    // into it whenever the source was inside.
    const bool own = units >= data_ && units < data_ + capacity_ + 1;
    // The text shifts up first to open the gap at the front. Example: prepending its own "bc"
    // (data_ + 1) to "abc" leaves the source at data_ + 3 after the shift, and the result is
    // "bcabc".
    std::memmove(data_ + count, data_, size_t{length_} * sizeof(char16_t));
    if (own) units += count; // the source moved up with the text
    std::memmove(data_, units, size_t{count} * sizeof(char16_t));
    putLength(length_ + count);
    return this;
}

StrBuffer* StrBuffer::appendNarrow(const char* bytes, int32_t n) {
    if (!bytes) return this;
    // A negative n means the bytes run to their terminator.
    uint32_t count = n < 0 ? static_cast<uint32_t>(std::strlen(bytes)) : static_cast<uint32_t>(n);
    if (count == 0 || !roomFor(uint64_t{length_} + count)) return this;
    char16_t* dst = data_ + length_;
    for (uint32_t k = 0; k < count; ++k)
        dst[k] = static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(bytes[k])));
    putLength(length_ + count);
    return this;
}

StrBuffer* StrBuffer::appendChars(const char16_t* units, int32_t n) {
    uint32_t count = countOf(units, n);
    if (count == 0 || !(units = roomKeeping(units, count))) return this;
    // memmove is used because units may lie inside this buffer.
    std::memmove(data_ + length_, units, size_t{count} * sizeof(char16_t));
    putLength(length_ + count);
    return this;
}

// Writes width hex digits per element straight into the reserved tail. The room check is done in
// 64 bits, so count * width cannot wrap there. Signed integers print their unsigned bits of the
// same width, so int16_t -1 gives four digits of FFFF.
template <class T> StrBuffer* StrBuffer::appendHexItems(const T* items, uint32_t count, uint32_t width) {
    if (!items || count == 0 || !roomFor(uint64_t{length_} + uint64_t{count} * width)) return this;
    char16_t* dst = data_ + length_;
    for (uint32_t k = 0; k < count; ++k, dst += width) {
        // A double is written as its two 32-bit words in memory order, the word at the lower
        // address first, 8 digits each.
        if constexpr (sizeof(T) == 8 && std::is_floating_point_v<T>) {
            uint32_t words[2];
            std::memcpy(words, &items[k], sizeof words);
            writeHex(dst, words[0], 8);
            writeHex(dst + 8, words[1], 8);
        } else if constexpr (std::is_floating_point_v<T>) {
            // A float prints its raw bit pattern, not its value.
            uint32_t bits;
            std::memcpy(&bits, &items[k], sizeof bits);
            writeHex(dst, bits, width);
        } else {
            writeHex(dst, static_cast<std::make_unsigned_t<T>>(items[k]), width);
        }
    }
    putLength(length_ + count * width);
    return this;
}

// The hex appends of each element type, with the digits each element takes.
#define S_APPEND_HEX(T, WIDTH)                                                                               \
    StrBuffer* StrBuffer::appendHex(const T* items, uint32_t count) {                                        \
        return appendHexItems(items, count, WIDTH);                                                          \
    }
S_APPEND_HEX(uint64_t, 16)
S_APPEND_HEX(int64_t, 16)
S_APPEND_HEX(uint32_t, 8)
S_APPEND_HEX(int32_t, 8)
S_APPEND_HEX(uint16_t, 4)
S_APPEND_HEX(int16_t, 4)
S_APPEND_HEX(uint8_t, 2)
S_APPEND_HEX(int8_t, 2)
S_APPEND_HEX(float, 8)
S_APPEND_HEX(double, 16)
#undef S_APPEND_HEX

// ---------------------------------------------------------------------------------------
// Replacing

template <bool NoCase> StrBuffer* StrBuffer::replaceImpl(const char16_t* what, const char16_t* with) {
    const uint32_t m = wideLength(what);
    const uint32_t r = wideLength(with);
    // An empty pattern matches everywhere and would never advance: nothing to replace.
    if (m == 0 || length_ < m) return this;
    // find hides the case choice, and both searches start at from.
    auto find = [&](uint32_t from, uint32_t* at) {
        return NoCase ? indexOfNoCase(what, at, from) : indexOf(what, at, from);
    };
    uint32_t f;
    if (!find(0, &f)) return this;

    // 1. Same length: overwrite in place.
    if (m == r) {
        // Each match is overwritten and the search resumes after it, so units just written are
        // never searched again.
        for (;;) {
            std::memcpy(data_ + f, with, size_t{r} * sizeof(char16_t));
            uint32_t next = f + m;
            // The loop stops once fewer than m units remain after the match.
            if (next + m > length_ || !find(next, &f)) break;
        }
        return this;
    }

    // 2. Shrinking: compact in place with a write index w behind the read index s.
    if (r < m) {
        // Units between matches slide down to w, and because r < m, w never passes s. Example:
        // "abXXcd" with "XX" replaced by "Y" gives f = 2, w = 3, s = 4. There is no further match,
        // so "cd" moves to 3 and the text becomes "abYcd".
        std::memcpy(data_ + f, with, size_t{r} * sizeof(char16_t));
        uint32_t w = f + r;
        uint32_t s = f + m;
        while (s + m <= length_ && find(s, &f)) {
            std::memmove(data_ + w, data_ + s, size_t{f - s} * sizeof(char16_t));
            w += f - s;
            std::memcpy(data_ + w, with, size_t{r} * sizeof(char16_t));
            w += r;
            s = f + m;
        }
        // The tail after the last match moves down, and the length shrinks by the total gap s - w.
        std::memmove(data_ + w, data_ + s, size_t{length_ - s} * sizeof(char16_t));
        putLength(length_ - (s - w));
        return this;
    }

    // 3. Growing: build the result in a fresh buffer and take its storage.
    StrBuffer* result = thread::take<StrBuffer>();
    // Room for a fair number of growths at once; more comes by the growth policy.
    result->reserveExact(
        static_cast<uint32_t>(std::min<uint64_t>(uint64_t{length_} + length_ / 2 + r, kMaxLength)));
    // A result that would pass the longest text leaves this text as it was.
    bool whole = true;
    // add appends a run to result and clears whole when appendChars took fewer units than asked,
    // which is how a failed growth shows. The first reservation is 1.5 times the length plus r:
    // for a length of 10 and r = 3 it is 18 units.
    auto add = [&](const char16_t* units, uint32_t n) {
        const uint32_t before = result->length();
        result->appendChars(units, static_cast<int32_t>(n));
        whole = whole && result->length() == before + n;
    };
    add(data_, f);
    add(with, r);
    uint32_t s = f + m;
    // Once whole is false the loop stops, and the partial result is dropped below.
    while (whole && s + m <= length_ && find(s, &f)) {
        add(data_ + s, f - s);
        add(with, r);
        s = f + m;
    }
    add(data_ + s, length_ - s);
    if (!whole) {
        result->release();
        return this;
    }
    // After the swap this buffer holds the new text and result holds the old storage, which goes
    // with result when it is released.
    swapStorage(result);
    result->release();
    return this;
}

StrBuffer* StrBuffer::replace(const char16_t* what, const char16_t* with) {
    return replaceImpl<false>(what, with);
}

StrBuffer* StrBuffer::replaceNoCase(const char16_t* what, const char16_t* with) {
    return replaceImpl<true>(what, with);
}

// ---------------------------------------------------------------------------------------
// New texts

StrBuffer* StrBuffer::clone() const {
    // The copy is sized to the length exactly before the append.
    StrBuffer* copy = thread::take<StrBuffer>();
    copy->reserveExact(length_);
    copy->appendChars(data_, static_cast<int32_t>(length_));
    return copy;
}

StrBuffer* StrBuffer::keepRange(uint32_t i, uint32_t end) {
    // end is clamped to the length, and an empty or inverted range empties the text. Example:
    // keepRange(2, 100) on "abcdef" leaves "cdef".
    uint32_t e = std::min(end, length_);
    if (i >= e) {
        putLength(0);
        return this;
    }
    std::memmove(data_, data_ + i, size_t{e - i} * sizeof(char16_t));
    putLength(e - i);
    return this;
}

StrBuffer* StrBuffer::substring(uint32_t i, uint32_t end) const {
    // A new buffer that stays empty when i is at or past the clamped end.
    StrBuffer* piece = thread::take<StrBuffer>();
    uint32_t e = std::min(end, length_);
    if (i < e) {
        // Exactly the room it needs: pieces are often many and short.
        piece->reserveExact(e - i);
        piece->appendChars(data_ + i, static_cast<int32_t>(e - i));
    }
    return piece;
}

// A hit gives the text before it, without the found unit. No hit gives a new empty buffer. Either
// way the caller owns the result.
template <class Search> StrBuffer* StrBuffer::beforeLastVia(Search search) const {
    uint32_t at;
    if (search(&at)) return substring(0, at);
    return thread::take<StrBuffer>();
}

StrBuffer* StrBuffer::beforeLastChar(char16_t ch, uint32_t from) const {
    return beforeLastVia([&](uint32_t* at) { return lastIndexOfChar(ch, at, from); });
}

StrBuffer* StrBuffer::beforeLastCharNoCase(char16_t ch, uint32_t from) const {
    return beforeLastVia([&](uint32_t* at) { return lastIndexOfCharNoCase(ch, at, from); });
}

StrBuffer* StrBuffer::beforeLastAny(const char16_t* set, int32_t n, uint32_t from) const {
    return beforeLastVia([&](uint32_t* at) { return lastIndexOfAny(set, n, at, from); });
}

StrBuffer* StrBuffer::beforeLastAnyNoCase(const char16_t* set, int32_t n, uint32_t from) const {
    return beforeLastVia([&](uint32_t* at) { return lastIndexOfAnyNoCase(set, n, at, from); });
}

StrBuffer* StrBuffer::beforeLast(const char16_t* text, uint32_t from) const {
    return beforeLastVia([&](uint32_t* at) { return lastIndexOf(text, at, from); });
}

StrBuffer* StrBuffer::beforeLastNoCase(const char16_t* text, uint32_t from) const {
    return beforeLastVia([&](uint32_t* at) { return lastIndexOfNoCase(text, at, from); });
}

// Hashes the raw units, two bytes each in memory order, with digester or, when it is null, with a
// pooled Md5 released afterwards. An empty text still reaches finish. The return value is what
// digester->result reports for out and size.
uint32_t StrBuffer::digest(digest::IDigester* digester, void* out, uint32_t size) const {
    digest::md5::Md5* own = nullptr;
    if (!digester) digester = own = thread::take<digest::md5::Md5>();
    if (length_ > 0) digester->update(data_, length_ * 2);
    digester->finish();
    uint32_t written = digester->result(out, size);
    if (own) own->release();
    return written;
}

StrBuffer* StrBuffer::appendAscii(const char* text) {
    return appendNarrow(text, -1);
}

// count is what a formatter wrote, and zero or less appends nothing. Room for at least kNumberRoom
// units is asked for, then each byte is widened as unsigned.
StrBuffer* StrBuffer::appendNumber(const char* narrow, int32_t count) {
    if (count <= 0 || !roomFor(uint64_t{length_} + std::max(kNumberRoom, static_cast<uint32_t>(count))))
        return this;
    char16_t* dst = data_ + length_;
    for (int32_t k = 0; k < count; ++k)
        dst[k] = static_cast<char16_t>(static_cast<unsigned char>(narrow[k]));
    putLength(length_ + static_cast<uint32_t>(count));
    return this;
}

namespace {

// std::to_chars writes no terminator, so the length is the distance to the end pointer it returns.
// The 24-char buffer holds any 64-bit value with its sign.
template <class T> int32_t formatInteger(char* buffer, size_t size, T value) {
    auto result = std::to_chars(buffer, buffer + size, value);
    return static_cast<int32_t>(result.ptr - buffer);
}

// "%f" of the C library in the C locale: the widest double needs 317 characters.
int32_t formatFixed(char* buffer, size_t size, double value) {
    // uselocale switches only the calling thread to the C locale, so the decimal separator is a
    // point, and the previous locale is restored afterwards. snprintf returns the length it
    // wanted, so a negative result becomes 0 and a cut one becomes size - 1.
    locale_t previous = uselocale(cLocale());
    int n = std::snprintf(buffer, size, "%f", value);
    uselocale(previous);
    return n < 0 ? 0 : std::min(n, static_cast<int>(size) - 1);
}

} // namespace

// Unsigned 64-bit values print signed, as the 64-bit format always did.
// Integers are formatted in their own width; the narrower types through a wider one.
#define S_APPEND_INTEGER(T)                                                                                  \
    StrBuffer* StrBuffer::append(T v) {                                                                      \
        char b[24];                                                                                          \
        return appendNumber(b, formatInteger(b, sizeof b, v));                                               \
    }
#define S_APPEND_AS(T, WIDER)                                                                                \
    StrBuffer* StrBuffer::append(T v) {                                                                      \
        return append(static_cast<WIDER>(v));                                                                \
    }
S_APPEND_INTEGER(int64_t)
S_APPEND_INTEGER(uint32_t)
S_APPEND_INTEGER(int32_t)
// Unsigned 64-bit values are written as the signed value of the same bits.
S_APPEND_AS(uint64_t, int64_t)
S_APPEND_AS(uint16_t, uint32_t)
S_APPEND_AS(uint8_t, uint32_t)
S_APPEND_AS(int16_t, int32_t)
S_APPEND_AS(int8_t, int32_t)
S_APPEND_AS(float, double)
#undef S_APPEND_AS
#undef S_APPEND_INTEGER
StrBuffer* StrBuffer::append(double v) {
    // 400 chars cover the 317 of the widest "%f" output plus its terminator.
    char b[400];
    return appendNumber(b, formatFixed(b, sizeof b, v));
}

// A null other appends nothing.
StrBuffer* StrBuffer::append(const IStr* other) {
    if (!other) return this;
    return appendChars(other->data(), static_cast<int32_t>(other->length()));
}

StrBuffer* StrBuffer::append(const char16_t* text) {
    return appendChars(text, -1);
}

// Empties this text, then formats into the shared scratch buffer under the scratch lock and copies
// the result back with assign. The lock stays held until the return, so another thread cannot
// overwrite scratch before the copy.
template <class Fn> StrBuffer* StrBuffer::assignVia(Fn appendTo) {
    putLength(0);
    thread::ObjLocker& locker = scratchLocker();
    thread::ObjLocker::Scope hold(locker);
    auto* scratch = static_cast<StrBuffer*>(static_cast<base::IObject*>(locker.guarded));
    scratch->reserveExact(kNumberRoom);
    scratch->clear();
    appendTo(scratch);
    return assign(scratch);
}

// The number assignments: the number is written through the shared scratch buffer.
#define S_ASSIGN_NUMBER(T)                                                                                   \
    StrBuffer* StrBuffer::assign(T v) {                                                                      \
        return assignVia([v](StrBuffer* s) { s->append(v); });                                               \
    }
S_ASSIGN_NUMBER(int64_t)
S_ASSIGN_NUMBER(uint64_t)
S_ASSIGN_NUMBER(uint32_t)
S_ASSIGN_NUMBER(uint16_t)
S_ASSIGN_NUMBER(uint8_t)
S_ASSIGN_NUMBER(int32_t)
S_ASSIGN_NUMBER(int16_t)
S_ASSIGN_NUMBER(int8_t)
S_ASSIGN_NUMBER(float)
S_ASSIGN_NUMBER(double)
#undef S_ASSIGN_NUMBER

StrBuffer* StrBuffer::assign(const IStr* other) {
    // Self-assignment keeps the text. Otherwise the length is cleared first, so a null or empty
    // source leaves this text empty.
    if (other == this) return this;
    putLength(0);
    if (!other || other->length() == 0) return this;
    reserveExact(other->length());
    std::memcpy(data_, other->data(), size_t{other->length()} * sizeof(char16_t));
    putLength(other->length());
    return this;
}

StrBuffer* StrBuffer::assign(const char16_t* text) {
    uint32_t n = wideLength(text);
    // The text may be this buffer's own (assign(s->cStr())): move, not copy.
    bool own = data_ && text >= data_ && text < data_ + capacity_ + 1;
    // When text points into this buffer, its tail becomes the whole text: assign(cStr() + 2) on
    // "abcd" gives "cd". The ranges can overlap, which is why memmove is used.
    if (own) {
        std::memmove(data_, text, size_t{n} * sizeof(char16_t));
        putLength(n);
        return this;
    }
    putLength(0);
    if (n == 0) return this;
    reserveExact(n);
    std::memcpy(data_, text, size_t{n} * sizeof(char16_t));
    putLength(n);
    return this;
}

} // namespace s::str::strbuffer
