#include "app/text/report/Markup.h"

#include <cstdint>

namespace s::app::text::report {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The length of the UTF-8 sequence at text[i] and its code point; 0 when the bytes there are
// not a well-formed sequence (overlong forms, surrogates and values past U+10FFFF included).
size_t decode(const std::string& text, size_t i, char32_t* point) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        *point = lead;
        return 1;
    }
    size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    *point = value;
    return length;
}

} // namespace

void appendUtf8(std::string& out, char32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

namespace {

// Appends `text` code point by code point: `escape` gives the reference of a character that
// needs one (null for the rest), `allowed` says whether a character may stand as it is; the
// others, and bytes that are not UTF-8, become U+FFFD.
template <class Escape, class Allowed>
void appendEscaped(std::string& out, const std::string& text, Escape escape, Allowed allowed) {
    out.reserve(out.size() + text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The common case: printable ASCII that needs no reference.
        if (c >= 0x20 && c < 0x7F && !escape(c)) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        char32_t point = 0;
        const size_t length = decode(text, i, &point);
        i += length ? length : 1;
        if (!length || !allowed(point)) point = kReplacement;
        if (const char* reference = escape(point))
            out += reference;
        else
            appendUtf8(out, point);
    }
}

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

} // namespace

void appendHtmlText(std::string& out, const std::string& text) {
    appendEscaped(
        out, text,
        [](char32_t c) -> const char* {
            switch (c) {
            case '&': return "&amp;";
            case '<': return "&lt;";
            case '>': return "&gt;";
            case '"': return "&quot;";
            case '\'': return "&#39;";
            default: return nullptr;
            }
        },
        [](char32_t c) {
            const bool direction = (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
            return c == '\t' || c == '\n' || (!isControl(c) && !direction);
        });
}

void appendXmlText(std::string& out, const std::string& text) {
    appendEscaped(
        out, text,
        [](char32_t c) -> const char* {
            switch (c) {
            case '&': return "&amp;";
            case '<': return "&lt;";
            case '>': return "&gt;";
            case '"': return "&quot;";
            case '\r': return "&#13;";
            default: return nullptr;
            }
        },
        [](char32_t c) { return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c != 0xFFFE && c != 0xFFFF); });
}

} // namespace s::app::text::report
