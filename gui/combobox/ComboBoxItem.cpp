/*
 * Makes combo box items from the pool and keeps a localised item's text in step with its
 * localizer. make fills a pooled item, and reload reads the text of the item's id. handleEvent
 * reloads when the event's source is the item's own localizer.
 */
#include "gui/combobox/ComboBoxItem.h"

#include "lang/Localizer.h"

namespace s::gui::combobox {

void ComboBoxItem::reset() {
    text_.clear();
    textId_ = -1;
    localizer_ = nullptr;
    key_.clear();
}

ComboBoxItem* ComboBoxItem::make(const char16_t* text, const char16_t* key) {
    ComboBoxItem* item = thread::take<ComboBoxItem>();
    item->text_ = text ? text : u"";
    item->key_ = key ? key : u"";
    return item;
}

ComboBoxItem* ComboBoxItem::make(int32_t textId, lang::Localizer* localizer, const char16_t* key) {
    ComboBoxItem* item = thread::take<ComboBoxItem>();
    item->textId_ = textId;
    item->localizer_ = localizer;
    item->key_ = key ? key : u"";
    item->reload();
    return item;
}

void ComboBoxItem::reload() {
    // An id of -1 or a missing localizer leaves the text as it is, so a literal item keeps its
    // text.
    if (textId_ != -1 && localizer_) text_ = localizer_->textOf(textId_);
}

void ComboBoxItem::handleEvent(base::IObject* source, int32_t) {
    // Events from any other source are ignored.
    if (source && source == static_cast<base::IObject*>(localizer_)) reload();
}

} // namespace s::gui::combobox
