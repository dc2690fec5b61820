#pragma once
// A memory device context with a buffered image selected into it, for drawing off screen.
// Never kept idle: giving one back deletes its context.
#include <cstdint>

#include "core/thread/Pool.h"
#include "image/win/BufferedImage.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/Window.h"

namespace s::gui::win {

class MemDC : public base::IObject, public virtual thread::IPoolable {
    S_POOLED_OBJECT(MemDC, u"s_gui_win_MemDC")
  public:
    static constexpr int32_t kPoolCapacity = 0;

    MemDC() = default;
    ~MemDC() override;
    MemDC(const MemDC&) = delete;
    MemDC& operator=(const MemDC&) = delete;

    // A memory context like `window`'s (any window, or none) with `image`'s bitmap selected
    // when the image has one. With `ownsImage` the image goes back to its pool with the context.
    [[nodiscard]] static MemDC* newMemDC(plat::window::Hwnd window, image::win::BufferedImage* image,
                                         bool ownsImage);

    // Selects the previous object back and gives an owned image back.
    void reset() override;

    plat::gdi::Hdc dc() const { return dc_; }
    image::win::BufferedImage* image() const { return image_; }
    bool ownsImage() const { return ownsImage_; }

    // Text output on the memory context.
    bool textOut(int32_t x, int32_t y, const char16_t* text, int32_t length);
    int32_t drawText(const char16_t* text, int32_t length, plat::Rect* rect, uint32_t format);
    bool getTextExtent(const char16_t* text, int32_t length, plat::Size* out);

  private:
    plat::gdi::Hdc dc_ = nullptr;
    image::win::BufferedImage* image_ = nullptr;
    plat::gdi::Hbitmap previous_ = nullptr;
    bool ownsImage_ = false;
};

} // namespace s::gui::win
