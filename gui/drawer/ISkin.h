/*
 * Pairs a getter and a setter for the name and for each drawer kind. Every one of them is pure
 * virtual, so storage and lifetime are handled by the implementation. Like the drawers, the skin
 * is an IObject and a pooled object.
 */
#pragma once
// A skin: a named set of fifteen drawers, one per kind of control, all made from one colour
// scheme. The skin owns its drawers; the setters store the pointer.
#include "core/base/IObject.h"
#include "core/thread/IPoolable.h"

namespace s::gui::drawer {

// Only forward declarations are needed here because every member passes drawers by pointer; a
// caller includes the headers of the drawers it actually calls.
class IWindow;
class IButton;
class IText;
class IScrollBar;
class ICheckBox;
class IRadioButton;
class ISlider;
class ICounter;
class IListHeader;
class IListBox;
class IStatusBar;
class IMenu;
class ICombo;
class IGroupBox;
class ITabBox;

// thread::IPoolable is inherited virtually, as it is in IDrawer, so a class deriving along both
// paths shares one IPoolable base.
class ISkin : public base::IObject, public virtual thread::IPoolable {
  public:
    virtual const char16_t* getName() const = 0;
    virtual void setName(const char16_t* name) = 0;
    // Each getter and setter pair below covers one of the fifteen kinds declared above, in the
    // same order.
    virtual IWindow* getWindow() const = 0;
    virtual void setWindow(IWindow* d) = 0;
    virtual IButton* getButton() const = 0;
    virtual void setButton(IButton* d) = 0;
    virtual IText* getText() const = 0;
    virtual void setText(IText* d) = 0;
    virtual IScrollBar* getScrollBar() const = 0;
    virtual void setScrollBar(IScrollBar* d) = 0;
    virtual ICheckBox* getCheckBox() const = 0;
    virtual void setCheckBox(ICheckBox* d) = 0;
    virtual IRadioButton* getRadioButton() const = 0;
    virtual void setRadioButton(IRadioButton* d) = 0;
    virtual ISlider* getSlider() const = 0;
    virtual void setSlider(ISlider* d) = 0;
    virtual ICounter* getCounter() const = 0;
    virtual void setCounter(ICounter* d) = 0;
    virtual IListHeader* getListHeader() const = 0;
    virtual void setListHeader(IListHeader* d) = 0;
    virtual IListBox* getListBox() const = 0;
    virtual void setListBox(IListBox* d) = 0;
    virtual IStatusBar* getStatusBar() const = 0;
    virtual void setStatusBar(IStatusBar* d) = 0;
    virtual IMenu* getMenu() const = 0;
    virtual void setMenu(IMenu* d) = 0;
    virtual ICombo* getCombo() const = 0;
    virtual void setCombo(ICombo* d) = 0;
    virtual IGroupBox* getGroupBox() const = 0;
    virtual void setGroupBox(IGroupBox* d) = 0;
    virtual ITabBox* getTabBox() const = 0;
    virtual void setTabBox(ITabBox* d) = 0;
};

} // namespace s::gui::drawer
