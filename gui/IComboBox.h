#pragma once
// A drop-down list of items (see combobox::ComboBoxItem) of which one is selected. The
// items' texts follow the language of their localizer at once; callers find the chosen
// item's meaning through its key.
#include "gui/ITextControl.h"

namespace s::gui::combobox {
class ComboBoxItem;
}

namespace s::gui {

class IComboBox : public ITextControl {
  public:
    static constexpr int32_t kSelectionChanged = 0;

    // The box takes the item over and gives it back to its pool on reset.
    virtual void addItem(combobox::ComboBoxItem* item) = 0;
    virtual void removeAllItems() = 0;
    virtual int32_t getItemCount() const = 0;
    virtual combobox::ComboBoxItem* getItem(int32_t index) const = 0;
    // -1 when nothing is selected.
    virtual int32_t getSelectedIndex() const = 0;
    virtual combobox::ComboBoxItem* getSelectedItem() const = 0;
    // A change made by the program: the selection listeners do not hear of it.
    virtual void setSelectedIndex(int32_t index) = 0;
    // Selects the first item of that key; false when none has it.
    virtual bool setSelectedKey(const char16_t* key) = 0;
    virtual void addSelectionListener(events::IEventListener* l) = 0;
};

} // namespace s::gui
