#include "core/str/strbuffer/StrBuffer.h"

#include "core/col/_array/ArrayBase.h"
#include "core/col/_array/ArrayU08.h"
#include "core/digest/md5/Md5.h"
#include "core/str/strarray/StrArray.h"
#include "core/str/strbuffer/Iterator.h"
#include "core/system/codepage/CodePage.h"
#include "core/thread/ObjLocker.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <string_view>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace s::str::strbuffer {

namespace {

constexpr char16_t kEmptyText[1] = {0};
// Space, line feed, ideographic space, tab, carriage return.
constexpr char16_t kWhiteSpace[] = {0x20, 0x0A, 0x3000, 0x09, 0x0D};
constexpr int32_t kWhiteSpaceCount = 5;
// Room a number append reserves (the widest integer needs 20 units; "%f" may need more).
constexpr uint32_t kNumberRoom = 256;

inline char16_t asciiLower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}
inline char16_t asciiUpper(char16_t c) {
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

inline uint32_t wideLength(const char16_t* text) {
    return text ? static_cast<uint32_t>(std::char_traits<char16_t>::length(text)) : 0;
}

inline uint32_t countOf(const char16_t* text, int32_t n) {
    return n < 0 ? wideLength(text) : static_cast<uint32_t>(n);
}

inline bool inSet(char16_t c, const char16_t* set, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k)
        if (set[k] == c) return true;
    return false;
}

inline bool inSetNoCase(char16_t c, const char16_t* set, uint32_t n) {
    c = asciiLower(c);
    for (uint32_t k = 0; k < n; ++k)
        if (asciiLower(set[k]) == c) return true;
    return false;
}

inline void store(uint32_t* out, uint32_t value) {
    if (out) *out = value;
}

// The bound below which backward searches look: kEnd means the whole text.
inline uint32_t backwardBound(uint32_t from, uint32_t length) {
    return from == IStr::kEnd ? length : std::min(from, length);
}

// Hex digit value of a unit, -1 for a unit that is not one.
inline int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

constexpr char kHexDigits[] = "0123456789abcdef";

inline void writeHex(char16_t* dst, uint64_t value, uint32_t width) {
    for (uint32_t k = width; k-- > 0;) {
        dst[k] = static_cast<char16_t>(kHexDigits[value & 0xF]);
        value >>= 4;
    }
}

