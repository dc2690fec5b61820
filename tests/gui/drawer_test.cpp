/*
 * Checks drawers pixel by pixel: each test takes a drawer from the thread's pool, paints it into a
 * Canvas at given coordinates and colours, and probes the result with at, count and countOther. A
 * Canvas made without a colour starts white, so a kWhite probe means an untouched pixel. Covered
 * are the window frame with its corner styles and clip region, the shaded border drawers, button
 * frames and glyph captions, the scroll bar's layout, hit test and drag arithmetic, and the group
 * box, status bar, text, list box and image drawers. Pure calculations such as Layout::of,
 * placement and swatchColor are checked directly without painting.
 */
#include "gui/drawer/border/win/Plain.h"
#include "gui/drawer/border/win/Thin.h"
#include "gui/drawer/border/win/UnderWindowMenu.h"
#include "gui/drawer/button/win/Glyphs.h"
#include "gui/drawer/button/win/Thin.h"
#include "gui/drawer/groupbox/win/Basic.h"
#include "gui/drawer/groupbox/win/Thin.h"
#include "gui/drawer/image/win/Basic.h"
#include "gui/drawer/listbox/win/Basic.h"
#include "gui/drawer/scrollbar/win/Layout.h"
#include "gui/drawer/scrollbar/win/Thin.h"
#include "gui/drawer/statusbar/win/Basic.h"
#include "gui/drawer/statusbar/win/BasicResizer.h"
#include "gui/drawer/text/win/Basic.h"
#include "gui/drawer/window/win/Thin.h"
#include "gui/win/FontSetting.h"
#include "image/win/BufferedImage.h"

#include <gtest/gtest.h>

#include "tests/gui/Canvas.h"

using guitest::Canvas;
using plat::Rect;
using plat::rgb;
namespace gdi = plat::gdi;
namespace dw = s::gui::drawer;

namespace {

// The colour of every Canvas made without a colour; a probe expecting kWhite asserts that nothing
// was drawn there.
constexpr uint32_t kWhite = rgb(255, 255, 255);

// Holds one pooled object for a scope: takes it on construction and releases it in the destructor.
// Each instance releases p itself, so it is used only as a local and not copied; p is read
// directly where a raw pointer is needed, as for the caption font.
template <class T> struct Taken {
    T* p = s::thread::take<T>();
    ~Taken() { p->release(); }
    T* operator->() const { return p; }
};

} // namespace

// The frame lies on the outermost pixels of the painted rectangle, columns 0 and 39 and rows 0 and
// 29: its perimeter is 2 * (40 + 30) - 4 = 136 pixels, each corner counted once.
TEST(GuiWindowDrawer, SquareCornersDrawExactlyTheFourBorderLines) {
    Canvas c(40, 30);
    Taken<dw::window::win::Thin> d;
    d->setBorder(200, 0, 0);
    d->paint(c.dc, 0, 0, 40, 30);
    const uint32_t red = rgb(200, 0, 0);
    EXPECT_EQ(c.count(Rect{0, 0, 40, 30}, red), 2 * (40 + 30) - 4);
    EXPECT_EQ(c.count(Rect{1, 1, 39, 29}, kWhite), 38 * 28); // no fill until a background is set
    // A background fills exactly the 38 x 28 pixels inside the frame, leaving the corner pixels
    // red.
    d->setBackground(0, 0, 255);
    d->paint(c.dc, 0, 0, 40, 30);
    EXPECT_EQ(c.count(Rect{1, 1, 39, 29}, rgb(0, 0, 255)), 38 * 28);
    EXPECT_EQ(c.at(0, 0), red);
    EXPECT_EQ(c.at(39, 29), red);
}

// Each probe gives a top and a bottom corner style and one pixel that must, or must not, be border
// red. Style 1 adds a single pixel diagonally inside each corner, (1, 1) and (38, 1) at the top;
// style 2 adds runs along a curve, row 1 reaching x = 4 but not 5 on the left and x = 35 on the
// right. A style on one edge leaves the other edge's corners empty, as (1, 27) and (1, 1) show.
TEST(GuiWindowDrawer, CornerStylesAddTheirRunsInsideEachCorner) {
    const uint32_t red = rgb(200, 0, 0);
    struct Probe {
        int32_t top, bottom, x, y;
        bool set;
    } probes[] = {
        {2, 0, 0, 5, true},   {2, 0, 1, 5, false},  {2, 0, 4, 1, true},   {2, 0, 5, 1, false},
        {2, 0, 2, 2, true},   {2, 0, 3, 2, false},  {2, 0, 1, 4, true},   {2, 0, 2, 4, false},
        {2, 0, 35, 1, true},  {2, 0, 34, 1, false}, {2, 0, 37, 2, true},  {2, 0, 36, 2, false},
        {2, 0, 1, 27, false}, {1, 0, 1, 1, true},   {1, 0, 2, 1, false},  {1, 0, 38, 1, true},
        {1, 0, 37, 1, false}, {0, 1, 1, 28, true},  {0, 1, 38, 28, true}, {0, 1, 2, 28, false},
        {0, 2, 4, 28, true},  {0, 2, 5, 28, false}, {0, 2, 1, 25, true},  {0, 2, 1, 24, false},
        {0, 2, 1, 1, false},
    };
    // A fresh canvas and drawer for each probe keep an earlier paint or style from showing
    // through.
    for (const Probe& p : probes) {
        Canvas c(40, 30);
        Taken<dw::window::win::Thin> d;
        d->setBorder(200, 0, 0);
        d->setTopCornerStyle(p.top);
        d->setBottomCornerStyle(p.bottom);
        d->paint(c.dc, 0, 0, 40, 30);
        EXPECT_EQ(c.at(p.x, p.y) == red, p.set) << p.top << "/" << p.bottom << " at " << p.x << "," << p.y;
    }
}

