/*
 * Exercises the GDI-style drawing layer: memory contexts on bitmaps and DIB sections, clip
 * regions, region combining, text layout through drawText flags, fonts and their logical records,
 * system colours, JPEG decoding, and drawing onto Cairo surfaces with a device scale. The Canvas
 * helper holds a memory context on a white bitmap and finds the bounds of the pixels that are not
 * white. Most tests check where that ink lands instead of comparing exact glyph shapes, which
 * depend on the fonts installed. ScaledBuffer does the same for a Cairo image surface whose device
 * scale makes each drawing pixel cover k buffer pixels, and it reads the buffer's own pixels
 * directly. Each test frees the handles it makes with the matching delete call.
 */
#include "platform/gdi/Gdi.h"
#include "platform/gdi/MemoryDc.h"
#include "platform/gdi/Surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace plat;
using namespace plat::gdi;

namespace {

// ink() treats any pixel not exactly kWhite as drawn, so even faint anti-aliased edges count.
constexpr ColorRef kWhite = rgb(255, 255, 255);
constexpr ColorRef kBlack = rgb(0, 0, 0);

// A memory context on a white top-down bitmap.
struct Canvas {
    Hdc dc = nullptr;
    Hbitmap bmp = nullptr;
    int32_t w, h;
    // Selects the bitmap and fills it white, so ink() starts out empty.
    Canvas(int32_t width, int32_t height) : w(width), h(height) {
        dc = createCompatibleDc(nullptr);
        bmp = createCompatibleBitmap(dc, w, h);
        selectBitmap(dc, bmp);
        fillSolidRect(dc, Rect{0, 0, w, h}, kWhite);
    }
    // The context is deleted first, then the bitmap it had selected.
    ~Canvas() {
        deleteDc(dc);
        deleteBitmap(bmp);
    }
    // Bounds of every pixel that is not white (empty when none).
    Rect ink() const {
        // Starts inverted (left w, top h, right and bottom 0), so the first ink pixel sets every
        // edge; a lone pixel at (3, 4) gives {3, 4, 4, 5}. With no ink the rectangle stays empty
        // and a zero Rect comes back, so callers can compare with Rect{}.
        Rect r{w, h, 0, 0};
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (getPixel(dc, x, y) != kWhite) {
                    r.left = std::min(r.left, x);
                    r.top = std::min(r.top, y);
                    r.right = std::max(r.right, x + 1);
                    r.bottom = std::max(r.bottom, y + 1);
                }
        return r.isEmpty() ? Rect{} : r;
    }
};

// Sets only the height, the weight and the dialog face; the tests pass negative heights, matching
// the -12 that getLogFont reports for a 9-point font.
Hfont dialogFont(int32_t height = -13, int32_t weight = FW_NORMAL) {
    LogFont lf;
    lf.height = height;
    lf.weight = weight;
    std::u16string face = kDialogFace;
    std::copy(face.begin(), face.end(), lf.faceName);
    return createFontIndirect(lf);
}

} // namespace

TEST(PlatformGdi, BottomUpBitmapRowsSitWhereTheToolkitComputesThem) {
    void* bits = nullptr;
    // 4 bytes per pixel, so a row of 4 pixels is 16 bytes with no padding.
    const int32_t w = 4, h = 3, stride = w * 4;
    // A positive height makes a bottom-up section: picture row y sits at memory row h - 1 - y.
    Hbitmap bmp = createDibSection(w, h, &bits);
    ASSERT_NE(bmp, nullptr);
    Hdc dc = createCompatibleDc(nullptr);
    selectBitmap(dc, bmp);
    fillSolidRect(dc, Rect{0, 0, w, 1}, rgb(255, 0, 0)); // row 0: the top row
    // For h = 3, picture row 0 is memory row 2, at byte offset 32.
    auto rowOf = [&](int32_t y) { return static_cast<uint8_t*>(getBitmapBits(bmp)) + (h - 1 - y) * stride; };
    uint8_t* top = rowOf(0);
    EXPECT_EQ(top[0], 0);   // blue
    EXPECT_EQ(top[1], 0);   // green
    EXPECT_EQ(top[2], 255); // red
    EXPECT_EQ(static_cast<uint8_t*>(bits)[2], 0) << "the first row in memory is the bottom one";
    // Pixels written straight into memory are what the context reads and copies.
    uint8_t* mid = rowOf(1);
    // Bytes are stored blue, green, red, so writing 10, 20, 30 reads back as rgb(30, 20, 10).
    mid[4 * 2 + 0] = 10;
    mid[4 * 2 + 1] = 20;
    mid[4 * 2 + 2] = 30;
    EXPECT_EQ(getPixel(dc, 2, 1), rgb(30, 20, 10));
    void* topDownBits = nullptr;
    // A negative height gives a top-down section of the same size.
    Hbitmap topDown = createDibSection(w, -h, &topDownBits);
    Hdc dc2 = createCompatibleDc(nullptr);
    selectBitmap(dc2, topDown);
    // The copy keeps picture rows in place, so pixel (2, 1) matches and the red top row is now
    // first in memory.
    EXPECT_TRUE(bitBlt(dc2, 0, 0, w, h, dc, 0, 0, SRCCOPY));
    EXPECT_EQ(getPixel(dc2, 2, 1), rgb(30, 20, 10));
    EXPECT_EQ(static_cast<uint8_t*>(topDownBits)[2], 255) << "top-down: the first row in memory is row 0";
    EXPECT_FALSE(bitBlt(dc2, 0, 0, w, h, dc, 0, 0, 0x00EE0086)); // only straight copies
    deleteDc(dc);
    deleteDc(dc2);
    deleteBitmap(bmp);
    deleteBitmap(topDown);
    // A zero width is refused with a null handle.
    EXPECT_EQ(createDibSection(0, 5, nullptr), nullptr);
}

