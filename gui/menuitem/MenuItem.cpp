/*
 * Creates menu items from the thread pool and works out the text each one shows. An item with both
 * a text id and a language pack rereads its label on every displayText() call and appends its
 * shortcut after a tab. Any other item returns its stored label unchanged.
 */
#include "gui/menuitem/MenuItem.h"

#include "lang/Localizer.h"

namespace s::gui::menuitem {

MenuItem::MenuItem() : label_(thread::take<str::strbuffer::StrBuffer>()) {}

MenuItem::~MenuItem() {
    // The item owns the label buffer and frees it here; reset() only clears it, so a pooled item
    // keeps its buffer.
    delete label_;
}

// Puts every field back to the value it starts with, except label_, which keeps its buffer and is
// only emptied.
void MenuItem::reset() {
    langPack_ = nullptr;
    label_->clear();
    textId_ = -1;
    commandId_ = -1;
    checked_ = radioMarked_ = separator_ = false;
    tag_ = 0;
    shortcut_ = u"";
}

MenuItem* MenuItem::newMenuItem(int32_t textId, lang::Localizer* langPack, int32_t commandId, bool checked) {
    MenuItem* item = thread::take<MenuItem>();
    item->langPack_ = langPack;
    item->textId_ = textId;
    if (langPack) item->label_->assign(langPack->textOf(textId));
    item->commandId_ = commandId;
    item->checked_ = checked;
    return item;
}

MenuItem* MenuItem::newTextItem(const char16_t* text, int32_t commandId) {
    MenuItem* item = thread::take<MenuItem>();
    item->label_->assign(text ? text : u"");
    item->commandId_ = commandId;
    return item;
}

MenuItem* MenuItem::newSeparator() {
    MenuItem* item = thread::take<MenuItem>();
    item->separator_ = true;
    return item;
}

const char16_t* MenuItem::displayText() {
    if (textId_ != -1 && langPack_) {
        label_->assign(langPack_->textOf(textId_));
        if (*shortcut_) {
            label_->append(u"\t");
            label_->append(shortcut_);
        }
    }
    return label_->cStr();
}

void MenuItem::setLabel(const char16_t* text) {
    label_->assign(text ? text : u"");
}

} // namespace s::gui::menuitem
