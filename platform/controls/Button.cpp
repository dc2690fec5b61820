// The "Button" class: push buttons, check boxes, radio buttons, group boxes and owner-drawn
// buttons.
#include <algorithm>

#include "platform/controls/Internal.h"

namespace plat::controls::detail {

namespace {

// Per-window state. `pushed` is only what is drawn, kept apart from `tracking`, so dragging off a
// held button unpresses it while the capture and the drag go on. `check` holds one of the BST_
// values (0 to 3).
struct ButtonData {
    uint32_t check = BST_UNCHECKED;
    bool pushed = false;   // shown pressed
    bool tracking = false; // the mouse button went down on it and is still held
    bool spaceDown = false;
    bool focused = false;
    FontSlot font;
};

// Created on the first call and never deleted, so every call returns the same store.
Store<ButtonData>& buttons() {
    static Store<ButtonData>* s = new Store<ButtonData>;
    return *s;
}

// The button's type is the low style bits under BS_TYPEMASK; each case in this file is chosen from
// it.
uint32_t typeOf(Hwnd hwnd) {
    return styleOf(hwnd) & BS_TYPEMASK;
}

bool isCheckType(uint32_t t) {
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}

bool isRadio(uint32_t t) {
    return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}

// The radio buttons of the group `hwnd` belongs to: the siblings from the nearest one
// with WS_GROUP at or before it (in creation order) up to the next WS_GROUP.
std::vector<Hwnd> radioGroup(Hwnd hwnd) {
    std::vector<Hwnd> sib;
    Hwnd parent = window::getParent(hwnd);
    for (Hwnd c = window::getWindow(parent, GW_CHILD); c; c = window::getWindow(c, GW_HWNDNEXT))
        sib.push_back(c);
    // Reversed so the list runs in creation order, which the backward WS_GROUP search below relies
    // on.
    std::reverse(sib.begin(), sib.end());
    auto me = std::find(sib.begin(), sib.end(), hwnd);
    // A window missing from its parent's children counts as a group of itself alone.
    if (me == sib.end()) return {hwnd};
    auto first = me;
    // Steps back to the nearest sibling with WS_GROUP, or to the first sibling if none has it.
    // With siblings A(WS_GROUP) B C D(WS_GROUP) E, C's scan starts at A and stops before D.
    while (first != sib.begin() && !(styleOf(*first) & WS_GROUP))
        --first;
    std::vector<Hwnd> group;
    for (auto it = first; it != sib.end(); ++it) {
        // The starting window may carry WS_GROUP itself, so only a later one ends the group;
        // non-radio siblings inside the range are skipped, not treated as ends.
        if (it != first && (styleOf(*it) & WS_GROUP)) break;
        if (window::getClassName(*it) == u"Button" && isRadio(typeOf(*it))) group.push_back(*it);
    }
    return group;
}

// Repaints only on a real change, so repeated mouse moves cost nothing.
void setPushed(Hwnd hwnd, ButtonData* d, bool pushed) {
    if (d->pushed == pushed) return;
    d->pushed = pushed;
    window::invalidateRect(hwnd, nullptr, true);
}

// A completed click: automatic boxes change their state, then the parent hears of it.
void click(Hwnd hwnd) {
    // An auto check box toggles. Indeterminate, or no stored data, becomes checked. An auto radio
    // button first unchecks the rest of its group, then checks itself. Both go through BM_SETCHECK
    // so repainting and tab stops follow, and BN_CLICKED is sent last so the parent reads the new
    // state.
    uint32_t t = typeOf(hwnd);
    if (t == BS_AUTOCHECKBOX) {
        ButtonData* d = buttons().get(hwnd);
        window::sendMessage(hwnd, BM_SETCHECK, d && d->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
    } else if (t == BS_AUTORADIOBUTTON) {
        for (Hwnd r : radioGroup(hwnd))
            if (r != hwnd) window::sendMessage(r, BM_SETCHECK, BST_UNCHECKED, 0);
        window::sendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
    }
    notifyParent(hwnd, BN_CLICKED);
}

void paintButton(Hwnd hwnd, ButtonData* d, gdi::Hdc dc) {
    Rect rc;
    window::getClientRect(hwnd, &rc);
    uint32_t style = styleOf(hwnd);
    uint32_t t = style & BS_TYPEMASK;
    bool enabled = window::isWindowEnabled(hwnd);
    std::u16string text = window::windowText(hwnd);
    gdi::selectFont(dc, d->font.get());

    // Owner-drawn buttons paint nothing themselves: the parent draws the whole item from
    // WM_DRAWITEM, with the pushed, focus, enabled and check state turned into ODS_ flags.
    if (t == BS_OWNERDRAW) {
        DrawItemStruct di;
        di.ctlType = ODT_BUTTON;
        di.ctlId = idOf(hwnd);
        di.itemAction = ODA_DRAWENTIRE;
        di.itemState = (d->pushed ? ODS_SELECTED : 0) | (d->focused ? ODS_FOCUS : 0) |
                       (enabled ? 0 : ODS_DISABLED) | (d->check == BST_CHECKED ? ODS_CHECKED : 0);
        di.hwndItem = hwnd;
        di.hdc = dc;
        di.rcItem = rc;
        window::sendMessage(window::getParent(hwnd), WM_DRAWITEM, di.ctlId, reinterpret_cast<LParam>(&di));
        return;
    }

    bool push = t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON;
    ColorRef face = gdi::getSysColor(gdi::COLOR_BTNFACE);
    ColorRef ink = gdi::getSysColor(enabled ? gdi::COLOR_BTNTEXT : gdi::COLOR_GRAYTEXT);
    // Push buttons ask the parent with WM_CTLCOLORBTN, all others with WM_CTLCOLORSTATIC. Disabled
    // text is forced gray whatever the parent answers.
    Colors c = askColors(hwnd, dc, push ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC, ink, face);
    if (!enabled) c.text = gdi::getSysColor(gdi::COLOR_GRAYTEXT);
    gdi::setTextColor(dc, c.text);
    // A group box is never filled, so it does not paint over the controls it surrounds.
    if (c.fillBack && t != BS_GROUPBOX) gdi::fillSolidRect(dc, rc, c.back);

    if (push) {
        ColorRef border = gdi::getSysColor(enabled ? gdi::COLOR_BTNSHADOW : gdi::COLOR_ACTIVEBORDER);
        // Pressed, the inside of the one-pixel border is filled and the text below moves one pixel
        // right and down.
        if (d->pushed) gdi::fillSolidRect(dc, inflate(rc, -1, -1), gdi::getSysColor(gdi::COLOR_ACTIVEBORDER));
        gdi::frameRect(dc, rc, border);
        // An enabled default button gets a two-pixel highlight frame drawn over the shadow border.
        if (t == BS_DEFPUSHBUTTON && enabled) {
            gdi::frameRect(dc, rc, gdi::getSysColor(gdi::COLOR_HIGHLIGHT));
            gdi::frameRect(dc, inflate(rc, -1, -1), gdi::getSysColor(gdi::COLOR_HIGHLIGHT));
        }
        Rect tr = inflate(rc, -3, -3);
        if (d->pushed) tr.offset(1, 1);
        // Masking with BS_CENTER and comparing picks left or right alignment; any other value,
        // including none of those bits, centers the text.
        uint32_t align = (style & BS_CENTER) == BS_LEFT    ? gdi::DT_LEFT
                         : (style & BS_CENTER) == BS_RIGHT ? gdi::DT_RIGHT
                                                           : gdi::DT_CENTER;
        uint32_t lines = (style & BS_MULTILINE) ? gdi::DT_WORDBREAK : (gdi::DT_SINGLELINE | gdi::DT_VCENTER);
        gdi::drawText(dc, text.c_str(), -1, &tr, align | lines);
        if (d->focused) drawFocusRect(dc, inflate(rc, -3, -3));
        return;
    }

    if (t == BS_GROUPBOX) {
        Size ext;
        gdi::getTextExtentPoint(dc, text.c_str(), int32_t(text.size()), &ext);
        // The frame starts half a text height down, so its top edge runs through the middle of the
        // caption.
        int32_t mid = ext.cy / 2;
        gdi::frameRect(dc, Rect{rc.left, rc.top + mid, rc.right, rc.bottom},
                       gdi::getSysColor(gdi::COLOR_BTNSHADOW));
        if (!text.empty()) {
            // The caption's box runs from 6 pixels in to 4 pixels past the text width. Filling it
            // blanks the frame line behind the caption, and the text starts 2 pixels further in.
            Rect tr{rc.left + 6, rc.top, rc.left + 10 + ext.cx, rc.top + ext.cy};
            if (c.fillBack) gdi::fillSolidRect(dc, tr, c.back);
            tr.left += 2;
            gdi::drawText(dc, text.c_str(), -1, &tr, gdi::DT_LEFT | gdi::DT_SINGLELINE);
        }
        return;
    }

    // Check boxes and radio buttons: a 13-pixel box, then the text.
    constexpr int32_t box = 13;
    bool leftText = style & BS_LEFTTEXT;
    // The box is centred vertically; for a client height of 20, top is rc.top + 3.
    int32_t top = rc.top + (rc.height() - box) / 2;
    Rect br = leftText ? Rect{rc.right - box, top, rc.right, top + box}
                       : Rect{rc.left, top, rc.left + box, top + box};
    ColorRef frame = gdi::getSysColor(enabled ? gdi::COLOR_WINDOWFRAME : gdi::COLOR_BTNSHADOW);
    ColorRef mark = gdi::getSysColor(enabled ? gdi::COLOR_WINDOWTEXT : gdi::COLOR_GRAYTEXT);
    // The box's inside shows the face colour while pressed or disabled, and the window colour
    // otherwise.
    ColorRef well = gdi::getSysColor(d->pushed || !enabled ? gdi::COLOR_BTNFACE : gdi::COLOR_WINDOW);
    if (isRadio(t)) {
        drawRadioDot(dc, br, d->check == BST_CHECKED ? mark : ColorRef(-1), true, frame);
    } else {
        gdi::fillSolidRect(dc, br, well);
        gdi::frameRect(dc, br, frame);
        if (d->check == BST_CHECKED) drawCheckMark(dc, inflate(br, -1, -1), mark);
        // Indeterminate shows as a solid square inset 3 pixels.
        if (d->check == BST_INDETERMINATE) gdi::fillSolidRect(dc, inflate(br, -3, -3), mark);
    }
    // The text sits 4 pixels from the box, on the side BS_LEFTTEXT chooses.
    Rect tr = leftText ? Rect{rc.left, rc.top, br.left - 4, rc.bottom}
                       : Rect{br.right + 4, rc.top, rc.right, rc.bottom};
    uint32_t lines = (style & BS_MULTILINE) ? gdi::DT_WORDBREAK : (gdi::DT_SINGLELINE | gdi::DT_VCENTER);
    gdi::drawText(dc, text.c_str(), -1, &tr, (leftText ? gdi::DT_RIGHT : gdi::DT_LEFT) | lines);
    // The focus rectangle surrounds the measured text, not the whole client area. It has one pixel
    // of margin and is centred vertically. With left text it is shifted right to match
    // right-aligned text, then clipped to the client area.
    if (d->focused && !text.empty()) {
        Rect calc = tr;
        gdi::drawText(dc, text.c_str(), -1, &calc, gdi::DT_LEFT | lines | gdi::DT_CALCRECT);
        int32_t h = calc.height();
        Rect fr{tr.left - 1, rc.top + (rc.height() - h) / 2 - 1, tr.left + calc.width() + 1,
                rc.top + (rc.height() - h) / 2 + h + 1};
        if (leftText) fr.offset(tr.width() - calc.width(), 0);
        drawFocusRect(dc, intersect(fr, rc));
    }
}

} // namespace

// Per-button data is made on WM_NCCREATE; a message arriving when no data exists goes to the
// default procedure. Font messages are answered before any other.
LResult buttonProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
    ButtonData* d = buttons().get(hwnd);
    if (message == WM_NCCREATE) {
        d = buttons().make(hwnd);
    } else if (!d) {
        return window::defWindowProc(hwnd, message, wParam, lParam);
    }
    LResult out = 0;
    if (fontMessage(hwnd, d->font, message, wParam, lParam, out)) return out;
    uint32_t t = typeOf(hwnd);
    switch (message) {
    case WM_NCDESTROY:
        // WM_NCDESTROY is the last message a window gets, so its data can go here.
        buttons().drop(hwnd);
        return 0;
    case WM_GETDLGCODE:
        if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (t == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (isRadio(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (t == BS_GROUPBOX) return DLGC_STATIC;
        return DLGC_BUTTON;
    case WM_NCHITTEST:
        // A group box is a frame: clicks go to what it surrounds.
        if (t == BS_GROUPBOX) return HTTRANSPARENT;
        return window::defWindowProc(hwnd, message, wParam, lParam);
    case BM_GETCHECK:
        return isCheckType(t) ? d->check : BST_UNCHECKED;
    case BM_SETCHECK: {
        if (!isCheckType(t)) return 0;
        // Only the low two bits count; radio buttons have no indeterminate state, so it becomes
        // checked.
        uint32_t v = uint32_t(wParam) & 3;
        if (v == BST_INDETERMINATE && isRadio(t)) v = BST_CHECKED;
        if (d->check != v) {
            d->check = v;
            window::invalidateRect(hwnd, nullptr, true);
        }
        // The checked radio button of a group is the one Tab stops at.
        if (t == BS_AUTORADIOBUTTON && v == BST_CHECKED) {
            for (Hwnd r : radioGroup(hwnd)) {
                uint32_t s = styleOf(r);
                // Only the checked button keeps WS_TABSTOP; the style is written only where it
                // changes.
                uint32_t want = r == hwnd ? (s | WS_TABSTOP) : (s & ~WS_TABSTOP);
                if (want != s) window::setWindowLong(r, GWL_STYLE, intptr_t(want));
            }
        }
        return 0;
    }
    case BM_GETSTATE:
        return LResult(d->check | (d->pushed ? BST_PUSHED : 0) | (d->focused ? BST_FOCUS : 0));
    case BM_SETSTATE:
        setPushed(hwnd, d, wParam != 0);
        return 0;
    case BM_SETSTYLE: {
        uint32_t s = styleOf(hwnd);
        // Only the low 16 bits of the style are replaced, and the high bits are kept. A nonzero
        // lParam repaints now.
        uint32_t ns = (s & 0xFFFF0000u) | (uint32_t(wParam) & 0xFFFF);
        if (ns != s) window::setWindowLong(hwnd, GWL_STYLE, intptr_t(ns));
        if (lParam) window::invalidateRect(hwnd, nullptr, true);
        return 0;
    }
    case BM_CLICK:
        // A disabled button or group box ignores BM_CLICK; otherwise it acts like a completed
        // click, without pressing.
        if (!window::isWindowEnabled(hwnd) || t == BS_GROUPBOX) return 0;
        click(hwnd);
        return 0;
    case WM_LBUTTONDBLCLK:
        // Radio buttons, owner-drawn buttons and those with BS_NOTIFY report the double click
        // instead of clicking.
        if (isRadio(t) || t == BS_OWNERDRAW || (styleOf(hwnd) & BS_NOTIFY)) {
            notifyParent(hwnd, BN_DOUBLECLICKED);
            return 0;
        }
        [[fallthrough]]; // other buttons take the second click as a click
    case WM_LBUTTONDOWN:
        if (t == BS_GROUPBOX) return 0;
        window::setFocus(hwnd);
        // The capture makes the button-up message arrive even when the pointer is released
        // outside.
        window::setCapture(hwnd);
        d->tracking = true;
        setPushed(hwnd, d, true);
        return 0;
    case WM_MOUSEMOVE:
        if (d->tracking) {
            Rect rc;
            window::getClientRect(hwnd, &rc);
            // While held, the button shows pressed only with the pointer inside, so releasing
            // outside gives no click.
            setPushed(hwnd, d, rc.contains(xOfLParam(lParam), yOfLParam(lParam)));
        }
        return 0;
    case WM_LBUTTONUP: {
        if (!d->tracking) return 0;
        d->tracking = false;
        bool wasPushed = d->pushed;
        setPushed(hwnd, d, false);
        window::releaseCapture();
        // A click happens only if the pointer was still inside on release.
        if (wasPushed) click(hwnd);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Losing the capture mid-drag ends tracking without a click.
        if (d->tracking) {
            d->tracking = false;
            setPushed(hwnd, d, false);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE) {
            d->spaceDown = true;
            setPushed(hwnd, d, true);
            return 0;
        }
        // Return clicks push buttons at once; other keys go to the dialog's key handling.
        if (wParam == VK_RETURN && (t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON)) {
            click(hwnd);
            return 0;
        }
        dialogKey(hwnd, uint32_t(wParam));
        return 0;
    case WM_KEYUP:
        // Clicks only when the space key also went down here, and only if the button is still
        // shown pressed.
        if (wParam == VK_SPACE && d->spaceDown) {
            d->spaceDown = false;
            bool wasPushed = d->pushed;
            setPushed(hwnd, d, false);
            if (wasPushed) click(hwnd);
        }
        return 0;
    case WM_SETFOCUS:
        d->focused = true;
        window::invalidateRect(hwnd, nullptr, true);
        return 0;
    case WM_KILLFOCUS:
        // Losing focus drops any keyboard press without a click.
        d->focused = false;
        d->spaceDown = false;
        d->pushed = false;
        window::invalidateRect(hwnd, nullptr, true);
        return 0;
    case WM_ENABLE:
    case WM_STYLECHANGED:
        window::invalidateRect(hwnd, nullptr, true);
        return 0;
    case WM_SETTEXT: {
        // The default procedure stores the text; the repaint shows it.
        LResult r = window::defWindowProc(hwnd, message, wParam, lParam);
        window::invalidateRect(hwnd, nullptr, true);
        return r;
    }
    default:
        // Painting and everything else go through paintOrDefault.
        return paintOrDefault(hwnd, message, wParam, lParam,
                              [&](const window::PaintStruct& ps) { paintButton(hwnd, d, ps.hdc); });
    }
}

} // namespace plat::controls::detail
