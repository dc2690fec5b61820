// The "Static" class: a line or block of text with its alignment styles, and clicks for
// SS_NOTIFY.
#include "platform/controls/Internal.h"

namespace plat::controls::detail {

namespace {

struct StaticData {
    FontSlot font;
};

Store<StaticData>& statics() {
    static Store<StaticData>* s = new Store<StaticData>;
    return *s;
}

// Maps the static styles to text-drawing flags: center and right wrap, simple and no-wordwrap draw
// one line, anything else is left-aligned wrapping text. SS_CENTERIMAGE or SS_ENDELLIPSIS then
// forces one line, so SS_CENTER|SS_ENDELLIPSIS gives centered single-line text with an ellipsis.
uint32_t formatOf(uint32_t style) {
    uint32_t f = 0;
    switch (style & SS_TYPEMASK) {
    case SS_CENTER:
        f = gdi::DT_CENTER | gdi::DT_WORDBREAK;
        break;
    case SS_RIGHT:
        f = gdi::DT_RIGHT | gdi::DT_WORDBREAK;
        break;
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP:
        f = gdi::DT_LEFT | gdi::DT_SINGLELINE;
        break;
    default:
        f = gdi::DT_LEFT | gdi::DT_WORDBREAK;
        break;
    }
    if (style & SS_NOPREFIX) f |= gdi::DT_NOPREFIX;
    if (style & SS_CENTERIMAGE) f = (f & ~gdi::DT_WORDBREAK) | gdi::DT_SINGLELINE | gdi::DT_VCENTER;
    if (style & SS_ENDELLIPSIS) f = (f & ~gdi::DT_WORDBREAK) | gdi::DT_SINGLELINE | gdi::DT_END_ELLIPSIS;
    return f;
}

void paintStatic(Hwnd hwnd, StaticData* d, gdi::Hdc dc) {
    Rect rc;
    window::getClientRect(hwnd, &rc);
    uint32_t style = styleOf(hwnd);
    bool enabled = window::isWindowEnabled(hwnd);
    // The parent may set the colors through WM_CTLCOLORSTATIC; the defaults are window text on
    // button face.
    Colors c = askColors(hwnd, dc, WM_CTLCOLORSTATIC, gdi::getSysColor(gdi::COLOR_WINDOWTEXT),
                         gdi::getSysColor(gdi::COLOR_BTNFACE));
    if (c.fillBack) gdi::fillSolidRect(dc, rc, c.back);
    gdi::setTextColor(dc, enabled ? c.text : gdi::getSysColor(gdi::COLOR_GRAYTEXT));
    gdi::selectFont(dc, d->font.get());
    Rect tr = rc;
    if (style & SS_SUNKEN) {
        gdi::frameRect(dc, rc, gdi::getSysColor(gdi::COLOR_BTNSHADOW));
        // The text is inset inside the sunken frame by two pixels horizontally and one vertically.
        tr = inflate(rc, -2, -1);
    }
    std::u16string text = window::windowText(hwnd);
    gdi::drawText(dc, text.c_str(), int32_t(text.size()), &tr, formatOf(style));
}

} // namespace

LResult staticProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
    StaticData* d = statics().get(hwnd);
    if (message == WM_NCCREATE) {
        d = statics().make(hwnd);
    } else if (!d) {
        return window::defWindowProc(hwnd, message, wParam, lParam);
    }
    LResult out = 0;
    // Font messages are answered from the font slot before any other handling.
    if (fontMessage(hwnd, d->font, message, wParam, lParam, out)) return out;
    switch (message) {
    case WM_NCDESTROY:
        statics().drop(hwnd);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_NCHITTEST:
        // Without SS_NOTIFY a label lets the mouse through to what lies beneath.
        if (!(styleOf(hwnd) & SS_NOTIFY)) return HTTRANSPARENT;
        return window::defWindowProc(hwnd, message, wParam, lParam);
    case WM_LBUTTONDOWN:
        // The press is swallowed; the click is reported on release.
        return 0;
    case WM_LBUTTONUP:
        if (styleOf(hwnd) & SS_NOTIFY) notifyParent(hwnd, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (styleOf(hwnd) & SS_NOTIFY) notifyParent(hwnd, STN_DBLCLK);
        return 0;
    case WM_SETTEXT: {
        // The default procedure stores the text first so the repaint sees it; the background is
        // erased too.
        LResult r = window::defWindowProc(hwnd, message, wParam, lParam);
        window::invalidateRect(hwnd, nullptr, true);
        return r;
    }
    case WM_ENABLE:
    case WM_STYLECHANGED:
        window::invalidateRect(hwnd, nullptr, true);
        return 0;
    default:
        return paintOrDefault(hwnd, message, wParam, lParam,
                              [&](const window::PaintStruct& ps) { paintStatic(hwnd, d, ps.hdc); });
    }
}

} // namespace plat::controls::detail
