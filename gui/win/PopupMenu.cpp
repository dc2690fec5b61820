/*
 * Keeps a platform pop-up menu in step with a list of MenuItem objects and owned sub-menus. Each
 * add, insert, remove, check or text change updates both items_ and the platform entries. Lookups
 * by command id search this menu's items first and then recurse into sub-menus, stopping at the
 * first match. After a language change, relabel rewrites every entry, keeping greyed states and
 * putting back the check and radio marks that the platform drops on text replacement. select
 * reports a choice to the listeners.
 */
#include "gui/win/PopupMenu.h"

#include <algorithm>

#include "gui/menuitem/MenuItem.h"
#include "gui/win/ComponentBase.h"
#include "lang/Localizer.h"

namespace s::gui::win {

using menuitem::MenuItem;
namespace pc = plat::controls;

namespace {

// The cast through uint32_t keeps a negative id from sign-extending: -1 becomes 0xFFFFFFFF, not
// all ones in a wider word.
uintptr_t commandOf(const MenuItem* item) {
    return uintptr_t(uint32_t(item->commandId()));
}

} // namespace

// reset only clears the title buffer; the destructor deletes it.
PopupMenu::PopupMenu() : title_(thread::take<str::strbuffer::StrBuffer>()) {}

PopupMenu::~PopupMenu() {
    reset();
    delete title_;
}

void PopupMenu::reset() {
    // Stops following language changes first, so no relabel runs while entries are released.
    language_.stop(this);
    localizer_ = nullptr;
    window_ = nullptr;
    title_->clear();
    titleTextId_ = -1;
    releaseEntries();
    listeners_.clear();
    selectedId_ = -1;
    if (menu_) {
        pc::destroyMenu(menu_);
        menu_ = nullptr;
    }
}

// Takes every entry off the platform menu without destroying the sub-menus' platform
// menus (each sub-menu destroys its own), then releases items and sub-menus.
void PopupMenu::releaseEntries() {
    // Removed from the highest position down, so each remaining index stays valid.
    if (menu_)
        for (int32_t i = pc::getMenuItemCount(menu_); i-- > 0;)
            pc::removeMenu(menu_, uint32_t(i), plat::MF_BYPOSITION);
    for (MenuItem* item : items_)
        item->release();
    items_.clear();
    for (PopupMenu* sub : submenus_)
        sub->release();
    submenus_.clear();
}

void PopupMenu::ensureCreated() {
    if (!menu_) menu_ = pc::createPopupMenu();
}

void PopupMenu::handleEvent(base::IObject* source, int32_t) {
    // Only events from the menu's own localizer relabel it. A null source or any other source is
    // ignored.
    if (source && source == localizer_) relabel();
}

void PopupMenu::languageChanged(lang::Localizer* localizer, int32_t) {
    if (localizer && localizer == localizer_) relabel();
}

void PopupMenu::followWindow(const IWindow* window) {
    window_ = window;
    language_.follow(this, localizer_, window_);
    // Each nested sub-menu is put under the same window.
    for (PopupMenu* sub : submenus_)
        sub->followWindow(window);
}

void PopupMenu::addItem(MenuItem* item) {
    if (!item) return;
    ensureCreated();
    // A separator gets no command id or text. A checked item is checked by command right after it
    // is appended.
    if (item->isSeparator()) {
        pc::appendMenu(menu_, plat::MF_SEPARATOR, 0, nullptr);
    } else {
        pc::appendMenu(menu_, plat::MF_STRING, commandOf(item), item->displayText());
        if (item->isChecked()) pc::checkMenuItem(menu_, uint32_t(item->commandId()), plat::MF_CHECKED);
    }
    items_.push_back(item);
}

void PopupMenu::insertItem(int32_t position, MenuItem* item) {
    if (!item) return;
    ensureCreated();
    // A negative position inserts at the front.
    uint32_t at = uint32_t(std::max(position, 0));
    if (item->isSeparator()) {
        pc::insertMenu(menu_, at, plat::MF_BYPOSITION | plat::MF_SEPARATOR, 0, nullptr);
    } else {
        pc::insertMenu(menu_, at, plat::MF_BYPOSITION | plat::MF_STRING, commandOf(item),
                       item->displayText());
        // Checked by position, since the new entry sits at `at`.
        if (item->isChecked()) pc::checkMenuItem(menu_, at, plat::MF_BYPOSITION | plat::MF_CHECKED);
    }
    // Example: with 3 items and position 7, the item goes to index 3, the end of the list.
    size_t index = std::min(size_t(at), items_.size());
    items_.insert(items_.begin() + ptrdiff_t(index), item);
}

void PopupMenu::removeAll() {
    releaseEntries();
}

void PopupMenu::removeAt(int32_t position) {
    // An out-of-range position does nothing. The list index is also used as the platform position
    // to delete.
    if (position < 0 || size_t(position) >= items_.size()) return;
    MenuItem* item = items_[size_t(position)];
    items_.erase(items_.begin() + position);
    if (menu_) pc::deleteMenu(menu_, uint32_t(position), plat::MF_BYPOSITION);
    item->release();
}

void PopupMenu::removeById(int32_t commandId) {
    int32_t i = 0;
    if (indexOfId(commandId, &i)) removeAt(i);
}

void PopupMenu::removeByTag(int32_t tag) {
    int32_t i = 0;
    if (indexOfTag(tag, &i)) removeAt(i);
}

MenuItem* PopupMenu::findItem(int32_t commandId) const {
    for (MenuItem* item : items_)
        if (item->commandId() == commandId) return item;
    return nullptr;
}

bool PopupMenu::containsId(int32_t commandId) const {
    // Searches this menu's own items, then each sub-menu depth-first.
    if (findItem(commandId)) return true;
    return std::any_of(submenus_.begin(), submenus_.end(),
                       [&](const PopupMenu* sub) { return sub->containsId(commandId); });
}

// index may be null when only presence matters. The first match wins.
bool PopupMenu::indexOfId(int32_t commandId, int32_t* index) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->commandId() == commandId) {
            if (index) *index = int32_t(i);
            return true;
        }
    return false;
}

