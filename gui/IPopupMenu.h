#pragma once
// A pop-up menu of the toolkit: items and nested pop-up menus over a platform pop-up menu,
// relabelled when the language changes; the chosen command goes to its listeners.
#include <cstdint>

#include "core/base/IObject.h"
#include "core/thread/IPoolable.h"
#include "gui/events/IEventListener.h"

namespace s::lang {
class Localizer;
}
namespace s::gui::menuitem {
class MenuItem;
}

namespace s::gui {

class IComponent;

// Positions count the platform menu's entries, items and sub-menus together, from 0.
class IPopupMenu : public events::IEventListener, public base::IObject, public virtual thread::IPoolable {
  public:
    // The menu takes the item (and releases it with itself).
    virtual void addItem(menuitem::MenuItem* item) = 0;
    virtual void insertItem(int32_t position, menuitem::MenuItem* item) = 0;
    virtual void removeAll() = 0;
    virtual void removeAt(int32_t position) = 0;
    virtual void removeById(int32_t commandId) = 0;
    virtual void removeByTag(int32_t tag) = 0;
    virtual menuitem::MenuItem* findItem(int32_t commandId) const = 0;
    // Searches the sub-menus too.
    virtual bool containsId(int32_t commandId) const = 0;
    [[nodiscard]] virtual bool indexOfId(int32_t commandId, int32_t* index) const = 0;
    [[nodiscard]] virtual bool indexOfTag(int32_t tag, int32_t* index) const = 0;
    virtual void setSubmenuEnabled(IPopupMenu* submenu, bool enabled) = 0;
    // These search the sub-menus too and answer whether the command was found.
    virtual bool setEnabled(int32_t commandId, bool enabled) = 0;
    // The menu takes the sub-menu.
    virtual void addSubmenu(IPopupMenu* submenu) = 0;
    virtual void setLocalizer(lang::Localizer* localizer) = 0;
    virtual bool isChecked(int32_t commandId) const = 0;
    virtual bool setChecked(int32_t commandId, bool checked) = 0;
    virtual bool setItemText(int32_t commandId, const char16_t* text) = 0;
    virtual bool setItemTextId(int32_t commandId, int32_t textId) = 0;
    virtual void refreshTexts() = 0;
    virtual const char16_t* getTitle() = 0;
    virtual int32_t getTitleId() const = 0;
    virtual void setTitleId(int32_t textId) = 0;
    virtual void setTitle(const char16_t* text) = 0;
    virtual void checkRadioRange(int32_t position, int32_t first, int32_t last) = 0;
    virtual void checkRadioAt(int32_t position) = 0;
    virtual void checkRadioById(int32_t commandId) = 0;
    virtual void checkRadioByTag(int32_t tag) = 0;
    virtual int32_t getSelectedId() const = 0;
    virtual void addListener(events::IEventListener* listener) = 0;
    // Records the command and tells every listener (menu, 0).
    virtual void select(int32_t commandId) = 0;
    // Shows the menu at the screen point (its bottom edge at `y`, or its top-left corner at
    // the point) owned by the component's native window; returns when it closes.
    virtual void trackAbove(int32_t x, int32_t y, IComponent* owner) = 0;
    virtual void trackBelow(int32_t x, int32_t y, IComponent* owner) = 0;
    virtual int32_t count() const = 0;
};

} // namespace s::gui
