/*
 * Converts text between UTF-16 and UTF-8 through the platform's code-page routines, and makes
 * UTF-8 fit to print on a terminal. Each conversion calls the platform routine twice: once to get
 * the length it needs, then to fill a string of that size. terminalSafe decodes the input one
 * sequence at a time and puts the replacement bytes in place of malformed bytes and control
 * characters.
 */
#include "Text.h"

#include "core/str/strbuffer/StrBuffer.h"
#include "platform/text/Text.h"

namespace kinoptic_info {

namespace {

// A result of zero or less from the sizing call is treated as failure and gives an empty string,
// as do a null input and a non-positive length.
std::string narrow(const char16_t* text, int32_t length) {
    if (!text || length <= 0) return {};
    int32_t need = plat::text::fromWide(plat::text::kCodePageUtf8, text, length, nullptr, 0);
    if (need <= 0) return {};
    std::string out(static_cast<size_t>(need), '\0');
    plat::text::fromWide(plat::text::kCodePageUtf8, text, length, out.data(), need);
    return out;
}

} // namespace

std::string toUtf8(const s::str::strbuffer::StrBuffer* text) {
    if (!text) return {};
    return narrow(text->data(), static_cast<int32_t>(text->length()));
}

// Counts units up to the terminator; a null pointer counts as length 0.
std::string toUtf8(const char16_t* text) {
    int32_t length = 0;
    if (text)
        while (text[length]) ++length;
    return narrow(text, length);
}

std::u16string fromUtf8(const std::string& text) {
    if (text.empty()) return {};
    int32_t length = static_cast<int32_t>(text.size());
    int32_t need = plat::text::toWide(plat::text::kCodePageUtf8, text.data(), length, nullptr, 0);
    if (need <= 0) return {};
    std::u16string out(static_cast<size_t>(need), u'\0');
    plat::text::toWide(plat::text::kCodePageUtf8, text.data(), length, out.data(), need);
    return out;
}

} // namespace kinoptic_info

namespace kinoptic_info {

namespace {

// The length of the well-formed UTF-8 sequence at `i` and its code point; 0 when the bytes
// there are not one (a stray continuation byte, a cut sequence, an overlong form, a surrogate
// or a value beyond U+10FFFF).
size_t sequenceAt(const std::string& text, size_t i, char32_t& code) {
    // Bytes are read as unsigned so that the comparisons with 0x80 and above hold where char is
    // signed.
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    if (lead < 0x80) return code = lead, 1;
    // Leads from 0x80 to 0xBF are stray continuation bytes and leads from 0xF8 up give no valid
    // length; both yield 0.
    size_t length = lead >= 0xF8 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || i + length > text.size()) return 0;
    // The mask keeps the lead's payload bits: 0x1F for 2 bytes, 0x0F for 3, 0x07 for 4.
    code = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Rejects overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes require.
    static const char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

} // namespace

std::string terminalSafe(const std::string& text) {
    static const char kReplacement[] = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t code = 0;
        size_t length = sequenceAt(text, i, code);
        // Tab and newline stay; other C0 controls, DEL and C1 controls are replaced, so the ESC in
        // "a\x1b[31m" becomes the replacement and "[31m" prints as is.
        bool control = (code < 0x20 && code != U'\t' && code != U'\n') || (code >= 0x7F && code <= 0x9F);
        if (length == 0 || control) {
            out += kReplacement;
            // A malformed byte advances by one, so decoding restarts at the next byte; a valid
            // control such as the two-byte U+0085 is skipped whole and gives one replacement.
            i += length ? length : 1;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    return out;
}

} // namespace kinoptic_info
