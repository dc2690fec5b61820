/*
 * Keeps a list of frames, each owned (released when cleared) or borrowed. It paints the current
 * frame, and while more than one frame is attached, a window timer advances current_ in a cycle.
 * The content size comes from the first frame plus the border. Timer state depends on the frame
 * count, the delay and the handle, so updateTimer runs again after each change to frames, delay or
 * parent.
 */
#include "gui/win/Image.h"

#include <algorithm>

namespace s::gui::win {

namespace w = plat::window;
namespace g = plat::gdi;

void Image::reset() {
    resetComponent();
    clearFrames();
    delayMs_ = 100;
    borderless_ = false;
}

void Image::clearFrames() {
    if (handle()) w::killTimer(handle(), kFrameTimer);
    for (Frame& f : frames_)
        if (f.owned) f.image->release();
    frames_.clear();
    current_ = 0;
}

void Image::setImage(image::win::BufferedImage* image, bool owned) {
    clearFrames();
    addFrame(image, owned);
}

void Image::addFrame(image::win::BufferedImage* frame, bool owned) {
    if (!frame) return;
    frames_.push_back(Frame{frame, owned});
    // Only the first frame sets the size: 32×32 with a border gives 34×34.
    if (frames_.size() == 1)
        setContentSizes(frame->width() + 2 * border(), frame->height() + 2 * border(),
                        frame->width() + 2 * border(), frame->height() + 2 * border());
    updateTimer();
    repaintIf(true);
}

void Image::setFrameDelay(uint32_t delayMs) {
    // The delay has a 10 ms floor, so 0 becomes 10.
    delayMs_ = std::max<uint32_t>(delayMs, 10);
    updateTimer();
}

void Image::setBorderless(bool borderless) {
    if (borderless_ == borderless) return;
    borderless_ = borderless;
    repaintIf(true);
}

bool Image::setParent(IComponent* parent) {
    bool ok = ComponentBase::setParent(parent);
    updateTimer();
    return ok;
}

// Only an attached image of several frames runs the timer.
void Image::updateTimer() {
    if (!handle()) return;
    if (frames_.size() > 1)
        (void)w::setTimer(handle(), kFrameTimer, delayMs_, nullptr); // a live window, checked above
    else
        w::killTimer(handle(), kFrameTimer);
}

void Image::paint() {
    w::PaintStruct ps;
    g::Hdc dc = w::beginPaint(handle(), &ps);
    // The background is filled when the image is not transparent or when painting from the parent
    // fails.
    if (!transparent_ || !paintFromParent(dc))
        g::fillSolidRect(dc, plat::Rect{0, 0, width_, height_}, backgroundColor_);
    // Four one-pixel lines in the button shadow colour frame the edges.
    if (!borderless_) {
        plat::ColorRef line = g::getSysColor(g::COLOR_BTNSHADOW);
        g::fillSolidRect(dc, plat::Rect{0, 0, width_, 1}, line);
        g::fillSolidRect(dc, plat::Rect{0, height_ - 1, width_, height_}, line);
        g::fillSolidRect(dc, plat::Rect{0, 0, 1, height_}, line);
        g::fillSolidRect(dc, plat::Rect{width_ - 1, 0, width_, height_}, line);
    }
    // The current frame is drawn scaled into the area inside the border.
    if (!frames_.empty())
        frames_[size_t(current_)].image->drawTo(dc, border(), border(), getInnerWidth(), getInnerHeight(),
                                                true);
    w::endPaint(handle(), &ps);
}

bool Image::handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam, plat::LParam lParam) {
    switch (message) {
    case plat::WM_PAINT:
        paint();
        result = 0;
        return true;
    case plat::WM_TIMER:
        if (wParam != kFrameTimer) return false;
        // Wraps around: with 3 frames current_ runs 0, 1, 2, 0.
        if (!frames_.empty()) current_ = (current_ + 1) % int32_t(frames_.size());
        // No erase is asked for, since paint fills the whole area itself.
        w::invalidateRect(handle(), nullptr, false);
        result = 0;
        return true;
    default:
        return ComponentBase::handleMessage(result, message, wParam, lParam);
    }
}

} // namespace s::gui::win