// Floating-point text always uses the C locale's '.' whatever the process locale is.
locale_t cLocale() {
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Shared scratch buffer of the number-assigning operations.
thread::ObjLocker& scratchLocker() {
    // Never destroyed: texts may be assigned from other static destructors at exit.
    static thread::ObjLocker& locker = []() -> thread::ObjLocker& {
        auto* l = new thread::ObjLocker();
        l->guarded = static_cast<base::IObject*>(thread::take<StrBuffer>());
        l->freeFn = [](void* p) { static_cast<StrBuffer*>(static_cast<base::IObject*>(p))->release(); };
        return *l;
    }();
    return locker;
}

// Room for `extra` more bytes after the count of a byte array: exact when replacing,
// the growth policy when appending. The count is unchanged.
void ensureByteRoom(col::_array::ArrayU08* bytes, uint32_t extra, bool append) {
    uint32_t count = bytes->count();
    uint64_t wanted64 = uint64_t{count} + extra;
    uint32_t wanted = wanted64 > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(wanted64);
    if (bytes->capacity() >= wanted) return;
    uint32_t target = wanted;
    if (append) target = col::_array::ArrayBase::grownCapacity(bytes->capacity(), wanted);
    bytes->setCount(target);
    bytes->setCount(count);
}

bool isUtf16(int32_t codePage) {
    return codePage == plat::text::kCodePageUtf16 || codePage == plat::text::kCodePageUtf16Be;
}

// Filled once, on first use (thread-safe as a static's initialisation); kept until the
// process ends so that splitting still works from other static destructors.
const strarray::StrArray* stopWords() {
    static const strarray::StrArray* words = [] {
        auto* list = new strarray::StrArray();
        for (const char16_t* w : {u"the", u"of", u"and"})
            strarray::addText(list, w);
        return list;
    }();
    return words;
}

// Units that separate words: below 0x100 everything but letters, digits, '+', '-', '%';
// above, the ideographic space and the CJK punctuation that ends or brackets words.
bool isWordSeparator(char16_t c) {
    if (c < 0x100) {
        bool wordUnit = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                        c == u'+' || c == u'-' || c == u'%';
        return !wordUnit;
    }
    switch (c) {
    case 0x3000:
    case 0x3001:
    case 0x3002:
    case 0x300C:
    case 0x300D:
    case 0x3010:
    case 0x3011:
    case 0xFF08:
    case 0xFF09:
        return true;
    default:
        return false;
    }
}

// Decimal parse with the C library's rules for leading white space and sign; the value
// saturates at the 64-bit range.
int64_t parseDecimal(const char16_t* p, uint32_t n) {
    uint32_t i = 0;
    while (i < n && (p[i] == u' ' || (p[i] >= u'\t' && p[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < n && (p[i] == u'+' || p[i] == u'-')) negative = p[i++] == u'-';
    uint64_t value = 0;
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    bool saturated = false;
    for (; i < n && p[i] >= u'0' && p[i] <= u'9'; ++i) {
        uint32_t digit = p[i] - u'0';
        if (saturated || value > (limit - digit) / 10) {
            saturated = true;
            continue;
        }
        value = value * 10 + digit;
    }
    if (saturated) value = limit;
    return negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
}

// The first unit equal to ch in [p, end), or null. Eight units at a time where the
// processor offers 128-bit compares; searches are the bulk of replace and split.
const char16_t* findUnit(const char16_t* p, const char16_t* end, char16_t ch) {
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(ch));
    for (; end - p >= 8; p += 8) {
        __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(block, wanted));
        if (mask != 0) return p + (__builtin_ctz(static_cast<unsigned>(mask)) / 2);
    }
#endif
    for (; p < end; ++p)
        if (*p == ch) return p;
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Storage

StrBuffer::~StrBuffer() {
    std::free(data_);
}

void StrBuffer::reallocate(uint32_t newCapacity) {
    // One spare unit so a terminator always fits after a full text.
    auto* fresh = static_cast<char16_t*>(std::malloc((size_t{newCapacity} + 1) * sizeof(char16_t)));
    // Out of memory: stopping here is better than writing through a null block.
    if (!fresh) std::abort();
    if (data_ && length_) std::memcpy(fresh, data_, size_t{length_} * sizeof(char16_t));
    std::free(data_);
    data_ = fresh;
    capacity_ = newCapacity;
}

char16_t* StrBuffer::terminate() const {
    if (length_ == 0) return nullptr;
    data_[length_] = 0;
    return data_;
}

void StrBuffer::reserveExact(uint32_t n) {
    if (capacity_ < n) reallocate(n);
}

void StrBuffer::grow() {
    uint32_t next = col::_array::ArrayBase::growStep(capacity_);
    if (next > capacity_) reallocate(next);
}

void StrBuffer::reserve(uint32_t n) {
    if (capacity_ < n) reallocate(col::_array::ArrayBase::grownCapacity(capacity_, n));
}

void StrBuffer::clear() {
    length_ = 0;
    position_ = 0;
}

void StrBuffer::releaseStorage() {
    std::free(data_);
    data_ = nullptr;
    capacity_ = 0;
    length_ = 0;
    position_ = 0;
}

const char16_t* StrBuffer::cStr() const {
    if (length_ == 0) return kEmptyText;
    return terminate();
}

void StrBuffer::swapStorage(StrBuffer* other) {
    std::swap(data_, other->data_);
    std::swap(length_, other->length_);
    std::swap(capacity_, other->capacity_);
}

// ---------------------------------------------------------------------------------------
// Case and units

uint32_t StrBuffer::reverse() {
    uint32_t swaps = length_ / 2;
    for (uint32_t i = 0; i < swaps; ++i)
        std::swap(data_[i], data_[length_ - 1 - i]);
    return swaps;
}

StrBuffer* StrBuffer::toLowerCase() {
    if (length_ == 0) return this;
    terminate();
    plat::text::toLower(data_, static_cast<int32_t>(length_));
    return this;
}

StrBuffer* StrBuffer::toUpperCase() {
    if (length_ == 0) return this;
    terminate();
    plat::text::toUpper(data_, static_cast<int32_t>(length_));
    return this;
}

StrBuffer* StrBuffer::capitalize() {
    toLowerCase();
    if (length_ > 0 && data_[0] >= u'a' && data_[0] <= u'z') data_[0] = static_cast<char16_t>(data_[0] - 32);
    return this;
}

char16_t StrBuffer::charAtLower(uint32_t i) const {
    return asciiLower(data_[i]);
}

char16_t StrBuffer::charAtUpper(uint32_t i) const {
    return asciiUpper(data_[i]);
}

// ---------------------------------------------------------------------------------------
// Searches

bool StrBuffer::indexOfChar(char16_t ch, uint32_t* out, uint32_t from) const {
    if (length_ == 0 || from >= length_) return false;
    const char16_t* hit = findUnit(data_ + from, data_ + length_, ch);
    if (!hit) return false;
    store(out, static_cast<uint32_t>(hit - data_));
    return true;
}

bool StrBuffer::indexOfCharNoCase(char16_t ch, uint32_t* out, uint32_t from) const {
    if (length_ == 0 || from >= length_) return false;
    char16_t folded = asciiLower(ch);
    for (uint32_t i = from; i < length_; ++i) {
        if (asciiLower(data_[i]) == folded) {
            store(out, i);
            return true;
        }
    }
    return false;
}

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
    if (i > length_ || n > length_ - i) return false;
    if (len < 0 && i + n != length_) return false;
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
// Trimming

StrBuffer* StrBuffer::trimRight() {
    return trimRightChars(kWhiteSpace, kWhiteSpaceCount);
}

StrBuffer* StrBuffer::trimRightKeep(uint32_t min) {
    return trimRightCharsKeep(kWhiteSpace, min, kWhiteSpaceCount);
}

StrBuffer* StrBuffer::trimRightChars(const char16_t* set, int32_t n) {
    uint32_t count = countOf(set, n);
    while (length_ > 0 && inSet(data_[length_ - 1], set, count))
        --length_;
    return this;
}

StrBuffer* StrBuffer::trimRightCharsKeep(const char16_t* set, uint32_t min, int32_t n) {
    if (min >= length_) return this;
    uint32_t count = countOf(set, n);
    while (length_ > min && inSet(data_[length_ - 1], set, count))
        --length_;
    return this;
}

StrBuffer* StrBuffer::trimLeft() {
    return trimLeftChars(kWhiteSpace, kWhiteSpaceCount);
}

StrBuffer* StrBuffer::trimLeftChars(const char16_t* set, int32_t n) {
    uint32_t count = countOf(set, n);
    uint32_t k = 0;
    while (k < length_ && inSet(data_[k], set, count))
        ++k;
    if (k > 0) {
        std::memmove(data_, data_ + k, size_t{length_ - k} * sizeof(char16_t));
        length_ -= k;
    }
    return this;
}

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
    return plat::text::compareNoCaseN(cStr() + i, theirs, len < 0 ? UINT32_MAX : static_cast<uint32_t>(len));
}

// ---------------------------------------------------------------------------------------
// Building

StrBuffer* StrBuffer::prepend(const char16_t* units, int32_t n) {
    uint32_t count = countOf(units, n);
    if (count == 0) return this;
    // The units may lie in this very buffer: keep them by offset across a reallocation.
    bool own = data_ && units >= data_ && units < data_ + capacity_ + 1;
    size_t offset = own ? static_cast<size_t>(units - data_) : 0;
    if (count == 1 && length_ == capacity_)
        grow();
    else
        reserve(length_ + count);
    if (own) units = data_ + offset;
    std::memmove(data_ + count, data_, size_t{length_} * sizeof(char16_t));
    if (own && units >= data_) units += count; // the source moved up with the text
    std::memmove(data_, units, size_t{count} * sizeof(char16_t));
    length_ += count;
    return this;
}

StrBuffer* StrBuffer::appendNarrow(const char* bytes, int32_t n) {
    if (!bytes) return this;
    uint32_t count = n < 0 ? static_cast<uint32_t>(std::strlen(bytes)) : static_cast<uint32_t>(n);
    if (count == 0) return this;
    reserve(length_ + count);
    char16_t* dst = data_ + length_;
    for (uint32_t k = 0; k < count; ++k)
        dst[k] = static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(bytes[k])));
    length_ += count;
    return this;
}

