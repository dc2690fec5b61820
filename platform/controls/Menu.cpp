// Menus and the modal loop of a tracked pop-up menu.
#include "platform/controls/Menu.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "platform/controls/Internal.h"
#include "platform/controls/Popup.h"
#include "platform/display/Display.h"
#include "platform/text/Text.h"

namespace plat::controls {

using namespace detail;

namespace {

// A menu entry: a command item uses `id` and leaves `sub` null, a sub-menu item (MF_POPUP) uses
// `sub` and leaves `id` at 0. `flags` never holds MF_BYPOSITION, since makeItem strips it.
struct Item {
    uint32_t flags = 0;
    uintptr_t id = 0;
    Hmenu sub = nullptr;
    std::u16string text;
};

struct MenuObject {
    std::vector<Item> items;
    MenuInfo info;
};

// The process-wide registry that turns handles into menu objects. `mutex` guards both `map` and
// `next`, and every public call takes it before touching either.
struct Menus {
    std::mutex mutex;
    std::map<uintptr_t, std::unique_ptr<MenuObject>> map;
    // Handles are plain counters cast to Hmenu, not addresses. They start at 0x100 and only grow,
    // so a null handle is never issued and a destroyed handle is never handed out again.
    uintptr_t next = 0x100;
};

Menus& menus() {
    // The registry is created on first use and never deleted, so calls made while other statics
    // are being destroyed still find it.
    static Menus* m = new Menus;
    return *m;
}

// All of the following expect the lock to be held.
MenuObject* objectOf(Hmenu h) {
    // An unknown or destroyed handle yields null, which every public call turns into its failure
    // value.
    auto& m = menus().map;
    auto it = m.find(reinterpret_cast<uintptr_t>(h));
    return it == m.end() ? nullptr : it->second.get();
}

// The item an operation names: by position, or by command (searching sub-menus first
// level by level, as the items come).
bool locate(Hmenu h, uint32_t position, uint32_t flags, MenuObject*& owner, size_t& index, int depth = 0) {
    MenuObject* m = objectOf(h);
    // The depth limit stops a search through a chain of more than 32 sub-menus, including a menu
    // reachable from itself, instead of recursing without end.
    if (!m || depth > 32) return false;
    if (flags & MF_BYPOSITION) {
        if (position >= m->items.size()) return false;
        owner = m;
        index = position;
        return true;
    }
    // The search is depth-first in item order: a popup's sub-menu is searched as soon as the popup
    // is met. So command 5 inside the sub-menu of item 0 is found before a later item 3 of this
    // menu with command 5.
    for (size_t i = 0; i < m->items.size(); ++i) {
        const Item& it = m->items[i];
        // Separators and popup items never match a command, even when their stored id equals it.
        if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == position) {
            owner = m;
            index = i;
            return true;
        }
        if ((it.flags & MF_POPUP) && locate(it.sub, position, flags, owner, index, depth + 1)) return true;
    }
    return false;
}

Item makeItem(uint32_t flags, uintptr_t item, const char16_t* text) {
    Item it;
    // MF_BYPOSITION only says how a call addresses an item, so it is not kept as part of the
    // item's state.
    it.flags = flags & ~MF_BYPOSITION;
    if (flags & MF_POPUP)
        it.sub = reinterpret_cast<Hmenu>(item);
    else
        it.id = item;
    // A separator keeps no text, and a null text leaves it empty.
    if (text && !(flags & MF_SEPARATOR)) it.text = text;
    return it;
}

void destroyLocked(Hmenu h, int depth = 0) {
    auto& m = menus().map;
    auto found = m.find(reinterpret_cast<uintptr_t>(h));
    if (found == m.end() || depth > 32) return;
    // The object is moved out and its entry erased before its sub-menus are visited, so the
    // recursion never works on a map entry it has already removed. A sub-menu that is already
    // gone, for example one shared by two items, is skipped because find fails.
    std::unique_ptr<MenuObject> obj = std::move(found->second);
    m.erase(found);
    for (const Item& it : obj->items)
        if (it.flags & MF_POPUP) destroyLocked(it.sub, depth + 1);
}

Hmenu newMenu() {
    std::lock_guard<std::mutex> lock(menus().mutex);
    // `next` is read and advanced under the lock, so two threads never receive the same handle.
    uintptr_t id = menus().next++;
    menus().map[id] = std::make_unique<MenuObject>();
    return reinterpret_cast<Hmenu>(id);
}

} // namespace

// Pop-up menus and menus are made the same way and differ only in how callers use them.
Hmenu createPopupMenu() {
    return newMenu();
}

Hmenu createMenu() {
    return newMenu();
}

bool destroyMenu(Hmenu menu) {
    std::lock_guard<std::mutex> lock(menus().mutex);
    if (!objectOf(menu)) return false;
    // Removes the menu and every sub-menu reachable through its popup items, recursively.
    destroyLocked(menu);
    return true;
}

bool isMenu(Hmenu menu) {
    std::lock_guard<std::mutex> lock(menus().mutex);
    return objectOf(menu) != nullptr;
}

