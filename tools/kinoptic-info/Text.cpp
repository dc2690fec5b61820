#include "Text.h"

#include "core/str/strbuffer/StrBuffer.h"
#include "platform/text/Text.h"

namespace kinoptic_info {

namespace {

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
