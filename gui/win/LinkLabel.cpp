/*
 * Drives a label's text colour from the pointer. Mouse messages move state_ between 0 (normal), 1
 * (hover) and 2 (pressed), and applyState recolours the font and repaints. The three colours stay
 * black until setStateColours fills them.
 */
#include "gui/win/LinkLabel.h"

#include "gui/win/FontSetting.h"
#include "platform/window/Window.h"

namespace s::gui::win {

namespace w = plat::window;

void LinkLabel::reset() {
    Label::reset();
    state_ = 0;
    for (Colour& c : colours_)
        c = Colour{};
}

void LinkLabel::setStateColours(Colour normal, Colour hover, Colour pressed) {
    colours_[0] = normal;
    colours_[1] = hover;
    colours_[2] = pressed;
    keepTextColour(true);
    fontSetting()->setUnderline(true);
    fontChanged();
    // Applying the current state again shows the new colour at once, even while the label is
    // hovered or pressed.
    applyState(state_);
}

bool LinkLabel::handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                              plat::LParam lParam) {
    switch (message) {
    case plat::WM_SETCURSOR:
        w::setCursor(w::loadCursor(plat::IDC_HAND));
        result = 1;
        return true;
    case plat::WM_MOUSEMOVE:
        // Only the first move out of the normal state arms the leave watch, so later moves neither
        // re-arm it nor repaint.
        if (state_ == 0) {
            // Told when the pointer leaves, to show the normal look again.
            w::trackMouseEvent(handle(), plat::TME_LEAVE);
            applyState(1);
        }
        break;
    case plat::WM_MOUSELEAVE:
        applyState(0);
        break;
    case plat::WM_LBUTTONDOWN:
        applyState(2);
        break;
    case plat::WM_LBUTTONUP:
        // A press ends the watch for the pointer leaving: watched again.
        w::trackMouseEvent(handle(), plat::TME_LEAVE);
        applyState(1);
        break;
    default:
        break;
    }
    // Only WM_SETCURSOR stops here; every other message updates the state and still reaches Label.
    return Label::handleMessage(result, message, wParam, lParam);
}

void LinkLabel::applyState(int32_t state) {
    state_ = state;
    // state must be 0, 1 or 2, because it indexes colours_ directly.
    const Colour& c = colours_[state];
    fontSetting()->setTextColor(c.r, c.g, c.b);
    // Without a native window only the font setting changes.
    if (w::Hwnd h = handle()) w::invalidateRect(h, nullptr, true);
}

} // namespace s::gui::win