TEST(PlatformGdi, AMemoryContextForAScopeDrawsIntoItsBitmapAndLeavesItToTheCaller) {
    Canvas target(8, 8);
    void* bits = nullptr;
    Hbitmap bmp = createDibSection(4, -4, &bits);
    ASSERT_NE(bmp, nullptr);
    {
        // MemoryDc owns only the context; the bitmap stays the caller's and is freed at the end
        // with deleteBitmap.
        MemoryDc mem(nullptr, bmp);
        // The bool conversion reports whether a usable context was made.
        ASSERT_TRUE(mem);
        EXPECT_TRUE(fillSolidRect(mem.get(), Rect{0, 0, 4, 4}, rgb(0, 0, 255)));
    }
    // The bitmap is still the caller's, with what was drawn, and goes into the next context.
    EXPECT_EQ(static_cast<uint8_t*>(bits)[0], 255); // blue
    {
        // The same bitmap can go into a second context once the first is gone, and it still holds
        // the blue fill.
        MemoryDc again(nullptr, bmp);
        EXPECT_EQ(getPixel(again.get(), 1, 1), rgb(0, 0, 255));
        // Copying the 4x4 square to (2, 2) gives ink bounds {2, 2, 6, 6} on the 8x8 target.
        EXPECT_TRUE(bitBlt(target.dc, 2, 2, 4, 4, again.get(), 0, 0, SRCCOPY));
    }
    Rect ink = target.ink();
    EXPECT_EQ(ink.left, 2);
    EXPECT_EQ(ink.top, 2);
    EXPECT_EQ(ink.right, 6);
    EXPECT_EQ(ink.bottom, 6);
    // Without a bitmap: a context to measure with, on the caller's font.
    Hfont font = dialogFont();
    {
        // With no bitmap the context is still enough to measure text.
        MemoryDc measuring(nullptr);
        ASSERT_TRUE(measuring);
        // The previous font is put back before the scope ends, and the test then frees its own
        // font.
        Hfont previous = selectFont(measuring.get(), font);
        Size size{};
        // A length of -1 measures up to the terminating zero.
        EXPECT_TRUE(getTextExtentPoint(measuring.get(), u"Kinoptic", -1, &size));
        EXPECT_GT(size.cx, 0);
        selectFont(measuring.get(), previous);
    }
    deleteFont(font);
    deleteBitmap(bmp);
}

