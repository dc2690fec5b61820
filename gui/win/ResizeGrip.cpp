/*
 * Handles the grip's window messages. A left press inside the 12 x 12 square records a screen
 * anchor and captures the mouse; each move while dragging resizes the top-level window by the
 * pointer's travel; release or lost capture ends the drag. With no drag, hovering takes the
 * capture while the pointer is inside and gives it back on leaving, restoring the arrow cursor.
 * Painting draws into an off-screen bitmap, first the parent's background or a solid fill, then
 * the drawer's glyph or the classic grip, and copies it to the window in one blit.
 */
#include "gui/win/ResizeGrip.h"

#include "gui/IFontSetting.h"
#include "gui/drawer/IButton.h"
#include "gui/drawer/statusbar/win/BasicResizer.h"

namespace s::gui::win {

namespace w = plat::window;
namespace gdi = plat::gdi;

// The classic grip drawer is taken from the pool once and belongs to this grip for its whole life;
// reset() keeps it.
ResizeGrip::ResizeGrip() : classic_(thread::take<drawer::statusbar::win::BasicResizer>()) {
    reset();
}

ResizeGrip::~ResizeGrip() {
    // Resetting first gives back a capture still held from a drag before the classic drawer is
    // deleted.
    reset();
    delete classic_;
}

void ResizeGrip::reset() {
    // The capture is released only when this grip holds it, so a reset in the middle of a drag
    // does not leave the mouse captured.
    if (dragging_ && handle() && w::getCapture() == handle()) w::releaseCapture();
    resetComponent();
    setFixedSize(kSize, kSize);
    transparent_ = true;
    buttonDrawer_ = nullptr;
    dragging_ = hovering_ = false;
    anchor_ = plat::Point{0, 0};
}

void ResizeGrip::setButtonDrawer(drawer::IButton* drawer) {
    buttonDrawer_ = drawer;
    repaint();
}

plat::Point ResizeGrip::toScreen(plat::LParam lParam) const {
    plat::Point p{plat::xOfLParam(lParam), plat::yOfLParam(lParam)};
    w::clientToScreen(handle(), &p);
    return p;
}

bool ResizeGrip::handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                               plat::LParam lParam) {
    switch (message) {
    case plat::WM_PAINT:
        paint();
        result = 0;
        return true;
    case plat::WM_LBUTTONDOWN:
        press(lParam);
        result = 0;
        return true;
    case plat::WM_MOUSEMOVE:
        // While dragging, every move resizes; otherwise hover is tracked only when the left button
        // is up, so a press that began elsewhere does not change the hover state.
        if (dragging_)
            drag(lParam);
        else if (!(wParam & plat::MK_LBUTTON))
            hover(lParam);
        result = 0;
        return true;
    case plat::WM_LBUTTONUP:
        // The release point gets one last resize step before the drag ends.
        if (dragging_) drag(lParam);
        dragging_ = false;
        if (w::getCapture() == handle()) w::releaseCapture();
        result = 0;
        return true;
    // Another window taking the capture ends the drag without a final resize.
    case plat::WM_CAPTURECHANGED:
        dragging_ = false;
        result = 0;
        return true;
    case plat::WM_SETCURSOR:
        w::setCursor(w::loadCursor(plat::IDC_SIZENWSE));
        // Returning 1 tells the system the cursor has been set, so the sizing cursor is not
        // replaced.
        result = 1;
        return true;
    default:
        return ComponentBase::handleMessage(result, message, wParam, lParam);
    }
}

void ResizeGrip::press(plat::LParam lParam) {
    int32_t x = plat::xOfLParam(lParam), y = plat::yOfLParam(lParam);
    // With the hover capture held, clicks outside the square still arrive here; those are ignored.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // The anchor is kept in screen coordinates because the grip itself moves as the window grows,
    // which would shift client coordinates.
    anchor_ = toScreen(lParam);
    dragging_ = true;
    w::setCapture(handle());
}