StrBuffer* StrBuffer::appendChars(const char16_t* units, int32_t n) {
    uint32_t count = countOf(units, n);
    if (count == 0) return this;
    bool own = data_ && units >= data_ && units < data_ + capacity_ + 1;
    size_t offset = own ? static_cast<size_t>(units - data_) : 0;
    reserve(length_ + count);
    if (own) units = data_ + offset;
    std::memmove(data_ + length_, units, size_t{count} * sizeof(char16_t));
    length_ += count;
    return this;
}

template <class T> StrBuffer* StrBuffer::appendHexItems(const T* items, uint32_t count, uint32_t width) {
    if (!items || count == 0) return this;
    reserve(length_ + count * width);
    char16_t* dst = data_ + length_;
    for (uint32_t k = 0; k < count; ++k, dst += width) {
        if constexpr (sizeof(T) == 8 && std::is_floating_point_v<T>) {
            uint32_t words[2];
            std::memcpy(words, &items[k], sizeof words);
            writeHex(dst, words[0], 8);
            writeHex(dst + 8, words[1], 8);
        } else if constexpr (std::is_floating_point_v<T>) {
            uint32_t bits;
            std::memcpy(&bits, &items[k], sizeof bits);
            writeHex(dst, bits, width);
        } else {
            writeHex(dst, static_cast<std::make_unsigned_t<T>>(items[k]), width);
        }
    }
    length_ += count * width;
    return this;
}

StrBuffer* StrBuffer::appendHex(const uint64_t* items, uint32_t count) {
    return appendHexItems(items, count, 16);
}
StrBuffer* StrBuffer::appendHex(const int64_t* items, uint32_t count) {
    return appendHexItems(items, count, 16);
}
StrBuffer* StrBuffer::appendHex(const uint32_t* items, uint32_t count) {
    return appendHexItems(items, count, 8);
}
StrBuffer* StrBuffer::appendHex(const int32_t* items, uint32_t count) {
    return appendHexItems(items, count, 8);
}
StrBuffer* StrBuffer::appendHex(const uint16_t* items, uint32_t count) {
    return appendHexItems(items, count, 4);
}
StrBuffer* StrBuffer::appendHex(const int16_t* items, uint32_t count) {
    return appendHexItems(items, count, 4);
}
StrBuffer* StrBuffer::appendHex(const uint8_t* items, uint32_t count) {
    return appendHexItems(items, count, 2);
}
StrBuffer* StrBuffer::appendHex(const int8_t* items, uint32_t count) {
    return appendHexItems(items, count, 2);
}
StrBuffer* StrBuffer::appendHex(const float* items, uint32_t count) {
    return appendHexItems(items, count, 8);
}
StrBuffer* StrBuffer::appendHex(const double* items, uint32_t count) {
    return appendHexItems(items, count, 16);
}