TEST(PlatformGdi, ClipRectanglesLimitFillsAndBlits) {
    Canvas c(40, 40);
    // Cutting a hole out of the full-canvas clip leaves a frame, which is a complex region.
    EXPECT_EQ(excludeClipRect(c.dc, 10, 10, 20, 20), COMPLEXREGION);
    fillSolidRect(c.dc, Rect{0, 0, 40, 40}, kBlack);
    EXPECT_EQ(getPixel(c.dc, 15, 15), kWhite);
    EXPECT_EQ(getPixel(c.dc, 5, 5), kBlack);
    // Intersecting the framed clip with a square still keeps the hole, so the clip stays complex.
    EXPECT_EQ(intersectClipRect(c.dc, 0, 0, 30, 30), COMPLEXREGION);
    // A null region resets clipping to the whole context.
    selectClipRgn(c.dc, nullptr);
    fillSolidRect(c.dc, Rect{0, 0, 40, 40}, kWhite);
    intersectClipRect(c.dc, 0, 0, 30, 30);
    Rect box;
    // After the reset, a single intersection is a plain rectangle, reported as simple, with bounds
    // [0, 30).
    EXPECT_EQ(getClipBox(c.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box, (Rect{0, 0, 30, 30}));
    fillSolidRect(c.dc, Rect{0, 0, 40, 40}, kBlack);
    // Right and bottom edges are exclusive: pixel 29 is filled, pixel 30 is not.
    EXPECT_EQ(getPixel(c.dc, 29, 29), kBlack);
    EXPECT_EQ(getPixel(c.dc, 30, 30), kWhite);
    // A region selected as clip; the blit source outside the clip is not copied.
    selectClipRgn(c.dc, nullptr);
    Canvas src(10, 10);
    fillSolidRect(src.dc, Rect{0, 0, 10, 10}, rgb(0, 128, 0));
    Hrgn only = createRectRgn(32, 32, 35, 35);
    selectClipRgn(c.dc, only);
    // The region is deleted right after it is selected, and the blit below is still clipped by it.
    deleteRegion(only);
    // The 10x10 blit at (30, 30) would cover 30 to 40; the clip lets only 32 to 35 through, so
    // (33, 33) is green and (36, 36) stays white.
    bitBlt(c.dc, 30, 30, 10, 10, src.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(getPixel(c.dc, 33, 33), rgb(0, 128, 0));
    EXPECT_EQ(getPixel(c.dc, 36, 36), kWhite);
}

TEST(PlatformGdi, RegionsCombineAndRoundRectanglesCutTheirCorners) {
    // A 40x30 rectangle with 16x16 corner ellipses: the corner pixels are outside, while the
    // middles of the edges are inside.
    Hrgn round = createRoundRectRgn(0, 0, 40, 30, 16, 16);
    EXPECT_FALSE(ptInRegion(round, 0, 0));
    EXPECT_FALSE(ptInRegion(round, 39, 29));
    EXPECT_TRUE(ptInRegion(round, 20, 0));
    EXPECT_TRUE(ptInRegion(round, 0, 15));
    EXPECT_TRUE(ptInRegion(round, 20, 15));
    Rect box;
    // The bounds are still the full rectangle, but the region counts as complex.
    EXPECT_EQ(getRgnBox(round, &box), COMPLEXREGION);
    EXPECT_EQ(box, (Rect{0, 0, 40, 30}));

    struct Case {
        int32_t mode;
        int32_t kind;
        bool at5, at15, at25; // points (x, 5) for x = 5, 15, 25
    };
    // a = [0, 20) x [0, 10), b = [10, 30) x [0, 10)
    for (Case k :
         {Case{RGN_AND, SIMPLEREGION, false, true, false}, Case{RGN_OR, SIMPLEREGION, true, true, true},
          Case{RGN_XOR, COMPLEXREGION, true, false, true}, Case{RGN_DIFF, SIMPLEREGION, true, false, false},
          Case{RGN_COPY, SIMPLEREGION, true, true, false}}) {
        // d starts empty and receives the result. For XOR, a and b overlap on [10, 20), so the
        // result is [0, 10) and [20, 30): two pieces, hence complex, with x = 15 outside.
        Hrgn a = createRectRgn(0, 0, 20, 10), b = createRectRgn(10, 0, 30, 10), d = createRectRgn(0, 0, 0, 0);
        EXPECT_EQ(combineRgn(d, a, b, k.mode), k.kind) << k.mode;
        EXPECT_EQ(ptInRegion(d, 5, 5), k.at5) << k.mode;
        EXPECT_EQ(ptInRegion(d, 15, 5), k.at15) << k.mode;
        EXPECT_EQ(ptInRegion(d, 25, 5), k.at25) << k.mode;
        deleteRegion(a);
        deleteRegion(b);
        deleteRegion(d);
    }
    Hrgn empty = createRectRgn(0, 0, 0, 0);
    // AND with an empty region is empty, which gives NULLREGION; the unknown mode 99 is an error.
    EXPECT_EQ(combineRgn(empty, empty, round, RGN_AND), NULLREGION);
    EXPECT_EQ(combineRgn(empty, empty, round, 99), RGN_ERROR);
    // Moving the region 100 pixels right keeps its shape, so (120, 15) is now inside; it is moved
    // back before the fill.
    EXPECT_EQ(offsetRgn(round, 100, 0), COMPLEXREGION);
    EXPECT_TRUE(ptInRegion(round, 120, 15));
    deleteRegion(empty);
    // Filling a round region leaves the corners alone.
    Canvas c(40, 30);
    offsetRgn(round, -100, 0);
    fillRgn(c.dc, round, kBlack);
    // The corner pixel stays white because it lies outside the rounded corner.
    EXPECT_EQ(getPixel(c.dc, 0, 0), kWhite);
    EXPECT_EQ(getPixel(c.dc, 20, 15), kBlack);
    deleteRegion(round);
}

TEST(PlatformGdi, EveryScriptOfTheLanguagePackHasGlyphs) {
    Hfont f = dialogFont();
    const char16_t* samples[] = {
        u"Please drop a video / audio file here!",
        u"Ελληνικά",
        u"Русский язык",
        u"العربية",
        u"中文（简体）",
        u"日本語",
        u"한국어",
        u"Türkçe",
        u"עברית",
        u"Tiếng Việt",
    };
    Canvas c(300, 30);
    selectFont(c.dc, f);
    for (const char16_t* s : samples) {
        // 0 means every character has a glyph; the failure message carries the first three code
        // units, each cast to char.
        EXPECT_EQ(unknownGlyphCount(f, s), 0) << std::string(s, s + 3);
        fillSolidRect(c.dc, Rect{0, 0, 300, 30}, kWhite);
        Rect r{0, 0, 300, 30};
        drawText(c.dc, s, -1, &r, DT_SINGLELINE | DT_NOPREFIX);
        // Having glyphs is not enough: each sample must also leave ink on the cleared canvas.
        EXPECT_FALSE(c.ink().isEmpty());
    }
    // A null font gives -1.
    EXPECT_EQ(unknownGlyphCount(nullptr, u"x"), -1);
    deleteFont(f);
}

TEST(PlatformGdi, TextLayoutFlags) {
    Hfont f = dialogFont();
    const int32_t W = 200, H = 60;
    struct Case {
        const char* name;
        const char16_t* text;
        Rect rect;
        uint32_t flags;
        // Each check gets the ink bounds of one drawing and asserts only loose pixel limits, since
        // glyph shapes depend on the installed fonts.
        std::function<void(const Rect& ink)> check;
    };
    const Case cases[] = {
        {"top left",
         u"Hello",
         {0, 0, W, H},
         DT_SINGLELINE,
         [](const Rect& k) {
             EXPECT_LT(k.left, 4);
             EXPECT_LT(k.top, 8);
         }},
        {"centred both ways",
         u"Hello",
         {0, 0, W, H},
         DT_SINGLELINE | DT_CENTER | DT_VCENTER,
         [&](const Rect& k) {
             // The centre of the ink must lie within 3 pixels horizontally and 4 vertically of the
             // rectangle's centre (100, 30).
             EXPECT_NEAR((k.left + k.right) / 2.0, W / 2.0, 3);
             EXPECT_NEAR((k.top + k.bottom) / 2.0, H / 2.0, 4);
         }},
        {"right and bottom",
         u"Hello",
         {0, 0, W, H},
         DT_SINGLELINE | DT_RIGHT | DT_BOTTOM,
         [&](const Rect& k) {
             // Right and bottom alignment brings the ink to within a few pixels of the far edges.
             EXPECT_GE(k.right, W - 3);
             EXPECT_GE(k.bottom, H - 6);
         }},
        {"vertical centring needs a single line",
         u"Hello",
         {0, 0, W, H},
         DT_VCENTER,
         [](const Rect& k) { EXPECT_LT(k.top, 8); }},
        {"word wrap",
         u"one two three four five six",
         {0, 0, 60, H},
         DT_WORDBREAK,
         [](const Rect& k) {
             // The words wrap inside the 60-pixel width onto enough lines to reach more than 30
             // pixels of height.
             EXPECT_LE(k.right, 60);
             EXPECT_GT(k.height(), 30);
         }},
        {"end ellipsis",
         u"A rather long text that cannot fit",
         {0, 0, 80, H},
         DT_SINGLELINE | DT_END_ELLIPSIS,
         [](const Rect& k) {
             // The shortened text ends inside 80 pixels but still fills more than half of it.
             EXPECT_LE(k.right, 80);
             EXPECT_GT(k.right, 40);
         }},
        {"clipped to the rectangle",
         u"A rather long text that cannot fit",
         {0, 0, 80, H},
         DT_SINGLELINE,
         [](const Rect& k) { EXPECT_LE(k.right, 80); }},
        {"no clipping",
         u"A rather long text that cannot fit",
         {0, 0, 80, H},
         DT_SINGLELINE | DT_NOCLIP,
         [](const Rect& k) { EXPECT_GT(k.right, 100); }},
        {"right-to-left text aligned right",
         u"العربية",
         {0, 0, W, H},
         DT_SINGLELINE | DT_RIGHT,
         [&](const Rect& k) { EXPECT_GE(k.right, W - 3); }},
        {"right-to-left reading",
         u"abc",
         {0, 0, W, H},
         DT_SINGLELINE | DT_RTLREADING | DT_WORDBREAK,
         [&](const Rect& k) { EXPECT_LT(k.left, 10); }},
        {"path ellipsis keeps both ends",
         u"/home/user/videos/a rather long folder name/clip.mkv",
         {0, 0, 120, H},
         DT_SINGLELINE | DT_PATH_ELLIPSIS,
         [](const Rect& k) {
             // With the middle of the path elided, the text reaches between 80 and 120 pixels.
             EXPECT_LE(k.right, 120);
             EXPECT_GT(k.right, 80);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The canvas is 60 pixels wider than the layout rectangle, so text that runs past the
        // rectangle, as with DT_NOCLIP, is still visible.
        Canvas c(W + 60, H);
        selectFont(c.dc, f);
        // Transparent mode leaves the background white, so only the glyphs count as ink.
        setBkMode(c.dc, TRANSPARENT);
        Rect r = k.rect;
        EXPECT_GT(drawText(c.dc, k.text, -1, &r, k.flags), 0);
        k.check(c.ink());
    }
    deleteFont(f);
}

TEST(PlatformGdi, PrefixMarksLineBreaksAndMeasuring) {
    Hfont f = dialogFont();
    Canvas c(200, 60);
    selectFont(c.dc, f);
    // Measures with DT_CALCRECT in a rectangle of the given width and zero height, and returns the
    // rectangle drawText computes.
    auto calc = [&](const char16_t* s, uint32_t flags, int32_t width = 200) {
        Rect r{0, 0, width, 0};
        drawText(c.dc, s, -1, &r, flags | DT_CALCRECT);
        return r;
    };
    // "&&" shows one "&"; a single "&" only marks the next letter.
    EXPECT_EQ(calc(u"a&&b", DT_SINGLELINE).width(), calc(u"a&b", DT_SINGLELINE | DT_NOPREFIX).width());
    EXPECT_EQ(calc(u"&File", DT_SINGLELINE).width(), calc(u"File", DT_SINGLELINE | DT_NOPREFIX).width());
    // With prefixes off, the '&' is drawn and makes the text wider.
    EXPECT_GT(calc(u"&File", DT_SINGLELINE | DT_NOPREFIX).width(), calc(u"File", DT_SINGLELINE).width());
    EXPECT_EQ(c.ink(), Rect{}) << "measuring draws nothing";
    // The marked letter is underlined: ink reaches further down than without the mark.
    Rect r{0, 0, 200, 60};
    drawText(c.dc, u"&File", -1, &r, DT_SINGLELINE);
    Rect marked = c.ink();
    fillSolidRect(c.dc, Rect{0, 0, 200, 60}, kWhite);
    drawText(c.dc, u"File", -1, &r, DT_SINGLELINE);
    int32_t plainBottom = c.ink().bottom;
    // The underline under the marked F makes the ink end lower than plain "File".
    EXPECT_GT(marked.bottom, plainBottom);
    fillSolidRect(c.dc, Rect{0, 0, 200, 60}, kWhite);
    drawText(c.dc, u"&File", -1, &r, DT_SINGLELINE | DT_HIDEPREFIX);
    EXPECT_EQ(c.ink().bottom, plainBottom) << "a hidden mark is not underlined";
    // Line ends break lines unless the text is a single line.
    int32_t one = calc(u"a", 0).height();
    EXPECT_EQ(calc(u"a\r\nb", 0).height(), 2 * one);
    EXPECT_EQ(calc(u"a\r\nb", DT_SINGLELINE).height(), one);
    // Wrapping measures the lines within the width.
    Rect wrapped = calc(u"one two three four five six", DT_WORDBREAK, 60);
    EXPECT_LE(wrapped.width(), 60);
    // Six words in 60 pixels need at least three lines.
    EXPECT_GE(wrapped.height(), 3 * one);
    // A list of file name endings breaks after a space, never inside ".mkv" (Pango on its
    // own keeps " ." together and so broke the word where the line was full): wrapped, it
    // looks exactly like the list with the line end put in by hand.
    {
        // The width fits "(.avi, .flv, .mk" plus one pixel, so ".mkv" cannot fit on the first line
        // and must move whole to the second.
        int32_t width = calc(u"(.avi, .flv, .mk", DT_SINGLELINE | DT_NOPREFIX).width() + 1;
        auto picture = [&](const char16_t* s, uint32_t flags) {
            Canvas p(200, 60);
            selectFont(p.dc, f);
            Rect r{0, 0, width, 60};
            drawText(p.dc, s, -1, &r, flags);
            std::vector<uint32_t> pixels;
            for (int32_t y = 0; y < 60; ++y)
                for (int32_t x = 0; x < 200; ++x)
                    pixels.push_back(getPixel(p.dc, x, y));
            return pixels;
        };
        // Compares every pixel of the wrapped list with the same list broken by hand after
        // ".flv,".
        EXPECT_TRUE(picture(u"(.avi, .flv, .mkv, mov)", DT_WORDBREAK) ==
                    picture(u"(.avi, .flv,\n.mkv, mov)", 0));
        EXPECT_EQ(calc(u"(.avi, .flv, .mkv, mov)", DT_WORDBREAK, width).height(), 2 * one);
    }
    // The mark of a shortcut letter stays on its letter behind the break marks.
    Rect a{0, 0, 200, 60};
    fillSolidRect(c.dc, a, kWhite);
    // Wrapped text with a marked 'c' must still underline it, so its ink reaches lower than the
    // same text drawn without prefixes.
    drawText(c.dc, u"a b &c", -1, &a, DT_WORDBREAK);
    Rect markedWrapped = c.ink();
    fillSolidRect(c.dc, a, kWhite);
    drawText(c.dc, u"a b c", -1, &a, DT_WORDBREAK | DT_NOPREFIX);
    EXPECT_GT(markedWrapped.bottom, c.ink().bottom);
    fillSolidRect(c.dc, a, kWhite);
    drawText(c.dc, u"a b &c", -1, &a, DT_WORDBREAK);
    int32_t underlineLeft = 200;
    for (int32_t x = 0; x < 200; ++x)
        if (getPixel(c.dc, x, markedWrapped.bottom - 1) != kWhite) underlineLeft = std::min(underlineLeft, x);
    EXPECT_GE(underlineLeft, calc(u"a b ", DT_SINGLELINE).width() - 1) << "under the c, not the space";
    Size sz;
    EXPECT_TRUE(getTextExtentPoint(c.dc, u"Hello", -1, &sz));
    // getTextExtentPoint agrees with drawText's measured width and with a single line's height.
    EXPECT_EQ(sz.cx, calc(u"Hello", DT_SINGLELINE | DT_NOPREFIX).width());
    EXPECT_EQ(sz.cy, one);
    // Empty text has zero width but still the height of a line.
    EXPECT_TRUE(getTextExtentPoint(c.dc, u"", 0, &sz));
    EXPECT_EQ(sz.cx, 0);
    EXPECT_GT(sz.cy, 0);
    deleteFont(f);
}

TEST(PlatformGdi, ColoursAndBackgroundModeOfText) {
    Hfont f = dialogFont(-20, FW_BOLD);
    Canvas c(120, 40);
    selectFont(c.dc, f);
    setTextColor(c.dc, rgb(255, 0, 0));
    setBkColor(c.dc, rgb(0, 0, 255));
    EXPECT_EQ(setBkMode(c.dc, OPAQUE), OPAQUE);
    // The bold 20-pixel text starts at x = 10, and its vertical strokes give pixels of exactly the
    // text colour.
    textOut(c.dc, 10, 5, u"IIII", -1);
    bool red = false, blue = false;
    for (int32_t x = 0; x < 120; ++x)
        for (int32_t y = 0; y < 40; ++y) {
            red |= getPixel(c.dc, x, y) == rgb(255, 0, 0);
            blue |= getPixel(c.dc, x, y) == rgb(0, 0, 255);
        }
    EXPECT_TRUE(red);
    EXPECT_TRUE(blue) << "an opaque background fills the text's cell";
    // (5, 20) lies left of the text start at x = 10, outside the opaque cell, so it stays white.
    EXPECT_EQ(getPixel(c.dc, 5, 20), kWhite);
    deleteFont(f);
}

TEST(PlatformGdi, FontsFollowTheirLogicalRecord) {
    Canvas c(10, 10);
    Hfont small = dialogFont(-10), big = dialogFont(-20), bold = dialogFont(-20, FW_BOLD);
    Size a, b, d;
    selectFont(c.dc, small);
    getTextExtentPoint(c.dc, u"Kinoptic", -1, &a);
    selectFont(c.dc, big);
    getTextExtentPoint(c.dc, u"Kinoptic", -1, &b);
    selectFont(c.dc, bold);
    getTextExtentPoint(c.dc, u"Kinoptic", -1, &d);
    // Going from height 10 to 20 must widen the text by more than half, and bold must widen it
    // further.
    EXPECT_GT(b.cx, a.cx * 3 / 2);
    EXPECT_GT(b.cy, a.cy);
    EXPECT_GT(d.cx, b.cx);
    TextMetrics tm;
    EXPECT_TRUE(getTextMetrics(c.dc, &tm));
    // The height is the sum of ascent and descent and is at least the 20 pixels asked for.
    EXPECT_EQ(tm.height, tm.ascent + tm.descent);
    EXPECT_GE(tm.height, 20);
    LogFont back;
    // getLogFont returns the record the font was made from: height, weight and face.
    EXPECT_TRUE(getLogFont(bold, &back));
    EXPECT_EQ(back.height, -20);
    EXPECT_EQ(back.weight, FW_BOLD);
    EXPECT_EQ(std::u16string(back.faceName), kDialogFace);
    Hfont pt = createPointFont(90, kDialogFace); // 9 points at 96 DPI
    ASSERT_TRUE(getLogFont(pt, &back));
    // 9 points at 96 DPI is 9 * 96 / 72 = 12 pixels, stored as a negative height.
    EXPECT_EQ(back.height, -12);
    // Underline and strike-out add lines to the glyphs.
    LogFont lf;
    ASSERT_TRUE(getLogFont(big, &lf));
    lf.underline = 1;
    Hfont under = createFontIndirect(lf);
    lf.underline = 0;
    lf.strikeOut = 1;
    Hfont struck = createFontIndirect(lf);
    auto inkOf = [](Hfont font) {
        Canvas k(120, 40);
        selectFont(k.dc, font);
        textOut(k.dc, 2, 2, u"mmmm", -1);
        return k.ink();
    };
    Rect plain = inkOf(big), u = inkOf(under), st = inkOf(struck);
    // Underline adds ink below the glyphs; strike-out crosses them within their height, so the
    // bottom stays the same.
    EXPECT_GT(u.bottom, plain.bottom);
    EXPECT_EQ(st.bottom, plain.bottom);
    EXPECT_GT(st.width(), plain.width() - 1);
    Canvas line(120, 40); // a strike-out line crosses the gaps between the letters
    selectFont(line.dc, struck);
    textOut(line.dc, 2, 2, u"i i", -1);
    Canvas gaps(120, 40);
    selectFont(gaps.dc, big);
    textOut(gaps.dc, 2, 2, u"i i", -1);
    int darkLine = 0, darkGaps = 0;
    for (int32_t x = 0; x < 120; ++x)
        for (int32_t y = 0; y < 40; ++y) {
            darkLine += getPixel(line.dc, x, y) != kWhite;
            darkGaps += getPixel(gaps.dc, x, y) != kWhite;
        }
    // The strike-out line also fills the gaps between the letters, so it adds dark pixels.
    EXPECT_GT(darkLine, darkGaps);
    for (Hfont x : {small, big, bold, pt, under, struck})
        deleteFont(x);
    deleteFont(stockFont()); // never freed
    // The stock font still works after the delete call.
    selectFont(c.dc, stockFont());
    EXPECT_TRUE(getTextMetrics(c.dc, &tm));
}

TEST(PlatformGdi, SystemColours) {
    EXPECT_EQ(getSysColor(COLOR_BTNFACE), rgb(240, 240, 240));
    EXPECT_EQ(getSysColor(COLOR_WINDOW), rgb(255, 255, 255));
    EXPECT_EQ(getSysColor(COLOR_WINDOWTEXT), rgb(0, 0, 0));
    // An unknown index gives 0.
    EXPECT_EQ(getSysColor(999), 0u);
}

// Plain clipping also keeps a cut text inside its rectangle; an ellipsis shows as the
// "…" glyph at the end: nothing but three dots on the baseline where the text stops.
TEST(PlatformGdi, EndEllipsisEndsInTheEllipsisGlyph) {
    Hfont f = dialogFont();
    const char16_t* text = u"A rather long text that cannot fit";
    const int32_t W = 140, H = 24;
    auto draw = [&](Canvas& c, const char16_t* s, uint32_t flags, int32_t width) {
        selectFont(c.dc, f);
        setBkMode(c.dc, TRANSPARENT);
        Rect r{0, 0, width, H};
        EXPECT_GT(drawText(c.dc, s, -1, &r, flags), 0);
        return c.ink();
    };
    // Rows holding ink within columns [left, right).
    auto inkRows = [&](const Canvas& c, int32_t left, int32_t right) {
        // Starts with top H and bottom 0, so a column range with no ink gives an empty span.
        Rect rows{0, H, 0, 0};
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = left; x < right; ++x)
                if (getPixel(c.dc, x, y) != kWhite) {
                    rows.top = std::min(rows.top, y);
                    rows.bottom = std::max(rows.bottom, y + 1);
                }
        return rows;
    };
    // Separate runs of columns with dark ink within [left, right).
    auto darkRuns = [&](const Canvas& c, int32_t left, int32_t right) {
        int runs = 0;
        bool inRun = false;
        for (int32_t x = left; x < right; ++x) {
            bool dark = false;
            for (int32_t y = 0; y < H; ++y)
                dark |= (getPixel(c.dc, x, y) & 0xFF) < 128;
            if (dark && !inRun) ++runs;
            inRun = dark;
        }
        return runs;
    };

    Canvas dotsAlone(W, H);
    Rect dots = draw(dotsAlone, u"\u2026", DT_SINGLELINE | DT_NOPREFIX, W);
    ASSERT_FALSE(dots.isEmpty());
    // The ellipsis drawn alone is under 5 rows tall and shows three separate dark runs, the
    // reference for the tail below.
    ASSERT_LT(dots.height(), 5) << "the glyph is a row of dots";
    ASSERT_EQ(darkRuns(dotsAlone, 0, W), 3);

    Canvas cut(W, H);
    Rect e = draw(cut, text, DT_SINGLELINE | DT_END_ELLIPSIS, 80);
    ASSERT_FALSE(e.isEmpty());
    EXPECT_LE(e.right, 80);
    // Steps back the glyph's width from the right end of the ink, so [tailLeft, right) is where
    // only the dots should be.
    int32_t tailLeft = e.right - dots.width();
    Rect tail = inkRows(cut, tailLeft, e.right);
    // The tail's ink rows must lie within one pixel of the rows the dots take up alone.
    EXPECT_GE(tail.top, dots.top - 1) << "only the dots end the text";
    EXPECT_LE(tail.bottom, dots.bottom + 1);
    EXPECT_EQ(darkRuns(cut, tailLeft, e.right), 3);
    // Rows left of the tail reach more than three dot heights, which shows letters there.
    EXPECT_GT(inkRows(cut, 0, tailLeft).height(), 3 * dots.height()) << "letters come before the dots";

    // The same text merely clipped has letters where the dots would be.
    Canvas clipped(W, H);
    Rect k = draw(clipped, text, DT_SINGLELINE, 80);
    EXPECT_LE(k.right, 80);
    // With plain clipping, letters reach into the same columns above where the dots would start.
    EXPECT_LT(inkRows(clipped, tailLeft, e.right).top, dots.top - 2);

    // A text that fits is left whole: the flag changes nothing.
    Canvas shortWith(W, H), shortWithout(W, H);
    // Both the ink boxes and then every pixel must match.
    EXPECT_EQ(draw(shortWith, u"Fits", DT_SINGLELINE | DT_END_ELLIPSIS, 80),
              draw(shortWithout, u"Fits", DT_SINGLELINE, 80));
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            ASSERT_EQ(getPixel(shortWith.dc, x, y), getPixel(shortWithout.dc, x, y)) << x << "," << y;
    deleteFont(f);
}

namespace {
// Reads the whole file in 4096-byte chunks; a file that cannot be opened gives an empty vector,
// which the caller asserts against.
std::vector<uint8_t> fileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            bytes.insert(bytes.end(), buf, buf + n);
        std::fclose(f);
    }
    return bytes;
}
} // namespace

TEST(PlatformGdi, JpegPicturesDecodeAndBadDataIsRefused) {
    // KN_IMAGES_DIR is a string literal, joined with the file name at compile time.
    std::vector<uint8_t> banner = fileBytes(KN_IMAGES_DIR "/banner.jpg");
    ASSERT_FALSE(banner.empty());
    Size extent;
    std::vector<uint32_t> argb;
    ASSERT_TRUE(decodeJpeg(banner.data(), banner.size(), &extent, &argb));
    EXPECT_EQ(extent.cx, 336);
    EXPECT_EQ(extent.cy, 72);
    ASSERT_EQ(argb.size(), size_t(336 * 72));
    bool opaque = true, varied = false;
    for (uint32_t p : argb) {
        // Every decoded pixel must have 0xFF in its top byte, the alpha.
        opaque &= (p >> 24) == 0xFF;
        varied |= p != argb[0];
    }
    EXPECT_TRUE(opaque);
    EXPECT_TRUE(varied) << "a picture, not a flat fill";

    // Cut short inside its pixels, a picture still shows (the rest grey); cut inside its
    // header, or not a JPEG at all, or too large for the caller, it is refused.
    std::vector<uint8_t> png = fileBytes(KN_IMAGES_DIR "/icon16.png");
    std::vector<uint8_t> noise(2000);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = uint8_t(i * 37 + 11);
    // The first two bytes only, the first 100 bytes, and two thirds of the file, matching the
    // cases below.
    std::vector<uint8_t> startOnly(banner.begin(), banner.begin() + 2);
    std::vector<uint8_t> headerCut(banner.begin(), banner.begin() + 100);
    std::vector<uint8_t> pixelsCut(banner.begin(), banner.begin() + std::ptrdiff_t(banner.size() * 2 / 3));
    struct Case {
        const char* what;
        const std::vector<uint8_t>* bytes;
        int32_t maxSide;
        bool decodes;
    } cases[] = {
        {"pixels cut short", &pixelsCut, 4096, true},
        {"larger than allowed", &banner, 100, false},
        {"header cut short", &headerCut, 4096, false},
        {"only the start marker", &startOnly, 4096, false},
        {"a PNG", &png, 4096, false},
        {"noise", &noise, 4096, false},
    };
    for (const Case& c : cases) {
        // Five dummy entries, so a refusal must clear the output vector.
        argb.assign(5, 1);
        bool decoded = decodeJpeg(c.bytes->data(), c.bytes->size(), &extent, &argb, c.maxSide);
        EXPECT_EQ(decoded, c.decodes) << c.what;
        if (decoded) {
            // A picture cut short still keeps its full 336 x 72 size.
            EXPECT_EQ(argb.size(), size_t(336 * 72)) << c.what;
        } else {
            EXPECT_TRUE(argb.empty()) << c.what;
            // A refusal also resets the extent to zero.
            EXPECT_EQ(extent.cx, 0) << c.what;
        }
    }
    // Null data or a null output vector is refused.
    EXPECT_FALSE(decodeJpeg(nullptr, 0, &extent, &argb));
    EXPECT_FALSE(decodeJpeg(banner.data(), banner.size(), &extent, nullptr));
}

// ---- Drawing on a scaled screen ----------------------------------------------------------

namespace {

// A back buffer as a window has it on a screen of scale `k`: `w` x `h` of the drawing's
// pixels, k times as many of its own, white.
struct ScaledBuffer {
    cairo_surface_t* surface;
    Hdc dc;
    double k;
    ScaledBuffer(int32_t w, int32_t h, double scale) : k(scale) {
        // RGB24 still takes 4 bytes per pixel with the top byte unused, so at() masks it off; the
        // surface is k times the drawing's size.
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int32_t(w * k), int32_t(h * k));
        // With the device scale, one drawing unit covers k buffer pixels in each direction.
        cairo_surface_set_device_scale(surface, k, k);
        dc = createSurfaceDc(surface, Point{}, nullptr);
        fillSolidRect(dc, Rect{0, 0, w, h}, kWhite);
    }
    ~ScaledBuffer() {
        deleteSurfaceDc(dc);
        cairo_surface_destroy(surface);
    }
    // The buffer's own pixel, 0x00RRGGBB.
    uint32_t at(int32_t x, int32_t y) {
        // Flushes so that Cairo's pending drawing is in memory before the data is read.
        cairo_surface_flush(surface);
        // Rows are stride bytes apart, which may exceed width times 4.
        const uint8_t* row = cairo_image_surface_get_data(surface) + ptrdiff_t(y) * cairo_image_surface_get_stride(surface);
        uint32_t v;
        std::memcpy(&v, row + x * 4, 4);
        return v & 0xFFFFFF;
    }
    // Rows of the buffer's own pixels that hold anything but white.
    int32_t inkRows() {
        int32_t rows = 0;
        for (int32_t y = 0; y < cairo_image_surface_get_height(surface); ++y)
            for (int32_t x = 0; x < cairo_image_surface_get_width(surface); ++x)
                if (at(x, y) != 0xFFFFFF) {
                    // Counts a row once at its first non-white pixel, then moves on.
                    ++rows;
                    break;
                }
        return rows;
    }
};

} // namespace

