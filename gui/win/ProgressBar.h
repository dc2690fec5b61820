#pragma once
// The progress bar (see IProgressBar) over the platform's progress control. Range and
// position set before attachment are handed to the native control when it is made.
#include <algorithm>

#include "core/thread/Pool.h"
#include "gui/IProgressBar.h"
#include "gui/win/Control.h"

namespace s::gui::win {

class ProgressBar : public Control<IProgressBar> {
    S_POOLED_OBJECT(ProgressBar, u"s_gui_win_ProgressBar")
  public:
    void reset() override {
        resetControl();
        min_ = 0, max_ = 100, position_ = 0;
    }
    void setRange(int32_t min, int32_t max) override {
        min_ = min;
        max_ = max;
        if (handle()) sendMessage(plat::PBM_SETRANGE32, plat::WParam(min), max);
    }
    void setPosition(int32_t position) override {
        position_ = position;
        if (handle()) sendMessage(plat::PBM_SETPOS, plat::WParam(position), 0);
    }
    int32_t getPosition() const override { return position_; }

  protected:
    const char16_t* nativeClass() const override { return plat::PROGRESS_CLASS; }
    void applyStored() override {
        sendMessage(plat::PBM_SETRANGE32, plat::WParam(min_), max_);
        sendMessage(plat::PBM_SETPOS, plat::WParam(position_), 0);
    }
    void updateContentSize() override { setContentSizes(20, 12, 150, 16); }

  private:
    int32_t min_ = 0, max_ = 100, position_ = 0;
};

} // namespace s::gui::win
