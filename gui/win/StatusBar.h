#pragma once
// The strip at the bottom of a top-level window: a content box holding the text area (where
// the window puts its status texts and controls) and a resize grip at the right. It paints
// its background with its own classic status-bar drawer, or with the skin's drawer when one
// is set; it is never lower than the drawer's height.
#include "core/thread/Pool.h"
#include "gui/IContainer.h"
#include "gui/win/ContainerBase.h"

namespace s::gui {
class IBox;
}
namespace s::gui::drawer {
class IStatusBar;
class ISkin;
} // namespace s::gui::drawer
namespace s::gui::drawer::statusbar::win {
class Basic;
}

namespace s::gui::win {

class ResizeGrip;

class StatusBar : public ContainerBase<IContainer> {
    S_POOLED_OBJECT(StatusBar, u"s_gui_win_StatusBar")
  public:
    StatusBar();
    ~StatusBar() override;
    void reset() override;

    // A ready status bar: the text area (a row box of full size, aligned left and middle) and
    // the grip (in a row box of full height aligned right and bottom) side by side in a row
    // box of full size, which becomes the content; the bar takes the full width.
    static StatusBar* newStatusBar();

    // Makes `content` the only child (the previous content goes back to its pool).
    void setContent(IComponent* content);
    IComponent* getContent() const { return getChildCount() > 0 ? getChild(0) : nullptr; }
    // With a text area (the factory's bar), children go there, left to right; otherwise the
    // child becomes the content.
    void add(IComponent* child) override;
    IBox* getTextArea() const { return textArea_; }
    ResizeGrip* getGrip() const { return grip_; }

    // The skin's drawer replaces the bar's own (null: back to its own). Not owned.
    void setSkinDrawer(drawer::IStatusBar* drawer);
    // Follows a skin: its status-bar drawer for the background, its button drawer for the grip.
    void setSkin(drawer::ISkin* skin);
    drawer::IStatusBar* getDrawer() const;
    drawer::statusbar::win::Basic* getOwnDrawer() const { return own_; }

    int32_t getMinimumHeight() const override;
    int32_t getPreferredHeight() const override;

    // Follows the skin a skinner it listens to makes current.
    void handleEvent(base::IObject* source, int32_t code) override;
    bool handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                       plat::LParam lParam) override;

  private:
    void paint();

    drawer::statusbar::win::Basic* own_ = nullptr;
    drawer::IStatusBar* skinDrawer_ = nullptr;
    IBox* textArea_ = nullptr;
    ResizeGrip* grip_ = nullptr;
};

} // namespace s::gui::win
