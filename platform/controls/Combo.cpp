// The "ComboBox" class as a drop-down list: a field showing the selected item and a list
// that opens below it in a pop-up surface with a loop of its own (closing on a choice,
// Escape, or a click outside). Owner-drawn boxes ask their parent to measure and draw.
#include <algorithm>

#include "platform/controls/Internal.h"
#include "platform/controls/Popup.h"
#include "platform/display/Display.h"

namespace plat::controls::detail {

namespace {

constexpr const char16_t* kListClass = u"ComboLBox";
constexpr int32_t kMaxVisible = 12;

// One entry of the box: its text when the box keeps strings, otherwise only the value the caller
// passed as item data.
struct ComboItem {
    std::u16string text;
    uintptr_t data = 0;
};

// Per-combo state, made at WM_NCCREATE and dropped at WM_NCDESTROY; cur is the selected index, -1
// for none; itemHeight is a list row's height, fieldHeight that of the selection field.
struct ComboData {
    std::vector<ComboItem> items;
    int32_t cur = -1;
    int32_t itemHeight = 0;
    int32_t fieldHeight = 0;
    bool dropped = false;
    bool focused = false;
    FontSlot font;
    // While the list is open.
    Hwnd list = nullptr;
    // hot is the highlighted row and top the first row shown; closeNow asks the loop in dropDown
    // to stop at its next message.
    int32_t hot = -1;
    int32_t top = 0;
    bool closeNow = false;
};

Store<ComboData>& combos() {
    static Store<ComboData>* s = new Store<ComboData>;
    return *s;
}

// At most one list is open per thread: dropDown refuses while this is set, and listProc serves
// only the list of this combo.
Hwnd& listOwner() {
    thread_local Hwnd owner = nullptr; // the combo whose list is open on this thread
    return owner;
}

// Either owner-drawn style hands measuring and drawing of items to the parent.
bool ownerDrawn(Hwnd h) {
    return styleOf(h) & (CBS_OWNERDRAWFIXED | 0x20 /* variable */);
}

int32_t count(const ComboData* d) {
    return int32_t(d->items.size());
}

// Draws item `index` into r, for a list row or for the field. For index -1 or out of range only
// the background is filled, but an owner-drawn box still sends WM_DRAWITEM, with item data 0, so
// the parent can draw an empty field.
void drawItem(Hwnd combo, ComboData* d, gdi::Hdc dc, int32_t index, const Rect& r, uint32_t state) {
    bool selected = state & ODS_SELECTED;
    if (ownerDrawn(combo)) {
        DrawItemStruct di;
        di.ctlType = ODT_COMBOBOX;
        di.ctlId = idOf(combo);
        di.itemId = uint32_t(index);
        di.itemAction = ODA_DRAWENTIRE;
        di.itemState = state;
        di.hwndItem = combo;
        di.hdc = dc;
        di.rcItem = r;
        di.itemData = index >= 0 && index < count(d) ? d->items[size_t(index)].data : 0;
        window::sendMessage(window::getParent(combo), WM_DRAWITEM, di.ctlId, reinterpret_cast<LParam>(&di));
        return;
    }
    gdi::fillSolidRect(dc, r, gdi::getSysColor(selected ? gdi::COLOR_HIGHLIGHT : gdi::COLOR_WINDOW));
    if (index < 0 || index >= count(d)) return;
    gdi::selectFont(dc, d->font.get());
    gdi::setBkMode(dc, gdi::TRANSPARENT);
    bool enabled = !(state & ODS_DISABLED);
    gdi::setTextColor(dc, gdi::getSysColor(!enabled   ? gdi::COLOR_GRAYTEXT
                                           : selected ? gdi::COLOR_HIGHLIGHTTEXT
                                                      : gdi::COLOR_WINDOWTEXT));
    // A 3-pixel margin on the left and 2 on the right; long text ends in an ellipsis.
    Rect tr{r.left + 3, r.top, r.right - 2, r.bottom};
    const std::u16string& t = d->items[size_t(index)].text;
    gdi::drawText(dc, t.c_str(), int32_t(t.size()), &tr,
                  gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_NOPREFIX | gdi::DT_END_ELLIPSIS);
}

void paintField(Hwnd h, ComboData* d, gdi::Hdc dc) {
    Rect rc;
    window::getClientRect(h, &rc);
    bool enabled = window::isWindowEnabled(h);
    gdi::fillSolidRect(dc, rc, gdi::getSysColor(enabled ? gdi::COLOR_WINDOW : gdi::COLOR_BTNFACE));
    // The frame takes the highlight colour while the box has focus or its list is open.
    gdi::frameRect(dc, rc,
                   gdi::getSysColor(d->focused || d->dropped ? gdi::COLOR_HIGHLIGHT : gdi::COLOR_BTNSHADOW));
    // The arrow button at the right is as wide as a vertical scroll bar.
    int32_t arrowW = window::getSystemMetrics(SM_CXVSCROLL);
    Rect field{rc.left + 2, rc.top + 2, rc.right - arrowW - 1, rc.bottom - 2};
    // The field looks selected only while focused and closed; while the list is open, the list
    // shows the highlight.
    uint32_t state = ODS_COMBOBOXEDIT | (enabled ? 0 : ODS_DISABLED) |
                     (d->focused && !d->dropped ? ODS_SELECTED | ODS_FOCUS : 0);
    drawItem(h, d, dc, d->cur, field, state);
    if (d->focused && !d->dropped && !ownerDrawn(h)) drawFocusRect(dc, field);
    Rect arrow{rc.right - arrowW - 1, rc.top + 1, rc.right - 1, rc.bottom - 1};
    gdi::fillSolidRect(dc, arrow,
                       gdi::getSysColor(d->dropped ? gdi::COLOR_ACTIVEBORDER : gdi::COLOR_BTNFACE));
    drawArrow(dc, (arrow.left + arrow.right) / 2, (arrow.top + arrow.bottom) / 2, false,
              gdi::getSysColor(enabled ? gdi::COLOR_BTNTEXT : gdi::COLOR_GRAYTEXT));
}

// Selection by the user: stored, shown, and told to the parent.
void userSelect(Hwnd h, ComboData* d, int32_t index) {
    // Keys and the wheel may overshoot, and clamping lands them on an end: cur 10 plus 11 in a
    // 15-item box becomes 14.
    index = std::clamp(index, 0, count(d) - 1);
    // Reselecting the current item changes nothing and sends no CBN_SELCHANGE.
    if (count(d) == 0 || index == d->cur) return;
    d->cur = index;
    window::invalidateRect(h, nullptr, false);
    notifyParent(h, CBN_SELCHANGE);
}

// At most 12 rows, and at least 1 even with no items, so the list always has height: 30 items show
// 12, 5 show 5, 0 show 1.
int32_t visibleRows(const ComboData* d) {
    return std::max(1, std::min(count(d), kMaxVisible));
}

// Scrolls as little as puts the hot row in view, then keeps top in range: with 12 rows shown, hot
// 20 and top 0 give top 9.
void keepHotVisible(ComboData* d) {
    int32_t vis = visibleRows(d);
    if (d->hot < d->top) d->top = d->hot;
    if (d->hot >= d->top + vis) d->top = d->hot - vis + 1;
    d->top = std::clamp(d->top, 0, std::max(0, count(d) - vis));
}

// A list longer than it shows has a scroll bar along its right edge.
bool hasBar(const ComboData* d) {
    return count(d) > visibleRows(d);
}

// The bar sits inside the list's 1-pixel frame, against its right edge.
Rect barRect(Hwnd list) {
    Rect rc;
    window::getClientRect(list, &rc);
    return Rect{rc.right - 1 - window::getSystemMetrics(SM_CXVSCROLL), 1, rc.right - 1, rc.bottom - 1};
}

// The thumb of the list's bar, from the bar's top.
Thumb listThumb(Hwnd list, const ComboData* d) {
    return thumbOf(barRect(list).height(), visibleRows(d), count(d), d->top);
}

// Top is kept so that a full page stays shown: with 30 items and 12 rows, top runs from 0 to 18.
// The list repaints only on a change.
void setTop(ComboData* d, int32_t top) {
    top = std::clamp(top, 0, std::max(0, count(d) - visibleRows(d)));
    if (top == d->top) return;
    d->top = top;
    window::invalidateRect(d->list, nullptr, false);
}

namespace {

// Rows start at y 1, inside the frame, and stop at the bar's left edge when there is a bar. The
// thumb is drawn 3 pixels in from each side of the bar.
void paintList(Hwnd hwnd, Hwnd combo, ComboData* d, gdi::Hdc dc) {
    Rect rc;
    window::getClientRect(hwnd, &rc);
    gdi::fillSolidRect(dc, rc, gdi::getSysColor(gdi::COLOR_WINDOW));
    int32_t right = hasBar(d) ? barRect(hwnd).left : rc.right - 1;
    if (hasBar(d)) {
        Rect bar = barRect(hwnd);
        gdi::fillSolidRect(dc, bar, gdi::getSysColor(gdi::COLOR_BTNFACE));
        Thumb t = listThumb(hwnd, d);
        gdi::fillSolidRect(dc, Rect{bar.left + 3, bar.top + t.at, bar.right - 3, bar.top + t.at + t.length},
                           gdi::getSysColor(gdi::COLOR_BTNSHADOW));
    }
    for (int32_t i = 0; i < visibleRows(d) && d->top + i < count(d); ++i) {
        int32_t index = d->top + i;
        Rect r{1, 1 + i * d->itemHeight, right, 1 + (i + 1) * d->itemHeight};
        drawItem(combo, d, dc, index, r, index == d->hot ? ODS_SELECTED | ODS_FOCUS : 0);
    }
    gdi::frameRect(dc, rc, gdi::getSysColor(gdi::COLOR_WINDOWFRAME));
}

} // namespace

// Every list shares this procedure and finds its combo through listOwner; a message for any window
// that is not the open list gets default handling.
LResult listProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
    Hwnd combo = listOwner();
    ComboData* d = combo ? combos().get(combo) : nullptr;
    if (!d || d->list != hwnd) return window::defWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_MOUSEACTIVATE:
        // The list never takes activation, so clicking it leaves the active window as it was.
        return MA_NOACTIVATE;
    case WM_CLOSE:
    case WM_CANCELMODE:
        // The window is not destroyed here; the loop in dropDown sees closeNow and destroys it
        // itself.
        d->closeNow = true;
        return 0;
    default:
        return paintOrDefault(hwnd, message, wParam, lParam,
                              [&](const window::PaintStruct& ps) { paintList(hwnd, combo, d, ps.hdc); });
    }
}

