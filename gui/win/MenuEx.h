#pragma once
// The toolkit's menu bar (see IMenuEx), a component with a native child window of the
// toolkit's class.
//
// States: idle (no hot entry), hot (an entry under the mouse), pressed (the button held on an
// entry) and open (a pop-up of the bar is shown, or moving onto a pop-up entry opens it).
// While a pop-up is open its modal loop runs inside openHotPopup(); a 10 ms timer of the bar,
// served by that loop, keeps the hover tracking going, so moving onto another pop-up entry
// closes the open pop-up and opens the other. Left and Right, which the pop-up passes on at
// its top level, move to the neighbouring pop-up entry the same way. A press within 500 ms
// of a pop-up closing does not reopen it: that press is the one that closed it.
#include <cstdint>
#include <string>
#include <vector>

#include "core/thread/Pool.h"
#include "gui/IMenuEx.h"
#include "gui/win/ComponentBase.h"
#include "gui/win/LanguageRelay.h"
#include "lang/ILangListener.h"

namespace s::lang {
class Localizer;
}
namespace s::gui::drawer {
class Skinner;
}

namespace s::gui::win {

class Font;
class PopupMenu;

class MenuEx : public ComponentBase<IMenuEx>, public lang::ILangListener {
    S_POOLED_OBJECT(MenuEx, u"s_gui_win_MenuEx")
  public:
    static constexpr uintptr_t kHoverTimer = 1;
    static constexpr uint32_t kHoverTimerMs = 10;
    static constexpr uint64_t kReopenGuardMs = 500;

    MenuEx();
    ~MenuEx() override;
    void reset() override;

    // A bar from the pool: `percentWidth` (when >= 0) of its parent's width, paddings 6 and
    // 3, minimum width 0.
    [[nodiscard]] static MenuEx* newMenuBar(int32_t percentWidth);

    // IComponent
    void handleEvent(base::IObject* source, int32_t code) override;
    int32_t getMinimumWidth() const override;
    int32_t getMinimumHeight() const override;
    int32_t getMinimumInnerWidth() const override { return getMinimumWidth() - marginLeft_ - marginRight_; }
    int32_t getMinimumInnerHeight() const override { return getMinimumHeight() - marginTop_ - marginBottom_; }
    int32_t getPreferredWidth() const override;
    int32_t getPreferredHeight() const override;
    int32_t getPreferredInnerWidth() const override {
        return getPreferredWidth() - marginLeft_ - marginRight_;
    }
    int32_t getPreferredInnerHeight() const override {
        return getPreferredHeight() - marginTop_ - marginBottom_;
    }
    [[nodiscard]] bool setParent(IComponent* parent) override;

    // IMenuEx
    void setFontSizeCode(int32_t code) override;
    void setFontBold(bool bold) override;
    void setFontUnderline(bool underline) override;
    void setPercentWidth(int32_t percent) override;
    void setPercentHeight(int32_t percent) override;
    void setFixedWidth(int32_t px) override;
    void setFixedHeight(int32_t px) override;
    void setMarginLeft(int32_t px) override;
    void setMarginRight(int32_t px) override;
    void setMarginTop(int32_t px) override;
    void setMarginBottom(int32_t px) override;
    void setMarginsHorizontal(int32_t px) override;
    void setMarginsVertical(int32_t px) override;
    void setPadding(int32_t horizontal, int32_t vertical) override;
    void addItem(menuitem::MenuItem* item) override;
    void addPopup(IPopupMenu* menu) override;
    bool containsId(int32_t commandId) const override;
    bool isChecked(int32_t commandId) const override;
    bool setChecked(int32_t commandId, bool checked) override;
    int32_t getSelectedId() const override { return selectedId_; }
    void addListener(events::IEventListener* listener) override { listeners_.push_back(listener); }
    void select(int32_t commandId) override;
    void addLanguageListener(events::IEventListener* listener) override {
        languageListeners_.push_back(listener);
    }
    void setDrawer(drawer::IMenu* drawer, bool owned) override;
    void setZeroMinWidth(bool zero) override { zeroMinWidth_ = zero; }
    void setSingleButton(bool single) override;
    void refreshLabels() override;
    void addOpenListener(events::IEventListener* listener) override { openListeners_.push_back(listener); }
    void setOpenOnHover(bool open) override { openOnHover_ = open; }
    void setLastEntryAtRight(bool atRight) override { lastEntryAtRight_ = atRight; }
    void setDrawerOption(bool option) override { drawerOption_ = option; }

