#pragma once
// Text helpers of the XML layer: the escaping rules of attribute values and element text,
// and the number conversions of the typed getters.
#include <cstddef>
#include <cstdint>
#include <string>

namespace s::xml {

class Text {
public:
    // Units up to the terminating zero (0 for null).
    static size_t length(const char16_t* text);
    // Whole texts compared ignoring case.
    static bool equalsNoCase(const char16_t* a, const char16_t* b);

    // Escaping, appended to `out`. Attribute values: & < " CR LF become references.
    // Element text: & < > CR LF and every space become references, so that the reader's
    // trimming of white space cannot remove a space that belongs to the text.
    static void escapeAttribute(std::u16string& out, const char16_t* text, int32_t len);
    static void escapeElementText(std::u16string& out, const char16_t* text, int32_t len);
    // Unescaping, appended to `out`. Unknown references stay as they are. Element text
    // loses leading and trailing white space, except white space written as a reference.
    static void unescapeAttribute(std::u16string& out, const char16_t* text, int32_t len);
    static void unescapeElementText(std::u16string& out, const char16_t* text, int32_t len);

    // The C library's conversions: leading white space and a sign, then decimal digits up
    // to the first other unit; 0 when there are none. Out-of-range values saturate.
    static int32_t toInt32(const char16_t* text);
    static int64_t toInt64(const char16_t* text);
    // Unsigned 32-bit conversion: a minus sign negates modulo 2^32; saturates at 0xFFFFFFFF.
    static uint32_t toUInt32(const char16_t* text);
    // Decimal floating-point text ("1.5", "-2e3", "inf"); 0 when there is none. The same
    // whatever the process locale.
    static double toDouble(const char16_t* text);
};

} // namespace s::xml
