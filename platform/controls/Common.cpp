// Registration of the control classes, parent notifications, colours, shared drawing and
// the keyboard handling of dialogs.
#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "platform/controls/Internal.h"

namespace plat::controls {

using namespace detail;

namespace detail {

uint32_t styleOf(Hwnd hwnd) {
    return uint32_t(window::getWindowLong(hwnd, GWL_STYLE));
}

uint32_t idOf(Hwnd hwnd) {
    return uint32_t(window::getWindowLong(hwnd, GWLP_ID));
}

// The id goes in the low word of wParam and the code in the high word; a control without a parent
// notifies no one.
void notifyParent(Hwnd hwnd, uint32_t code) {
    Hwnd parent = window::getParent(hwnd);
    if (!parent) return;
    window::sendMessage(parent, WM_COMMAND, makeWParam(idOf(hwnd), code), reinterpret_cast<LParam>(hwnd));
}

// Returns the parent's answer, or 0 when there is no parent.
LResult notifyParentNm(Hwnd hwnd, int32_t code) {
    Hwnd parent = window::getParent(hwnd);
    if (!parent) return 0;
    NmHdr nm;
    nm.hwndFrom = hwnd;
    nm.idFrom = idOf(hwnd);
    nm.code = code;
    return window::sendMessage(parent, WM_NOTIFY, nm.idFrom, reinterpret_cast<LParam>(&nm));
}

// Sets the given colours on dc, then lets the parent answer a colour message. CTLCOLOR_HOLLOW
// keeps the text colour the parent set and skips filling the background. An answer with bit
// 0x1000000 set keeps the parent's text colour and takes the low 24 bits as the background, so
// 0x10000FF gives back 0x0000FF. Any other answer restores the given text colour. The dc is left
// transparent.
Colors askColors(Hwnd hwnd, gdi::Hdc dc, uint32_t message, ColorRef text, ColorRef back) {
    Colors c{text, back, true};
    gdi::setTextColor(dc, text);
    gdi::setBkColor(dc, back);
    gdi::setBkMode(dc, gdi::OPAQUE);
    Hwnd parent = window::getParent(hwnd);
    LResult answer = parent ? window::sendMessage(parent, message, reinterpret_cast<WParam>(dc),
                                                  reinterpret_cast<LParam>(hwnd))
                            : 0;
    if (answer == CTLCOLOR_HOLLOW) {
        c.text = gdi::getTextColor(dc);
        c.fillBack = false;
    } else if (answer & 0x1000000) {
        c.text = gdi::getTextColor(dc);
        c.back = ColorRef(answer & 0xFFFFFF);
    }
    gdi::setTextColor(dc, c.text);
    gdi::setBkMode(dc, gdi::TRANSPARENT);
    return c;
}

Rect inflate(Rect r, int32_t dx, int32_t dy) {
    return Rect{r.left - dx, r.top - dy, r.right + dx, r.bottom + dy};
}

// The thumb's length follows page/span, at least 12 pixels but no longer than the bar; its
// position follows pos over span-page. With bar 200, page 12, span 30 and pos 9: length 80, range
// 18, at 60. The 64-bit products keep large spans from overflowing.
Thumb thumbOf(int32_t barLength, int32_t page, int32_t span, int32_t pos) {
    constexpr int32_t kMinThumb = 12;
    span = std::max(1, span);
    Thumb t;
    t.length = std::min(barLength, std::max(kMinThumb, int32_t(int64_t(barLength) * page / span)));
    int32_t range = std::max(1, span - page);
    t.at = int32_t(int64_t(barLength - t.length) * pos / range);
    return t;
}

// A dotted frame, every other pixel of each edge; an empty rectangle draws nothing.
void drawFocusRect(gdi::Hdc dc, const Rect& r) {
    if (r.isEmpty()) return;
    ColorRef c = gdi::getSysColor(gdi::COLOR_WINDOWTEXT);
    for (int32_t x = r.left; x < r.right; x += 2) {
        gdi::setPixel(dc, x, r.top, c);
        gdi::setPixel(dc, x, r.bottom - 1, c);
    }
    for (int32_t y = r.top; y < r.bottom; y += 2) {
        gdi::setPixel(dc, r.left, y, c);
        gdi::setPixel(dc, r.right - 1, y, c);
    }
}

void drawCheckMark(gdi::Hdc dc, const Rect& box, ColorRef color) {
    // A tick of two strokes, two pixels thick, scaled to the box.
    int32_t s = std::min(box.width(), box.height());
    // With a 15-pixel box: x0 is left+3, y0 is top+7 and k 3, so the first stroke runs 4 columns
    // down and the second 7 columns up.
    int32_t x0 = box.left + s / 5, y0 = box.top + s / 2;
    int32_t k = s / 5;
    for (int32_t i = 0; i <= k; ++i)
        gdi::fillSolidRect(dc, Rect{x0 + i, y0 + i - 1, x0 + i + 1, y0 + i + 1}, color);
    int32_t x1 = x0 + k, y1 = y0 + k;
    for (int32_t i = 0; i <= s - 2 * k - s / 5; ++i)
        gdi::fillSolidRect(dc, Rect{x1 + i, y1 - i - 1, x1 + i + 1, y1 - i + 1}, color);
}

// With frame set, a ring is drawn by filling the outer ellipse and then the inner one with the
// window colour; a color of -1 draws no dot, otherwise the dot fills the middle third.
void drawRadioDot(gdi::Hdc dc, const Rect& box, ColorRef color, bool frame, ColorRef frameColor) {
    if (frame) {
        gdi::Hrgn outer =
            gdi::createRoundRectRgn(box.left, box.top, box.right, box.bottom, box.width(), box.height());
        gdi::Hrgn inner = gdi::createRoundRectRgn(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1,
                                                  box.width() - 2, box.height() - 2);
        gdi::fillRgn(dc, outer, frameColor);
        gdi::fillRgn(dc, inner, gdi::getSysColor(gdi::COLOR_WINDOW));
        gdi::deleteRegion(outer);
        gdi::deleteRegion(inner);
    }
    if (color == ColorRef(-1)) return;
    Rect d = inflate(box, -box.width() / 3, -box.height() / 3);
    gdi::Hrgn dot = gdi::createRoundRectRgn(d.left, d.top, d.right, d.bottom, d.width(), d.height());
    gdi::fillRgn(dc, dot, color);
    gdi::deleteRegion(dot);
}

// Four rows 7, 5, 3 and 1 pixels long make a downward triangle; with `right` the same shape points
// right.
void drawArrow(gdi::Hdc dc, int32_t cx, int32_t cy, bool right, ColorRef color) {
    for (int32_t i = 0; i < 4; ++i) {
        if (right)
            gdi::fillSolidRect(dc, Rect{cx - 2 + i, cy - 3 + i, cx - 1 + i, cy + 4 - i}, color);
        else
            gdi::fillSolidRect(dc, Rect{cx - 3 + i, cy - 2 + i, cx + 4 - i, cy - 1 + i}, color);
    }
}

// True when the message was a font message, with its answer in out; a nonzero lParam on WM_SETFONT
// repaints with erasing.
bool fontMessage(Hwnd hwnd, FontSlot& slot, uint32_t message, WParam wParam, LParam lParam, LResult& out) {
    if (message == WM_SETFONT) {
        slot.font = reinterpret_cast<gdi::Hfont>(wParam);
        if (lParam) window::invalidateRect(hwnd, nullptr, true);
        out = 0;
        return true;
    }
    if (message == WM_GETFONT) {
        out = reinterpret_cast<LResult>(slot.font);
        return true;
    }
    return false;
}

Hwnd dialogOf(Hwnd hwnd) {
    return window::getTopLevel(hwnd);
}

} // namespace detail

namespace {

// The descendants of `root` in the order they were created (the tab order).
void collectInOrder(Hwnd root, std::vector<Hwnd>& out) {
    // The children are listed from GW_CHILD onward, reversed, and visited depth-first, so each
    // container's children follow it.
    std::vector<Hwnd> kids;
    for (Hwnd c = window::getWindow(root, GW_CHILD); c; c = window::getWindow(c, GW_HWNDNEXT))
        kids.push_back(c);
    std::reverse(kids.begin(), kids.end()); // the newest child is on top
    for (Hwnd c : kids) {
        out.push_back(c);
        collectInOrder(c, out);
    }
}

// A tab stop needs WS_TABSTOP and must be visible and enabled.
bool canFocus(Hwnd h) {
    return (styleOf(h) & WS_TABSTOP) && window::isWindowVisible(h) && window::isWindowEnabled(h);
}

// The push button that Return presses: the focused push button, else the default one.
Hwnd defaultButton(Hwnd dialog) {
    std::vector<Hwnd> all;
    collectInOrder(dialog, all);
    Hwnd focus = window::getFocus();
    auto isPush = [](Hwnd h, bool defOnly) {
        if (window::getClassName(h) != u"Button") return false;
        uint32_t t = styleOf(h) & BS_TYPEMASK;
        return defOnly ? t == BS_DEFPUSHBUTTON : (t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON);
    };
    // A focused push button inside the dialog wins even when it is not the default one.
    if (focus && window::isChild(dialog, focus) && isPush(focus, false)) return focus;
    for (Hwnd h : all)
        if (isPush(h, true) && window::isWindowVisible(h) && window::isWindowEnabled(h)) return h;
    return nullptr;
}

// Tab, Return and Escape as a dialog handles them; true when the key was used.
bool navigate(Hwnd dialog, uint32_t vk) {
    switch (vk) {
    case VK_TAB:
        // A negative key state means Ctrl is held.
        if (window::getKeyState(VK_CONTROL) < 0) {
            // Ctrl+Tab turns the pages of the dialog's tab strip.
            std::vector<Hwnd> all;
            collectInOrder(dialog, all);
            for (Hwnd h : all)
                if (window::getClassName(h) == WC_TABCONTROL && window::isWindowVisible(h)) {
                    // Only the first visible tab control in tab order turns, backwards when Shift
                    // is held.
                    window::sendMessage(h, WM_USER + 0x4A8, window::getKeyState(VK_SHIFT) < 0, 0);
                    return true;
                }
            return false;
        }
        moveFocus(dialog, window::getKeyState(VK_SHIFT) < 0);
        return true;
    case VK_RETURN:
        if (Hwnd b = defaultButton(dialog))
            window::sendMessage(b, BM_CLICK, 0, 0);
        else
            window::sendMessage(dialog, WM_COMMAND, makeWParam(IDOK, BN_CLICKED), 0);
        return true;
    case VK_ESCAPE:
        window::sendMessage(dialog, WM_COMMAND, makeWParam(IDCANCEL, BN_CLICKED), 0);
        return true;
    default:
        return false;
    }
}

// Registration runs once per process, and its result is kept for every later call.
std::once_flag registered;
bool registeredOk = false;

} // namespace

namespace detail {

bool dialogKey(Hwnd control, uint32_t vk) {
    Hwnd dialog = dialogOf(control);
    // A control with no top-level window above it has no dialog to navigate.
    return dialog && dialog != control && navigate(dialog, vk);
}

} // namespace detail

Hwnd moveFocus(Hwnd dialog, bool backwards) {
    std::vector<Hwnd> all;
    collectInOrder(dialog, all);
    std::vector<Hwnd> stops;
    for (Hwnd h : all)
        if (canFocus(h)) stops.push_back(h);
    if (stops.empty()) return nullptr;
    Hwnd focus = window::getFocus();
    // The stop that holds the focus, either itself or through one of its children.
    auto it = std::find_if(stops.begin(), stops.end(),
                           [&](Hwnd h) { return h == focus || window::isChild(h, focus); });
    size_t n = stops.size(), next;
    // Without a focused stop, forward goes to the first and backward to the last; otherwise it
    // wraps, so 3 stops, focus on stop 0, backward gives (0+2)%3 = 2.
    if (it == stops.end())
        next = backwards ? n - 1 : 0;
    else
        next = (size_t(it - stops.begin()) + (backwards ? n - 1 : 1)) % n;
    window::setFocus(stops[next]);
    return stops[next];
}

bool isDialogMessage(Hwnd dialog, const window::Msg* msg) {
    // Only key presses aimed at the dialog or one of its descendants are considered.
    if (!dialog || !msg || msg->message != WM_KEYDOWN) return false;
    if (msg->hwnd != dialog && !window::isChild(dialog, msg->hwnd)) return false;
    uint32_t vk = uint32_t(msg->wParam);
    // The target says which keys it keeps: DLGC_WANTALLKEYS keeps all of them and DLGC_WANTTAB
    // keeps Tab; a combo answers neither, so its Tab, Return and Escape are handled here.
    uint32_t wants = msg->hwnd ? uint32_t(window::sendMessage(msg->hwnd, WM_GETDLGCODE, vk, 0)) : 0;
    if (wants & DLGC_WANTALLKEYS) return false;
    if (vk == VK_TAB && (wants & DLGC_WANTTAB)) return false;
    return navigate(dialog, vk);
}

bool initCommonControls() {
    std::call_once(registered, [] {
        struct Entry {
            const char16_t* name;
            window::WndProc proc;
            uint32_t style;
            uint32_t cursor;
        };
        const Entry entries[] = {
            {WC_BUTTON, &buttonProc, CS_DBLCLKS, IDC_ARROW},
            {WC_STATIC, &staticProc, CS_DBLCLKS, IDC_ARROW},
            {WC_EDIT, &editProc, CS_DBLCLKS, IDC_IBEAM},
            {WC_POPUPMENU, &menuProc, CS_SAVEBITS, IDC_ARROW},
            {WC_COMBOBOX, &comboProc, CS_DBLCLKS, IDC_ARROW},
            {WC_TABCONTROL, &tabProc, CS_DBLCLKS, IDC_ARROW},
            {PROGRESS_CLASS, &progressProc, 0, IDC_ARROW},
            {TRACKBAR_CLASS, &trackbarProc, 0, IDC_ARROW},
        };
        bool ok = true;
        for (const Entry& e : entries) {
            window::WindowClass c;
            c.name = e.name;
            c.proc = e.proc;
            c.style = e.style;
            c.cursor = window::loadCursor(e.cursor);
            window::WindowClass existing;
            // A class that fails to register still counts as success when its class info can be
            // read, so classes already registered do not fail the call.
            if (!window::registerClass(c) && !window::getClassInfo(e.name, &existing)) ok = false;
        }
        registeredOk = ok;
    });
    return registeredOk;
}

} // namespace plat::controls