    // The language pack the entries' texts follow; the bar relabels itself when its
    // language changes, on the bar's own thread (through its window when the window follows
    // the same pack). Attached to a window, the bar takes the window's pack and skinner
    // unless it was given its own.
    void setLocalizer(lang::Localizer* localizer);
    lang::Localizer* localizer() const { return localizer_; }
    void languageChanged(lang::Localizer* localizer, int32_t code) override;
    // The skinner whose current skin's menu drawer the bar paints with.
    void setSkinner(drawer::Skinner* skinner);

    bool handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                       plat::LParam lParam) override;

    // State, for the window that holds the bar and for tests.
    int32_t entryCount() const { return int32_t(entries_.size()); }
    const char16_t* labelAt(int32_t i) const;
    // The entry's rectangle in the bar's client coordinates (moved to the right edge for the
    // last entry when so set).
    plat::Rect entryRect(int32_t i) const;
    int32_t entryAt(int32_t x, int32_t y) const;
    int32_t hotIndex() const { return hotIndex_; }
    bool isPressed() const { return pressed_; }
    bool isPopupOpen() const { return popupOpen_; }
    plat::window::Hwnd popupWindow() const { return popupWindow_; }
    drawer::IMenu* drawerInForce() const;

    // The millisecond clock of the reopening guard (a steady clock by default; tests set
    // their own). Returns the previous one.
    using Clock = uint64_t (*)();
    static Clock setClock(Clock clock);

  private:
    struct Entry {
        base::IObject* object = nullptr; // a MenuItem or a PopupMenu
        uint32_t kind = 0;               // 0 item, 1 pop-up menu
        std::u16string label;
        plat::Rect rect{};
    };
    static constexpr uint32_t kItem = 0;
    static constexpr uint32_t kPopup = 1;

    void releaseEntries();
    std::u16string labelOf(const Entry& e) const;
    void measure();
    void paint();
    bool hotIsPopup() const;
    void openHotPopup();
    void closeOpenPopup();
    void capture();
    void releaseCaptureIfHeld();
    void setHot(int32_t index);
    // Moves to entry `i` as the mouse does: with a pop-up open, the pop-up of `i` replaces it.
    void moveTo(int32_t i);
    void mouseMove();
    void buttonDown();
    void buttonUp();
    void arrowKey(bool right);
    plat::Point cursorInClient() const;
    void tell(const std::vector<events::IEventListener*>& listeners, int32_t code);

    lang::Localizer* localizer_ = nullptr;
    LanguageSubscription language_;
    drawer::Skinner* skinner_ = nullptr;
    int32_t marginLeft_ = 0, marginRight_ = 0, marginTop_ = 0, marginBottom_ = 0;
    int32_t minContentWidth_ = 0, minContentHeight_ = 0, prefContentWidth_ = 0, prefContentHeight_ = 0;
    Font* itemFont_ = nullptr;
    Font* hotItemFont_ = nullptr;
    std::vector<Entry> entries_;
    int32_t hotIndex_ = -1;
    bool pressed_ = false;
    bool popupOpen_ = false;
    plat::window::Hwnd popupWindow_ = nullptr;
    bool reopenPending_ = false;
    bool closedForSwitch_ = false;
    bool tracking_ = false;
    uint64_t lastPopupClose_ = 0;
    plat::Point lastMouse_{-1, -1};
    std::vector<events::IEventListener*> listeners_;
    int32_t selectedId_ = -1;
    std::vector<events::IEventListener*> languageListeners_;
    std::vector<events::IEventListener*> openListeners_;
    int32_t horizontalPadding_ = 6, verticalPadding_ = 3;
    drawer::IMenu* drawer_ = nullptr;
    drawer::IMenu* skinDrawer_ = nullptr;
    bool ownsSkinDrawer_ = false;
    bool zeroMinWidth_ = true;
    bool singleButton_ = false;
    bool openOnHover_ = false, lastEntryAtRight_ = false, drawerOption_ = false;
};

} // namespace s::gui::win
