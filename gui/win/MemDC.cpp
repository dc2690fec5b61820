/*
 * Builds memory device contexts like a window's and selects a buffered image's bitmap into them
 * for drawing off screen. newMemDC creates the context only when the pooled object has none. reset
 * selects the previous bitmap back and returns an owned image. The destructor resets before it
 * deletes the context, so the bitmap is deselected first.
 */
#include "gui/win/MemDC.h"

namespace s::gui::win {

namespace gdi = plat::gdi;

MemDC::~MemDC() {
    reset();
    gdi::deleteDc(dc_);
}

MemDC* MemDC::newMemDC(plat::window::Hwnd window, image::win::BufferedImage* image, bool ownsImage) {
    MemDC* m = thread::take<MemDC>();
    if (!m) return nullptr;
    gdi::Hdc like = plat::window::getDC(window);
    if (!m->dc_) m->dc_ = gdi::createCompatibleDc(like);
    if (like) plat::window::releaseDC(window, like);
    m->image_ = image;
    if (image && image->bitmap()) m->previous_ = gdi::selectBitmap(m->dc_, image->bitmap());
    m->ownsImage_ = ownsImage;
    return m;
}

void MemDC::reset() {
    // previous_ is selected back only when a bitmap was selected in newMemDC and the context
    // exists.
    if (image_ && image_->bitmap() && dc_) gdi::selectBitmap(dc_, previous_);
    if (image_ && ownsImage_) image_->release();
    image_ = nullptr;
    previous_ = nullptr;
    ownsImage_ = false;
}

bool MemDC::textOut(int32_t x, int32_t y, const char16_t* text, int32_t length) {
    return gdi::textOut(dc_, x, y, text, length);
}

int32_t MemDC::drawText(const char16_t* text, int32_t length, plat::Rect* rect, uint32_t format) {
    return gdi::drawText(dc_, text, length, rect, format);
}

bool MemDC::getTextExtent(const char16_t* text, int32_t length, plat::Size* out) {
    return gdi::getTextExtentPoint(dc_, text, length, out);
}

} // namespace s::gui::win
