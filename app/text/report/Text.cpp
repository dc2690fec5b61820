/*
 * Converts between UTF-8 strings and UTF-16 through the platform text layer; a null input gives
 * empty text. terminalSafe makes the UTF-16 round trip itself so it can replace control units one
 * by one before the text reaches a terminal.
 */
#include "app/text/report/Text.h"

#include "core/str/strbuffer/StrBuffer.h"
#include "platform/text/Text.h"

#include <string>

namespace s::app::text::report {

std::string toUtf8(const s::str::strbuffer::StrBuffer* text) {
    if (!text) return {};
    return plat::text::toUtf8(text->data(), text->length());
}

// A null pointer is given length zero, so the result is empty.
std::string toUtf8(const char16_t* text) {
    return plat::text::toUtf8(text, text ? std::char_traits<char16_t>::length(text) : 0);
}

std::u16string fromUtf8(const std::string& text) {
    return plat::text::fromUtf8(text.data(), text.size());
}

std::u16string fileNameFromUtf8(const std::string& name) {
    return plat::text::fileNameFromUtf8(name.data(), name.size());
}

std::string terminalSafe(const std::string& text) {
    // Read strictly, what is not UTF-8 is U+FFFD already; the controls are made so too.
    std::u16string units = fromUtf8(text);
    // The test looks only at units below U+00A0, so surrogate halves and other characters pass
    // unchanged. For example, ESC (0x1B) becomes U+FFFD, while tab and line feed stay.
    for (char16_t& unit : units) {
        const bool control = (unit < 0x20 && unit != u'\t' && unit != u'\n') || (unit >= 0x7F && unit <= 0x9F);
        if (control) unit = 0xFFFD;
    }
    return plat::text::toUtf8(units.data(), units.size());
}

} // namespace s::app::text::report
