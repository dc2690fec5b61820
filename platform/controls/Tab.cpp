// The "SysTabControl32" class: a strip of tabs above a page area.
#include <algorithm>

#include "platform/controls/Internal.h"

namespace plat::controls::detail {

namespace {

// Minimum height of the tab strip; stripHeight returns more when the font needs it.
constexpr int32_t kStripH = 24;
// Horizontal padding on each side of a tab's text.
constexpr int32_t kTabPad = 10;

struct Tab {
    std::u16string text;
    int32_t image = -1;
    LParam param = 0;
};

// cur is -1 only when there are no tabs; insertion selects the first tab of an empty strip.
struct TabData {
    std::vector<Tab> tabs;
    int32_t cur = -1;
    bool focused = false;
    FontSlot font;
};

Store<TabData>& tabStrips() {
    static Store<TabData>* s = new Store<TabData>;
    return *s;
}

int32_t count(const TabData* d) {
    return int32_t(d->tabs.size());
}

// Measures one line of text in the control's font with a window device context; the 10000-pixel
// width keeps it on one line.
int32_t textWidth(Hwnd h, TabData* d, const std::u16string& t) {
    gdi::Hdc dc = window::getDC(h);
    gdi::selectFont(dc, d->font.get());
    Rect r{0, 0, 10000, 0};
    gdi::drawText(dc, t.c_str(), int32_t(t.size()), &r, gdi::DT_SINGLELINE | gdi::DT_CALCRECT);
    window::releaseDC(h, dc);
    return r.width();
}

// The strip is as tall as the tabs' font needs, and never lower than the usual strip.
int32_t stripHeight(Hwnd h, TabData* d) {
    gdi::Hdc dc = window::getDC(h);
    gdi::selectFont(dc, d->font.get());
    Rect r{0, 0, 10000, 0};
    gdi::drawText(dc, u"Ag", 2, &r, gdi::DT_SINGLELINE | gdi::DT_CALCRECT);
    window::releaseDC(h, dc);
    // Text 16 pixels high gives max(24, 26) = 26.
    return std::max(kStripH, r.height() + 10);
}

// Tabs lie side by side from x = 2, each its text width plus 20; a tab measured 60 at index 1
// after one of 80 spans 82..162. Every call measures the tabs before it, and an index out of range
// gives an empty rectangle.
Rect tabRect(Hwnd h, TabData* d, int32_t index) {
    int32_t x = 2;
    for (int32_t i = 0; i < count(d); ++i) {
        int32_t w = textWidth(h, d, d->tabs[size_t(i)].text) + 2 * kTabPad;
        if (i == index) return Rect{x, 2, x + w, stripHeight(h, d)};
        x += w;
    }
    return Rect{};
}

// Changes the page as the user asked: the parent may refuse, then hears of the change.
void userSelect(Hwnd h, TabData* d, int32_t index) {
    // Out-of-range indexes and the tab already selected do nothing and send no notification.
    if (index < 0 || index >= count(d) || index == d->cur) return;
    // A nonzero answer to TCN_SELCHANGING keeps the current page.
    if (notifyParentNm(h, TCN_SELCHANGING)) return;
    d->cur = index;
    window::invalidateRect(h, nullptr, false);
    notifyParentNm(h, TCN_SELCHANGE);
}

void paintTabs(Hwnd h, TabData* d, gdi::Hdc dc) {
    Rect rc;
    window::getClientRect(h, &rc);
    Colors c = askColors(h, dc, WM_CTLCOLORSTATIC, gdi::getSysColor(gdi::COLOR_BTNTEXT),
                         gdi::getSysColor(gdi::COLOR_BTNFACE));
    if (c.fillBack) gdi::fillSolidRect(dc, rc, c.back);
    ColorRef line = gdi::getSysColor(gdi::COLOR_BTNSHADOW);
    // The page frame starts one pixel above the strip's bottom, so unselected tabs overlap its top
    // line.
    gdi::frameRect(dc, Rect{rc.left, stripHeight(h, d) - 1, rc.right, rc.bottom}, line);
    gdi::selectFont(dc, d->font.get());
    bool enabled = window::isWindowEnabled(h);
    for (int32_t i = 0; i < count(d); ++i) {
        Rect r = tabRect(h, d, i);
        bool sel = i == d->cur;
        // The selected tab is 2 pixels larger on the left, right and top.
        if (sel) r = Rect{r.left - 2, r.top - 2, r.right + 2, r.bottom};
        gdi::fillSolidRect(dc, r, sel ? gdi::getSysColor(gdi::COLOR_WINDOW) : c.back);
        gdi::frameRect(dc, Rect{r.left, r.top, r.right, r.bottom + (sel ? 0 : 1)}, line);
        // Erases the page frame's top line under the selected tab so it joins the page.
        if (sel)
            gdi::fillSolidRect(dc, Rect{r.left + 1, r.bottom - 1, r.right - 1, r.bottom},
                               gdi::getSysColor(gdi::COLOR_WINDOW));
        gdi::setTextColor(dc, enabled ? c.text : gdi::getSysColor(gdi::COLOR_GRAYTEXT));
        Rect tr = r;
        const std::u16string& t = d->tabs[size_t(i)].text;
        gdi::drawText(dc, t.c_str(), int32_t(t.size()), &tr,
                      gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
        if (sel && d->focused) drawFocusRect(dc, inflate(r, -3, -3));
    }
}

} // namespace

LResult tabProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
    TabData* d = tabStrips().get(hwnd);
    if (message == WM_NCCREATE)
        d = tabStrips().make(hwnd);
    else if (!d)
        return window::defWindowProc(hwnd, message, wParam, lParam);
    LResult out = 0;
    if (fontMessage(hwnd, d->font, message, wParam, lParam, out)) return out;
    // Most item messages take the tab index in wParam; valid says whether it names an existing
    // tab.
    int32_t index = int32_t(intptr_t(wParam));
    bool valid = index >= 0 && index < count(d);
    switch (message) {
    case WM_NCDESTROY:
        tabStrips().drop(hwnd);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case TCM_INSERTITEM: {
        auto* item = reinterpret_cast<const TcItem*>(lParam);
        // A negative index is refused; one past the end or beyond appends.
        if (!item || index < 0) return -1;
        Tab t;
        if ((item->mask & TCIF_TEXT) && item->text) t.text = item->text;
        if (item->mask & TCIF_IMAGE) t.image = item->image;
        if (item->mask & TCIF_PARAM) t.param = item->param;
        index = std::min(index, count(d));
        d->tabs.insert(d->tabs.begin() + index, t);
        // Keeps the same tab selected when one is inserted before it: cur 2 and insertion at 1
        // give cur 3.
        if (d->cur >= index) ++d->cur;
        if (d->cur < 0) d->cur = 0; // the first tab is selected
        window::invalidateRect(hwnd, nullptr, false);
        return index;
    }
    case TCM_SETITEM: {
        auto* item = reinterpret_cast<const TcItem*>(lParam);
        if (!item || !valid) return 0;
        Tab& t = d->tabs[size_t(index)];
        if (item->mask & TCIF_TEXT) t.text = item->text ? item->text : u"";
        if (item->mask & TCIF_IMAGE) t.image = item->image;
        if (item->mask & TCIF_PARAM) t.param = item->param;
        window::invalidateRect(hwnd, nullptr, false);
        return 1;
    }
    case TCM_GETITEM: {
        auto* item = reinterpret_cast<TcItem*>(lParam);
        if (!item || !valid) return 0;
        const Tab& t = d->tabs[size_t(index)];
        if ((item->mask & TCIF_TEXT) && item->text && item->textMax > 0) {
            // Copies at most textMax - 1 characters and always terminates the buffer.
            size_t n = std::min(t.text.size(), size_t(item->textMax - 1));
            std::copy(t.text.begin(), t.text.begin() + ptrdiff_t(n), item->text);
            item->text[n] = 0;
        }
        if (item->mask & TCIF_IMAGE) item->image = t.image;
        if (item->mask & TCIF_PARAM) item->param = t.param;
        return 1;
    }
    case TCM_DELETEITEM:
        if (!valid) return 0;
        d->tabs.erase(d->tabs.begin() + index);
        // The selection only moves when it pointed past the new end; deleting the last tab leaves
        // -1.
        if (d->cur >= count(d)) d->cur = count(d) - 1;
        window::invalidateRect(hwnd, nullptr, false);
        return 1;
    case TCM_DELETEALLITEMS:
        d->tabs.clear();
        d->cur = -1;
        window::invalidateRect(hwnd, nullptr, false);
        return 1;
    case TCM_GETITEMCOUNT:
        return count(d);
    case TCM_GETITEMRECT:
        if (!valid || !lParam) return 0;
        *reinterpret_cast<Rect*>(lParam) = tabRect(hwnd, d, index);
        return 1;
    case TCM_GETCURSEL:
        return d->cur;
    case TCM_SETCURSEL: {
        int32_t old = d->cur;
        // Unlike a click or arrow key, this selects without asking or telling the parent.
        if (!valid) return -1;
        d->cur = index;
        window::invalidateRect(hwnd, nullptr, false);
        return old;
    }
    case TCM_ADJUSTRECT: {
        // The page area of a window rectangle, or (larger) the window for a page area.
        auto* r = reinterpret_cast<Rect*>(lParam);
        if (!r) return 0;
        int32_t strip = stripHeight(hwnd, d);
        // Nonzero wParam grows a page rectangle to the window around it, zero shrinks a window
        // rectangle to its page: strip height plus one at the top, two pixels on the other sides.
        if (wParam)
            *r = Rect{r->left - 2, r->top - strip - 1, r->right + 2, r->bottom + 2};
        else
            *r = Rect{r->left + 2, r->top + strip + 1, r->right - 2, r->bottom - 2};
        return 0;
    }
    case WM_NCHITTEST: {
        // Only the tabs take the mouse: the rest (the page's frame and free area) lets it
        // through to the window beneath.
        Point p{xOfLParam(lParam), yOfLParam(lParam)};
        window::screenToClient(hwnd, &p);
        for (int32_t i = 0; i < count(d); ++i)
            if (tabRect(hwnd, d, i).contains(p.x, p.y)) return HTCLIENT;
        return HTTRANSPARENT;
    }
    case WM_LBUTTONDOWN: {
        Point p{xOfLParam(lParam), yOfLParam(lParam)};
        for (int32_t i = 0; i < count(d); ++i)
            if (tabRect(hwnd, d, i).contains(p.x, p.y)) {
                // Clicking a tab takes focus only when the control has WS_TABSTOP.
                if (styleOf(hwnd) & WS_TABSTOP) window::setFocus(hwnd);
                userSelect(hwnd, d, i);
                break;
            }
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_LEFT)
            userSelect(hwnd, d, d->cur - 1);
        else if (wParam == VK_RIGHT)
            userSelect(hwnd, d, d->cur + 1);
        else
            dialogKey(hwnd, uint32_t(wParam));
        return 0;
    case WM_USER + 0x4A8: // Ctrl+Tab in its dialog: the next page, or the previous one
        // Nonzero wParam steps back by adding count - 1: with three tabs and tab 0 selected it
        // gives (0+2)%3 = 2; the sum wraps past the last tab to the first.
        if (count(d) > 0) userSelect(hwnd, d, (d->cur + (wParam ? count(d) - 1 : 1)) % count(d));
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The focus rectangle is drawn only around the selected tab while focused.
        d->focused = message == WM_SETFOCUS;
        window::invalidateRect(hwnd, nullptr, false);
        return 0;
    case WM_ENABLE:
        window::invalidateRect(hwnd, nullptr, false);
        return 0;
    default:
        return paintOrDefault(hwnd, message, wParam, lParam,
                              [&](const window::PaintStruct& ps) { paintTabs(hwnd, d, ps.hdc); });
    }
}

} // namespace plat::controls::detail