// createRegion covers one pixel more than the paint rectangle on the right and bottom: for (0, 0,
// 40, 30) the box is (0, 0, 41, 31), so the pixel (40, 30) is inside. Square corners give a single
// rectangle.
TEST(GuiWindowDrawer, RegionFollowsTheCornerStyles) {
    Taken<dw::window::win::Thin> d;
    gdi::Hrgn square = d->createRegion(0, 0, 40, 30);
    Rect box;
    EXPECT_EQ(gdi::getRgnBox(square, &box), gdi::SIMPLEREGION);
    EXPECT_EQ(box, (Rect{0, 0, 41, 31}));
    gdi::deleteRegion(square);

    // With top style 2 the top corners are cut from the region while the top edge and both bottom
    // corners stay in.
    d->setTopCornerStyle(2);
    gdi::Hrgn top = d->createRegion(0, 0, 40, 30);
    EXPECT_FALSE(gdi::ptInRegion(top, 0, 0));
    EXPECT_TRUE(gdi::ptInRegion(top, 20, 0));
    EXPECT_TRUE(gdi::ptInRegion(top, 0, 30)); // the bottom stays square
    EXPECT_TRUE(gdi::ptInRegion(top, 40, 30));
    gdi::deleteRegion(top);
}

// In state 2 each side is the base colour times a factor: top 0.85, right 1, bottom 1.05, left
// 0.9; for a base of (100, 200, 40) the top is (85, 170, 34).
TEST(GuiBorderDrawer, PressedSquareFrameShadesEachSide) {
    Canvas c(20, 20);
    Taken<dw::border::win::Thin> d;
    d->paint(c.dc, 0, 0, 20, 20, 2, 0, 100, 200, 40);
    EXPECT_EQ(c.at(10, 0), rgb(85, 170, 34));   // top 0.85
    EXPECT_EQ(c.at(19, 10), rgb(100, 200, 40)); // right, the base
    EXPECT_EQ(c.at(10, 19), rgb(105, 210, 42)); // bottom 1.05
    EXPECT_EQ(c.at(0, 10), rgb(90, 180, 36));   // left 0.9
    // Tones stop at 255; without shading every side is the base.
    d->paint(c.dc, 0, 0, 20, 20, 0, 0, 250, 10, 0);
    // In state 0 the top tone is 1.15 times the base, and halves round up: 11.5 is written as 12.
    EXPECT_EQ(c.at(10, 0), rgb(255, 12, 0)); // 287.5 and 11.5
    // With shading off the state no longer changes any side.
    d->setShading(false);
    d->paint(c.dc, 0, 0, 20, 20, 2, 0, 100, 200, 40);
    for (auto [x, y] : {std::pair{10, 0}, {19, 10}, {10, 19}, {0, 10}})
        EXPECT_EQ(c.at(x, y), rgb(100, 200, 40));
}

// The kind cuts the corners: kind 0 draws the corner pixel (0, 0), kind 1 leaves it empty but
// draws (1, 0), kind 2 leaves both empty; the middle of the top edge is drawn in every kind, here
// in black.
TEST(GuiBorderDrawer, KindsCutTheCorners) {
    for (int32_t kind : {0, 1, 2}) {
        Canvas c(20, 20);
        Taken<dw::border::win::Thin> d;
        d->setShading(false);
        d->paint(c.dc, 0, 0, 20, 20, 1, kind, 0, 0, 0);
        EXPECT_EQ(c.at(0, 0) == kWhite, kind != 0) << kind;
        EXPECT_EQ(c.at(1, 0) == kWhite, kind == 2) << kind;
        EXPECT_EQ(c.at(19, 19) == kWhite, kind != 0) << kind;
        EXPECT_EQ(c.at(10, 0), 0u) << kind;
    }
}

// Plain paints every side in the base colour whatever the state, 0 to 3; with kind 1 it still
// leaves the corner pixel empty and draws (1, 1).
TEST(GuiBorderDrawer, PlainFrameIgnoresTheState) {
    for (int32_t state : {0, 1, 2, 3}) {
        Canvas c(20, 20);
        Taken<dw::border::win::Plain> d;
        d->paint(c.dc, 0, 0, 20, 20, state, 1, 100, 200, 40);
        for (auto [x, y] : {std::pair{10, 0}, {19, 10}, {10, 19}, {0, 10}, {1, 1}})
            EXPECT_EQ(c.at(x, y), rgb(100, 200, 40)) << state;
        EXPECT_EQ(c.at(0, 0), kWhite);
    }
}

// The frame takes the pressed border when pressed, the disabled border when disabled, else the
// normal one; the centre is filled with the pressed fill whenever pressed is set, even on a
// disabled button.
TEST(GuiButtonDrawer, BorderColourFollowsTheState) {
    struct Case {
        bool enabled, pressed;
        uint32_t frame;
    } cases[] = {
        {true, false, rgb(10, 10, 10)},
        {true, true, rgb(20, 20, 20)},
        {false, false, rgb(30, 30, 30)},
        {false, true, rgb(30, 30, 30)}, // disabled wins over pressed
    };
    for (const Case& k : cases) {
        Canvas c(30, 20);
        Taken<dw::button::win::Thin> d;
        d->setNormalBorder(10, 10, 10);
        d->setPressedBorder(20, 20, 20);
        d->setDisabledBorder(30, 30, 30);
        d->setPressedFill(0, 200, 0);
        d->paint(c.dc, 0, 0, 30, 20, 0, true, nullptr, nullptr, k.enabled, k.pressed, false);
        EXPECT_EQ(c.at(15, 0), k.frame);
        EXPECT_EQ(c.at(0, 10), k.frame);
        EXPECT_EQ(c.at(15, 10), k.pressed ? rgb(0, 200, 0) : kWhite);
    }
}

