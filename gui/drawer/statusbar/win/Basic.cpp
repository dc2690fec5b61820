/*
 * Paints the classic status bar. When the gradient flag is on and the recorded system major
 * version is below 6, every row gets its own tone from rowColor. The first two rows then get seven
 * shaded pixels at each end. After that, if the grip flag is set, the owned BasicResizer paints
 * its dots over the bar. The resizer is obtained through thread::take on construction and deleted
 * with the bar.
 */
#include "gui/drawer/statusbar/win/Basic.h"

#include "gui/drawer/Pixels.h"
#include "gui/drawer/statusbar/win/BasicResizer.h"
#include "platform/process/Process.h"

namespace s::gui::drawer::statusbar::win {

namespace gdi = plat::gdi;

namespace {

// Corner tones of rows 0 and 1, from the corner inward.
constexpr uint32_t kRow0Corner[7] = {
    plat::rgb(166, 164, 149), plat::rgb(158, 155, 141), plat::rgb(154, 151, 138), plat::rgb(154, 151, 138),
    plat::rgb(154, 151, 138), plat::rgb(151, 149, 136), plat::rgb(150, 147, 134)};
constexpr uint32_t kRow1Corner[7] = {
    plat::rgb(227, 228, 223), plat::rgb(222, 223, 218), plat::rgb(219, 220, 217), plat::rgb(219, 220, 217),
    plat::rgb(219, 220, 217), plat::rgb(217, 218, 215), plat::rgb(216, 217, 214)};

// The colour of row y of a bar h rows high.
uint32_t rowColor(int32_t y, int32_t h) {
    static constexpr uint32_t kTop[5] = {plat::rgb(149, 147, 133), plat::rgb(191, 189, 176),
                                         plat::rgb(215, 212, 197), plat::rgb(232, 229, 212),
                                         plat::rgb(238, 235, 217)};
    static constexpr uint32_t kBottom[6] = {plat::rgb(234, 230, 211), plat::rgb(231, 228, 209),
                                            plat::rgb(227, 225, 205), plat::rgb(221, 219, 199),
                                            plat::rgb(217, 214, 192), plat::rgb(223, 220, 202)};
    // The first five rows always come from kTop, whatever h is, so in a bar under six rows high
    // the top table also covers rows that would otherwise count from the bottom.
    if (y < 5) return kTop[y];
    int32_t fromBottom = h - y; // 1 for the last row
    // Rows count up from the bottom here. With h 23, the last row (y 22) has fromBottom 1 and
    // takes kBottom[5], while y 17 has fromBottom 6 and takes kBottom[0].
    if (fromBottom <= 6) return kBottom[6 - fromBottom];
    if (fromBottom <= 9) return plat::rgb(235, 232, 212);
    return plat::rgb(236, 233, 216);
}

} // namespace

// The system version is read once here; setSystemMajor can replace it afterwards.
Basic::Basic() : systemMajor_(plat::process::systemVersion().major), resizer_(thread::take<BasicResizer>()) {}

Basic::~Basic() {
    delete resizer_;
}

void Basic::reset() {
    grip_ = gradient_ = false;
    // Resetting re-reads the running system's version, so an earlier setSystemMajor value does not
    // survive a reset.
    systemMajor_ = plat::process::systemVersion().major;
    colors_ = {};
}

void Basic::paint(gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (left >= right || top >= bottom) return;
    int32_t w = right - left, h = bottom - top;
    if (gradient_ && systemMajor_ < 6) {
        for (int32_t y = 0; y < h; ++y)
            fillBox(dc, left, top + y, w, 1, rowColor(y, h));
        // The i < w test keeps a bar narrower than seven pixels from writing beyond its edges.
        // Below fourteen pixels the two ends overlap, and the later write to each pixel stays.
        for (int32_t i = 0; i < 7 && i < w; ++i) {
            fillBox(dc, left + i, top, 1, 1, kRow0Corner[i]);
            fillBox(dc, right - 1 - i, top, 1, 1, kRow0Corner[i]);
            // A one-row bar has no second row to shade.
            if (h > 1) {
                fillBox(dc, left + i, top + 1, 1, 1, kRow1Corner[i]);
                fillBox(dc, right - 1 - i, top + 1, 1, 1, kRow1Corner[i]);
            }
        }
    }
    // The grip is painted whether or not the gradient was drawn.
    if (grip_ && resizer_) resizer_->paint(dc, left, top, right, bottom);
}

} // namespace s::gui::drawer::statusbar::win