bool appendMenu(Hmenu menu, uint32_t flags, uintptr_t item, const char16_t* text) {
    std::lock_guard<std::mutex> lock(menus().mutex);
    MenuObject* m = objectOf(menu);
    // A popup item must name a live sub-menu. Otherwise nothing is added and false is returned.
    if (!m || ((flags & MF_POPUP) && !objectOf(reinterpret_cast<Hmenu>(item)))) return false;
    m->items.push_back(makeItem(flags, item, text));
    return true;
}

bool insertMenu(Hmenu menu, uint32_t position, uint32_t flags, uintptr_t item, const char16_t* text) {
    std::lock_guard<std::mutex> lock(menus().mutex);
    MenuObject* m = objectOf(menu);
    if (!m || ((flags & MF_POPUP) && !objectOf(reinterpret_cast<Hmenu>(item)))) return false;
    MenuObject* owner = m;
    size_t index = m->items.size();
    // By command the target may sit in a sub-menu; the new item then goes into that sub-menu,
    // before the matching item. By position, an index at or past the end appends: with 3 items,
    // position 7 becomes index 3.
    if (!locate(menu, position, flags, owner, index)) {
        // A command that is not found anywhere fails rather than appending.
        if (!(flags & MF_BYPOSITION)) return false;
        owner = m;
        index = m->items.size();
    }
    owner->items.insert(owner->items.begin() + ptrdiff_t(index), makeItem(flags, item, text));
    return true;
}

bool modifyMenu(Hmenu menu, uint32_t position, uint32_t flags, uintptr_t item, const char16_t* text) {
    std::lock_guard<std::mutex> lock(menus().mutex);
    MenuObject* owner = nullptr;
    size_t index = 0;
    if (!locate(menu, position, flags, owner, index)) return false;
    if ((flags & MF_POPUP) && !objectOf(reinterpret_cast<Hmenu>(item))) return false;
    // The whole item is replaced, so text, flags and command all come from this call.
    owner->items[index] = makeItem(flags, item, text);
    return true;
}

bool deleteMenu(Hmenu menu, uint32_t position, uint32_t flags) {
    std::lock_guard<std::mutex> lock(menus().mutex);
    MenuObject* owner = nullptr;
    size_t index = 0;
    if (!locate(menu, position, flags, owner, index)) return false;
    // The item is copied first because erase invalidates the reference. Its sub-menu is destroyed
    // only after it has left the list.
    Item gone = owner->items[index];
    owner->items.erase(owner->items.begin() + ptrdiff_t(index));
    if (gone.flags & MF_POPUP) destroyLocked(gone.sub);
    return true;
}

bool removeMenu(Hmenu menu, uint32_t position, uint32_t flags) {
    std::lock_guard<std::mutex> lock(menus().mutex);
    MenuObject* owner = nullptr;
    size_t index = 0;
    if (!locate(menu, position, flags, owner, index)) return false;
    // The sub-menu stays registered, and the caller keeps its handle.
    owner->items.erase(owner->items.begin() + ptrdiff_t(index));
    return true;
}

int32_t checkMenuItem(Hmenu menu, uint32_t item, uint32_t flags) {
    std::lock_guard<std::mutex> lock(menus().mutex);
    MenuObject* owner = nullptr;
    size_t index = 0;
    if (!locate(menu, item, flags, owner, index)) return -1;
    uint32_t& f = owner->items[index].flags;
    // The result is 8 (MF_CHECKED) or 0. Of the caller's bits, only MF_CHECKED decides the new
    // state, and MFT_RADIOCHECK is left as it was.
    int32_t old = int32_t(f & MF_CHECKED);
    f = (flags & MF_CHECKED) ? (f | MF_CHECKED) : (f & ~MF_CHECKED);
    return old;
}

