/*
 * Keeps a skin's name in a pooled string buffer and its drawers in slots, releasing drawers on
 * replacement or reset.
 */
#include "gui/drawer/skin/Base.h"

namespace s::gui::drawer::skin {

Base::Base() : name_(thread::take<str::strbuffer::StrBuffer>()) {}

Base::~Base() {
    // reset runs first, releasing the drawers while the name buffer still exists.
    reset();
    delete name_;
}

void Base::reset() {
    for (IDrawer*& d : drawers_) {
        if (d) d->release();
        d = nullptr;
    }
    if (name_) name_->clear();
}

const char16_t* Base::getName() const {
    return name_->cStr();
}

void Base::setName(const char16_t* name) {
    name_->assign(name ? name : u"");
}

void Base::put(int32_t slot, IDrawer* drawer) {
    // Storing the drawer a slot already holds releases nothing.
    if (drawers_[slot] && drawers_[slot] != drawer) drawers_[slot]->release();
    drawers_[slot] = drawer;
}

} // namespace s::gui::drawer::skin