bool registerList() {
    // Registered on the first drop-down only; a failure is kept, and dropDown then never opens a
    // list.
    static bool ok = [] {
        window::WindowClass c;
        c.name = kListClass;
        c.proc = &listProc;
        c.style = CS_SAVEBITS;
        c.cursor = window::loadCursor(IDC_ARROW);
        return window::registerClass(c);
    }();
    return ok;
}

// Maps a screen point to an item index, or -1 above the first row or past the shown rows. With
// itemHeight 20 and top 5, client y 45 gives row 2 and index 7.
int32_t rowAt(Hwnd list, const ComboData* d, Point screen) {
    Point c = screen;
    window::screenToClient(list, &c);
    int32_t i = (c.y - 1) / std::max(1, d->itemHeight);
    if (c.y < 1) return -1;
    int32_t index = d->top + i;
    return index < count(d) && i < visibleRows(d) ? index : -1;
}

// Clamps to existing rows, scrolls the row into view, and repaints only on a change.
void setHot(ComboData* d, int32_t hot) {
    hot = std::clamp(hot, 0, std::max(0, count(d) - 1));
    if (hot == d->hot) return;
    d->hot = hot;
    keepHotVisible(d);
    window::invalidateRect(d->list, nullptr, false);
}

// Opens the list and runs it until it closes; returns when it has.
void dropDown(Hwnd h, ComboData* d) {
    // Refuses when already open, when the list class is not registered, or when some list is
    // already open on this thread, since this runs a nested message loop.
    if (d->dropped || !registerList() || listOwner()) return;
    notifyParent(h, CBN_DROPDOWN);
    // The parent's CBN_DROPDOWN handler may destroy the combo.
    if (!window::isWindow(h)) return;
    Rect rc;
    window::getWindowRect(h, &rc);
    // Rows plus 2 pixels for the frame.
    int32_t height = visibleRows(d) * d->itemHeight + 2;
    Rect r{rc.left, rc.bottom, rc.right, rc.bottom + height};
    if (display::Display* disp = display::current()) {
        Rect screen = disp->workArea();
        // The list moves above the field only when it would pass the work area's bottom and fits
        // above; otherwise it stays below.
        if (r.bottom > screen.bottom && rc.top - height >= screen.top)
            r = Rect{rc.left, rc.top - height, rc.right, rc.top};
    }
    // The list opens with the current selection highlighted, or the first row when nothing is
    // selected.
    d->hot = std::max(0, d->cur);
    d->top = 0;
    keepHotVisible(d);
    d->closeNow = false;
    // Marks the thread busy; it is cleared again if the surface fails and after the loop ends.
    listOwner() = h;
    d->list = createPopupSurface(kListClass, h, r, nullptr);
    if (!d->list) {
        listOwner() = nullptr;
        return;
    }
    d->dropped = true;
    showPopupSurface(d->list, r);
    // The list holds the mouse, so that a click anywhere else reaches it and closes it.
    window::setCapture(d->list);
    // Repaints the field in its open look.
    window::invalidateRect(h, nullptr, false);

    int32_t chosen = -1;
    bool quit = false;
    int32_t quitCode = 0;
    // Set by the first move or press seen inside the list; a button-up before that picks nothing.
    bool armed = false;
    bool barDrag = false;
    int32_t grab = 0;
    window::Msg m;
    // Runs until closeNow is set (by listProc or CB_SHOWDROPDOWN) or the combo or list window is
    // gone.
    while (!d->closeNow && window::isWindow(h) && window::isWindow(d->list)) {
        // On WM_QUIT its code is kept and posted again after cleanup, so the outer loop ends too.
        if (!window::getMessage(&m, nullptr, 0, 0)) {
            quit = true;
            quitCode = int32_t(m.wParam);
            break;
        }
        uint32_t msg = m.message;
        // Both the client and the non-client mouse ranges; m.pt is in screen coordinates.
        bool mouse = (msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK) ||
                     (msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK);
        if (mouse) {
            Rect lr;
            window::getWindowRect(d->list, &lr);
            bool inside = lr.contains(m.pt.x, m.pt.y);
            bool down = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN ||
                        msg == WM_LBUTTONDBLCLK || msg == WM_NCLBUTTONDOWN || msg == WM_NCRBUTTONDOWN;
            if (!inside && !barDrag) {
                if (down) break; // a click outside (on the field too) closes the list
                // Button-ups outside are swallowed, for example the release of the click on the
                // field that opened the list; moves are dispatched.
                if (msg != WM_LBUTTONUP) window::dispatchMessage(&m);
                continue;
            }
            Point c = m.pt;
            window::screenToClient(d->list, &c);
            // While the thumb is dragged, every mouse message goes to the bar, even when the
            // pointer leaves the list.
            if (hasBar(d) && (barDrag || barRect(d->list).contains(c.x, c.y))) {
                // The bar: a press above or below the thumb turns a page, the thumb drags.
                Thumb thumb = listThumb(d->list, d);
                int32_t at = thumb.at, len = thumb.length;
                Rect bar = barRect(d->list);
                int32_t along = c.y - bar.top;
                if (down && along < at) setTop(d, d->top - visibleRows(d));
                if (down && along >= at + len) setTop(d, d->top + visibleRows(d));
                if (down && along >= at && along < at + len) {
                    barDrag = true;
                    grab = along - at;
                }
                if (msg == WM_MOUSEMOVE && barDrag) {
                    int32_t room = std::max(1, bar.height() - len);
                    // Maps the thumb's travel onto the scroll range: with bar 200 and thumb 80,
                    // room is 120; with 30 items and 12 rows the range is 18, so a thumb at 60
                    // gives top 9.
                    setTop(d, (along - grab) * std::max(0, count(d) - visibleRows(d)) / room);
                }
                // The drag ends on any left button-up, because this branch is taken while
                // dragging.
                if (msg == WM_LBUTTONUP) barDrag = false;
                continue;
            }
            int32_t row = rowAt(d->list, d, m.pt);
            if (msg == WM_MOUSEMOVE || down) {
                armed = true;
                if (row >= 0) setHot(d, row);
            }
            if (msg == WM_LBUTTONUP && armed && row >= 0) {
                chosen = row;
                break;
            }
            continue;
        }
        if (msg == WM_MOUSEWHEEL) {
            int32_t delta = int16_t(hiWord(m.wParam));
            // Each WHEEL_DELTA of rotation scrolls three rows, upward for a positive delta;
            // integer division makes a partial notch scroll nothing.
            setTop(d, d->top - delta / WHEEL_DELTA * 3);
            continue;
        }
        if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) {
            uint32_t vk = uint32_t(m.wParam);
            // Escape, F4 and Alt+Up or Alt+Down close without a choice.
            if (vk == VK_ESCAPE || vk == VK_F4 || (msg == WM_SYSKEYDOWN && (vk == VK_UP || vk == VK_DOWN)))
                break;
            if (vk == VK_RETURN) {
                // Return takes the highlighted row.
                chosen = d->hot;
                break;
            }
            if (vk == VK_DOWN) setHot(d, d->hot + 1);
            if (vk == VK_UP) setHot(d, d->hot - 1);
            // Page keys move by one row less than a page, and keepHotVisible then scrolls.
            if (vk == VK_NEXT) setHot(d, d->hot + visibleRows(d) - 1);
            if (vk == VK_PRIOR) setHot(d, d->hot - visibleRows(d) + 1);
            if (vk == VK_HOME) setHot(d, 0);
            if (vk == VK_END) setHot(d, count(d) - 1);
            continue;
        }
        // Key-ups and characters are dropped, so while the list is open they reach neither the
        // field nor other windows.
        if (msg == WM_KEYUP || msg == WM_SYSKEYUP || msg == WM_CHAR || msg == WM_SYSCHAR) continue;
        // Everything else, such as paints and posted messages, is dispatched so other windows keep
        // working.
        window::dispatchMessage(&m);
    }
    if (window::getCapture() == d->list) window::releaseCapture();
    if (window::isWindow(d->list)) window::destroyWindow(d->list);
    listOwner() = nullptr;
    if (quit) window::postQuitMessage(quitCode);
    // The combo was destroyed during the loop, so its state is left alone.
    if (!window::isWindow(h)) return;
    d->list = nullptr;
    d->dropped = false;
    window::invalidateRect(h, nullptr, false);
    // CBN_CLOSEUP goes out before CBN_SELCHANGE, and its handler may destroy the combo, hence the
    // check.
    notifyParent(h, CBN_CLOSEUP);
    if (chosen >= 0 && window::isWindow(h)) userSelect(h, d, chosen);
}

