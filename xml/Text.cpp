#include "xml/Text.h"

#include "platform/text/Text.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>

namespace s::xml {

namespace {

bool isXmlSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// White space as the C library's conversions skip it.
bool isCSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

bool matchAt(const char16_t* text, int32_t i, int32_t len, const char16_t* what, int32_t n) {
    return len - i >= n && std::memcmp(text + i, what, sizeof(char16_t) * static_cast<size_t>(n)) == 0;
}

// Sign and magnitude of a decimal number; the magnitude saturates at 2^64 - 1.
struct Decimal {
    bool negative = false;
    bool overflow = false;
    uint64_t magnitude = 0;
};

Decimal readDecimal(const char16_t* text) {
    Decimal d;
    if (!text) return d;
    while (isCSpace(*text)) ++text;
    if (*text == u'-' || *text == u'+') d.negative = *text++ == u'-';
    for (; *text >= u'0' && *text <= u'9'; ++text) {
        uint64_t digit = static_cast<uint64_t>(*text - u'0');
        if (d.magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10) {
            d.overflow = true;
            d.magnitude = std::numeric_limits<uint64_t>::max();
        } else if (!d.overflow) {
            d.magnitude = d.magnitude * 10 + digit;
        }
    }
    return d;
}

int64_t clampSigned(const Decimal& d, int64_t lowest, int64_t highest) {
    if (d.negative) {
        uint64_t limit = static_cast<uint64_t>(-(lowest + 1)) + 1;
        return d.magnitude >= limit ? lowest : -static_cast<int64_t>(d.magnitude);
    }
    return d.magnitude >= static_cast<uint64_t>(highest) ? highest : static_cast<int64_t>(d.magnitude);
}

} // namespace

size_t Text::length(const char16_t* text) {
    size_t n = 0;
    if (text)
        while (text[n]) ++n;
    return n;
}

bool Text::equalsNoCase(const char16_t* a, const char16_t* b) {
    return plat::text::compareNoCase(a ? a : u"", b ? b : u"") == 0;
}

void Text::escapeAttribute(std::u16string& out, const char16_t* text, int32_t len) {
    for (int32_t i = 0; i < len; ++i) {
        switch (text[i]) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'"': out += u"&quot;"; break;
        case u'\r': out += u"&#13;"; break;
        case u'\n': out += u"&#10;"; break;
        default: out += text[i];
        }
    }
}

void Text::escapeElementText(std::u16string& out, const char16_t* text, int32_t len) {
    for (int32_t i = 0; i < len; ++i) {
        switch (text[i]) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u' ': out += u"&#160;"; break;
        case u'\r': out += u"&#13;"; break;
        case u'\n': out += u"&#10;"; break;
        default: out += text[i];
        }
    }
}

void Text::unescapeAttribute(std::u16string& out, const char16_t* text, int32_t len) {
    for (int32_t i = 0; i < len;) {
        if (text[i] != u'&') {
            out += text[i++];
        } else if (matchAt(text, i, len, u"&amp;", 5)) {
            out += u'&';
            i += 5;
        } else if (matchAt(text, i, len, u"&lt;", 4)) {
            out += u'<';
            i += 4;
        } else if (matchAt(text, i, len, u"&quot;", 6)) {
            out += u'"';
            i += 6;
        } else if (matchAt(text, i, len, u"&#13;", 5)) {
            out += u'\r';
            i += 5;
        } else if (matchAt(text, i, len, u"&#10;", 5)) {
            out += u'\n';
            i += 5;
        } else {
            out += text[i++];
        }
    }
}

void Text::unescapeElementText(std::u16string& out, const char16_t* text, int32_t len) {
    // White space that came from a reference is part of the text: trimming stops there.
    size_t keep = out.size();
    int32_t i = 0;
    while (i < len && isXmlSpace(text[i])) ++i;
    while (i < len) {
        if (text[i] != u'&') {
            out += text[i++];
        } else if (matchAt(text, i, len, u"&amp;", 5)) {
            out += u'&';
            i += 5;
        } else if (matchAt(text, i, len, u"&lt;", 4)) {
            out += u'<';
            i += 4;
        } else if (matchAt(text, i, len, u"&gt;", 4)) {
            out += u'>';
            i += 4;
        } else if (matchAt(text, i, len, u"&#160;", 6)) {
            out += u' ';
            i += 6;
            keep = out.size();
        } else if (matchAt(text, i, len, u"&#13;", 5)) {
            out += u'\r';
            i += 5;
            keep = out.size();
        } else if (matchAt(text, i, len, u"&#10;", 5)) {
            out += u'\n';
            i += 5;
            keep = out.size();
        } else {
            out += text[i++];
        }
    }
    while (out.size() > keep && isXmlSpace(out.back())) out.pop_back();
}

int32_t Text::toInt32(const char16_t* text) {
    return static_cast<int32_t>(
        clampSigned(readDecimal(text), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int64_t Text::toInt64(const char16_t* text) {
    return clampSigned(readDecimal(text), std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
}

uint32_t Text::toUInt32(const char16_t* text) {
    Decimal d = readDecimal(text);
    if (d.overflow || d.magnitude > std::numeric_limits<uint32_t>::max()) return std::numeric_limits<uint32_t>::max();
    uint32_t v = static_cast<uint32_t>(d.magnitude);
    return d.negative ? 0u - v : v;
}

double Text::toDouble(const char16_t* text) {
    if (!text) return 0.0;
    // Numbers are ASCII: copy the leading ASCII run and convert it in the "C" locale.
    char narrow[512];
    size_t n = 0;
    while (n + 1 < sizeof narrow && text[n] && text[n] < 0x80) {
        narrow[n] = static_cast<char>(text[n]);
        ++n;
    }
    narrow[n] = 0;
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (!cLocale) return std::strtod(narrow, nullptr);
    return strtod_l(narrow, nullptr, cLocale);
}

} // namespace s::xml