// ---------------------------------------------------------------------------------------
// Replacing

template <bool NoCase> StrBuffer* StrBuffer::replaceImpl(const char16_t* what, const char16_t* with) {
    const uint32_t m = wideLength(what);
    const uint32_t r = wideLength(with);
    // An empty pattern matches everywhere and would never advance: nothing to replace.
    if (m == 0 || length_ < m) return this;
    auto find = [&](uint32_t from, uint32_t* at) {
        return NoCase ? indexOfNoCase(what, at, from) : indexOf(what, at, from);
    };
    uint32_t f;
    if (!find(0, &f)) return this;

    // 1. Same length: overwrite in place.
    if (m == r) {
        for (;;) {
            std::memcpy(data_ + f, with, size_t{r} * sizeof(char16_t));
            uint32_t next = f + m;
            if (next + m > length_ || !find(next, &f)) break;
        }
        return this;
    }

    // 2. Shrinking: compact in place with a write index w behind the read index s.
    if (r < m) {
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
        std::memmove(data_ + w, data_ + s, size_t{length_ - s} * sizeof(char16_t));
        length_ -= s - w;
        return this;
    }

    // 3. Growing: build the result in a fresh buffer and take its storage.
    StrBuffer* result = thread::take<StrBuffer>();
    // Room for a fair number of growths at once; more comes by the growth policy.
    result->reserveExact(length_ + length_ / 2 + r);
    result->appendChars(data_, static_cast<int32_t>(f))->appendChars(with, static_cast<int32_t>(r));
    uint32_t s = f + m;
    while (s + m <= length_ && find(s, &f)) {
        result->appendChars(data_ + s, static_cast<int32_t>(f - s))
            ->appendChars(with, static_cast<int32_t>(r));
        s = f + m;
    }
    result->appendChars(data_ + s, static_cast<int32_t>(length_ - s));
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
    StrBuffer* copy = thread::take<StrBuffer>();
    copy->reserveExact(length_);
    copy->appendChars(data_, static_cast<int32_t>(length_));
    return copy;
}

StrBuffer* StrBuffer::keepRange(uint32_t i, uint32_t end) {
    uint32_t e = std::min(end, length_);
    if (i >= e) {
        length_ = 0;
        return this;
    }
    std::memmove(data_, data_ + i, size_t{e - i} * sizeof(char16_t));
    length_ = e - i;
    return this;
}

StrBuffer* StrBuffer::substring(uint32_t i, uint32_t end) const {
    StrBuffer* piece = thread::take<StrBuffer>();
    uint32_t e = std::min(end, length_);
    if (i < e) {
        // Exactly the room it needs: pieces are often many and short.
        piece->reserveExact(e - i);
        piece->appendChars(data_ + i, static_cast<int32_t>(e - i));
    }
    return piece;
}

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

uint32_t StrBuffer::digest(digest::IDigester* digester, void* out, uint32_t size) const {
    digest::md5::Md5* own = nullptr;
    if (!digester) digester = own = thread::take<digest::md5::Md5>();
    if (length_ > 0) digester->update(data_, length_ * 2);
    digester->finish();
    uint32_t written = digester->result(out, size);
    if (own) own->release();
    return written;
}

// ---------------------------------------------------------------------------------------
// Conversions

col::_array::ArrayU08* StrBuffer::encode(int32_t codePage, ArrayU08* bytes, bool append,
                                         bool countZero) const {
    if (!bytes) bytes = thread::take<col::_array::ArrayU08>();
    if (!append) bytes->setCount(0);
    const uint32_t start = bytes->count();
    uint32_t written = 0;
    if (isUtf16(codePage)) {
        ensureByteRoom(bytes, length_ * 2 + 2, append);
        uint8_t* dst = bytes->data() + start;
        if (codePage == plat::text::kCodePageUtf16) {
            if (length_) std::memcpy(dst, data_, size_t{length_} * 2);
        } else {
            for (uint32_t k = 0; k < length_; ++k) {
                dst[2 * k] = static_cast<uint8_t>(data_[k] >> 8);
                dst[2 * k + 1] = static_cast<uint8_t>(data_[k] & 0xFF);
            }
        }
        written = length_ * 2;
    } else {
        // Three bytes a unit holds any UTF-8 text; code pages with longer sequences
        // (GB18030, the ISO-2022 family) report the size they need and get it.
        uint32_t room = length_ * 3 + 2;
        ensureByteRoom(bytes, room, append);
        int32_t needed =
            plat::text::fromWide(codePage, data_, static_cast<int32_t>(length_),
                                 reinterpret_cast<char*>(bytes->data() + start), static_cast<int32_t>(room));
        if (needed > static_cast<int32_t>(room)) {
            room = static_cast<uint32_t>(needed) + 2;
            ensureByteRoom(bytes, room, append);
            needed = plat::text::fromWide(codePage, data_, static_cast<int32_t>(length_),
                                          reinterpret_cast<char*>(bytes->data() + start),
                                          static_cast<int32_t>(room));
        }
        written = needed > 0 ? static_cast<uint32_t>(needed) : 0;
    }
    // Room for the data and its terminator was made above. UTF-16 text gets a whole
    // 16-bit terminator, of which only the first byte is counted by the plain forms, so a
    // reader that looks for a zero unit stops inside the array.
    uint8_t* end = bytes->data() + start + written;
    end[0] = 0;
    if (isUtf16(codePage)) end[1] = 0;
    bytes->setCount(start + written + (countZero ? 1 : 0));
    return bytes;
}