// A caption starting with '#' is drawn as a glyph: in the normal border colour when idle, in the
// caption font's text colour when pressed. The pressed fill is white, so the blank pixel (15, 3)
// between the two strokes reads white in both states.
TEST(GuiButtonDrawer, GlyphCaptionTakesTheBorderOrThePressedCaptionColour) {
    for (bool pressed : {false, true}) {
        Canvas c(30, 30);
        Taken<dw::button::win::Thin> d;
        d->setNormalBorder(10, 10, 200);
        d->setPressedBorder(10, 10, 200);
        d->setPressedFill(255, 255, 255);
        Taken<s::gui::win::FontSetting> caption;
        caption->setTextColor(200, 0, 0);
        d->paint(c.dc, 0, 0, 30, 30, 0, true, u"#X", caption.p, true, pressed, false);
        uint32_t ink = pressed ? rgb(200, 0, 0) : rgb(10, 10, 200);
        // The caption rectangle is inset by 2, the glyph square by 1 more: the diagonal
        // starts at (3, 3) and the other at (25, 3).
        EXPECT_EQ(c.at(3, 3), ink);
        EXPECT_EQ(c.at(26, 3), ink);
        EXPECT_EQ(c.at(15, 15), ink);
        EXPECT_EQ(c.at(15, 3), kWhite);
    }
}

// A caption without '#' is drawn as text: more than five non-white pixels inside the 2-pixel inset
// count as ink, and the whole top row stays white.
TEST(GuiButtonDrawer, TextCaptionIsDrawnAsText) {
    Canvas c(80, 24);
    Taken<dw::button::win::Thin> d;
    d->setNormalBorder(10, 10, 200);
    d->paint(c.dc, 0, 0, 80, 24, 0, false, u"OK", nullptr, true, false, false);
    // Black text inside, and no frame on a flat idle button.
    EXPECT_GT(c.countOther(Rect{2, 2, 78, 22}, kWhite), 5);
    EXPECT_EQ(c.count(Rect{0, 0, 80, 1}, kWhite), 80);
}

// swatchColor accepts '#Color-' followed by exactly six hex digits in either case; a shorter or
// longer run, a non-hex digit, a name without '#' or a null name returns false. got starts at 1
// and is compared only when a swatch is expected.
TEST(GuiGlyphs, SwatchNamesCarryTheirColour) {
    struct Case {
        const char16_t* name;
        bool swatch;
        uint32_t colour;
    } cases[] = {
        {u"#Color-FF8000", true, plat::rgb(255, 128, 0)},
        {u"#Color-00ff7f", true, plat::rgb(0, 255, 127)},
        {u"#Color-", false, 0},
        {u"#Color-FF800", false, 0},
        {u"#Color-FF80000", false, 0},
        {u"#Color-GG0000", false, 0},
        {u"Color-FF8000", false, 0},
        {nullptr, false, 0},
    };
    for (const Case& c : cases) {
        uint32_t got = 1;
        EXPECT_EQ(dw::button::win::Glyphs::swatchColor(c.name, &got), c.swatch);
        if (c.swatch) {
            EXPECT_EQ(got, c.colour);
        }
    }
    // swatchName writes each component as two upper-case hex digits, 0x0A as 0A.
    EXPECT_TRUE(dw::button::win::Glyphs::swatchName(0x0A, 0xB0, 0xFF) == u"#Color-0AB0FF");
    // The swatch fills the rectangle shrunk by one pixel: a frame in the glyph colour around it.
    Canvas c(20, 12);
    // On a 20 x 12 rectangle the colour fills (2, 2) to (18, 10), 16 x 8 = 128 pixels; row 1 from
    // x = 1 to 18 is the frame in glyph colour 0, and row 0 is untouched.
    EXPECT_TRUE(dw::button::win::Glyphs::paint(c.dc, 0, 0, 20, 12, u"#Color-FF8000", 0));
    EXPECT_EQ(c.count(Rect{2, 2, 18, 10}, plat::rgb(255, 128, 0)), 16 * 8);
    EXPECT_EQ(c.count(Rect{1, 1, 19, 2}, 0), 18);
    EXPECT_EQ(c.count(Rect{0, 0, 20, 1}, kWhite), 20);
}