int32_t enableMenuItem(Hmenu menu, uint32_t item, uint32_t flags) {
    std::lock_guard<std::mutex> lock(menus().mutex);
    MenuObject* owner = nullptr;
    size_t index = 0;
    if (!locate(menu, item, flags, owner, index)) return -1;
    uint32_t& f = owner->items[index].flags;
    int32_t old = int32_t(f & (MF_GRAYED | MF_DISABLED));
    // Both bits are replaced together, so MF_ENABLED (0) clears both. An item with both set
    // reports 3.
    f = (f & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return old;
}

bool checkMenuRadioItem(Hmenu menu, uint32_t first, uint32_t last, uint32_t check, uint32_t flags) {
    std::lock_guard<std::mutex> lock(menus().mutex);
    MenuObject* m = nullptr;
    size_t from = 0, to = 0, at = 0;
    if (!locate(menu, first, flags, m, from)) return false;
    MenuObject* m2 = nullptr;
    // All three commands or positions must resolve into the same menu object; otherwise nothing
    // changes.
    if (!locate(menu, last, flags, m2, to) || m2 != m) return false;
    MenuObject* m3 = nullptr;
    if (!locate(menu, check, flags, m3, at) || m3 != m) return false;
    // A reversed range is accepted: first 2 and last 0 cover items 0 to 2.
    if (from > to) std::swap(from, to);
    for (size_t i = from; i <= to; ++i) {
        uint32_t& f = m->items[i].flags;
        if (f & (MF_SEPARATOR | MF_POPUP)) continue;
        // The chosen item gains the radio mark. The others lose only their check mark and keep
        // MFT_RADIOCHECK. If `check` lies outside the range, every item in it ends up unchecked.
        f = i == at ? (f | MF_CHECKED | MFT_RADIOCHECK) : (f & ~MF_CHECKED);
    }
    return true;
}

int32_t getMenuState(Hmenu menu, uint32_t item, uint32_t flags) {
    std::lock_guard<std::mutex> lock(menus().mutex);
    MenuObject* owner = nullptr;
    size_t index = 0;
    if (!locate(menu, item, flags, owner, index)) return -1;
    const Item& it = owner->items[index];
    int32_t state = int32_t(it.flags & (MF_CHECKED | MF_GRAYED | MF_DISABLED | MF_POPUP | MF_SEPARATOR |
                                        MF_HILITE | MF_OWNERDRAW | MFT_RADIOCHECK));
    // The sub-menu's item count is kept to eight bits before it is shifted into bits 8 to 15. For
    // example, 300 items give 300 & 0xFF = 44.
    if (it.flags & MF_POPUP)
        if (MenuObject* sub = objectOf(it.sub)) state |= int32_t((sub->items.size() & 0xFF) << 8);
    return state;
}

int32_t getMenuItemCount(Hmenu menu) {
    std::lock_guard<std::mutex> lock(menus().mutex);
    MenuObject* m = objectOf(menu);
    return m ? int32_t(m->items.size()) : -1;
}

int32_t getMenuItemId(Hmenu menu, int32_t position) {
    std::lock_guard<std::mutex> lock(menus().mutex);
    MenuObject* m = objectOf(menu);
    // A negative position or one at or past the end yields -1, the same answer as for a stale
    // handle.
    if (!m || position < 0 || size_t(position) >= m->items.size()) return -1;
    const Item& it = m->items[size_t(position)];
    if (it.flags & (MF_POPUP | MF_SEPARATOR)) return -1;
    return int32_t(it.id);
}

Hmenu getSubMenu(Hmenu menu, int32_t position) {
    std::lock_guard<std::mutex> lock(menus().mutex);
    MenuObject* m = objectOf(menu);
    if (!m || position < 0 || size_t(position) >= m->items.size()) return nullptr;
    const Item& it = m->items[size_t(position)];
    return (it.flags & MF_POPUP) ? it.sub : nullptr;
}

std::u16string getMenuString(Hmenu menu, uint32_t item, uint32_t flags) {
    std::lock_guard<std::mutex> lock(menus().mutex);
    MenuObject* owner = nullptr;
    size_t index = 0;
    // A missing item returns an empty string, the same as an item with no text. Found text comes
    // back raw, with "&" and "\t" included.
    if (!locate(menu, item, flags, owner, index)) return {};
    return owner->items[index].text;
}

bool setMenuInfo(Hmenu menu, const MenuInfo& info) {
    std::lock_guard<std::mutex> lock(menus().mutex);
    MenuObject* m = objectOf(menu);
    if (!m) return false;
    MenuInfo& i = m->info;
    // Only the fields named in the caller's mask are copied. The others keep their earlier values.
    if (info.mask & MIM_STYLE) i.style = info.style;
    if (info.mask & MIM_MAXHEIGHT) i.maxHeight = info.maxHeight;
    if (info.mask & MIM_BACKGROUND) i.background = info.background;
    if (info.mask & MIM_HELPID) i.helpId = info.helpId;
    if (info.mask & MIM_MENUDATA) i.menuData = info.menuData;
    // The stored mask remembers only MIM_BACKGROUND, which layout reads to decide whether the
    // custom colour replaces the system menu colour. This call never clears that bit again.
    i.mask |= info.mask & MIM_BACKGROUND;
    return true;
}

bool getMenuInfo(Hmenu menu, MenuInfo* info) {
    if (!info) return false;
    std::lock_guard<std::mutex> lock(menus().mutex);
    MenuObject* m = objectOf(menu);
    if (!m) return false;
    // The caller's own mask picks the fields to fill. Fields not named are left untouched, and
    // `info->mask` is not rewritten.
    uint32_t mask = info->mask;
    if (mask & MIM_STYLE) info->style = m->info.style;
    if (mask & MIM_MAXHEIGHT) info->maxHeight = m->info.maxHeight;
    if (mask & MIM_BACKGROUND) info->background = m->info.background;
    if (mask & MIM_HELPID) info->helpId = m->info.helpId;
    if (mask & MIM_MENUDATA) info->menuData = m->info.menuData;
    return true;
}

// ---- Tracking -----------------------------------------------------------------------

namespace {

// Widths in pixels: the gutter holds the check box (drawn from 6 to 19) and the arrow room holds
// the sub-menu arrow. Separator rows are 7 pixels tall.
constexpr int32_t kGutter = 26;    // check marks live here
constexpr int32_t kArrowRoom = 24; // sub-menu arrows live here
constexpr int32_t kSeparatorH = 7;

// A row holds a copy of its item, so painting and hit-testing need no lock, and menu edits made
// during tracking show only once layout reads the menu again.
struct Row {
    Item item;
    int32_t top = 0;
    int32_t height = 0;
};

// One open menu window. `hot` indexes `rows`, with -1 meaning no highlighted row.
struct Level {
    Hmenu menu = nullptr;
    Hwnd wnd = nullptr;
    int32_t hot = -1;
    std::vector<Row> rows;
    ColorRef background = 0;
    bool hasBackground = false;
};

// `levels[0]` is the menu passed to trackPopupMenu, and each later level is the sub-menu of the
// previous level's hot row. Keys act on the last level.
struct Tracker {
    Hwnd owner = nullptr;
    uint32_t flags = 0;
    std::vector<Level> levels;
    bool done = false;
    uintptr_t chosen = 0;
    bool hasChoice = false; // an item was chosen (its id may be 0)
    bool armed = false;     // the mouse has been inside the menu since it opened
    Point pointer;          // where the mouse was last seen (screen)
};

// Each thread tracks at most one menu, and trackPopupMenu refuses to start while this is set. It
// points at a Tracker local to that call.
thread_local Tracker* tracking = nullptr;

bool selectable(const Item& it) {
    return !(it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED));
}

// Null when the thread tracks nothing or the window is not one of its levels, for example a window
// already popped by closeFrom.
Level* levelOf(Hwnd wnd) {
    if (!tracking) return nullptr;
    for (Level& l : tracking->levels)
        if (l.wnd == wnd) return &l;
    return nullptr;
}

Size measure(const std::u16string& text, bool prefix) {
    // A 1x1 bitmap gives a device context that carries the stock font, which is all DT_CALCRECT
    // needs to report a text's size.
    gdi::Hbitmap bmp = gdi::createDibSection(1, 1, nullptr);
    gdi::Hdc dc = gdi::createCompatibleDc(nullptr);
    gdi::selectBitmap(dc, bmp);
    gdi::selectFont(dc, gdi::stockFont());
    // The wide starting rectangle with DT_SINGLELINE keeps the text on one line, and DT_CALCRECT
    // overwrites `r` with the measured extent.
    Rect r{0, 0, 10000, 0};
    gdi::drawText(dc, text.c_str(), int32_t(text.size()), &r,
                  gdi::DT_SINGLELINE | gdi::DT_CALCRECT | (prefix ? 0 : gdi::DT_NOPREFIX));
    gdi::deleteDc(dc);
    gdi::deleteBitmap(bmp);
    return Size{r.width(), r.height()};
}

// Reads the menu's items into rows and returns the size its window needs.
Size layout(Level& l) {
    {
        // Items and background are copied under the lock. Text is measured after it is released,
        // so no GDI call runs while the registry is held.
        std::lock_guard<std::mutex> lock(menus().mutex);
        MenuObject* m = objectOf(l.menu);
        l.rows.clear();
        if (m) {
            for (const Item& it : m->items)
                l.rows.push_back(Row{it, 0, 0});
            l.hasBackground = m->info.mask & MIM_BACKGROUND;
            l.background = m->info.background;
        }
    }
    // y starts at 2 for the top inset; each row's top is its offset in client coordinates.
    int32_t labelW = 0, accelW = 0, y = 2;
    for (Row& r : l.rows) {
        if (r.item.flags & MF_SEPARATOR) {
            r.top = y;
            r.height = kSeparatorH;
            y += r.height;
            continue;
        }
        size_t tab = r.item.text.find(u'\t');
        Size label = measure(r.item.text.substr(0, tab), true);
        labelW = std::max(labelW, label.cx);
        if (tab != std::u16string::npos)
            accelW = std::max(accelW, measure(r.item.text.substr(tab + 1), false).cx);
        r.top = y;
        // A row is at least 22 pixels tall, or the text height plus 8 when that is larger. With 3
        // such rows the height is 2 + 66 + 2 = 70.
        r.height = std::max(22, label.cy + 8);
        y += r.height;
    }
    // Rows are inset by two pixels on each side of the frame.
    int32_t w = 4 + kGutter + labelW + (accelW ? 24 + accelW : 0) + kArrowRoom + 4;
    // A 60-pixel label with a 40-pixel accelerator needs 4 + 26 + 60 + 24 + 40 + 24 + 4 = 182;
    // without the accelerator it needs 118. An empty menu gets the 80 by 8 minimum.
    return Size{std::max(w, 80), std::max(y + 2, 8)};
}

// Separators never match, and the insets outside the rows yield -1.
int32_t rowAt(const Level& l, Point client) {
    for (size_t i = 0; i < l.rows.size(); ++i) {
        const Row& r = l.rows[i];
        if (client.y >= r.top && client.y < r.top + r.height && !(r.item.flags & MF_SEPARATOR))
            return int32_t(i);
    }
    return -1;
}

void paintMenu(Hwnd hwnd, gdi::Hdc dc) {
    Level* l = levelOf(hwnd);
    Rect rc;
    window::getClientRect(hwnd, &rc);
    // The background and frame are painted even when the window is not a level, so a window being
    // torn down still draws something sane.
    ColorRef back = l && l->hasBackground ? l->background : gdi::getSysColor(gdi::COLOR_MENU);
    gdi::fillSolidRect(dc, rc, back);
    gdi::frameRect(dc, rc, gdi::getSysColor(gdi::COLOR_BTNSHADOW));
    if (!l) return;
    gdi::selectFont(dc, gdi::stockFont());
    gdi::setBkMode(dc, gdi::TRANSPARENT);
    for (size_t i = 0; i < l->rows.size(); ++i) {
        const Row& r = l->rows[i];
        // Rows span the client width minus the two-pixel inset on each side.
        Rect row{rc.left + 2, r.top, rc.right - 2, r.top + r.height};
        if (r.item.flags & MF_SEPARATOR) {
            int32_t mid = r.top + r.height / 2;
            gdi::fillSolidRect(dc, Rect{row.left + kGutter - 4, mid, row.right - 4, mid + 1},
                               gdi::getSysColor(gdi::COLOR_BTNSHADOW));
            continue;
        }
        bool hot = int32_t(i) == l->hot;
        bool greyed = r.item.flags & (MF_GRAYED | MF_DISABLED);
        if (hot) gdi::fillSolidRect(dc, row, gdi::getSysColor(gdi::COLOR_HIGHLIGHT));
        ColorRef ink = greyed ? gdi::getSysColor(gdi::COLOR_GRAYTEXT)
                       : hot  ? gdi::getSysColor(gdi::COLOR_HIGHLIGHTTEXT)
                              : gdi::getSysColor(gdi::COLOR_MENUTEXT);
        gdi::setTextColor(dc, ink);
        if (r.item.flags & MF_CHECKED) {
            // The 13-pixel box is centred vertically in the row and spans 6 to 19 within the
            // gutter. A radio dot is drawn two pixels inside that box.
            Rect box{row.left + 6, row.top + (r.height - 13) / 2, row.left + 19,
                     row.top + (r.height - 13) / 2 + 13};
            if (r.item.flags & MFT_RADIOCHECK)
                drawRadioDot(dc, inflate(box, -2, -2), ink, false, ink);
            else
                drawCheckMark(dc, box, ink);
        }
        size_t tab = r.item.text.find(u'\t');
        std::u16string label = r.item.text.substr(0, tab);
        // The label is drawn with prefix processing, so "&" underlines the mnemonic. The
        // accelerator uses the same rectangle, right-aligned, and ends where the arrow room
        // begins.
        Rect tr{row.left + kGutter, row.top, row.right - kArrowRoom, row.bottom};
        gdi::drawText(dc, label.c_str(), int32_t(label.size()), &tr, gdi::DT_SINGLELINE | gdi::DT_VCENTER);
        if (tab != std::u16string::npos) {
            std::u16string accel = r.item.text.substr(tab + 1);
            gdi::drawText(dc, accel.c_str(), int32_t(accel.size()), &tr,
                          gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_RIGHT | gdi::DT_NOPREFIX);
        }
        // The arrow is centred 10 pixels in from the row's right edge, in the ink of the row's
        // text.
        if (r.item.flags & MF_POPUP) drawArrow(dc, row.right - 10, row.top + r.height / 2, true, ink);
    }
}

void setHot(Level& l, int32_t hot) {
    // Only a real change repaints, so the many moves within one row cause no flicker.
    if (l.hot == hot) return;
    l.hot = hot;
    window::invalidateRect(l.wnd, nullptr, false);
}

void closeFrom(Tracker& t, size_t index) {
    while (t.levels.size() > index) {
        Hwnd w = t.levels.back().wnd;
        // The level leaves the tracker before its window is destroyed, so messages that arrive
        // during destruction no longer find it through levelOf.
        t.levels.pop_back();
        window::destroyWindow(w);
    }
}

// Opens a menu level: the window exists (hidden) when the owner hears WM_INITMENUPOPUP, so
// the owner may look it up; then the items are read and the window placed and shown.
bool openLevel(Tracker& t, Hmenu menu, Point at, uint32_t flags, const Rect* parentRow,
               uint32_t indexInParent) {
    // The window starts as a hidden 1x1 surface at the point; its real size and place come after
    // layout.
    Hwnd wnd = createPopupSurface(WC_POPUPMENU, t.owner, Rect{at.x, at.y, at.x + 1, at.y + 1}, nullptr);
    if (!wnd) return false;
    Level l;
    l.menu = menu;
    l.wnd = wnd;
    // The level is pushed before the owner is told, so menuProc already recognises the window
    // during WM_INITMENUPOPUP.
    t.levels.push_back(l);
    // No registry lock is held here, so the owner may still edit the menu in its handler, and
    // layout reads the edited items.
    if (t.owner && !(t.flags & TPM_NONOTIFY))
        window::sendMessage(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WParam>(menu),
                            makeLParam(int32_t(indexInParent), 0));
    // The owner's handler may have ended the menu, closed levels or destroyed the window. The
    // level is kept only if it is still the last one and its window still exists.
    if (t.levels.empty() || t.levels.back().wnd != wnd || !window::isWindow(wnd)) return false;
    // The reference is taken only after the send, because the owner's handler may have changed
    // `levels` during the call.
    Level& me = t.levels.back();
    Size sz = layout(me);
    // The fallback area is used only when no display is current.
    Rect screen{0, 0, 1280, 1024};
    if (display::Display* d = display::current()) screen = d->workArea();
    int32_t x = at.x, y = at.y;
    if (parentRow) {
        // Beside the parent's row, on the side where it fits.
        x = parentRow->right - 2;
        // The sub-menu's left edge overlaps the parent row by 2 pixels and its top sits 3 pixels
        // above the row.
        y = parentRow->top - 3;
        // On overflow the sub-menu flips to the parent's left. With a row from 300 to 500, a width
        // of 200 and a screen ending at 600: 498 + 200 > 600, so x = 300 - 200 + 2 = 102.
        if (x + sz.cx > screen.right) x = parentRow->left - sz.cx + 2;
    } else {
        if (flags & TPM_RIGHTALIGN)
            x -= sz.cx;
        else if (flags & TPM_CENTERALIGN)
            x -= sz.cx / 2;
        if (flags & TPM_BOTTOMALIGN)
            y -= sz.cy;
        else if (flags & TPM_VCENTERALIGN)
            y -= sz.cy / 2;
        // An unaligned menu that would run off the bottom opens upward when it fits: at.y 900 with
        // height 200 on a 1024-tall screen gives y = 700.
        if (y + sz.cy > screen.bottom && !(flags & TPM_BOTTOMALIGN) && at.y - sz.cy >= screen.top)
            y = at.y - sz.cy;
    }
    // The std::max keeps the upper bound at or above the lower one, as std::clamp requires, so a
    // menu larger than the screen is pinned to its left or top edge.
    x = std::clamp(x, screen.left, std::max(screen.left, screen.right - sz.cx));
    y = std::clamp(y, screen.top, std::max(screen.top, screen.bottom - sz.cy));
    showPopupSurface(wnd, Rect{x, y, x + sz.cx, y + sz.cy});
    return true;
}

// Expects a valid row index. The result is the row in screen coordinates and spans the full window
// width.
Rect rowOnScreen(const Level& l, int32_t row) {
    Rect r;
    window::getWindowRect(l.wnd, &r);
    const Row& x = l.rows[size_t(row)];
    return Rect{r.left, r.top + x.top, r.right, r.top + x.top + x.height};
}

void openSub(Tracker& t, size_t level, bool selectFirst) {
    Level& l = t.levels[level];
    if (l.hot < 0) return;
    // The item is copied because openLevel's push_back may reallocate `levels`, leaving `l`
    // dangling.
    const Item it = l.rows[size_t(l.hot)].item;
    if (!(it.flags & MF_POPUP) || !selectable(it)) return;
    // If the same sub-menu is already open below, it stays open, so moving within the parent row
    // does not reopen it.
    if (t.levels.size() > level + 1 && t.levels[level + 1].menu == it.sub) return;
    // Any deeper levels, including a different sub-menu, are closed before the new one opens.
    closeFrom(t, level + 1);
    Rect row = rowOnScreen(l, l.hot);
    if (!openLevel(t, it.sub, Point{row.right, row.top}, 0, &row, uint32_t(l.hot))) return;
    // Keyboard opening highlights the first non-separator row, even a greyed one.
    if (selectFirst) {
        Level& sub = t.levels.back();
        for (size_t i = 0; i < sub.rows.size(); ++i)
            if (!(sub.rows[i].item.flags & MF_SEPARATOR)) {
                setHot(sub, int32_t(i));
                break;
            }
    }
}

// Separators, greyed or disabled items and sub-menu items end nothing. `hasChoice` records a
// choice even when the command is 0.
void choose(Tracker& t, const Item& it) {
    if (!selectable(it)) return;
    if (it.flags & MF_POPUP) return;
    t.chosen = it.id;
    t.hasChoice = true;
    t.done = true;
}

// The deepest level whose window holds the screen point, or -1.
int32_t levelAt(Tracker& t, Point screen) {
    // The search runs from the deepest level down, because a sub-menu may overlap its parent and
    // lies on top of it.
    for (size_t i = t.levels.size(); i-- > 0;) {
        Rect r;
        if (window::getWindowRect(t.levels[i].wnd, &r) && r.contains(screen.x, screen.y)) return int32_t(i);
    }
    return -1;
}

bool isMouse(uint32_t m) {
    return (m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
}

void onMouse(Tracker& t, const window::Msg& m) {
    Point pt = m.pt;
    int32_t li = levelAt(t, pt);
    uint32_t msg = m.message;
    bool move = msg == WM_MOUSEMOVE || msg == WM_NCMOUSEMOVE;
    // Only a move to a new point counts. Repeated reports at the same point neither arm the menu
    // nor change the hot row.
    if (move) {
        // A report of a mouse that has not moved (a display taking or handing back the
        // pointer tells where it is) leaves the item the keyboard chose alone.
        if (pt.x == t.pointer.x && pt.y == t.pointer.y) return;
        t.pointer = pt;
    }
    bool down = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN ||
                msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK ||
                msg == WM_NCLBUTTONDOWN || msg == WM_NCRBUTTONDOWN || msg == WM_NCMBUTTONDOWN;
    bool up = msg == WM_LBUTTONUP || msg == WM_RBUTTONUP || msg == WM_NCLBUTTONUP || msg == WM_NCRBUTTONUP;
    // The point is outside every menu window.
    if (li < 0) {
        // A press outside ends tracking and is not dispatched, so the click goes nowhere else.
        if (down) {
            t.done = true; // a click outside closes the menu and goes no further
            return;
        }
        // Elsewhere the thread's windows go on seeing the mouse.
        window::dispatchMessage(&m);
        // Leaving the menus clears the highlight of the deepest level only; open sub-menus stay
        // open.
        if (move && !t.levels.empty()) setHot(t.levels.back(), -1);
        return;
    }
    Level& l = t.levels[size_t(li)];
    Point c = pt;
    window::screenToClient(l.wnd, &c);
    int32_t row = rowAt(l, c);
    // A move or press inside arms the menu. A row opens its sub-menu or closes deeper levels,
    // while a separator or inset (row -1) leaves the levels as they are.
    if (move || down) {
        t.armed = true;
        setHot(l, row);
        if (row >= 0 && (l.rows[size_t(row)].item.flags & MF_POPUP))
            openSub(t, size_t(li), false);
        else if (row >= 0)
            closeFrom(t, size_t(li) + 1);
        return;
    }
    // A release chooses only after the mouse has moved or pressed inside. So releasing the click
    // that opened the menu chooses nothing, and middle-button releases never choose.
    if (up && row >= 0 && t.armed) {
        bool right = msg == WM_RBUTTONUP || msg == WM_NCRBUTTONUP;
        // Right-button releases choose only with TPM_RIGHTBUTTON.
        if (right && !(t.flags & TPM_RIGHTBUTTON)) return;
        choose(t, l.rows[size_t(row)].item);
    }
}

void moveHot(Level& l, int32_t step) {
    int32_t n = int32_t(l.rows.size());
    if (n == 0) return;
    int32_t i = l.hot;
    for (int32_t k = 0; k < n; ++k) {
        // The index wraps around. With 4 rows, hot 3 and a step of +1 it goes to (3 + 1 + 4) % 4 =
        // 0. From no hot row, Down starts at the first row and Up at the last. Greyed rows can
        // become hot, and a menu of only separators keeps its hot row.
        i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
        if (!(l.rows[size_t(i)].item.flags & MF_SEPARATOR)) {
            setHot(l, i);
            return;
        }
    }
}

void onKey(Tracker& t, uint32_t vk) {
    if (t.levels.empty()) return;
    // Keys always act on the deepest open level.
    size_t li = t.levels.size() - 1;
    Level& l = t.levels[li];
    switch (vk) {
    case VK_DOWN:
        moveHot(l, 1);
        break;
    case VK_UP:
        moveHot(l, -1);
        break;
    // Right opens the hot row's sub-menu only when that item is selectable.
    case VK_RIGHT:
        // Where nothing opens, the owner hears the key (a menu bar moves to its next menu).
        if (l.hot >= 0 && (l.rows[size_t(l.hot)].item.flags & MF_POPUP) &&
            selectable(l.rows[size_t(l.hot)].item))
            openSub(t, li, true);
        else if (t.owner)
            window::sendMessage(t.owner, WM_KEYDOWN, VK_RIGHT, 0);
        break;
    // Left closes the deepest sub-menu. At the top level it is passed to the owner instead.
    case VK_LEFT:
        if (li > 0)
            closeFrom(t, li);
        else if (t.owner)
            window::sendMessage(t.owner, WM_KEYDOWN, VK_LEFT, 0);
        break;
    case VK_RETURN:
    case VK_SPACE:
        // Return or Space on a sub-menu item opens it and selects its first row. On a command it
        // chooses, and greyed items are ignored by choose.
        if (l.hot < 0) break;
        if (l.rows[size_t(l.hot)].item.flags & MF_POPUP)
            openSub(t, li, true);
        else
            choose(t, l.rows[size_t(l.hot)].item);
        break;
    // Escape closes one sub-menu level at a time, and ends tracking at the top level.
    case VK_ESCAPE:
        if (li > 0)
            closeFrom(t, li);
        else
            t.done = true;
        break;
    // Alt ends tracking from any depth.
    case VK_MENU:
        t.done = true;
        break;
    default:
        break;
    }
}

// The mnemonic of an item: the character after a single "&".
char16_t mnemonicOf(const std::u16string& s) {
    // The loop stops one short of the end, so a trailing "&" has no mnemonic.
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] != u'&') continue;
        // "&&" is a literal ampersand and is stepped over: "R&&D" has no mnemonic, while "Save
        // &As" yields 'a'.
        if (s[i + 1] == u'&') {
            ++i;
            continue;
        }
        return text::lowerUnit(s[i + 1]);
    }
    return 0;
}

