#pragma once
// The push button (see IButton) over the platform's button. Its pool keeps no idle buttons.
#include "core/thread/Pool.h"
#include "gui/IButton.h"
#include "gui/drawer/IButton.h"
#include "gui/win/Control.h"

namespace s::gui::win {

class Button : public Control<IButton> {
    S_POOLED_OBJECT(Button, u"s_gui_win_Button")
  public:
    static constexpr int32_t kPoolCapacity = 0;
    // Messages that make the button the dialog's default button and take that role back.
    static constexpr uint32_t kMakeDefault = plat::WM_USER + 1;
    static constexpr uint32_t kUnmakeDefault = plat::WM_USER + 2;
    static constexpr uintptr_t kRepeatDelayTimer = 20001;
    static constexpr uintptr_t kRepeatTimer = 20002;
    // A button of this text is the window's resize grip: dragging it resizes the window.
    static constexpr const char16_t* kResizerText = u"#Resizer";

    ~Button() override {
        if (ownsDrawer_ && drawer_) drawer_->release();
    }
    void reset() override;
    void addClickListener(events::IEventListener* l) override { clickListeners_.add(l); }
    void addToggleListener(events::IEventListener* l) override { toggleListeners_.add(l); }
    void addPressListener(events::IEventListener* l) override { pressListeners_.add(l); }
    void setAutoRepeat(bool repeat) override { autoRepeat_ = repeat; }
    void setLatching(bool latching, bool releasable) override {
        latching_ = latching;
        releasable_ = releasable;
    }
    bool isReleasable() const override { return releasable_; }
    bool isLatched() const override { return latched_; }
    void setLatched(bool latched) override;
    bool isDefaultButton() const override { return defaultButton_; }
    void setClickable(bool clickable) override { clickable_ = clickable; }
    // Shows a swatch of the colour: the text becomes "#Color-" and the colour as RRGGBB.
    void setColorSwatch(uint8_t r, uint8_t g, uint8_t b) override;
    bool isColorSwatch() const;
    // The button paints itself through `drawer` (null: the native look). An owned drawer
    // goes back to its pool when replaced or on reset.
    void setDrawer(drawer::IButton* drawer, bool owned);
    drawer::IButton* getDrawer() const { return drawer_; }
    bool isPressed() const { return pressed_; }
    bool isResizer() const { return text_ == kResizerText; }
    int32_t getVisualState() const { return visualState_; }

    bool handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                       plat::LParam lParam) override;

  protected:
    const char16_t* nativeClass() const override { return plat::WC_BUTTON; }
    uint32_t nativeStyle() const override {
        return (defaultButton_ ? plat::BS_DEFPUSHBUTTON : plat::BS_PUSHBUTTON) | plat::WS_TABSTOP;
    }
    int32_t decorationWidth() const override { return 24; }
    int32_t decorationHeight() const override { return 10; }
    void skinChanged(drawer::ISkin* skin) override {
        takeSkinFont(skin);
        setDrawer(skin->getButton(), false);
    }

  private:
    void press();
    // The look follows the pointer: repainted when it changes.
    void setVisualState(int32_t state);
    void click();
    void stopTimers();
    void paintWithDrawer();
    // The grip of a resize button: rows of dots towards the lower right corner.
    void paintGrip(plat::gdi::Hdc dc);
    // A swatch without a drawer: a sunken frame around the colour.
    void paintSwatch(plat::gdi::Hdc dc);
    // Resizes the top-level window by the cursor's travel from the drag anchor.
    void dragResize();

    Listeners clickListeners_, toggleListeners_, pressListeners_;
    bool clickable_ = true;
    bool latching_ = false, releasable_ = false, latched_ = false;
    bool defaultButton_ = false;
    bool autoRepeat_ = false;
    bool pressed_ = false;
    int32_t visualState_ = 0;
    plat::Point dragAnchor_{0, 0};
    bool dragging_ = false;
    drawer::IButton* drawer_ = nullptr;
    bool ownsDrawer_ = false;
};

} // namespace s::gui::win
