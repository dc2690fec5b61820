#include "video/gui/dialogs/kinoptic/ValueField.h"

#include <algorithm>

namespace s::video::gui::dialogs::kinoptic {

void ValueField::updateContentSize() {
    // The height of one line of text; the width of the text only as a wish.
    plat::Size extent = measure(text_.empty() ? u" " : text_.c_str());
    // Never narrower than a rate or size with its unit, so a crowded row never cuts one.
    plat::Size sample = measure(kWidestUnitValue);
    int32_t minimum = std::max(kMinimumWidth, sample.cx + decorationWidth());
    setContentSizes(minimum, extent.cy + decorationHeight(), std::max(minimum, extent.cx + decorationWidth()),
                    extent.cy + decorationHeight());
}

} // namespace s::video::gui::dialogs::kinoptic