// Each name is painted on its own 20 x 16 canvas: shrunk by one pixel the rectangle is 18 x 14 at
// (1, 1), and a 14 x 14 square centred in it starts at x = 1 + (18 - 14) / 2 = 3, so all ink must
// lie in (3, 1) to (17, 15), and there must be more than three pixels of it.
TEST(GuiGlyphs, EveryNameDrawsInsideItsSquareOnly) {
    const char16_t* names[] = {u"#Check",      u"#Color-",     u"#Down",     u"#FitToWindow", u"#FitWindow",
                               u"#KeepRatio",  u"#Left",       u"#LeftLeft", u"#Minus",       u"#Mute",
                               u"#Next",       u"#OnTop",      u"#Palm",     u"#Pause",       u"#Play",
                               u"#Plus",       u"#PlusMinus",  u"#Prev",     u"#Resizer",     u"#Right",
                               u"#RightRight", u"#Speaker",    u"#Stop",     u"#ThumbLineH",  u"#ThumbLineV",
                               u"#Transform",  u"#TreeClosed", u"#TreeOpen", u"#TurnLeft",    u"#TurnRight",
                               u"#Up",         u"#X"};
    // A strip of 32 cells, 20 pixels wide, one per name, written out as a screenshot.
    Canvas sheet(32 * 20, 20);
    int32_t i = 0;
    for (const char16_t* n : names) {
        Canvas c(20, 16);
        EXPECT_TRUE(dw::button::win::Glyphs::paint(c.dc, 0, 0, 20, 16, n, 0)) << i;
        // The square: 14 x 14 centred in the rectangle shrunk by one pixel.
        int32_t ink = c.countOther(Rect{0, 0, 20, 16}, kWhite);
        EXPECT_GT(ink, 3) << i;
        EXPECT_EQ(c.countOther(Rect{3, 1, 17, 15}, kWhite), ink) << i;
        dw::button::win::Glyphs::paint(sheet.dc, i * 20, 2, i * 20 + 18, 20, n, 0);
        ++i;
    }
    sheet.screenshot("glyphs");
    Canvas c(20, 20);
    // A name without '#' or an unknown name returns false and draws nothing.
    EXPECT_FALSE(dw::button::win::Glyphs::paint(c.dc, 0, 0, 20, 20, u"X", 0));
    EXPECT_FALSE(dw::button::win::Glyphs::paint(c.dc, 0, 0, 20, 20, u"#Nothing", 0));
    EXPECT_EQ(c.countOther(Rect{0, 0, 20, 20}, kWhite), 0);
}

// On a 15-pixel-wide vertical bar each arrow is a 15 x 15 square, so a length of 200 leaves a
// 170-pixel track. The thumb is track * page / range, 170 * 10 / 100 = 17, but never under 11; its
// offset is (track - thumb) * position / (range - page), 153 * 45 / 90 = 76.5, rounded to 77. A
// page covering the range reports no track and no thumb; a 10-pixel track is kept but gets no
// thumb; below length 30 the arrows overlap, each min(15, length).
TEST(GuiScrollBarLayout, PartsFollowRangePageAndPosition) {
    using dw::scrollbar::win::Layout;
    struct Case {
        int32_t length, range, page, position;
        int32_t track, thumb, offset; // thumb 0: none
    } cases[] = {
        {200, 100, 10, 0, 170, 17, 0},
        {200, 100, 1, 0, 170, 11, 0},     // at least 11 pixels, not 2
        {200, 100, 10, 90, 170, 17, 153}, // at the end
        {200, 100, 10, 45, 170, 17, 77},  // 76.5 rounds away from zero
        {200, 100, 100, 0, 0, 0, 0},      // page covers the range: arrows only
        {200, 100, 150, 0, 0, 0, 0},
        {40, 100, 10, 0, 10, 0, 0}, // a track shorter than the smallest thumb
        {30, 100, 10, 0, 0, 0, 0},  // no track at all
        {20, 100, 10, 0, 0, 0, 0},  // arrows overlap
    };
    for (const Case& k : cases) {
        // Arguments: the bar's rectangle, horizontal, range, page, position, and whether a grip is
        // present.
        Layout l = Layout::of(Rect{0, 0, 15, k.length}, false, k.range, k.page, k.position, false);
        EXPECT_EQ(l.firstArrow, (Rect{0, 0, 15, std::min(15, k.length)})) << k.length;
        EXPECT_EQ(l.secondArrow.bottom, k.length);
        EXPECT_EQ(l.secondArrow.height(), std::min(15, k.length));
        EXPECT_EQ(l.trackLength, k.track) << k.length << " " << k.page;
        EXPECT_EQ(l.thumbLength, k.thumb) << k.length << " " << k.page;
        if (k.thumb) {
            EXPECT_EQ(l.thumb, (Rect{0, 15 + k.offset, 15, 15 + k.offset + k.thumb}));
            // Track before, thumb and track after tile the track exactly.
            EXPECT_EQ(l.trackBefore.height() + l.thumb.height() + l.trackAfter.height(), k.track);
        } else {
            EXPECT_TRUE(l.thumb.isEmpty());
        }
    }
    // A horizontal bar with a grip: the grip takes the square at the right end.
    Layout h = Layout::of(Rect{10, 5, 210, 20}, true, 100, 10, 0, true);
    EXPECT_EQ(h.grip, (Rect{195, 5, 210, 20}));
    EXPECT_EQ(h.secondArrow, (Rect{180, 5, 195, 20}));
    EXPECT_EQ(h.trackLength, 200 - 15 - 2 * 15);
}

