#pragma once
// The combo box (see IComboBox) over the platform's drop-down list, drawing its own items
// in its font. It follows the language of its localizer: every item with a text id reads
// its text again and the native list gets the new texts, keeping the selection.
#include <vector>

#include "core/thread/Pool.h"
#include "gui/IComboBox.h"
#include "gui/combobox/ComboBoxItem.h"
#include "gui/win/Control.h"

namespace s::gui::win {

class ComboBox : public Control<IComboBox> {
    S_POOLED_OBJECT(ComboBox, u"s_gui_win_ComboBox")
  public:
    void reset() override;
    void addItem(combobox::ComboBoxItem* item) override;
    void removeAllItems() override;
    int32_t getItemCount() const override { return int32_t(items_.size()); }
    combobox::ComboBoxItem* getItem(int32_t index) const override;
    int32_t getSelectedIndex() const override { return selected_; }
    combobox::ComboBoxItem* getSelectedItem() const override { return getItem(selected_); }
    void setSelectedIndex(int32_t index) override;
    bool setSelectedKey(const char16_t* key) override;
    void addSelectionListener(events::IEventListener* l) override { selectionListeners_.add(l); }

    bool handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                       plat::LParam lParam) override;

  protected:
    const char16_t* nativeClass() const override { return plat::WC_COMBOBOX; }
    uint32_t nativeStyle() const override {
        return plat::CBS_DROPDOWNLIST | plat::CBS_OWNERDRAWFIXED | plat::CBS_HASSTRINGS | plat::WS_TABSTOP;
    }
    void applyStored() override { fillNative(); }
    void updateContentSize() override;
    void onLanguageChanged() override;
    void applyTextChange(std::u16string_view text, plat::WParam kind) override;

  private:
    void fillNative();
    void drawItem(const plat::controls::DrawItemStruct& item);

    std::vector<combobox::ComboBoxItem*> items_;
    int32_t selected_ = -1;
    Listeners selectionListeners_;
};

} // namespace s::gui::win
