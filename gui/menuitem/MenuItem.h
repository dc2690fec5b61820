#pragma once
// One entry of a menu: a text (read from the language pack by its text id, or literal), a
// command id, a check mark and a radio mark, or a separator.
#include <cstdint>

#include "core/str/strbuffer/StrBuffer.h"
#include "core/thread/Pool.h"

namespace s::lang {
class Localizer;
}

namespace s::gui::menuitem {

class MenuItem : public base::IObject, public virtual thread::IPoolable {
    S_POOLED_OBJECT(MenuItem, u"s_gui_menuitem_MenuItem")
  public:
    MenuItem();
    ~MenuItem() override;
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;
    void reset() override;

    // An item whose text is the language pack's text `textId` (without a pack, empty).
    static MenuItem* newMenuItem(int32_t textId, lang::Localizer* langPack, int32_t commandId, bool checked);
    // An item with a literal text.
    static MenuItem* newTextItem(const char16_t* text, int32_t commandId);
    static MenuItem* newSeparator();

    // The text shown: first refreshed from the language pack when the item has a text id.
    const char16_t* displayText();
    // Sets the literal text (a text id, when set, still wins at the next displayText()).
    void setLabel(const char16_t* text);
    lang::Localizer* langPack() const { return langPack_; }
    void setLangPack(lang::Localizer* pack) { langPack_ = pack; }
    int32_t textId() const { return textId_; }
    void setTextId(int32_t id) { textId_ = id; }
    int32_t commandId() const { return commandId_; }
    void setCommandId(int32_t id) { commandId_ = id; }
    bool isChecked() const { return checked_; }
    void setChecked(bool checked) { checked_ = checked; }
    bool isRadioMarked() const { return radioMarked_; }
    void setRadioMarked(bool marked) { radioMarked_ = marked; }
    bool isSeparator() const { return separator_; }
    // The key that gives the command from anywhere in the window ("Ctrl+O"), shown at the
    // right end of the item; the same in every language.
    void setShortcutText(const char16_t* text) { shortcut_ = text ? text : u""; }
    int32_t tag() const { return tag_; }
    void setTag(int32_t tag) { tag_ = tag; }

  private:
    lang::Localizer* langPack_ = nullptr;
    str::strbuffer::StrBuffer* label_ = nullptr;
    int32_t textId_ = -1;
    int32_t commandId_ = -1;
    bool checked_ = false;
    bool radioMarked_ = false;
    bool separator_ = false;
    int32_t tag_ = 0;
    const char16_t* shortcut_ = u"";
};

} // namespace s::gui::menuitem