// On a 200-pixel bar with page 10 at position 0 the thumb covers 15 to 31, so in these cases part
// 0 is the first arrow, 1 the track before the thumb, 2 the thumb, 3 the track after it, 4 the
// second arrow, and -1 a point on a bar whose page covers the range.
TEST(GuiScrollBarDrawer, HitTestAndDrag) {
    Taken<dw::scrollbar::win::Thin> d;
    Rect bar{0, 0, 15, 200};
    struct Hit {
        int32_t y, page, part;
    } hits[] = {{0, 10, 0},   {14, 10, 0},    {15, 10, 2}, {31, 10, 2}, {32, 10, 3},
                {185, 10, 4}, {100, 100, -1}, {5, 100, 0}, {20, 95, 2}};
    for (const Hit& h : hits)
        EXPECT_EQ(d->hitTest(plat::Point{7, h.y}, bar, false, 100, h.page, 0, false), h.part) << h.y;
    // At position 50 the thumb starts at 15 + 153 * 50 / 90 = 100, so y = 60 lies in the track
    // before it.
    EXPECT_EQ(d->hitTest(plat::Point{7, 60}, bar, false, 100, 10, 50, false), 1);
    // The first arrow still answers on a bar too short for a thumb.
    EXPECT_EQ(d->hitTest(plat::Point{2, 2}, Rect{0, 0, 15, 40}, false, 100, 10, 0, false), 0);

    struct Drag {
        int32_t length, range, page, delta, start, expected;
    } drags[] = {
        {200, 100, 10, 0, 40, 40},   {200, 100, 10, 51, 0, 30}, // 51 * 90 / 153 = 30
        {200, 100, 10, -200, 50, 0},                            // past the first arrow
        {200, 100, 10, 500, 50, 90},                            // past the second arrow
        {200, 100, 10, 10, 85, 90},                             // limited to range - page
        {40, 100, 10, 5, 33, 33},                               // no thumb: the drag moves nothing
        {50, 100, 98, 0, 1, 1}, // thumb as long as the track: nothing to divide by
        {50, 100, 100, 5, 0, 0},
    };
    // The pixel delta is scaled by (range - page) / (track - thumb), 51 * 90 / 153 = 30 from start
    // 0, and the result is held between 0 and range - page. With no thumb, or a thumb as long as
    // the track, the start comes back unchanged.
    for (const Drag& g : drags)
        EXPECT_EQ(d->dragPosition(g.delta, g.start, Rect{0, 0, 15, g.length}, false, g.range, g.page, false),
                  g.expected)
            << g.length << " " << g.delta;
}

// With range 100, page 10 and position 0 the thumb covers y = 15 to 31 and y = 100 lies in the
// track after it; kTrackAfter marks that part pressed, so it is filled with the given rgb(0, 150,
// 0) instead of the track colour.
TEST(GuiScrollBarDrawer, PaintsArrowsThumbAndTracks) {
    Canvas c(15, 200);
    Taken<dw::scrollbar::win::Thin> d;
    d->setLineColor(0, 0, 200);
    d->setTrackColor(240, 240, 0);
    d->paint(c.dc, Rect{0, 0, 15, 200}, false, 100, 10, 0, false, dw::IScrollBar::kTrackAfter, rgb(0, 150, 0),
             dw::IScrollBar::kNone);
    EXPECT_EQ(c.at(7, 0), rgb(0, 0, 200));                      // frame
    EXPECT_EQ(c.at(0, 100), rgb(0, 0, 200));                    // frame along the long side
    EXPECT_EQ(c.at(7, 100), rgb(0, 150, 0));                    // the pressed track after the thumb
    EXPECT_EQ(c.at(0, 100), rgb(0, 0, 200));                    // one pixel free for the frame
    EXPECT_EQ(c.at(7, 15), rgb(0, 0, 200));                     // the thumb's frame
    EXPECT_GT(c.count(Rect{0, 0, 15, 15}, rgb(0, 0, 200)), 40); // arrow frame and glyph
}

// Both group box drawers start with line colour rgb(208, 208, 191) and title style 1 in rgb(0, 70,
// 213). Along the top edge at y = 6 the line runs from x = 2 to 6, breaks from 7 to 40 for a
// 30-pixel title and resumes from 41 to 97; (0, 6) and (98, 6) stay empty while (1, 7) and (0, 8)
// are drawn, so the corners are cut. Only the Thin drawer also draws (1, 20), (50, 58) and (2, 8).
TEST(GuiGroupBoxDrawer, FrameLeavesAGapForTheTitle) {
    for (int32_t t : {1, 2}) {
        Canvas c(100, 60);
        // The drawer type is chosen at run time, so it is taken and released by hand rather than
        // through Taken.
        dw::IGroupBox* d = t == 1 ? static_cast<dw::IGroupBox*>(s::thread::take<dw::groupbox::win::Basic>())
                                  : static_cast<dw::IGroupBox*>(s::thread::take<dw::groupbox::win::Thin>());
        EXPECT_EQ(d->getLineColor(), rgb(208, 208, 191));
        EXPECT_EQ(d->getTitleStyle(1)->getTextColor(), rgb(0, 70, 213));
        d->setLineColor(200, 0, 0);
        const uint32_t red = rgb(200, 0, 0);
        // a = 0, b = 6, c = 100, d = 60, title 30 wide.
        d->paint(c.dc, 0, 6, 100, 60, nullptr, nullptr, 30, 12);
        EXPECT_EQ(c.at(2, 6), red);
        EXPECT_EQ(c.at(6, 6), red);
        EXPECT_EQ(c.at(7, 6), kWhite); // the gap before the title
        EXPECT_EQ(c.at(40, 6), kWhite);
        EXPECT_EQ(c.at(41, 6), red);
        EXPECT_EQ(c.at(97, 6), red);
        EXPECT_EQ(c.at(98, 6), kWhite);
        EXPECT_EQ(c.at(0, 8), red);
        EXPECT_EQ(c.at(1, 20) == red, t == 2);
        EXPECT_EQ(c.at(99, 30), red);
        EXPECT_EQ(c.at(50, 59), red);
        EXPECT_EQ(c.at(50, 58) == red, t == 2);
        EXPECT_EQ(c.at(1, 7), red);
        EXPECT_EQ(c.at(2, 8) == red, t == 2);
        EXPECT_EQ(c.at(0, 6), kWhite);
        // A frame further right keeps the same shape.
        Canvas moved(140, 60);
        // Painted 40 pixels further right, the top row must match pixel for pixel, so the title
        // gap is placed from the frame's left edge, not from the canvas.
        d->paint(moved.dc, 40, 6, 140, 60, nullptr, nullptr, 30, 12);
        for (int32_t x = 0; x < 100; ++x)
            EXPECT_EQ(moved.at(40 + x, 6), c.at(x, 6)) << x;
        d->release();
    }
}

