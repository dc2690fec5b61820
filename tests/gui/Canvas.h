/*
 * Gives GUI tests an offscreen drawing target: a memory device context with a bitmap selected into
 * it and filled with one background colour. Its pixels can be read back one at a time or counted
 * over a rectangle. A screenshot copies the bitmap's bytes into a throwaway headless display,
 * presents them there and has that display write the PNG into the build's screenshot folder.
 */
#pragma once
// A white memory surface to draw into, pixel read-back and PNG screenshots.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/display/HeadlessDisplay.h"
#include "platform/gdi/Gdi.h"

namespace guitest {

// <build>/screenshots/<name>.png, the folder made when missing.
inline std::string screenshotPath(const std::string& name) {
    // KN_SCREENSHOT_DIR is a macro the build must define; create_directories does nothing when the
    // folder already exists.
    std::filesystem::path dir = KN_SCREENSHOT_DIR;
    std::filesystem::create_directories(dir);
    return (dir / (name + ".png")).string();
}

struct Canvas {
    plat::gdi::Hdc dc = nullptr;
    plat::gdi::Hbitmap bmp = nullptr;
    int32_t w, h;

    Canvas(int32_t width, int32_t height, uint32_t background = plat::rgb(255, 255, 255))
        : w(width), h(height) {
        dc = plat::gdi::createCompatibleDc(nullptr);
        bmp = plat::gdi::createCompatibleBitmap(dc, w, h);
        // The bitmap is selected before the fill, so the fill, getPixel and the screenshot all
        // work on this bitmap.
        plat::gdi::selectBitmap(dc, bmp);
        plat::gdi::fillSolidRect(dc, plat::Rect{0, 0, w, h}, background);
    }
    ~Canvas() {
        plat::gdi::deleteDc(dc);
        plat::gdi::deleteBitmap(bmp);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    uint32_t at(int32_t x, int32_t y) const { return plat::gdi::getPixel(dc, x, y); }
    // How many pixels of the rectangle differ from `color`.
    int32_t countOther(const plat::Rect& r, uint32_t color) const {
        int32_t n = 0;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                n += at(x, y) != color;
        return n;
    }
    int32_t count(const plat::Rect& r, uint32_t color) const {
        // Gives the complement of countOther: a 10 x 10 rectangle with 3 pixels of another colour
        // gives 100 - 3 = 97.
        return (r.right - r.left) * (r.bottom - r.top) - countOther(r, color);
    }

    // Writes <build>/screenshots/<name>.png.
    bool screenshot(const std::string& name) const {
        plat::display::HeadlessDisplay d(w, h);
        plat::display::SurfaceId s = d.createSurface(plat::Rect{0, 0, w, h});
        d.showSurface(s, true);
        // Four bytes per pixel; the size_t cast keeps w * h from being computed in int.
        std::vector<uint8_t> pixels(size_t(w) * h * 4);
        auto* bits = static_cast<uint8_t*>(plat::gdi::getBitmapBits(bmp));
        std::copy(bits, bits + pixels.size(), pixels.begin());
        plat::Rect all{0, 0, w, h};
        // The row stride is w * 4, and one dirty rectangle covering the whole surface is passed.
        d.present(s, pixels.data(), w * 4, w, h, &all, 1);
        return d.writePng(screenshotPath(name));
    }
};

} // namespace guitest
