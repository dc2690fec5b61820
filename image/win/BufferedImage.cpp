/*
 * Implements a pooled 32-bit image over a platform bitmap of one of two kinds. create makes a
 * bitmap whose bottom-up rows are open through pixels_, and ensureSize grows it by copying rows
 * into a larger one. createFor and prepareFor make a context-compatible bitmap with no pixel
 * pointer. The null pixels_ is how every other method tells the two kinds apart. drawTo copies
 * either kind through a memory context, first nearest-pixel scaling a pixel-backed image into a
 * pooled temporary when asked.
 */
#include "image/win/BufferedImage.h"

#include <algorithm>
#include <cstring>

#include "core/cleaner/CleanerIObject.h"

namespace s::image::win {

namespace gdi = plat::gdi;

// The attached array comes from the thread's pool and may be null, in which case attached() stays
// null; its elements are handed to the cleaner when disposed.
BufferedImage::BufferedImage() : attached_(thread::take<col::_array::ArrayP>()) {
    if (attached_) attached_->elementDisposer = &cleaner::CleanerIObject::instance();
}

// The attached array belongs to this image: its storage is released and the array itself deleted
// here, whereas reset keeps it for the image's next use.
BufferedImage::~BufferedImage() {
    freeBitmap();
    if (attached_) {
        attached_->releaseStorage();
        delete attached_;
    }
}

void BufferedImage::reset() {
    freeBitmap();
    if (attached_) attached_->releaseStorage();
}

// Zeroing every size makes ensureSize treat the image as empty and drawTo refuse it; create and
// createFor both start here, so a failed creation always leaves an empty image.
void BufferedImage::freeBitmap() {
    gdi::deleteBitmap(bitmap_);
    bitmap_ = nullptr;
    pixels_ = nullptr;
    width_ = height_ = allocWidth_ = allocHeight_ = 0;
    scale_ = 1.0;
}

bool BufferedImage::create(int32_t width, int32_t height) {
    freeBitmap();
    if (width <= 0 || height <= 0) return false;
    void* bits = nullptr;
    // A positive height asks for bottom-up rows.
    bitmap_ = gdi::createDibSection(width, height, &bits);
    // Only a bitmap made here gets a pixel pointer; createFor leaves pixels_ null.
    if (!bitmap_) return false;
    pixels_ = static_cast<uint8_t*>(bits);
    width_ = allocWidth_ = width;
    height_ = allocHeight_ = height;
    return true;
}

bool BufferedImage::createFor(gdi::Hdc like, int32_t width, int32_t height) {
    freeBitmap();
    if (width <= 0 || height <= 0) return false;
    bitmap_ = gdi::createCompatibleBitmap(like, width, height);
    if (!bitmap_) return false;
    // The scale is kept so that prepareFor can see when the context's resolution has changed since
    // this bitmap was made.
    scale_ = gdi::getScale(like);
    width_ = allocWidth_ = width;
    height_ = allocHeight_ = height;
    return true;
}

bool BufferedImage::prepareFor(gdi::Hdc like, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return false;
    // Reuse needs a createFor bitmap of exactly this allocated size and scale; a pixel-backed
    // bitmap from create is always replaced.
    if (bitmap_ && !pixels_ && allocWidth_ == width && allocHeight_ == height && scale_ == gdi::getScale(like))
        return true;
    return createFor(like, width, height);
}

bool BufferedImage::ensureSize(int32_t width, int32_t height) {
    // Example: an allocation of 100x50 asked for 80x60 grows to 100x60, while a request for 80x40
    // returns true at once without touching the logical size.
    if (width <= allocWidth_ && height <= allocHeight_) return true;
    if (bitmap_ && !pixels_) return false; // a buffer of createFor: its rows are not ours to copy
    int32_t newWidth = std::max(width, allocWidth_);
    int32_t newHeight = std::max(height, allocHeight_);
    int32_t oldWidth = allocWidth_, oldHeight = allocHeight_;
    int32_t logicalWidth = width_, logicalHeight = height_;
    if (!bitmap_) return create(newWidth, newHeight);
    // The old rows' address is fetched before create overwrites pixels_ and the sizes.
    uint8_t* oldPixels = static_cast<uint8_t*>(gdi::getBitmapBits(bitmap_));
    gdi::Hbitmap oldBitmap = bitmap_;
    bitmap_ = nullptr; // create() must not free the rows we are about to copy
    // create has already run freeBitmap and zeroed every field, so on failure each one is put back
    // and the old bitmap stays as it was.
    if (!create(newWidth, newHeight)) {
        bitmap_ = oldBitmap;
        pixels_ = oldPixels;
        width_ = logicalWidth;
        height_ = logicalHeight;
        allocWidth_ = oldWidth;
        allocHeight_ = oldHeight;
        return false;
    }
    // Row y of the old image goes to row y of the new one; rows are found through their
    // own allocation's layout, since bottom-up rows move when the height changes.
    size_t rowBytes = size_t(oldWidth) * 4;
    for (int32_t y = 0; y < oldHeight; ++y)
        std::memcpy(rowPointer(y), oldPixels + size_t(oldHeight - y - 1) * rowBytes, rowBytes);
    gdi::deleteBitmap(oldBitmap);
    // create set the logical size to the whole new allocation, so the size the user saw before is
    // put back.
    setLogicalSize(logicalWidth, logicalHeight);
    return true;
}

void BufferedImage::setLogicalSize(int32_t width, int32_t height) {
    width_ = std::clamp(width, 0, allocWidth_);
    height_ = std::clamp(height, 0, allocHeight_);
}

// There is no bounds check: y must be in [0, allocated height) and pixels_ non-null. Example: with
// a 100x50 allocation, row 0 starts 49 * 400 = 19600 bytes in.
uint8_t* BufferedImage::rowPointer(int32_t y) const {
    return pixels_ + size_t(allocHeight_ - y - 1) * size_t(allocWidth_) * 4;
}

bool BufferedImage::drawTo(gdi::Hdc dc, int32_t x, int32_t y, int32_t width, int32_t height, bool scaled) {
    if (!dc || !bitmap_ || width <= 0 || height <= 0 || width_ <= 0 || height_ <= 0) return false;
    BufferedImage* source = this;
    BufferedImage* scaledCopy = nullptr;
    // A createFor image has no pixels to sample, so it is always drawn unscaled, even with scaled
    // set.
    if (scaled && pixels_ && (width != width_ || height != height_)) {
        scaledCopy = thread::take<BufferedImage>();
        if (!scaledCopy || !scaledCopy->create(width, height)) {
            if (scaledCopy) scaledCopy->release();
            return false;
        }
        for (int32_t ty = 0; ty < height; ++ty) {
            const uint32_t* from =
                reinterpret_cast<const uint32_t*>(rowPointer(int32_t(int64_t(ty) * height_ / height)));
            uint32_t* to = reinterpret_cast<uint32_t*>(scaledCopy->rowPointer(ty));
            for (int32_t tx = 0; tx < width; ++tx)
                to[tx] = from[int64_t(tx) * width_ / width];
        }
        source = scaledCopy;
    }
    gdi::Hdc mem = gdi::createCompatibleDc(dc);
    gdi::Hbitmap previous = gdi::selectBitmap(mem, source->bitmap_);
    // The copy is clipped to the source's logical size: an unscaled image 50 wide drawn with width
    // 80 copies only 50 columns.
    bool ok = gdi::bitBlt(dc, x, y, std::min(width, source->width_), std::min(height, source->height_), mem,
                          0, 0, gdi::SRCCOPY);
    // The context's earlier bitmap goes back in before the context is deleted, so this image's
    // bitmap is no longer selected into it.
    gdi::selectBitmap(mem, previous);
    gdi::deleteDc(mem);
    if (scaledCopy) scaledCopy->release();
    return ok;
}

} // namespace s::image::win