// The basic status bar is 23 pixels high with neither grip nor gradient by default. With the
// gradient on, at system major 10 the canvas stays white; at 5 each row from 0 to 22 gets its own
// tone, flat rgb(236, 233, 216) from row 5 to 13, and the first and last seven pixels of row 0
// take corner tones of their own.
TEST(GuiStatusBarDrawer, GradientRowsAndCornersOnOlderSystems) {
    Canvas c(100, 23);
    Taken<dw::statusbar::win::Basic> d;
    EXPECT_EQ(d->getHeight(), 23);
    EXPECT_FALSE(d->getGrip());
    EXPECT_FALSE(d->getGradient());
    d->setGradient(true);
    d->setSystemMajor(10);
    d->paint(c.dc, 0, 0, 100, 23);
    EXPECT_EQ(c.countOther(Rect{0, 0, 100, 23}, kWhite), 0);
    d->setSystemMajor(5);
    d->paint(c.dc, 0, 0, 100, 23);
    struct Row {
        int32_t y;
        uint32_t color;
    } rows[] = {{0, rgb(149, 147, 133)},  {1, rgb(191, 189, 176)},  {2, rgb(215, 212, 197)},
                {3, rgb(232, 229, 212)},  {4, rgb(238, 235, 217)},  {5, rgb(236, 233, 216)},
                {13, rgb(236, 233, 216)}, {14, rgb(235, 232, 212)}, {16, rgb(235, 232, 212)},
                {17, rgb(234, 230, 211)}, {18, rgb(231, 228, 209)}, {19, rgb(227, 225, 205)},
                {20, rgb(221, 219, 199)}, {21, rgb(217, 214, 192)}, {22, rgb(223, 220, 202)}};
    for (const Row& r : rows)
        EXPECT_EQ(c.at(50, r.y), r.color) << r.y;
    EXPECT_EQ(c.at(0, 0), rgb(166, 164, 149));
    EXPECT_EQ(c.at(99, 0), rgb(166, 164, 149));
    EXPECT_EQ(c.at(6, 0), rgb(150, 147, 134));
    EXPECT_EQ(c.at(93, 0), rgb(150, 147, 134));
    EXPECT_EQ(c.at(7, 0), rgb(149, 147, 133));
    EXPECT_EQ(c.at(0, 1), rgb(227, 228, 223));
    EXPECT_EQ(c.at(98, 1), rgb(222, 223, 218));
    EXPECT_EQ(c.at(5, 1), rgb(217, 218, 215));
}

// Six 2 x 2 dots in the grip colour form a staircase 4 pixels apart against the right end: one on
// row 11, two on row 15, three on row 19; 6 * 4 = 24 dot pixels in all, and (28, 11) above the
// staircase stays empty.
TEST(GuiStatusBarDrawer, GripDotsSitInTheCorner) {
    Canvas c(40, 23);
    Taken<dw::statusbar::win::BasicResizer> d;
    d->paint(c.dc, 0, 0, 40, 23);
    const uint32_t dot = rgb(184, 181, 161);
    for (auto [x, y] : {std::pair{36, 11}, {36, 15}, {32, 15}, {36, 19}, {32, 19}, {28, 19}}) {
        EXPECT_EQ(c.at(x, y), dot);
        EXPECT_EQ(c.at(x + 1, y + 1), dot);
        EXPECT_EQ(c.at(x + 2, y + 2), kWhite); // the white square under it shows at its corner
    }
    EXPECT_EQ(c.count(Rect{0, 0, 40, 23}, dot), 6 * 4);
    EXPECT_EQ(c.at(28, 11), kWhite);
}

