#pragma once
// The toolkit's pop-up menu (see IPopupMenu) over a platform pop-up menu. The platform menu
// is created by the first operation that adds an entry or sets the title. Items and
// sub-menus belong to the menu; listeners do not.
#include <vector>

#include "core/str/strbuffer/StrBuffer.h"
#include "core/thread/Pool.h"
#include "gui/IPopupMenu.h"
#include "gui/win/LanguageRelay.h"
#include "lang/ILangListener.h"
#include "platform/controls/Menu.h"

namespace s::gui::win {

class PopupMenu : public IPopupMenu, public lang::ILangListener {
    S_POOLED_OBJECT(PopupMenu, u"s_gui_win_PopupMenu")
  public:
    PopupMenu();
    ~PopupMenu() override;
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;
    void reset() override;

    // A change of language of the menu's own localizer relabels it.
    void handleEvent(base::IObject* source, int32_t code) override;
    void languageChanged(lang::Localizer* localizer, int32_t code) override;

    void addItem(menuitem::MenuItem* item) override;
    void insertItem(int32_t position, menuitem::MenuItem* item) override;
    void removeAll() override;
    void removeAt(int32_t position) override;
    void removeById(int32_t commandId) override;
    void removeByTag(int32_t tag) override;
    menuitem::MenuItem* findItem(int32_t commandId) const override;
    bool containsId(int32_t commandId) const override;
    [[nodiscard]] bool indexOfId(int32_t commandId, int32_t* index) const override;
    [[nodiscard]] bool indexOfTag(int32_t tag, int32_t* index) const override;
    void setSubmenuEnabled(IPopupMenu* submenu, bool enabled) override;
    bool setEnabled(int32_t commandId, bool enabled) override;
    void addSubmenu(IPopupMenu* submenu) override;
    void setLocalizer(lang::Localizer* localizer) override;
    bool isChecked(int32_t commandId) const override;
    bool setChecked(int32_t commandId, bool checked) override;
    bool setItemText(int32_t commandId, const char16_t* text) override;
    bool setItemTextId(int32_t commandId, int32_t textId) override;
    void refreshTexts() override;
    const char16_t* getTitle() override;
    int32_t getTitleId() const override { return titleTextId_; }
    void setTitleId(int32_t textId) override;
    void setTitle(const char16_t* text) override;
    void checkRadioRange(int32_t position, int32_t first, int32_t last) override;
    void checkRadioAt(int32_t position) override;
    void checkRadioById(int32_t commandId) override;
    void checkRadioByTag(int32_t tag) override;
    int32_t getSelectedId() const override { return selectedId_; }
    void addListener(events::IEventListener* listener) override { listeners_.push_back(listener); }
    void select(int32_t commandId) override;
    void trackAbove(int32_t x, int32_t y, IComponent* owner) override;
    void trackBelow(int32_t x, int32_t y, IComponent* owner) override;
    int32_t count() const override { return int32_t(items_.size() + submenus_.size()); }

    // The platform menu, or null before anything was added.
    plat::controls::Hmenu handle() const { return menu_; }
    // Stores a value as the platform menu's application data (creating the menu if needed).
    void setMenuData(uintptr_t data);
    lang::Localizer* localizer() const { return localizer_; }
    // The window whose thread relabels the menu (its menu bar's, its tray or pop-up menu's
    // window): a change of language chosen on another thread reaches the menu there. Null: the
    // menu hears of it on the thread that chose the language. Passed on to the sub-menus.
    void followWindow(const IWindow* window);

  private:
    void ensureCreated();
    void relabel();
    // Replaces the entry's text keeping its greyed state; the platform drops the marks.
    void replaceText(menuitem::MenuItem* item);
    // Sets the item's marks on its entry again.
    void restoreMarks(menuitem::MenuItem* item);
    int32_t positionOfCommand(int32_t commandId) const;
    int32_t positionOfSubmenu(const PopupMenu* submenu) const;
    void releaseEntries();
    void track(int32_t x, int32_t y, IComponent* owner, uint32_t align);

    lang::Localizer* localizer_ = nullptr;
    LanguageSubscription language_;
    const IWindow* window_ = nullptr;
    plat::controls::Hmenu menu_ = nullptr;
    str::strbuffer::StrBuffer* title_ = nullptr;
    int32_t titleTextId_ = -1;
    std::vector<menuitem::MenuItem*> items_;
    std::vector<PopupMenu*> submenus_;
    std::vector<events::IEventListener*> listeners_;
    int32_t selectedId_ = -1;
};

} // namespace s::gui::win