void onChar(Tracker& t, char16_t c) {
    // Control characters such as Return (13) and Escape (27) are left to onKey.
    if (t.levels.empty() || c < 32) return;
    size_t li = t.levels.size() - 1;
    Level& l = t.levels[li];
    char16_t want = text::lowerUnit(c);
    // The first row whose lowercased mnemonic matches wins. A greyed match becomes hot but choose
    // ignores it.
    for (size_t i = 0; i < l.rows.size(); ++i) {
        const Item& it = l.rows[i].item;
        if ((it.flags & MF_SEPARATOR) || mnemonicOf(it.text) != want) continue;
        setHot(l, int32_t(i));
        if (it.flags & MF_POPUP)
            openSub(t, li, true);
        else
            choose(t, it);
        return;
    }
}

} // namespace

namespace detail {

LResult menuProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
    // Handled here without default processing, and tracking ends only when the window belongs to
    // this thread's tracker. The loop's cleanup then destroys the windows.
    case WM_CLOSE:
    case WM_CANCELMODE:
        if (levelOf(hwnd)) tracking->done = true;
        return 0;
    // Clicking the menu leaves the currently active window active.
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    default:
        return paintOrDefault(hwnd, message, wParam, lParam,
                              [&](const window::PaintStruct& ps) { paintMenu(hwnd, ps.hdc); });
    }
}

} // namespace detail