// Styles are numbered 1 to 5; 6 has none. Word wrap replaces SINGLELINE by WORDBREAK and drops
// END_ELLIPSIS though the ellipsis is still set; centring adds CENTER and VCENTER and brings back
// SINGLELINE and END_ELLIPSIS although wrap is still on.
TEST(GuiTextDrawer, LayoutFlagsAndEffects) {
    Taken<dw::text::win::Basic> d;
    EXPECT_EQ(d->getStyle(2)->getTextColor(), rgb(161, 161, 146));
    EXPECT_TRUE(d->getStyle(3)->isUnderline());
    EXPECT_EQ(d->getStyle(5)->getTextColor(), rgb(170, 170, 0));
    EXPECT_EQ(d->getStyle(6), nullptr);
    EXPECT_EQ(d->layoutFlags(1), gdi::DT_NOPREFIX | gdi::DT_SINGLELINE);
    d->getStyle(1)->setEndEllipsis(true);
    EXPECT_EQ(d->layoutFlags(1), gdi::DT_NOPREFIX | gdi::DT_SINGLELINE | gdi::DT_END_ELLIPSIS);
    d->getStyle(1)->setWordWrap(true);
    EXPECT_EQ(d->layoutFlags(1), gdi::DT_NOPREFIX | gdi::DT_WORDBREAK);
    d->setCentered(true);
    EXPECT_EQ(d->layoutFlags(1), gdi::DT_NOPREFIX | gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE |
                                     gdi::DT_END_ELLIPSIS);
    // Centring and style 1 are set back so the shadow paints use the plain single-line flags.
    d->setCentered(false);
    d->getStyle(1)->setWordWrap(false);
    d->getStyle(1)->setEndEllipsis(false);

    // A shadow under black text is light grey; under coloured text mid grey.
    for (auto [color, shadow] :
         {std::pair{rgb(0, 0, 0), rgb(238, 238, 238)}, {rgb(200, 0, 0), rgb(119, 119, 119)}}) {
        Canvas c(80, 30, rgb(50, 50, 200));
        // Only the red component is passed, enough because both colours tried have green and blue
        // 0.
        d->getStyle(1)->setTextColor(plat::redOf(color), 0, 0);
        // Effect 2 draws a shadow: light grey rgb(238, 238, 238) under black text, mid grey
        // rgb(119, 119, 119) under coloured text; both the text colour and its shadow must appear
        // on the blue ground.
        d->getStyle(1)->setEffect(2);
        d->paint(c.dc, 2, 2, 78, 28, u"Shadow", 1);
        EXPECT_GT(c.count(Rect{0, 0, 80, 30}, shadow), 3);
        EXPECT_GT(c.count(Rect{0, 0, 80, 30}, color), 3);
    }
}

// Only the top two rows change: row 0 is the base times 0.85, (200, 100, 40) to (170, 85, 34), row
// 1 the base times 1.15, (230, 115, 46); each row is shortened by kind pixels at both ends, and
// states 0 and 2 draw the same.
TEST(GuiBorderDrawer, UnderWindowMenuEtchesTheTopEdgeOnly) {
    const uint32_t ground = rgb(10, 20, 30);
    for (int32_t kind : {0, 1, 2}) {
        for (int32_t state : {0, 2}) {
            Canvas c(30, 7, ground);
            Taken<dw::border::win::UnderWindowMenu> d;
            d->paint(c.dc, 0, 0, 30, 7, state, kind, 200, 100, 40);
            int32_t cut = kind;
            EXPECT_EQ(c.count(Rect{cut, 0, 30 - cut, 1}, rgb(170, 85, 34)), 30 - 2 * cut) << kind;  // 0.85
            EXPECT_EQ(c.count(Rect{cut, 1, 30 - cut, 2}, rgb(230, 115, 46)), 30 - 2 * cut) << kind; // 1.15
            // The ends cut by the kind, the sides and everything below stay as they were.
            EXPECT_EQ(c.count(Rect{0, 0, 30, 7}, ground), 30 * 7 - 2 * (30 - 2 * cut)) << kind;
        }
    }
    // A one-row strip gets the shadow row alone; a light tone stops at 255.
    Canvas c(30, 7, ground);
    Taken<dw::border::win::UnderWindowMenu> d;
    // A one-row strip gets the 0.85 row only: 250 * 0.85 = 212.5, written as 213, and row 1 keeps
    // the ground.
    d->paint(c.dc, 0, 0, 30, 1, 0, 0, 250, 250, 250);
    EXPECT_EQ(c.at(5, 0), rgb(213, 213, 213));
    EXPECT_EQ(c.at(5, 1), ground);
    // In a strip starting at row 3 the light row is row 4, where 250 * 1.15 = 287.5 is held at
    // 255.
    d->paint(c.dc, 0, 3, 30, 7, 0, 0, 250, 250, 250);
    EXPECT_EQ(c.at(5, 4), kWhite);
    c.screenshot("border-under-window-menu");
}

// Fresh basic list box colours come from the system colour table, and text style 2 does not exist.
TEST(GuiListBoxDrawer, BasicRowsInTheDesktopColoursWithTheSelectionFramed) {
    Taken<dw::listbox::win::Basic> d;
    EXPECT_EQ(d->getBackColor(), gdi::getSysColor(gdi::COLOR_WINDOW));
    EXPECT_EQ(d->getTextColor(), gdi::getSysColor(gdi::COLOR_WINDOWTEXT));
    EXPECT_EQ(d->getSelectionColor(), gdi::getSysColor(gdi::COLOR_HIGHLIGHT));
    EXPECT_EQ(d->getSelectionTextColor(), gdi::getSysColor(gdi::COLOR_HIGHLIGHTTEXT));
    EXPECT_EQ(d->getFrameColor(), gdi::getSysColor(gdi::COLOR_BTNSHADOW));
    EXPECT_EQ(d->getTextStyle(2), nullptr);

    const uint32_t back = rgb(250, 250, 240), text = rgb(200, 0, 0), selection = rgb(0, 0, 160),
                   selectionText = rgb(0, 220, 0), frame = rgb(90, 90, 90);
    d->setBackColor(250, 250, 240);
    d->setTextColor(200, 0, 0);
    d->setSelectionColor(0, 0, 160);
    d->setSelectionTextColor(0, 220, 0);
    d->setFrameColor(90, 90, 90);
    Canvas c(120, 40, rgb(10, 20, 30));
    // An unselected row is filled with the back colour edge to edge and its text is in the text
    // colour; no selection colours appear.
    d->paint(c.dc, 0, 0, 120, 20, u"Deutsch", false);
    d->paint(c.dc, 0, 20, 120, 40, u"English", true);
    EXPECT_EQ(c.at(0, 0), back);
    EXPECT_EQ(c.at(119, 19), back);
    EXPECT_GT(c.count(Rect{0, 0, 120, 20}, text), 5);
    EXPECT_EQ(c.count(Rect{0, 0, 120, 20}, selectionText), 0);
    // The selected row: framed, filled, its text in the selection text colour.
    EXPECT_EQ(c.count(Rect{0, 20, 120, 21}, frame), 120);
    EXPECT_EQ(c.count(Rect{0, 39, 120, 40}, frame), 120);
    EXPECT_EQ(c.at(0, 30), frame);
    EXPECT_EQ(c.at(119, 30), frame);
    EXPECT_EQ(c.at(1, 21), selection);
    EXPECT_EQ(c.at(118, 38), selection);
    EXPECT_GT(c.count(Rect{0, 20, 120, 40}, selectionText), 5);
    EXPECT_EQ(c.count(Rect{0, 20, 120, 40}, text), 0);
    // An empty rectangle draws nothing.
    d->paint(c.dc, 100, 10, 100, 30, u"x", true);
    EXPECT_EQ(c.at(100, 10), back);
    c.screenshot("listbox-basic");
}