bool PopupMenu::indexOfTag(int32_t tag, int32_t* index) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->tag() == tag) {
            if (index) *index = int32_t(i);
            return true;
        }
    return false;
}

int32_t PopupMenu::positionOfCommand(int32_t commandId) const {
    if (!menu_) return -1;
    int32_t n = pc::getMenuItemCount(menu_);
    for (int32_t i = 0; i < n; ++i)
        if (pc::getSubMenu(menu_, i) == nullptr && pc::getMenuItemId(menu_, i) == commandId) return i;
    return -1;
}

int32_t PopupMenu::positionOfSubmenu(const PopupMenu* submenu) const {
    if (!menu_ || !submenu || !submenu->menu_) return -1;
    int32_t n = pc::getMenuItemCount(menu_);
    for (int32_t i = 0; i < n; ++i)
        if (pc::getSubMenu(menu_, i) == submenu->menu_) return i;
    return -1;
}

void PopupMenu::setSubmenuEnabled(IPopupMenu* submenu, bool enabled) {
    // A sub-menu of another type casts to null, gets -1 below and changes nothing.
    auto* sub = dynamic_cast<PopupMenu*>(submenu);
    int32_t pos = positionOfSubmenu(sub);
    if (pos < 0) return;
    uint32_t flags = plat::MF_BYPOSITION | plat::MF_POPUP;
    if (!enabled) flags |= plat::MF_GRAYED | plat::MF_DISABLED;
    // modifyMenu rewrites the whole entry, so the handle and title are passed again with the new
    // flags.
    pc::modifyMenu(menu_, uint32_t(pos), flags, reinterpret_cast<uintptr_t>(sub->menu_), sub->getTitle());
}

bool PopupMenu::setEnabled(int32_t commandId, bool enabled) {
    // The menu that owns the item changes it. Otherwise the first sub-menu holding the id does.
    // Returns false when no menu holds it.
    if (findItem(commandId) && menu_) {
        pc::enableMenuItem(menu_, uint32_t(commandId),
                           enabled ? plat::MF_ENABLED : plat::MF_GRAYED | plat::MF_DISABLED);
        return true;
    }
    for (PopupMenu* sub : submenus_)
        if (sub->setEnabled(commandId, enabled)) return true;
    return false;
}