// Both heights start as the font's height plus 4; an owner-drawn box's parent may change each
// through WM_MEASUREITEM, and an answer of 0 keeps the default.
void measure(Hwnd h, ComboData* d) {
    gdi::Hdc dc = window::getDC(h);
    gdi::selectFont(dc, d->font.get());
    gdi::TextMetrics tm;
    gdi::getTextMetrics(dc, &tm);
    window::releaseDC(h, dc);
    d->itemHeight = tm.height + 4;
    d->fieldHeight = d->itemHeight;
    if (!ownerDrawn(h)) return;
    // The parent measures the list items (item 0) and the selection field (item -1).
    for (int32_t which : {0, -1}) {
        MeasureItemStruct mi;
        mi.ctlType = ODT_COMBOBOX;
        mi.ctlId = idOf(h);
        mi.itemId = uint32_t(which);
        mi.itemHeight = uint32_t(d->itemHeight);
        window::sendMessage(window::getParent(h), WM_MEASUREITEM, mi.ctlId, reinterpret_cast<LParam>(&mi));
        if (mi.itemHeight > 0) (which == 0 ? d->itemHeight : d->fieldHeight) = int32_t(mi.itemHeight);
    }
}

int32_t insertItem(Hwnd h, ComboData* d, int32_t at, LParam lParam) {
    ComboItem it;
    // Text is kept unless the box is owner-drawn without CBS_HASSTRINGS; otherwise lParam becomes
    // the item data. A null text pointer gives an empty string.
    bool strings = !ownerDrawn(h) || (styleOf(h) & CBS_HASSTRINGS);
    if (strings) {
        auto* t = reinterpret_cast<const char16_t*>(lParam);
        it.text = t ? t : u"";
    } else {
        it.data = uintptr_t(lParam);
    }
    // Any position out of range, -1 from CB_ADDSTRING among them, appends; items are never sorted.
    if (at < 0 || at > count(d)) at = count(d);
    d->items.insert(d->items.begin() + at, it);
    // Keeps the same item selected: with cur 3, an insert at 2 makes cur 4, while an insert after
    // it leaves cur alone.
    if (d->cur >= at) ++d->cur;
    window::invalidateRect(h, nullptr, false);
    return at;
}

} // namespace

