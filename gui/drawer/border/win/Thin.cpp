#include "gui/drawer/border/win/Thin.h"

#include "gui/drawer/Pixels.h"

namespace s::gui::drawer::border::win {

namespace {

struct SideTones {
    float top, right, bottom, left;
};

// Light from the top left: a raised frame is light above and dark below, a pressed frame
// the other way round, a soft frame only slightly shaded.
SideTones tonesOf(int32_t state) {
    switch (state) {
    case 0:
        return {1.15f, 0.7f, 0.5f, 1.05f};
    case 2:
        return {0.85f, 1.0f, 1.05f, 0.9f};
    case 3:
        return {0.95f, 0.9f, 0.85f, 0.95f};
    default:
        return {1.0f, 1.0f, 1.0f, 1.0f};
    }
}

} // namespace

void Thin::paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t state,
                 int32_t kind, uint8_t r, uint8_t g, uint8_t b) {
    paintFrame(dc, left, top, right, bottom, state, kind, plat::rgb(r, g, b), shading_);
}

void Thin::paintFrame(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      int32_t state, int32_t kind, uint32_t base, bool shading) {
    if (left >= right || top >= bottom) return;
    SideTones t = shading ? tonesOf(state) : SideTones{1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t cTop = tone(base, t.top), cRight = tone(base, t.right);
    uint32_t cBottom = tone(base, t.bottom), cLeft = tone(base, t.left);
    int32_t w = right - left, h = bottom - top;
    int32_t cut = kind == 1 ? 1 : kind == 2 ? 2 : 0;
    if (cut == 0) {
        fillBox(dc, left, top, w, 1, cTop);
        fillBox(dc, left, bottom - 1, w, 1, cBottom);
        fillBox(dc, left, top + 1, 1, h - 2, cLeft);
        fillBox(dc, right - 1, top + 1, 1, h - 2, cRight);
        return;
    }
    fillBox(dc, left + cut, top, w - 2 * cut, 1, cTop);
    fillBox(dc, left + cut, bottom - 1, w - 2 * cut, 1, cBottom);
    fillBox(dc, left, top + cut, 1, h - 2 * cut, cLeft);
    fillBox(dc, right - 1, top + cut, 1, h - 2 * cut, cRight);
    if (w < 4 || h < 4) return;
    // The corner pixel inside each cut corner joins the two sides that meet there.
    fillBox(dc, left + 1, top + 1, 1, 1, cTop);
    fillBox(dc, right - 2, top + 1, 1, 1, cRight);
    fillBox(dc, left + 1, bottom - 2, 1, 1, cLeft);
    fillBox(dc, right - 2, bottom - 2, 1, 1, cBottom);
}

} // namespace s::gui::drawer::border::win
