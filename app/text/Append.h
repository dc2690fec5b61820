#pragma once
// Small writing helpers shared by the information texts: numbers are formatted into a
// local narrow buffer with the C library and appended as ASCII.
#include "core/str/strbuffer/StrBuffer.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>

namespace s::app::text::detail {

using s::str::strbuffer::StrBuffer;

inline void put(StrBuffer* b, const char16_t* text) { b->append(text); }
inline void put(StrBuffer* b, const StrBuffer* text) { b->append(text); }
inline void putChar(StrBuffer* b, char16_t c) { b->appendChar(c); }

inline void putAscii(StrBuffer* b, const char* text) {
    for (; *text; ++text) b->appendChar(static_cast<char16_t>(static_cast<unsigned char>(*text)));
}

inline void putSigned(StrBuffer* b, int64_t value) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%" PRId64, value);
    putAscii(b, digits);
}

inline void putUnsigned(StrBuffer* b, uint64_t value) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%" PRIu64, value);
    putAscii(b, digits);
}

inline void putHex32(StrBuffer* b, uint32_t value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "0x%08x", value);
    putAscii(b, digits);
}

// label, value, line feed
inline void putLine(StrBuffer* b, const char16_t* label, const StrBuffer* value) {
    put(b, label);
    put(b, value);
    putChar(b, u'\n');
}

// "\n[" title "]\n"
inline void putHeader(StrBuffer* b, const char16_t* title) {
    put(b, u"\n[");
    put(b, title);
    put(b, u"]\n");
}

} // namespace s::app::text::detail

#include "core/str/strarray/StrArray.h"

namespace s::app::text::detail {

using s::str::strarray::StrArray;

inline int32_t countOf(const StrArray* list) { return list ? static_cast<int32_t>(list->count()) : 0; }
inline const StrBuffer* elementOf(const StrArray* list, int32_t i) { return list->at(static_cast<uint32_t>(i)); }

// One "key: value\n" line per metadata entry.
inline void putMetadata(StrBuffer* b, const StrArray* keys, const StrArray* values) {
    int32_t n = countOf(keys);
    if (countOf(values) < n) n = countOf(values);
    for (int32_t i = 0; i < n; ++i) {
        put(b, elementOf(keys, i));
        put(b, u": ");
        put(b, elementOf(values, i));
        putChar(b, u'\n');
    }
}

} // namespace s::app::text::detail