bool endMenu() {
    // tracking is thread-local, so this only ends a menu run on the calling thread, for example
    // from a timer or handler that the loop dispatched.
    if (!tracking) return false;
    tracking->done = true;
    (void)window::postMessage(nullptr, WM_NULL, 0, 0); // wakes the loop, which runs on this thread
    return true;
}

int32_t trackPopupMenu(Hmenu menu, uint32_t flags, int32_t x, int32_t y, Hwnd owner, const Rect*) {
    // Returns 0 while this thread already tracks a menu, for a stale handle, or when control
    // initialisation fails.
    if (tracking || !isMenu(menu) || !initCommonControls()) return 0;
    Tracker t;
    t.owner = owner;
    t.flags = flags;
    // Seeding the last position with the cursor means a move report at the point where the menu
    // opened is ignored.
    window::getCursorPos(&t.pointer);
    // `tracking` is set before WM_ENTERMENULOOP, so the owner's handler already sees an active
    // menu.
    tracking = &t;
    if (owner) window::sendMessage(owner, WM_ENTERMENULOOP, 0, 0);
    bool quit = false;
    int32_t quitCode = 0;
    if (openLevel(t, menu, Point{x, y}, flags, nullptr, 0)) {
        // The menu holds the mouse, so that a click anywhere else reaches the loop.
        Hwnd holder = t.levels.front().wnd;
        // Capture on the top level sends mouse messages from anywhere on screen to this loop,
        // which is how onMouse sees clicks outside.
        window::setCapture(holder);
        window::Msg m;
        while (!t.done) {
            // The loop ends when the owner window is destroyed.
            if (owner && !window::isWindow(owner)) break;
            // getMessage returns false on WM_QUIT. The quit code is kept and posted again after
            // cleanup, so the thread's outer loop still sees it.
            if (!window::getMessage(&m, nullptr, 0, 0)) {
                quit = true;
                quitCode = int32_t(m.wParam);
                break;
            }
            // Key downs go through translateMessage, which produces the WM_CHAR messages onChar
            // matches against mnemonics.
            if (isMouse(m.message)) {
                onMouse(t, m);
            } else if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
                onKey(t, uint32_t(m.wParam));
                // The character of a key that ended the menu (Return, Escape) is not typed
                // into the window that gets the keyboard back.
                if (!t.done) window::translateMessage(&m);
            } else if (m.message == WM_CHAR || m.message == WM_SYSCHAR) {
                onChar(t, char16_t(m.wParam));
            } else if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP || m.message == WM_MOUSEWHEEL) {
                // The menu holds the keyboard while it is open.
            } else {
                // Everything else, such as timers and painting, is dispatched as usual while the
                // menu is open.
                window::dispatchMessage(&m);
            }
        }
    }
    // Capture is released only if the top level still holds it.
    if (!t.levels.empty() && window::getCapture() == t.levels.front().wnd) window::releaseCapture();
    closeFrom(t, 0);
    // `tracking` is cleared before WM_EXITMENULOOP, so the owner may start another menu from that
    // handler.
    tracking = nullptr;
    if (owner && window::isWindow(owner)) window::sendMessage(owner, WM_EXITMENULOOP, 0, 0);
    // The WM_QUIT taken from the queue is put back for the thread's outer loop.
    if (quit) window::postQuitMessage(quitCode);
    // With TPM_RETURNCMD no WM_COMMAND is posted, and 0 means both "nothing chosen" and "command 0
    // chosen".
    if (flags & TPM_RETURNCMD) return int32_t(t.chosen);
    // An owner that has gone meanwhile hears of no choice.
    if (t.hasChoice && owner && !(flags & TPM_NONOTIFY))
        (void)window::postMessage(owner, WM_COMMAND, makeWParam(uint32_t(t.chosen), 0), 0);
    // WM_COMMAND is posted rather than sent, so the owner handles it after this call has returned
    // 1.
    return t.hasChoice;
}

} // namespace plat::controls
