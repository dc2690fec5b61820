#pragma once
// The read-only one-line field of a Summary row. Its width is what the row gives it, never
// the width of its text: a long codec name scrolls inside the field instead of pushing the
// row's choice and Copy button out of the window.
#include "gui/win/TextField.h"

namespace s::video::gui::dialogs::kinoptic {

class ValueField : public s::gui::win::TextField {
    S_POOLED_OBJECT(ValueField, u"s_video_gui_dialogs_kinoptic_ValueField")

  public:
    // The narrowest a field gets in a crowded row.
    static constexpr int32_t kMinimumWidth = 40;
    // The widest value with a unit a row shows in practice.
    static constexpr const char16_t* kWidestUnitValue = u"88,888 kbps";
    // Wide enough for such a value in the field's font: a window opens at least this wide
    // for its fields (narrower by the user's choice, a field shrinks to kMinimumWidth).
    int32_t comfortableWidth();

    ValueField() { setEditable(false); }
    void reset() override {
        TextField::reset();
        setEditable(false);
    }

  protected:
    void updateContentSize() override;
};

} // namespace s::video::gui::dialogs::kinoptic