void PopupMenu::addSubmenu(IPopupMenu* submenu) {
    auto* sub = dynamic_cast<PopupMenu*>(submenu);
    if (!sub) return;
    ensureCreated();
    // The sub-menu needs its own handle before it can be appended as a pop-up entry.
    sub->ensureCreated();
    pc::appendMenu(menu_, plat::MF_POPUP, reinterpret_cast<uintptr_t>(sub->menu_), sub->getTitle());
    submenus_.push_back(sub);
    // A sub-menu added after followWindow is put under the same window.
    if (window_) sub->followWindow(window_);
}

void PopupMenu::setLocalizer(lang::Localizer* localizer) {
    localizer_ = localizer;
    language_.follow(this, localizer_, window_);
}

bool PopupMenu::isChecked(int32_t commandId) const {
    if (const MenuItem* item = findItem(commandId)) return item->isChecked();
    return std::any_of(submenus_.begin(), submenus_.end(),
                       [&](const PopupMenu* sub) { return sub->isChecked(commandId); });
}

bool PopupMenu::setChecked(int32_t commandId, bool checked) {
    if (MenuItem* item = findItem(commandId)) {
        // The platform is touched only on a real change. The return is true whenever the item is
        // found.
        if (item->isChecked() != checked) {
            item->setChecked(checked);
            if (menu_)
                pc::checkMenuItem(menu_, uint32_t(commandId),
                                  checked ? plat::MF_CHECKED : plat::MF_UNCHECKED);
        }
        return true;
    }
    for (PopupMenu* sub : submenus_)
        if (sub->setChecked(commandId, checked)) return true;
    return false;
}

void PopupMenu::replaceText(MenuItem* item) {
    if (!menu_ || item->isSeparator()) return;
    int32_t state = pc::getMenuState(menu_, uint32_t(item->commandId()), plat::MF_BYCOMMAND);
    // A state of -1 keeps no flags. Otherwise only the grey and disabled bits are carried over.
    uint32_t keep = state < 0 ? 0 : uint32_t(state) & (plat::MF_GRAYED | plat::MF_DISABLED);
    pc::modifyMenu(menu_, uint32_t(item->commandId()), plat::MF_BYCOMMAND | plat::MF_STRING | keep,
                   commandOf(item), item->displayText());
}

void PopupMenu::restoreMarks(MenuItem* item) {
    if (!menu_ || item->isSeparator()) return;
    if (item->isChecked()) pc::checkMenuItem(menu_, uint32_t(item->commandId()), plat::MF_CHECKED);
    // A radio mark is set by position, so it comes back only when the command has a plain entry.
    if (item->isRadioMarked()) {
        int32_t pos = positionOfCommand(item->commandId());
        if (pos >= 0)
            pc::checkMenuRadioItem(menu_, uint32_t(pos), uint32_t(pos), uint32_t(pos), plat::MF_BYPOSITION);
    }
}

// Replacing an entry's text drops its marks on the platform, so every text change puts
// them back from the items.
bool PopupMenu::setItemText(int32_t commandId, const char16_t* text) {
    if (MenuItem* item = findItem(commandId)) {
        item->setLabel(text);
        replaceText(item);
        restoreMarks(item);
        return true;
    }
    for (PopupMenu* sub : submenus_)
        if (sub->setItemText(commandId, text)) return true;
    return false;
}

bool PopupMenu::setItemTextId(int32_t commandId, int32_t textId) {
    if (MenuItem* item = findItem(commandId)) {
        item->setTextId(textId);
        // An item with no localizer of its own uses the menu's, so its text id can be looked up.
        if (!item->langPack()) item->setLangPack(localizer_);
        replaceText(item);
        restoreMarks(item);
        return true;
    }
    for (PopupMenu* sub : submenus_)
        if (sub->setItemTextId(commandId, textId)) return true;
    return false;
}

void PopupMenu::relabel() {
    for (MenuItem* item : items_) {
        replaceText(item);
        restoreMarks(item);
    }
    // Sub-menu entries are rewritten with getTitle's text, keeping their greyed state the same way
    // as items.
    for (PopupMenu* sub : submenus_) {
        int32_t pos = positionOfSubmenu(sub);
        if (pos < 0) continue;
        int32_t state = pc::getMenuState(menu_, uint32_t(pos), plat::MF_BYPOSITION);
        uint32_t keep = state < 0 ? 0 : uint32_t(state) & (plat::MF_GRAYED | plat::MF_DISABLED);
        pc::modifyMenu(menu_, uint32_t(pos), plat::MF_BYPOSITION | plat::MF_POPUP | keep,
                       reinterpret_cast<uintptr_t>(sub->menu_), sub->getTitle());
    }
}

