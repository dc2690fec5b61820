/*
 * Keeps one family's skins in a pointer array and their names in a parallel string array, so index
 * i of names_ names skin i; addSkin appends to both and indexOfName searches the names to find a
 * skin. selectSkin sets current_ and then tells the listeners from a copy of their list.
 * readSkinName, selectStoredSkin and chooseSkin connect that selection to a settings store under
 * the "Skin" key. populate reads the family name, so setFamily must come first.
 */
#include "gui/drawer/Skinner.h"

#include "core/base/Held.h"
#include "gui/drawer/ISkin.h"
#include "gui/drawer/skin/Schemes.h"
#include "gui/events/IEventListener.h"
#include "settings/map/IMappedData.h"

#include <string_view>

namespace s::gui::drawer {

// Each of the four containers comes from thread::take, and the destructor deletes all four.
Skinner::Skinner()
    : family_(thread::take<str::strbuffer::StrBuffer>()), skins_(thread::take<col::_array::ArrayP>()),
      names_(thread::take<str::strarray::StrArray>()), listeners_(thread::take<col::_array::ArrayP>()) {}

Skinner::~Skinner() {
    // reset runs first so every skin is released while the array still holds it, before the
    // containers themselves are deleted.
    reset();
    delete family_;
    delete skins_;
    delete names_;
    delete listeners_;
}

void Skinner::reset() {
    if (skins_) {
        for (uint32_t i = 0; i < skins_->count(); ++i)
            getSkin(i)->release();
        skins_->clear();
    }
    if (names_) names_->reset();
    if (listeners_) listeners_->clear();
    // current_ pointed at one of the skins just released, so it is cleared with them.
    current_ = nullptr;
    if (family_) family_->clear();
}

Skinner* Skinner::newThinWindowSkinner() {
    Skinner* s = thread::take<Skinner>();
    // Null when no Skinner can be taken; otherwise the family is set before populate, which reads
    // it.
    if (!s) return nullptr;
    s->setFamily(u"ThinWindow");
    s->populate();
    return s;
}

void Skinner::setFamily(const char16_t* family) {
    // A null family becomes the empty string, which populate matches to no family, so such a
    // skinner stays empty.
    family_->assign(family ? family : u"");
}

void Skinner::populate() {
    std::u16string_view family(family_->cStr());
    // populate does not clear earlier skins, so a second call appends another copy of each;
    // indexOfName then still finds the first copy.
    if (family == u"ThinWindow") {
        for (int32_t i = 0; i < skin::Schemes::kThinWindowCount; ++i)
            if (ISkin* s = skin::Schemes::buildThinWindow(skin::Schemes::thinWindow()[i])) addSkin(s);
    } else if (family == u"Thin") {
        for (int32_t i = 0; i < skin::Schemes::kThinCount; ++i)
            if (ISkin* s = skin::Schemes::buildThin(skin::Schemes::thin()[i])) addSkin(s);
    }
}

bool Skinner::addSkin(ISkin* skin) {
    if (!skin) return false;
    str::strarray::addText(names_, skin->getName());
    // Both arrays grow by one together, so names_ and skins_ stay index-aligned.
    skins_->add(static_cast<base::IObject*>(skin));
    return true;
}

ISkin* Skinner::getSkin(uint32_t i) const {
    // The two casts undo the conversion addSkin made when it stored the skin as base::IObject*.
    return static_cast<ISkin*>(static_cast<base::IObject*>(skins_->get(i)));
}

bool Skinner::indexOfName(const char16_t* name, int32_t* outIndex) const {
    // -1 is written before any check, so a caller reading outIndex after a false result always
    // sees -1.
    if (outIndex) *outIndex = -1;
    if (!name) return false;
    std::u16string_view wanted(name);
    for (uint32_t i = 0; i < names_->count(); ++i) {
        // The comparison is by exact code units, so "Dark" and "dark" are different names.
        if (std::u16string_view(names_->at(i)->cStr()) == wanted) {
            if (outIndex) *outIndex = int32_t(i);
            return true;
        }
    }
    return false;
}

void Skinner::selectSkin(const char16_t* name) {
    // With no skins nothing changes: current_ keeps its value and no listener is told.
    if (skins_->count() == 0) return;
    int32_t index = 0;
    // An unknown or null name falls back to index 0; with names {"A", "B"}, selecting "C" makes
    // "A" current.
    if (!indexOfName(name, &index)) index = 0;
    ISkin* chosen = getSkin(uint32_t(index));
    // Selecting the skin that is already current sends no event.
    if (chosen == current_) return;
    current_ = chosen;
    // A listener may register or leave while it is told; walk a snapshot of the list.
    uint32_t n = listeners_->count();
    base::Held<col::_array::ArrayP> snapshot(thread::take<col::_array::ArrayP>());
    for (uint32_t i = 0; i < n; ++i)
        snapshot->add(listeners_->get(i));
    // Only the n listeners registered when the change happened are told; a listener added during
    // notification waits for the next change.
    for (uint32_t i = 0; i < n; ++i)
        static_cast<events::IEventListener*>(snapshot->get(i))->handleEvent(this, kSkinChanged);
}

void Skinner::addListener(events::IEventListener* listener) {
    // A null listener is ignored; adding the same listener twice registers it twice, and it is
    // then told twice.
    if (listener) listeners_->add(listener);
}

void Skinner::removeListener(events::IEventListener* listener) {
    for (uint32_t i = 0; i < listeners_->count(); ++i) {
        if (listeners_->get(i) == listener) {
            // Only the first match is removed, so a listener added twice stays registered once.
            listeners_->removeRange(i, 1);
            return;
        }
    }
}

const char16_t* Skinner::readSkinName(map::IMappedData* store, const char16_t* section,
                                      const char16_t* defaultName) const {
    if (!store) return defaultName;
    // A missing key gives null, which falls through to defaultName.
    const char16_t* stored = store->getString(section, kSkinKey, nullptr);
    int32_t index = -1;
    // The pointer returned is the skinner's own copy of the name, not the store's string.
    if (stored && indexOfName(stored, &index)) return names_->at(uint32_t(index))->cStr();
    return defaultName;
}

void Skinner::selectStoredSkin(map::IMappedData* store, const char16_t* section,
                               const char16_t* defaultName) {
    selectSkin(readSkinName(store, section, defaultName));
}

bool Skinner::chooseSkin(map::IMappedData* store, const char16_t* section, const char16_t* name) {
    selectSkin(name);
    // With no current skin (an empty skinner) nothing is written and the result is false.
    if (!store || !current_) return false;
    // The stored name is that of the skin actually selected, which is the first skin when `name`
    // is unknown.
    return store->setString(section, kSkinKey, current_->getName());
}

} // namespace s::gui::drawer
