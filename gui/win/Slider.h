/*
 * Keeps the slider's range and position in fields and pushes them to the native track bar whenever
 * a handle exists. Each setter writes straight through, and applyStored sends all three values at
 * once. The user's moves arrive in handleMessage as scroll messages; it reads the track bar's
 * position and notifies the change listeners only when that position differs from the stored one.
 */
#pragma once
// The slider (see ISlider) over the platform's track bar, which reports the user's moves
// to its parent as horizontal scroll messages that the toolkit hands back to the slider.
#include "core/thread/Pool.h"
#include "gui/ISlider.h"
#include "gui/win/Control.h"

namespace s::gui::win {

class Slider : public Control<ISlider> {
    S_POOLED_OBJECT(Slider, u"s_gui_win_Slider")
  public:
    // On the window's background.
    Slider() { transparent_ = true; }
    void reset() override {
        resetControl();
        transparent_ = true;
        // These are the same values as the field initializers, so a slider taken again from the
        // pool starts like a new one.
        min_ = 0, max_ = 100, position_ = 0;
        changeListeners_.clear();
    }
    void setRange(int32_t min, int32_t max) override {
        min_ = min;
        max_ = max;
        // applyStored resends the stored position together with the new bounds.
        if (handle()) applyStored();
    }
    void setPosition(int32_t position) override {
        position_ = position;
        // The 1 asks the track bar to redraw.
        if (handle()) sendMessage(plat::TBM_SETPOS, 1, position);
    }
    int32_t getPosition() const override { return position_; }
    void addChangeListener(events::IEventListener* l) override { changeListeners_.add(l); }

    bool handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                       plat::LParam lParam) override {
        if (message == plat::WM_HSCROLL || message == plat::WM_VSCROLL) {
            int32_t now = int32_t(sendMessage(plat::TBM_GETPOS, 0, 0));
            // Scroll messages can come without a real move, so the comparison makes listeners hear
            // once per actual change.
            if (now != position_) {
                position_ = now;
                changeListeners_.notify(this, kChanged);
            }
            // Marked handled, so Control's handling never sees the scroll messages.
            result = 0;
            return true;
        }
        return Control::handleMessage(result, message, wParam, lParam);
    }

  protected:
    const char16_t* nativeClass() const override { return plat::TRACKBAR_CLASS; }
    uint32_t nativeStyle() const override { return plat::WS_TABSTOP; }
    void applyStored() override {
        sendMessage(plat::TBM_SETRANGEMIN, 0, min_);
        sendMessage(plat::TBM_SETRANGEMAX, 0, max_);
        sendMessage(plat::TBM_SETPOS, 1, position_);
    }
    void updateContentSize() override { setContentSizes(40, 24, 150, 28); }

  private:
    int32_t min_ = 0, max_ = 100, position_ = 0;
    Listeners changeListeners_;
};

} // namespace s::gui::win
