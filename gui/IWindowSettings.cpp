#include "gui/IWindowSettings.h"

#include "platform/text/Text.h"

namespace s::gui {

const char16_t* IWindowSettings::middleClickActionOf(const char16_t* text) {
    if (!text) return kDoNothing;
    if (plat::text::compareNoCase(text, kIconize) == 0) return kIconize;
    if (plat::text::compareNoCase(text, kClose) == 0) return kClose;
    return kDoNothing;
}

} // namespace s::gui
