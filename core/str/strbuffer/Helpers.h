#pragma once
// Small helpers shared by the files that implement StrBuffer: unit tests, searches in raw
// units, number parsing and the scratch buffer of the number-assigning operations.
#include "core/col/_array/ArrayBase.h"
#include "core/col/_array/ArrayU08.h"
#include "core/str/strarray/StrArray.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "core/thread/ObjLocker.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <locale.h>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace s::str::strbuffer {

namespace detail {

inline constexpr char16_t kEmptyText[1] = {0};
// Space, line feed, ideographic space, tab, carriage return.
inline constexpr char16_t kWhiteSpace[] = {0x20, 0x0A, 0x3000, 0x09, 0x0D};
inline constexpr int32_t kWhiteSpaceCount = 5;
// Room a number append reserves (the widest integer needs 20 units; "%f" may need more).
inline constexpr uint32_t kNumberRoom = 256;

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

inline constexpr char kHexDigits[] = "0123456789abcdef";

inline void writeHex(char16_t* dst, uint64_t value, uint32_t width) {
    for (uint32_t k = width; k-- > 0;) {
        dst[k] = static_cast<char16_t>(kHexDigits[value & 0xF]);
        value >>= 4;
    }
}

// Floating-point text always uses the C locale's '.' whatever the process locale is.
inline locale_t cLocale() {
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Shared scratch buffer of the number-assigning operations.
inline thread::ObjLocker& scratchLocker() {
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
inline void ensureByteRoom(col::_array::ArrayU08* bytes, uint32_t extra, bool append) {
    uint32_t count = bytes->count();
    uint64_t wanted64 = uint64_t{count} + extra;
    uint32_t wanted = wanted64 > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(wanted64);
    if (bytes->capacity() >= wanted) return;
    uint32_t target = wanted;
    if (append) target = col::_array::ArrayBase::grownCapacity(bytes->capacity(), wanted);
    bytes->setCount(target);
    bytes->setCount(count);
}

inline bool isUtf16(int32_t codePage) {
    return codePage == plat::text::kCodePageUtf16 || codePage == plat::text::kCodePageUtf16Be;
}

// Filled once, on first use (thread-safe as a static's initialisation); kept until the
// process ends so that splitting still works from other static destructors.
inline const strarray::StrArray* stopWords() {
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
inline bool isWordSeparator(char16_t c) {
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
inline int64_t parseDecimal(const char16_t* p, uint32_t n) {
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
inline const char16_t* findUnit(const char16_t* p, const char16_t* end, char16_t ch) {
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
} // namespace detail

} // namespace s::str::strbuffer
