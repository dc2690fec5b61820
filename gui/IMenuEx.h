#pragma once
// The toolkit's menu bar: a component that shows a row of entries (items and pop-up menus),
// highlights the one under the mouse, drops the pop-up of an entry below it, follows the
// mouse from one pop-up to the next while one is open, and reports chosen commands.
#include <cstdint>

#include "gui/IComponent.h"

namespace s::gui::drawer {
class IMenu;
}
namespace s::gui::menuitem {
class MenuItem;
}

namespace s::gui {

class IPopupMenu;

class IMenuEx : public IComponent {
  public:
    virtual void setFontSizeCode(int32_t code) = 0;
    virtual void setFontBold(bool bold) = 0;
    virtual void setFontUnderline(bool underline) = 0;
    // Setting one rule of an axis clears the other.
    virtual void setPercentWidth(int32_t percent) = 0;
    virtual void setPercentHeight(int32_t percent) = 0;
    virtual void setFixedWidth(int32_t px) = 0;
    virtual void setFixedHeight(int32_t px) = 0;
    virtual void setMarginLeft(int32_t px) = 0;
    virtual void setMarginRight(int32_t px) = 0;
    virtual void setMarginTop(int32_t px) = 0;
    virtual void setMarginBottom(int32_t px) = 0;
    virtual void setMarginsHorizontal(int32_t px) = 0;
    virtual void setMarginsVertical(int32_t px) = 0;
    virtual void setPadding(int32_t horizontal, int32_t vertical) = 0;
    // The bar takes the entry and releases it with itself.
    virtual void addItem(menuitem::MenuItem* item) = 0;
    virtual void addPopup(IPopupMenu* menu) = 0;
    virtual bool containsId(int32_t commandId) const = 0;
    // Forwarded to the pop-up entries.
    virtual bool isChecked(int32_t commandId) const = 0;
    virtual bool setChecked(int32_t commandId, bool checked) = 0;
    virtual int32_t getSelectedId() const = 0;
    virtual void addListener(events::IEventListener* listener) = 0;
    // Records the command and tells every listener (bar, 0).
    virtual void select(int32_t commandId) = 0;
    // Told (bar, 0) after the bar relabelled itself for a new language.
    virtual void addLanguageListener(events::IEventListener* listener) = 0;
    virtual void setDrawer(drawer::IMenu* drawer, bool owned) = 0;
    virtual void setZeroMinWidth(bool zero) = 0;
    // The whole bar acts as its first entry.
    virtual void setSingleButton(bool single) = 0;
    virtual void refreshLabels() = 0;
    // Told (bar, 1) just before a pop-up opens.
    virtual void addOpenListener(events::IEventListener* listener) = 0;
    virtual void setOpenOnHover(bool open) = 0;
    virtual void setLastEntryAtRight(bool atRight) = 0;
    virtual void setDrawerOption(bool option) = 0;
};

} // namespace s::gui