// Messages before WM_NCCREATE or after the state is dropped get default handling.
LResult comboProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
    ComboData* d = combos().get(hwnd);
    if (message == WM_NCCREATE) {
        d = combos().make(hwnd);
        return window::defWindowProc(hwnd, message, wParam, lParam);
    }
    if (!d) return window::defWindowProc(hwnd, message, wParam, lParam);
    // For the item messages wParam is the item index; valid tests it against the current count.
    int32_t index = int32_t(intptr_t(wParam));
    bool valid = index >= 0 && index < count(d);
    switch (message) {
    case WM_CREATE:
        measure(hwnd, d);
        return 0;
    case WM_NCDESTROY:
        combos().drop(hwnd);
        return 0;
    case WM_SETFONT:
        d->font.font = reinterpret_cast<gdi::Hfont>(wParam);
        measure(hwnd, d);
        if (lParam) window::invalidateRect(hwnd, nullptr, false);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LResult>(d->font.font);
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case CB_ADDSTRING:
        return insertItem(hwnd, d, -1, lParam);
    case CB_INSERTSTRING:
        return insertItem(hwnd, d, index, lParam);
    case CB_DELETESTRING:
        if (!valid) return CB_ERR;
        d->items.erase(d->items.begin() + index);
        // Deleting the selected item leaves no selection, and deleting one before it shifts the
        // selection down. The answer is the remaining count.
        if (d->cur == index)
            d->cur = -1;
        else if (d->cur > index)
            --d->cur;
        window::invalidateRect(hwnd, nullptr, false);
        return count(d);
    case CB_RESETCONTENT:
        d->items.clear();
        d->cur = -1;
        window::invalidateRect(hwnd, nullptr, false);
        return 0;
    case CB_GETCOUNT:
        return count(d);
    case CB_GETCURSEL:
        return d->cur;
    case CB_SETCURSEL:
        // Sets the selection without telling the parent; any index out of range, -1 among them,
        // clears it and answers CB_ERR.
        d->cur = valid ? index : -1;
        window::invalidateRect(hwnd, nullptr, false);
        return valid ? index : CB_ERR;
    case CB_GETLBTEXTLEN:
        // Length in UTF-16 units, without the terminator.
        return valid ? LResult(d->items[size_t(index)].text.size()) : CB_ERR;
    case CB_GETLBTEXT: {
        if (!valid) return CB_ERR;
        const std::u16string& t = d->items[size_t(index)].text;
        if (auto* out = reinterpret_cast<char16_t*>(lParam)) {
            // The caller's buffer receives size+1 units, the text and a zero; a null buffer gets
            // only the length.
            std::copy(t.begin(), t.end(), out);
            out[t.size()] = 0;
        }
        return LResult(t.size());
    }
    case CB_GETITEMDATA:
        return valid ? LResult(d->items[size_t(index)].data) : CB_ERR;
    case CB_SETITEMDATA:
        if (!valid) return CB_ERR;
        d->items[size_t(index)].data = uintptr_t(lParam);
        return 0;
    case CB_SETITEMHEIGHT:
        // Heights of 1 to 255 are taken; index -1 sets the field's height, any other index the one
        // height that all rows share.
        if (lParam <= 0 || lParam > 255) return CB_ERR;
        (index == -1 ? d->fieldHeight : d->itemHeight) = int32_t(lParam);
        window::invalidateRect(hwnd, nullptr, false);
        return 0;
    case CB_GETITEMHEIGHT:
        return index == -1 ? d->fieldHeight : d->itemHeight;
    case CB_GETDROPPEDSTATE:
        return d->dropped;
    case CB_SHOWDROPDOWN:
        if (wParam && !d->dropped) {
            // Opens from the queue, not inside the sender; the combo runs this very message.
            (void)window::postMessage(hwnd, WM_USER + 0x4A7, 0, 0);
        } else if (!wParam && d->dropped) {
            // The loop sees closeNow after it receives its next message.
            d->closeNow = true;
            (void)window::postMessage(d->list, WM_NULL, 0, 0); // wakes the list's loop, if it still runs
        }
        return 1;
    case WM_USER + 0x4A7:
        // Reached through the message that CB_SHOWDROPDOWN posts, so the nested loop runs from the
        // queue.
        dropDown(hwnd, d);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        window::setFocus(hwnd);
        // dropDown returns only once the list has closed again.
        if (!d->dropped) dropDown(hwnd, d);
        return 0;
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_DOWN:
            userSelect(hwnd, d, d->cur + 1);
            return 0;
        case VK_UP:
            // With no selection, Up selects the first item.
            userSelect(hwnd, d, d->cur < 0 ? 0 : d->cur - 1);
            return 0;
        case VK_HOME:
            userSelect(hwnd, d, 0);
            return 0;
        case VK_END:
            userSelect(hwnd, d, count(d) - 1);
            return 0;
        case VK_NEXT:
            // Page keys step by kMaxVisible-1 rows, 11 here, as the open list does with a full
            // page.
            userSelect(hwnd, d, d->cur + kMaxVisible - 1);
            return 0;
        case VK_PRIOR:
            userSelect(hwnd, d, d->cur - kMaxVisible + 1);
            return 0;
        case VK_F4:
            dropDown(hwnd, d);
            return 0;
        default:
            // Other keys go to the dialog's handling of Tab, Return and Escape.
            dialogKey(hwnd, uint32_t(wParam));
            return 0;
        }
    case WM_SYSKEYDOWN:
        if (wParam == VK_DOWN || wParam == VK_UP) {
            dropDown(hwnd, d);
            return 0;
        }
        return window::defWindowProc(hwnd, message, wParam, lParam);
    case WM_MOUSEWHEEL: {
        if (window::getFocus() != hwnd) return window::defWindowProc(hwnd, message, wParam, lParam);
        int32_t delta = int16_t(hiWord(wParam));
        // Only the focused box reacts; each notch moves one item, a positive delta to the previous
        // one.
        userSelect(hwnd, d, d->cur - delta / WHEEL_DELTA);
        return 0;
    }
    case WM_SETFOCUS:
        d->focused = true;
        window::invalidateRect(hwnd, nullptr, false);
        notifyParent(hwnd, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        d->focused = false;
        window::invalidateRect(hwnd, nullptr, false);
        notifyParent(hwnd, CBN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        window::invalidateRect(hwnd, nullptr, false);
        return 0;
    default:
        return paintOrDefault(hwnd, message, wParam, lParam,
                              [&](const window::PaintStruct& ps) { paintField(hwnd, d, ps.hdc); });
    }
}

} // namespace plat::controls::detail
