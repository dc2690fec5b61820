#pragma once
// The label (see ILabel) over the platform's static text. "&" is shown literally.
#include "core/thread/Pool.h"
#include "gui/ILabel.h"
#include "gui/win/Control.h"

namespace s::gui::win {

class Label : public Control<ILabel> {
    S_POOLED_OBJECT(Label, u"s_gui_win_Label")
  public:
    Label() { transparent_ = true; }
    // On the window's background, in the skin's text colour.
    void reset() override {
        resetControl();
        transparent_ = true;
        clickListeners_.clear();
    }
    void addClickListener(events::IEventListener* l) override { clickListeners_.add(l); }
    // The height the text takes wrapped within `width`, as the native label draws it.
    int32_t wrappedHeight(int32_t width) {
        return measureHeight(getText(), width, plat::gdi::DT_WORDBREAK | plat::gdi::DT_NOPREFIX);
    }

    bool handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                       plat::LParam lParam) override {
        if (message == plat::WM_APP + 4) {
            clickListeners_.notify(this, kClicked);
            result = 0;
            return true;
        }
        return Control::handleMessage(result, message, wParam, lParam);
    }

  protected:
    const char16_t* nativeClass() const override { return plat::WC_STATIC; }
    uint32_t nativeStyle() const override { return plat::SS_LEFT | plat::SS_NOPREFIX | plat::SS_NOTIFY; }
    void skinChanged(drawer::ISkin* skin) override {
        takeSkinFont(skin);
        takeSkinTextColour(skin);
    }

  private:
    Listeners clickListeners_;
};

} // namespace s::gui::win