void PopupMenu::refreshTexts() {
    relabel();
}

const char16_t* PopupMenu::getTitle() {
    // With a text id and a localizer, the title is looked up on each call. Otherwise the last
    // stored text is returned.
    if (titleTextId_ != -1 && localizer_) title_->assign(localizer_->textOf(titleTextId_));
    return title_->cStr();
}

void PopupMenu::setTitleId(int32_t textId) {
    ensureCreated();
    titleTextId_ = textId;
    title_->assign(localizer_ ? localizer_->textOf(textId) : u"");
}

void PopupMenu::setTitle(const char16_t* text) {
    ensureCreated();
    // Plain text leaves titleTextId_ as it is, so a set id with a localizer replaces this text in
    // getTitle.
    title_->assign(text ? text : u"");
}

void PopupMenu::checkRadioRange(int32_t position, int32_t first, int32_t last) {
    if (!menu_ || position < 0) return;
    // The platform marks position and clears the rest of first..last. The items then mirror this:
    // only the item at that position, with the id found there, is marked.
    pc::checkMenuRadioItem(menu_, uint32_t(first), uint32_t(last), uint32_t(position), plat::MF_BYPOSITION);
    int32_t checkedId = pc::getMenuItemId(menu_, position);
    for (MenuItem* item : items_) {
        int32_t pos = positionOfCommand(item->commandId());
        // Items outside the range keep their marks. Items with no plain entry get -1 and are
        // skipped whenever first is 0 or more.
        if (item->isSeparator() || pos < first || pos > last) continue;
        item->setRadioMarked(pos == position && item->commandId() == checkedId);
    }
}

void PopupMenu::checkRadioAt(int32_t position) {
    if (!menu_) return;
    int32_t n = pc::getMenuItemCount(menu_);
    // Here the whole menu, 0..n-1, is the radio group. A negative position marks nothing, but
    // every item is still cleared, because checkedId is -1.
    if (position >= 0 && n > 0)
        pc::checkMenuRadioItem(menu_, 0, uint32_t(n - 1), uint32_t(position), plat::MF_BYPOSITION);
    int32_t checkedId = position < 0 ? -1 : pc::getMenuItemId(menu_, position);
    for (MenuItem* item : items_)
        item->setRadioMarked(!item->isSeparator() && checkedId != -1 && item->commandId() == checkedId);
}

void PopupMenu::checkRadioById(int32_t commandId) {
    int32_t i = 0;
    if (indexOfId(commandId, &i)) checkRadioAt(i);
}

void PopupMenu::checkRadioByTag(int32_t tag) {
    int32_t i = 0;
    if (indexOfTag(tag, &i)) checkRadioAt(i);
}

void PopupMenu::select(int32_t commandId) {
    // Stored before the listeners run, so they can read it through getSelectedId.
    selectedId_ = commandId;
    // A listener may add listeners while it is told.
    std::vector<events::IEventListener*> told = listeners_;
    for (events::IEventListener* l : told)
        l->handleEvent(this, 0);
}

void PopupMenu::setMenuData(uintptr_t data) {
    ensureCreated();
    plat::controls::MenuInfo info;
    // Only the data field is named in the mask, so other menu settings stay as they are.
    info.mask = plat::MIM_MENUDATA;
    info.menuData = data;
    pc::setMenuInfo(menu_, info);
}

void PopupMenu::track(int32_t x, int32_t y, IComponent* owner, uint32_t align) {
    if (!menu_) return;
    // Horizontal alignment is always left, and the caller picks the vertical side: bottom-aligned
    // puts the menu above the point, top-aligned puts it below. The right button can also choose
    // entries, and no animation is played.
    pc::trackPopupMenu(menu_, align | plat::TPM_LEFTALIGN | plat::TPM_NOANIMATION | plat::TPM_RIGHTBUTTON, x,
                       y, nativeOf(owner));
}

void PopupMenu::trackAbove(int32_t x, int32_t y, IComponent* owner) {
    track(x, y, owner, plat::TPM_BOTTOMALIGN);
}

void PopupMenu::trackBelow(int32_t x, int32_t y, IComponent* owner) {
    track(x, y, owner, plat::TPM_TOPALIGN);
}

} // namespace s::gui::win