// placement keeps an image at its own size when it fits, otherwise scales it by the smaller of the
// width and height ratios, then centres it with offsets rounded down. A 200 x 50 image becomes 100
// x 25 at top (50 - 25) / 2 = 12.5, giving 12; 50 x 100 becomes 25 x 50 at left 37. A side that
// would scale below one pixel stays 1, and a zero size places nothing.
TEST(GuiImageDrawer, PlacementCentresAndShrinksKeepingProportions) {
    using Basic = dw::image::win::Basic;
    struct Case {
        int32_t w, h;
        Rect expected;
    } cases[] = {
        {20, 10, {40, 20, 60, 30}},  // fits: its own size, centred
        {100, 50, {0, 0, 100, 50}},  // exactly the area
        {200, 50, {0, 12, 100, 37}}, // too wide: the width sets the scale
        {50, 100, {37, 0, 62, 50}},  // too high: the height sets it
        {1000, 1, {0, 24, 100, 25}}, // never thinner than one pixel
        {0, 5, {0, 0, 0, 0}},        // nothing to place
    };
    for (const Case& k : cases)
        EXPECT_EQ(Basic::placement(Rect{0, 0, 100, 50}, k.w, k.h), k.expected) << k.w << "x" << k.h;
    // An empty area gives an empty rectangle at its top-left corner, whatever the image size.
    EXPECT_EQ(Basic::placement(Rect{10, 20, 10, 40}, 5, 5), (Rect{10, 20, 10, 20}));
}

TEST(GuiImageDrawer, FramedPictureInTheMiddleAndLargePicturesScaledDown) {
    using s::image::win::BufferedImage;
    const uint32_t ground = rgb(10, 20, 30), red = rgb(220, 0, 0);
    // Makes a BufferedImage of the given size filled red through a memory DC; the previous bitmap
    // is selected back before the DC is deleted, and the caller releases the image.
    auto solid = [](int32_t w, int32_t h) {
        BufferedImage* p = s::thread::take<BufferedImage>();
        EXPECT_TRUE(p->create(w, h));
        gdi::Hdc dc = gdi::createCompatibleDc(nullptr);
        gdi::Hbitmap previous = gdi::selectBitmap(dc, p->bitmap());
        gdi::fillSolidRect(dc, Rect{0, 0, w, h}, rgb(220, 0, 0));
        gdi::selectBitmap(dc, previous);
        gdi::deleteDc(dc);
        return p;
    };
    Taken<dw::image::win::Basic> d;
    // A fresh image drawer has a grey frame and no fill.
    EXPECT_EQ(d->getFrameColor(), rgb(120, 120, 120));
    EXPECT_TRUE(d->isNoFill());

    BufferedImage* small = solid(4, 2);
    Canvas c(40, 30, ground);
    d->paint(c.dc, 0, 0, 40, 30, small, true);
    EXPECT_EQ(c.count(Rect{0, 0, 40, 30}, rgb(120, 120, 120)), 2 * (40 + 30) - 4);
    EXPECT_EQ(c.at(1, 1), ground); // not filled until a background is set
    // Inside the frame 38 x 28 pixels are left; the picture sits at (18, 14).
    EXPECT_EQ(c.count(Rect{18, 14, 22, 16}, red), 8);
    EXPECT_EQ(c.count(Rect{0, 0, 40, 30}, red), 8);
    d->setBackground(255, 255, 255);
    EXPECT_FALSE(d->isNoFill());
    // With a background set and no image, the inside of the frame is filled white.
    d->paint(c.dc, 0, 0, 40, 30, nullptr, true);
    EXPECT_EQ(c.count(Rect{1, 1, 39, 29}, kWhite), 38 * 28);

    // Without a frame a picture twice as wide as the control fills its width, half as high.
    BufferedImage* wide = solid(80, 20);
    // The last argument false leaves the frame off, so all 40 x 30 is available: 80 x 20 scales by
    // 0.5 to 40 x 10 at top (30 - 10) / 2 = 10, rows 10 to 19, 400 pixels; the probes just above
    // and below read the white background.
    d->paint(c.dc, 0, 0, 40, 30, wide, false);
    EXPECT_EQ(c.count(Rect{0, 10, 40, 20}, red), 400);
    EXPECT_EQ(c.count(Rect{0, 0, 40, 30}, red), 400);
    EXPECT_EQ(c.at(0, 9), kWhite);
    EXPECT_EQ(c.at(39, 20), kWhite);
    c.screenshot("image-basic");
    small->release();
    wide->release();
}
