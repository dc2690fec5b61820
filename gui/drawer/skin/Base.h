/*
 * Base implements ISkin over one array of IDrawer pointers, with a fixed slot per kind from 0 for
 * the window to 14 for the tab box. Each setter goes through put, which releases what the slot
 * held. Each getter static_casts the slot back to the type its setter took. drawers_ is private
 * and written only by put and reset, so each slot holds either null or the type of its own setter.
 */
#pragma once
// What both skin classes share: the name and the fifteen drawers, given back to their pools
// when replaced or at reset.
#include "core/str/strbuffer/StrBuffer.h"
#include "gui/drawer/IButton.h"
#include "gui/drawer/ICheckBox.h"
#include "gui/drawer/ICombo.h"
#include "gui/drawer/ICounter.h"
#include "gui/drawer/IGroupBox.h"
#include "gui/drawer/IListBox.h"
#include "gui/drawer/IListHeader.h"
#include "gui/drawer/IMenu.h"
#include "gui/drawer/IRadioButton.h"
#include "gui/drawer/IScrollBar.h"
#include "gui/drawer/ISkin.h"
#include "gui/drawer/ISlider.h"
#include "gui/drawer/IStatusBar.h"
#include "gui/drawer/ITabBox.h"
#include "gui/drawer/IText.h"
#include "gui/drawer/IWindow.h"

namespace s::gui::drawer::skin {

class Base : public ISkin {
  public:
    // Equals the number of getter and setter pairs below; the highest slot is 14.
    static constexpr int32_t kDrawerCount = 15;

    Base();
    ~Base() override;
    Base(const Base&) = delete;
    Base& operator=(const Base&) = delete;
    // Gives every drawer back to its pool and clears the name.
    void reset() override;

    const char16_t* getName() const override;
    void setName(const char16_t* name) override;
    IWindow* getWindow() const override { return static_cast<IWindow*>(drawers_[0]); }
    void setWindow(IWindow* d) override { put(0, d); }
    IButton* getButton() const override { return static_cast<IButton*>(drawers_[1]); }
    void setButton(IButton* d) override { put(1, d); }
    IText* getText() const override { return static_cast<IText*>(drawers_[2]); }
    void setText(IText* d) override { put(2, d); }
    IScrollBar* getScrollBar() const override { return static_cast<IScrollBar*>(drawers_[3]); }
    void setScrollBar(IScrollBar* d) override { put(3, d); }
    ICheckBox* getCheckBox() const override { return static_cast<ICheckBox*>(drawers_[4]); }
    void setCheckBox(ICheckBox* d) override { put(4, d); }
    IRadioButton* getRadioButton() const override { return static_cast<IRadioButton*>(drawers_[5]); }
    void setRadioButton(IRadioButton* d) override { put(5, d); }
    ISlider* getSlider() const override { return static_cast<ISlider*>(drawers_[6]); }
    void setSlider(ISlider* d) override { put(6, d); }
    ICounter* getCounter() const override { return static_cast<ICounter*>(drawers_[7]); }
    void setCounter(ICounter* d) override { put(7, d); }
    IListHeader* getListHeader() const override { return static_cast<IListHeader*>(drawers_[8]); }
    void setListHeader(IListHeader* d) override { put(8, d); }
    IListBox* getListBox() const override { return static_cast<IListBox*>(drawers_[9]); }
    void setListBox(IListBox* d) override { put(9, d); }
    IStatusBar* getStatusBar() const override { return static_cast<IStatusBar*>(drawers_[10]); }
    void setStatusBar(IStatusBar* d) override { put(10, d); }
    IMenu* getMenu() const override { return static_cast<IMenu*>(drawers_[11]); }
    void setMenu(IMenu* d) override { put(11, d); }
    ICombo* getCombo() const override { return static_cast<ICombo*>(drawers_[12]); }
    void setCombo(ICombo* d) override { put(12, d); }
    IGroupBox* getGroupBox() const override { return static_cast<IGroupBox*>(drawers_[13]); }
    void setGroupBox(IGroupBox* d) override { put(13, d); }
    ITabBox* getTabBox() const override { return static_cast<ITabBox*>(drawers_[14]); }
    void setTabBox(ITabBox* d) override { put(14, d); }

  private:
    // Slot must lie in 0 to kDrawerCount - 1; only the setters above call it, each with its own
    // constant.
    void put(int32_t slot, IDrawer* drawer);

    // Taken from the thread pool in the constructor and deleted in the destructor after reset.
    str::strbuffer::StrBuffer* name_ = nullptr;
    // Starts all null; a null slot means the skin has no drawer of that kind, and its getter
    // returns null.
    IDrawer* drawers_[kDrawerCount] = {};
};

} // namespace s::gui::drawer::skin
