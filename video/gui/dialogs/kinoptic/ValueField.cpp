#include "video/gui/dialogs/kinoptic/ValueField.h"

namespace s::video::gui::dialogs::kinoptic {

void ValueField::updateContentSize() {
    // The height of one line of text; the width of the text only as a wish.
    plat::Size extent = measure(text_.empty() ? u" " : text_.c_str());
    setContentSizes(kMinimumWidth, extent.cy + decorationHeight(), extent.cx + decorationWidth(),
                    extent.cy + decorationHeight());
}

int32_t ValueField::comfortableWidth() {
    return measure(kWidestUnitValue).cx + decorationWidth();
}

} // namespace s::video::gui::dialogs::kinoptic
