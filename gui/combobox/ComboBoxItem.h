#pragma once
// One entry of a combo box: the text shown (literal, or the language pack's text of a text
// id) and a key that identifies the entry to the program and is never shown. A change of
// language changes the text, never the key, so a selection keeps its meaning.
#include <cstdint>
#include <string>

#include "core/base/IObject.h"
#include "core/thread/Pool.h"
#include "gui/events/IEventListener.h"

namespace s::lang {
class Localizer;
}

namespace s::gui::combobox {

class ComboBoxItem : public events::IEventListener, public base::IObject, public virtual thread::IPoolable {
    S_POOLED_OBJECT(ComboBoxItem, u"s_gui_combobox_ComboBoxItem")
  public:
    void reset() override;

    // An item from the pool with a literal text.
    static ComboBoxItem* make(const char16_t* text, const char16_t* key);
    // An item from the pool whose text is the localizer's text of `textId`.
    static ComboBoxItem* make(int32_t textId, lang::Localizer* localizer, const char16_t* key);

    const char16_t* getText() const { return text_.c_str(); }
    const char16_t* getKey() const { return key_.c_str(); }
    int32_t getTextId() const { return textId_; }
    lang::Localizer* getLocalizer() const { return localizer_; }
    // Reads the text of the text id again (nothing for a literal text).
    void reload();

    // From the item's own localizer: the text follows the current language.
    void handleEvent(base::IObject* source, int32_t code) override;

  private:
    std::u16string text_;
    int32_t textId_ = -1;
    lang::Localizer* localizer_ = nullptr;
    std::u16string key_;
};

} // namespace s::gui::combobox
