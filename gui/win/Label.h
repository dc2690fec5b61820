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
    // A label takes clicks only once it has a listener for them (the maker's link); any
    // other lets the mouse through to what lies beneath, so that the window is dragged or
    // closed by it as by any free point.
    void addClickListener(events::IEventListener* l) override {
        clickListeners_.add(l);
        if (l && handle()) {
            auto style = plat::window::getWindowLong(handle(), plat::GWL_STYLE);
            plat::window::setWindowLong(handle(), plat::GWL_STYLE, style | plat::SS_NOTIFY);
        }
    }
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
    uint32_t nativeStyle() const override {
        return plat::SS_LEFT | plat::SS_NOPREFIX | (clickListeners_.size() > 0 ? plat::SS_NOTIFY : 0);
    }
    void skinChanged(drawer::ISkin* skin) override {
        takeSkinFont(skin);
        takeSkinTextColour(skin);
    }

  private:
    Listeners clickListeners_;
};

} // namespace s::gui::win