// The top-level window grows by the pointer's travel from the anchor; the anchor moves by what
// the window really gained, so a window held at its minimum size does not run away from the
// pointer.
void ResizeGrip::drag(plat::LParam lParam) {
    w::Hwnd top = w::getTopLevel(handle());
    // With no top-level window, or when the grip is the top-level window, there is nothing to
    // resize.
    if (!top || top == handle()) return;
    plat::Point p = toScreen(lParam);
    int32_t dx = p.x - anchor_.x, dy = p.y - anchor_.y;
    if (dx == 0 && dy == 0) return;
    plat::Rect before;
    w::getWindowRect(top, &before);
    // Each side is asked for at least 1 pixel: a 300-wide window with dx -400 requests 1.
    w::setWindowPos(top, nullptr, 0, 0, std::max(before.width() + dx, 1), std::max(before.height() + dy, 1),
                    plat::SWP_NOMOVE | plat::SWP_NOZORDER | plat::SWP_NOACTIVATE);
    plat::Rect after;
    w::getWindowRect(top, &after);
    // At a 200-pixel minimum with the anchor at 500, moves to 480 or 460 change nothing and leave
    // the anchor at 500; only at 510 does the window grow to 210, moving the anchor to 510.
    anchor_.x += after.width() - before.width();
    anchor_.y += after.height() - before.height();
}

void ResizeGrip::hover(plat::LParam lParam) {
    int32_t x = plat::xOfLParam(lParam), y = plat::yOfLParam(lParam);
    bool inside = x >= 0 && y >= 0 && x < width_ && y < height_;
    // Only entering or leaving the square changes anything.
    if (inside == hovering_) return;
    hovering_ = inside;
    if (inside) {
        // Holding the capture while inside makes moves outside the square still reach the grip,
        // which is how leaving is noticed.
        if (w::getCapture() != handle()) w::setCapture(handle());
    } else {
        if (w::getCapture() == handle()) w::releaseCapture();
        // The arrow is set back because WM_SETCURSOR here always sets the diagonal sizing cursor.
        w::setCursor(w::loadCursor(plat::IDC_ARROW));
    }
}

void ResizeGrip::paint() {
    w::PaintStruct ps;
    gdi::Hdc dc = w::beginPaint(handle(), &ps);
    // Negative sizes paint as 0, while the bitmap is made at least 1 x 1.
    int32_t wd = std::max<int32_t>(width_, 0), ht = std::max<int32_t>(height_, 0);
    gdi::Hdc mem = gdi::createCompatibleDc(dc);
    gdi::Hbitmap bmp = gdi::createCompatibleBitmap(dc, std::max(wd, 1), std::max(ht, 1));
    gdi::Hbitmap previous = gdi::selectBitmap(mem, bmp);
    if (!paintFromParent(mem)) gdi::fillSolidRect(mem, plat::Rect{0, 0, wd, ht}, backgroundColor_);
    if (buttonDrawer_) {
        uint32_t c = plat::rgb(0, 0, 0);
        // The glyph takes the text colour of the drawer's first caption style, or black when it
        // gives none.
        if (IFontSetting* style = buttonDrawer_->getCaptionStyle1()) c = style->getTextColor();
        buttonDrawer_->paintGlyph(mem, 0, 0, wd, ht, kGlyph, uint8_t(plat::redOf(c)),
                                  uint8_t(plat::greenOf(c)), uint8_t(plat::blueOf(c)));
    } else {
        classic_->paint(mem, 0, 0, wd, ht);
    }
    gdi::bitBlt(dc, 0, 0, wd, ht, mem, 0, 0, gdi::SRCCOPY);
    // The old bitmap is selected back before the new one is deleted, since a bitmap must not be
    // deleted while selected into a device context.
    gdi::selectBitmap(mem, previous);
    gdi::deleteBitmap(bmp);
    gdi::deleteDc(mem);
    w::endPaint(handle(), &ps);
}

} // namespace s::gui::win
