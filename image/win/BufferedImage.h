#pragma once
// A 32-bit-per-pixel image backed by a platform bitmap, with bottom-up rows: row y starts
// at pixels + (allocated height - y - 1) * allocated stride. The logical size may be smaller
// than the allocation, so a buffer can be reused for a smaller picture without reallocating.
#include <cstdint>

#include "core/col/_array/ArrayP.h"
#include "core/thread/Pool.h"
#include "platform/gdi/Gdi.h"

namespace s::image::win {

class BufferedImage : public base::IObject, public virtual thread::IPoolable {
    S_POOLED_OBJECT(BufferedImage, u"s_image_win_BufferedImage")
  public:
    BufferedImage();
    ~BufferedImage() override;
    BufferedImage(const BufferedImage&) = delete;
    BufferedImage& operator=(const BufferedImage&) = delete;

    // Gives the bitmap back and forgets the attached items; sizes 0.
    void reset() override;

    // A fresh bitmap of exactly this size (allocated and logical). False when the size is
    // not positive or the bitmap cannot be made; the image is then empty.
    bool create(int32_t width, int32_t height);
    // A fresh bitmap of this size for drawing that is shown through `like` (a window's
    // context): it has that context's resolution, so text and lines drawn into it stay as
    // sharp as when drawn on the window itself on a scaled screen. Its pixels are the
    // screen's and not open to direct access (pixels() is null, ensureSize refuses it): it is
    // drawn into and copied through contexts only.
    bool createFor(plat::gdi::Hdc like, int32_t width, int32_t height);
    // A buffer for drawing shown through `like` of width x height: the bitmap there is kept
    // while its size and resolution fit, otherwise made fresh by createFor. False when none
    // can be made.
    bool prepareFor(plat::gdi::Hdc like, int32_t width, int32_t height);
    // Makes the allocation at least width x height, keeping the pixels and the logical size.
    // Each axis grows to the larger of the old and the new size, so growing one axis never
    // shrinks the other and the logical size always fits the allocation.
    bool ensureSize(int32_t width, int32_t height);
    // The size the image's users see, within the allocation (clamped to it).
    void setLogicalSize(int32_t width, int32_t height);
    uint8_t* rowPointer(int32_t y) const;

    // Copies the logical image (or, with `scaled`, the image scaled to width x height,
    // nearest pixel) to (x, y) of `dc`, at most width x height of it.
    bool drawTo(plat::gdi::Hdc dc, int32_t x, int32_t y, int32_t width, int32_t height, bool scaled);

    plat::gdi::Hbitmap bitmap() const { return bitmap_; }
    uint8_t* pixels() const { return pixels_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t pixelCount() const { return width_ * height_; }
    int32_t byteCount() const { return width_ * height_ * 4; }
    int32_t stride() const { return width_ * 4; }
    int32_t allocatedWidth() const { return allocWidth_; }
    int32_t allocatedHeight() const { return allocHeight_; }
    int32_t allocatedStride() const { return allocWidth_ * 4; }
    col::_array::ArrayP* attached() const { return attached_; }

  private:
    void freeBitmap();

    plat::gdi::Hbitmap bitmap_ = nullptr;
    uint8_t* pixels_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t allocWidth_ = 0;
    int32_t allocHeight_ = 0;
    double scale_ = 1.0; // the resolution createFor made the bitmap at
    col::_array::ArrayP* attached_ = nullptr;
};

} // namespace s::image::win
