/*
 * Returns the localizer's text for an id, or an empty string when there is no localizer or no
 * text.
 */
#include "app/text/LocalizerTexts.h"

#include "lang/Localizer.h"

namespace s::app::text {

const char16_t* LocalizerTexts::textOf(int32_t id) {
    if (!localizer_) return u"";
    const char16_t* text = localizer_->textOf(id);
    return text ? text : u"";
}

} // namespace s::app::text