StrBuffer* StrBuffer::decode(int32_t codePage, const void* bytes, bool append, int32_t byteLen) {
    if (!append) length_ = 0;
    if (!bytes) return this;
    const auto* src = static_cast<const uint8_t*>(bytes);
    uint32_t count;
    if (byteLen >= 0) {
        count = static_cast<uint32_t>(byteLen);
    } else if (isUtf16(codePage)) {
        uint32_t k = 0;
        while (src[2 * k] != 0 || src[2 * k + 1] != 0)
            ++k;
        count = 2 * k;
    } else {
        count = static_cast<uint32_t>(std::strlen(reinterpret_cast<const char*>(src)));
    }
    if (count == 0) return this;

    auto makeRoom = [&](uint32_t units) {
        if (append)
            reserve(length_ + units);
        else
            reserveExact(length_ + units);
    };
    if (isUtf16(codePage)) {
        uint32_t units = count / 2;
        makeRoom(units);
        if (codePage == plat::text::kCodePageUtf16) {
            std::memcpy(data_ + length_, src, size_t{units} * 2);
        } else {
            for (uint32_t k = 0; k < units; ++k)
                data_[length_ + k] = static_cast<char16_t>((src[2 * k] << 8) | src[2 * k + 1]);
        }
        length_ += units;
        return this;
    }
    // A byte never yields more than one unit in the code pages we convert; the size the
    // platform reports is still honoured, so the storage is never overrun.
    uint32_t room = count;
    makeRoom(room);
    int32_t produced =
        plat::text::toWide(codePage, reinterpret_cast<const char*>(src), static_cast<int32_t>(count),
                           data_ + length_, static_cast<int32_t>(room));
    if (produced > static_cast<int32_t>(room)) {
        room = static_cast<uint32_t>(produced);
        makeRoom(room);
        produced =
            plat::text::toWide(codePage, reinterpret_cast<const char*>(src), static_cast<int32_t>(count),
                               data_ + length_, static_cast<int32_t>(room));
    }
    if (produced > 0) length_ += static_cast<uint32_t>(produced);
    return this;
}

col::_array::ArrayU08* StrBuffer::toUtf8(ArrayU08* bytes, bool append) const {
    return encode(plat::text::kCodePageUtf8, bytes, append, true);
}

col::_array::ArrayU08* StrBuffer::toUtf8Raw(ArrayU08* bytes, bool append) const {
    return encode(plat::text::kCodePageUtf8, bytes, append, false);
}

StrBuffer* StrBuffer::fromUtf8(const char* text, bool append, int32_t byteLen) {
    return decode(plat::text::kCodePageUtf8, text, append, byteLen);
}

col::_array::ArrayU08* StrBuffer::toCodePage(const CodePage* codePage, ArrayU08* bytes, bool append) const {
    return encode(codePage ? codePage->number : 0, bytes, append, true);
}

col::_array::ArrayU08* StrBuffer::toCodePageRaw(const CodePage* codePage, ArrayU08* bytes,
                                                bool append) const {
    return encode(codePage ? codePage->number : 0, bytes, append, false);
}

StrBuffer* StrBuffer::fromCodePage(const CodePage* codePage, const void* bytes, bool append,
                                   int32_t byteLen) {
    return decode(codePage ? codePage->number : 0, bytes, append, byteLen);
}

col::_array::ArrayU08* StrBuffer::toOem(ArrayU08* bytes, bool append) const {
    return encode(plat::text::oemCodePage(), bytes, append, true);
}

col::_array::ArrayU08* StrBuffer::toOemRaw(ArrayU08* bytes, bool append) const {
    return encode(plat::text::oemCodePage(), bytes, append, false);
}

StrBuffer* StrBuffer::fromOem(const char* text, bool append, int32_t byteLen) {
    return decode(plat::text::oemCodePage(), text, append, byteLen);
}

// ---------------------------------------------------------------------------------------
// Numbers

