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

// A character written as a reference, and the reference that stands for it.
struct Reference {
    char16_t c;
    const char16_t* text;
    int32_t length;
};

// What attribute values write as references; a '>' stays as it is there.
constexpr Reference kAttributeReferences[] = {
    {u'&', u"&amp;", 5}, {u'<', u"&lt;", 4}, {u'"', u"&quot;", 6}, {u'\r', u"&#13;", 5}, {u'\n', u"&#10;", 5},
};

// What element text writes as references; a '"' stays as it is there, and a space is kept
// through trimming as "&#160;" (read back as a plain space).
constexpr Reference kElementReferences[] = {
    {u'&', u"&amp;", 5}, {u'<', u"&lt;", 4},   {u'>', u"&gt;", 4},
    {u' ', u"&#160;", 6}, {u'\r', u"&#13;", 5}, {u'\n', u"&#10;", 5},
};

template <size_t N>
void escapeWith(const Reference (&refs)[N], std::u16string& out, const char16_t* text, int32_t len) {
    for (int32_t i = 0; i < len; ++i) {
        const Reference* found = nullptr;
        for (const Reference& r : refs)
            if (r.c == text[i]) found = &r;
        if (found) {
            out.append(found->text, static_cast<size_t>(found->length));
        } else {
            out += text[i];
        }
    }
}

// Appends the character of the reference at text[i] and returns the reference's length, or
// returns 0 when no known reference starts there.
template <size_t N>
int32_t decodeAt(const Reference (&refs)[N], std::u16string& out, const char16_t* text, int32_t i,
                 int32_t len) {
    for (const Reference& r : refs) {
        if (text[i] == u'&' && matchAt(text, i, len, r.text, r.length)) {
            out += r.c;
            return r.length;
        }
    }
    return 0;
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
    escapeWith(kAttributeReferences, out, text, len);
}

void Text::escapeElementText(std::u16string& out, const char16_t* text, int32_t len) {
    escapeWith(kElementReferences, out, text, len);
}

void Text::unescapeAttribute(std::u16string& out, const char16_t* text, int32_t len) {
    for (int32_t i = 0; i < len;) {
        int32_t used = decodeAt(kAttributeReferences, out, text, i, len);
        if (used) {
            i += used;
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
        int32_t used = decodeAt(kElementReferences, out, text, i, len);
        if (used) {
            i += used;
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