TEST(PlatformGdi, FillsOnAScaledBufferCoverTheirPixelsTimesTheScale) {
    ScaledBuffer b(20, 10, 2.0);
    Rect box;
    getClipBox(b.dc, &box);
    EXPECT_EQ(box, (Rect{0, 0, 20, 10})); // the context speaks the drawing's pixels
    // Drawing rectangle [1, 3) covers buffer pixels [2, 6) at scale 2, so buffer pixels 1 and 6
    // stay white while 2 and 5 are black.
    fillSolidRect(b.dc, Rect{1, 1, 3, 3}, kBlack);
    EXPECT_EQ(b.at(1, 1), 0xFFFFFFu);
    EXPECT_EQ(b.at(2, 2), 0u);
    EXPECT_EQ(b.at(5, 5), 0u);
    EXPECT_EQ(b.at(6, 6), 0xFFFFFFu);
    // getPixel reads in drawing pixels: (2, 2) is inside the fill, (3, 3) is outside.
    EXPECT_EQ(getPixel(b.dc, 2, 2), kBlack);
    EXPECT_EQ(getPixel(b.dc, 3, 3), kWhite);
}

TEST(PlatformGdi, BlitsOntoAScaledBufferStaySharpOrAreScaledWhole) {
    // A bitmap made for the scaled context has its resolution: a line one drawing pixel
    // high lands on exactly two rows of the buffer, black, with white around.
    ScaledBuffer b(20, 10, 2.0);
    Hdc mem = createCompatibleDc(b.dc);
    // The size is reported in drawing pixels, 10 x 5.
    Hbitmap bmp = createCompatibleBitmap(b.dc, 10, 5);
    ASSERT_NE(bmp, nullptr);
    Size size;
    ASSERT_TRUE(getBitmapSize(bmp, &size));
    EXPECT_EQ(size.cx, 10);
    EXPECT_EQ(size.cy, 5);
    selectBitmap(mem, bmp);
    fillSolidRect(mem, Rect{0, 0, 10, 5}, kWhite);
    // Drawing row 2 becomes buffer rows 4 and 5, so rows 3 and 6 stay white.
    fillSolidRect(mem, Rect{0, 2, 10, 3}, kBlack);
    EXPECT_TRUE(bitBlt(b.dc, 0, 0, 10, 5, mem, 0, 0, SRCCOPY));
    EXPECT_EQ(b.at(4, 3), 0xFFFFFFu);
    EXPECT_EQ(b.at(4, 4), 0u);
    EXPECT_EQ(b.at(4, 5), 0u);
    EXPECT_EQ(b.at(4, 6), 0xFFFFFFu);
    deleteDc(mem);
    deleteBitmap(bmp);

    // A picture of plain pixels is drawn at its size in the drawing's pixels, which is
    // twice its own, with no pale seam along its edges.
    ScaledBuffer c(20, 10, 2.0);
    void* bits = nullptr;
    Hbitmap pic = createDibSection(4, -4, &bits);
    ASSERT_NE(pic, nullptr);
    // Each 32-bit pixel is 0x000000FF, which the buffer gives back unchanged as 0xFF.
    std::fill_n(static_cast<uint32_t*>(bits), 16, 0x000000FFu);
    Hdc src = createCompatibleDc(nullptr);
    selectBitmap(src, pic);
    // The 4x4 picture at (2, 2) covers drawing pixels 2 to 6, which are buffer pixels 4 to 12, so
    // (3, 3) and (12, 12) stay white.
    EXPECT_TRUE(bitBlt(c.dc, 2, 2, 4, 4, src, 0, 0, SRCCOPY));
    EXPECT_EQ(c.at(3, 3), 0xFFFFFFu);
    EXPECT_EQ(c.at(4, 4), 0xFFu);
    EXPECT_EQ(c.at(11, 11), 0xFFu);
    EXPECT_EQ(c.at(12, 12), 0xFFFFFFu);
    deleteDc(src);
    deleteBitmap(pic);
}

TEST(PlatformGdi, TextOnAScaledBufferIsDrawnAtTheBuffersResolution) {
    // The same text at scale 1 and 2: at 2 its glyphs take about twice as many of the
    // buffer's rows, drawn from the font at that size.
    Hfont font = dialogFont(-13);
    auto rows = [&](double k) {
        ScaledBuffer b(80, 20, k);
        selectFont(b.dc, font);
        setBkMode(b.dc, TRANSPARENT);
        Rect r{0, 0, 80, 20};
        // The same text at the same drawing size at both scales; only the buffer's resolution
        // differs.
        drawText(b.dc, u"Hxg", -1, &r, DT_LEFT | DT_TOP | DT_SINGLELINE);
        return b.inkRows();
    };
    // At scale 1 the text must take more than 5 rows; at scale 2 it must take about twice as many,
    // within 3 rows.
    int32_t one = rows(1.0), two = rows(2.0);
    ASSERT_GT(one, 5);
    EXPECT_NEAR(two, 2 * one, 3);
    deleteFont(font);
}