int32_t StrBuffer::toInt() const {
    int64_t v = parseDecimal(data_, length_);
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

int64_t StrBuffer::toInt64() const {
    return parseDecimal(data_, length_);
}

float StrBuffer::toFloat() const {
    // Narrow copy for the C library; a unit beyond ASCII ends the number like any
    // other character that cannot belong to it.
    std::string narrow(length_, '\0');
    for (uint32_t k = 0; k < length_; ++k)
        narrow[k] = data_[k] < 0x80 ? static_cast<char>(data_[k]) : '\x01';
    return static_cast<float>(strtod_l(narrow.c_str(), nullptr, cLocale()));
}

bool StrBuffer::isHex() const {
    if (length_ == 0) return false;
    for (uint32_t k = 0; k < length_; ++k)
        if (hexValue(data_[k]) < 0) return false;
    return true;
}

uint32_t StrBuffer::hexDigitAt(uint32_t i) const {
    int v = hexValue(data_[i]);
    return v < 0 ? 0 : static_cast<uint32_t>(v);
}

col::_array::ArrayU08* StrBuffer::hexToBytes(ArrayU08* bytes, bool append) const {
    if (!bytes) bytes = thread::take<col::_array::ArrayU08>();
    if (!append) bytes->setCount(0);
    uint32_t n = length_ / 2;
    uint32_t start = bytes->count();
    bytes->setCount(start + n);
    uint8_t* dst = bytes->data() + start;
    for (uint32_t k = 0; k < n; ++k)
        dst[k] = static_cast<uint8_t>(hexDigitAt(2 * k) * 16 + hexDigitAt(2 * k + 1));
    return bytes;
}

bool StrBuffer::isInteger() const {
    if (length_ == 0) return false;
    for (uint32_t k = 0; k < length_; ++k) {
        char16_t c = data_[k];
        if (c >= u'0' && c <= u'9') continue;
        if (k == 0 && c == u'-' && length_ > 1) continue;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Splitting

strarray::StrArray* StrBuffer::split(char16_t ch) const {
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
    while (i < length_) {
        while (i < length_ && isWordSeparator(data_[i]))
            ++i;
        if (i == length_) break;
        uint32_t start = i;
        while (i < length_ && !isWordSeparator(data_[i]))
            ++i;
        StrBuffer* word = substring(start, i);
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

StrBuffer* StrBuffer::appendAscii(const char* text) {
    return appendNarrow(text, -1);
}

StrBuffer* StrBuffer::appendNumber(const char* narrow, int32_t count) {
    if (count <= 0) return this;
    reserve(length_ + std::max(kNumberRoom, static_cast<uint32_t>(count)));
    char16_t* dst = data_ + length_;
    for (int32_t k = 0; k < count; ++k)
        dst[k] = static_cast<char16_t>(static_cast<unsigned char>(narrow[k]));
    length_ += static_cast<uint32_t>(count);
    return this;
}

namespace {

template <class T> int32_t formatInteger(char* buffer, size_t size, T value) {
    auto result = std::to_chars(buffer, buffer + size, value);
    return static_cast<int32_t>(result.ptr - buffer);
}

// "%f" of the C library in the C locale: the widest double needs 317 characters.
int32_t formatFixed(char* buffer, size_t size, double value) {
    locale_t previous = uselocale(cLocale());
    int n = std::snprintf(buffer, size, "%f", value);
    uselocale(previous);
    return n < 0 ? 0 : std::min(n, static_cast<int>(size) - 1);
}

} // namespace

// Unsigned 64-bit values print signed, as the 64-bit format always did.
StrBuffer* StrBuffer::append(int64_t v) {
    char b[24];
    return appendNumber(b, formatInteger(b, sizeof b, v));
}
StrBuffer* StrBuffer::append(uint64_t v) {
    return append(static_cast<int64_t>(v));
}
StrBuffer* StrBuffer::append(uint32_t v) {
    char b[24];
    return appendNumber(b, formatInteger(b, sizeof b, v));
}
StrBuffer* StrBuffer::append(uint16_t v) {
    return append(uint32_t{v});
}
StrBuffer* StrBuffer::append(uint8_t v) {
    return append(uint32_t{v});
}
StrBuffer* StrBuffer::append(int32_t v) {
    char b[24];
    return appendNumber(b, formatInteger(b, sizeof b, v));
}
StrBuffer* StrBuffer::append(int16_t v) {
    return append(int32_t{v});
}
StrBuffer* StrBuffer::append(int8_t v) {
    return append(int32_t{v});
}
StrBuffer* StrBuffer::append(float v) {
    return append(static_cast<double>(v));
}
StrBuffer* StrBuffer::append(double v) {
    char b[400];
    return appendNumber(b, formatFixed(b, sizeof b, v));
}

StrBuffer* StrBuffer::append(const IStr* other) {
    if (!other) return this;
    return appendChars(other->data(), static_cast<int32_t>(other->length()));
}

StrBuffer* StrBuffer::append(const char16_t* text) {
    return appendChars(text, -1);
}

template <class Fn> StrBuffer* StrBuffer::assignVia(Fn appendTo) {
    length_ = 0;
    thread::ObjLocker& locker = scratchLocker();
    thread::ObjLocker::Scope hold(locker);
    auto* scratch = static_cast<StrBuffer*>(static_cast<base::IObject*>(locker.guarded));
    scratch->reserveExact(kNumberRoom);
    scratch->clear();
    appendTo(scratch);
    return assign(scratch);
}

StrBuffer* StrBuffer::assign(int64_t v) {
    return assignVia([v](StrBuffer* s) { s->append(v); });
}
StrBuffer* StrBuffer::assign(uint64_t v) {
    return assignVia([v](StrBuffer* s) { s->append(v); });
}
StrBuffer* StrBuffer::assign(uint32_t v) {
    return assignVia([v](StrBuffer* s) { s->append(v); });
}
StrBuffer* StrBuffer::assign(uint16_t v) {
    return assignVia([v](StrBuffer* s) { s->append(v); });
}
StrBuffer* StrBuffer::assign(uint8_t v) {
    return assignVia([v](StrBuffer* s) { s->append(v); });
}
StrBuffer* StrBuffer::assign(int32_t v) {
    return assignVia([v](StrBuffer* s) { s->append(v); });
}
StrBuffer* StrBuffer::assign(int16_t v) {
    return assignVia([v](StrBuffer* s) { s->append(v); });
}
StrBuffer* StrBuffer::assign(int8_t v) {
    return assignVia([v](StrBuffer* s) { s->append(v); });
}
StrBuffer* StrBuffer::assign(float v) {
    return assignVia([v](StrBuffer* s) { s->append(v); });
}
StrBuffer* StrBuffer::assign(double v) {
    return assignVia([v](StrBuffer* s) { s->append(v); });
}

StrBuffer* StrBuffer::assign(const IStr* other) {
    if (other == this) return this;
    length_ = 0;
    if (!other || other->length() == 0) return this;
    reserveExact(other->length());
    std::memcpy(data_, other->data(), size_t{other->length()} * sizeof(char16_t));
    length_ = other->length();
    return this;
}

StrBuffer* StrBuffer::assign(const char16_t* text) {
    uint32_t n = wideLength(text);
    // The text may be this buffer's own (assign(s->cStr())): move, not copy.
    bool own = data_ && text >= data_ && text < data_ + capacity_ + 1;
    if (own) {
        std::memmove(data_, text, size_t{n} * sizeof(char16_t));
        length_ = n;
        return this;
    }
    length_ = 0;
    if (n == 0) return this;
    reserveExact(n);
    std::memcpy(data_, text, size_t{n} * sizeof(char16_t));
    length_ = n;
    return this;
}

// ---------------------------------------------------------------------------------------
// Iterators

Iterator* StrBuffer::iterator() {
    Iterator* it = thread::take<Iterator>();
    it->bind(this, data_, -1);
    return it;
}

Iterator* StrBuffer::reverseIterator() {
    Iterator* it = thread::take<Iterator>();
    it->bind(this, data_ + length_, static_cast<int32_t>(length_));
    return it;
}

Iterator* StrBuffer::iteratorAt(int32_t i) {
    Iterator* it = thread::take<Iterator>();
    // -1 puts the cursor at the end with nothing left to walk forward.
    if (i < 0)
        it->bind(this, data_ + length_, static_cast<int32_t>(length_) - 1);
    else
        it->bind(this, data_ + i, i - 1);
    return it;
}

Iterator* StrBuffer::reverseIteratorAt(int32_t i) {
    Iterator* it = thread::take<Iterator>();
    // -1 puts the cursor at the start with nothing left to walk backward.
    if (i < 0)
        it->bind(this, data_, 0);
    else
        it->bind(this, data_ + length_ - i, static_cast<int32_t>(length_) - i);
    return it;
}

// ---------------------------------------------------------------------------------------
// Comparison and hashing

int32_t StrBuffer::compare(const base::IComparable* other, base::IComparator* comparator) const {
    if (comparator) return comparator->compare(static_cast<const base::IComparable*>(this), other);
    const auto* text = dynamic_cast<const IStr*>(other);
    if (!text) return IComparable::compare(other, nullptr);
    uint32_t theirs = text->length();
    uint32_t common = std::min(length_, theirs);
    // Raw storage order: the little-endian bytes of each unit, low byte first.
    if (common > 0) {
        int c = std::memcmp(data_, text->data(), size_t{common} * sizeof(char16_t));
        if (c != 0) return c < 0 ? -1 : 1;
    }
    return length_ < theirs ? -1 : (length_ > theirs ? 1 : 0);
}

int32_t StrBuffer::compareNoCase(const base::IComparable* other, base::IComparator* comparator) const {
    if (comparator) return comparator->compareNoCase(static_cast<const base::IComparable*>(this), other);
    const auto* text = dynamic_cast<const IStr*>(other);
    if (!text) return IComparable::compareNoCase(other, nullptr);
    uint32_t theirs = text->length();
    uint32_t common = std::min(length_, theirs);
    if (common > 0) {
        int32_t c = plat::text::compareNoCaseN(data_, text->data(), common);
        if (c != 0) return c;
    }
    return length_ < theirs ? -1 : (length_ > theirs ? 1 : 0);
}

bool StrBuffer::equals(const base::IComparable* other, base::IComparator* comparator) const {
    if (comparator) return comparator->compare(static_cast<const base::IComparable*>(this), other) == 0;
    const auto* text = dynamic_cast<const IStr*>(other);
    if (!text) return IComparable::equals(other, nullptr);
    if (text->length() != length_) return false;
    return length_ == 0 || std::memcmp(data_, text->data(), size_t{length_} * sizeof(char16_t)) == 0;
}

bool StrBuffer::equalsNoCase(const base::IComparable* other, base::IComparator* comparator) const {
    if (comparator) return comparator->compareNoCase(static_cast<const base::IComparable*>(this), other) == 0;
    const auto* text = dynamic_cast<const IStr*>(other);
    if (!text) return IComparable::equalsNoCase(other, nullptr);
    if (text->length() != length_) return false;
    return length_ == 0 || plat::text::compareNoCaseN(data_, text->data(), length_) == 0;
}

// Shift left by one, carrying bit 30 of the old value into bit 0 (the old top bit is
// lost: this is not a rotation), then mix in the unit.
uint32_t StrBuffer::hash() const {
    uint32_t h = 0;
    for (uint32_t k = 0; k < length_; ++k) {
        uint32_t shifted = h << 1;
        if (shifted & 0x80000000u) shifted |= 1;
        h = shifted ^ data_[k];
    }
    return h;
}

uint32_t StrBuffer::hashNoCase() const {
    uint32_t h = 0;
    for (uint32_t k = 0; k < length_; ++k) {
        uint32_t shifted = h << 1;
        if (shifted & 0x80000000u) shifted |= 1;
        h = shifted ^ asciiLower(data_[k]);
    }
    return h;
}

// ---------------------------------------------------------------------------------------
// Stream views

bool StrBuffer::read(void* dst, uint32_t byteCount, uint32_t* outCount) {
    return col::_array::ArrayBase::readBytes(reinterpret_cast<const uint8_t*>(data_), length_ * 2, &position_,
                                             dst, byteCount, outCount);
}

bool StrBuffer::write(const void* src, uint32_t byteCount, uint32_t* outCount) {
    uint64_t end = uint64_t{position_} + byteCount;
    reserve(static_cast<uint32_t>(end / 2 + 1));
    auto* bytes = reinterpret_cast<uint8_t*>(data_);
    // A position beyond the text (after a seek) leaves a gap: it becomes zero units
    // rather than whatever the storage held.
    if (position_ > length_ * 2) std::memset(bytes + length_ * 2, 0, position_ - length_ * 2);
    if (byteCount) std::memcpy(bytes + position_, src, byteCount);
    position_ += byteCount;
    if (position_ / 2 > length_) length_ = position_ / 2;
    store(outCount, byteCount);
    return true;
}

int64_t StrBuffer::rewind() {
    position_ = 0;
    return 0;
}

int64_t StrBuffer::seekToEnd() {
    position_ = length_ * 2;
    return position_;
}

int64_t StrBuffer::seek(int64_t position) {
    position_ = static_cast<uint32_t>(position);
    return position_;
}

int64_t StrBuffer::seekFromEnd(int64_t n) {
    position_ = static_cast<uint32_t>(int64_t{length_} * 2 - n);
    return position_;
}

int64_t StrBuffer::skip(int64_t n) {
    position_ = static_cast<uint32_t>(position_ + n);
    return position_;
}

int64_t StrBuffer::skipBack(int64_t n) {
    position_ = static_cast<uint32_t>(position_ - n);
    return position_;
}

// ---------------------------------------------------------------------------------------
// Free helpers

StrBuffer* newStr(const char16_t* text) {
    return thread::take<StrBuffer>()->assign(text);
}

StrBuffer* newStr(const IStr* text) {
    return thread::take<StrBuffer>()->assign(text);
}

StrBuffer* newStrConcat(const char16_t* a, const char16_t* b) {
    return thread::take<StrBuffer>()->append(a)->append(b);
}

StrBuffer* newStrConcat(const IStr* a, const IStr* b) {
    return thread::take<StrBuffer>()->append(a)->append(b);
}

StrBuffer* newStrPath(const char16_t* dir, const char16_t* name) {
    return thread::take<StrBuffer>()->append(dir)->appendChar(u'\\')->append(name);
}

StrBuffer* newStrPath(const IStr* dir, const IStr* name) {
    return thread::take<StrBuffer>()->append(dir)->appendChar(u'\\')->append(name);
}

StrBuffer* newStrLinkPath(const char16_t* dir, const char16_t* name) {
    return newStrPath(dir, name)->append(u".lnk");
}

StrBuffer* newStrLinkPath(const IStr* dir, const IStr* name) {
    return newStrPath(dir, name)->append(u".lnk");
}

int32_t compareTextNoCase(void* x, void* y, void* /*userData*/) {
    const auto* a = static_cast<const StrBuffer*>(static_cast<base::IObject*>(x));
    const auto* b = static_cast<const StrBuffer*>(static_cast<base::IObject*>(y));
    return a->compareNoCase(b, nullptr);
}

} // namespace s::str::strbuffer
