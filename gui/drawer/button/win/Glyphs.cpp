/*
 * Maps each glyph name to a painter that draws into a Box, a square of even side that paint places
 * inside the rectangle; find looks a name up by a linear scan of kGlyphs. Swatch names take a
 * separate path: swatchColor parses "#Color-" followed by six digits, swatchName builds such a
 * name, and paint tests for a swatch before it consults the glyph table. Box clips every run to
 * its square, so painters may compute offsets that fall partly outside it.
 */
#include "gui/drawer/button/win/Glyphs.h"

#include <algorithm>
#include <string_view>

#include "gui/drawer/Pixels.h"

namespace s::gui::drawer::button::win {

namespace {

// The square a glyph is drawn in: origin and even side.
struct Box {
    plat::gdi::Hdc dc;
    // x and y are the square's top-left corner on the device; painters give offsets from 0 to s -
    // 1.
    int32_t x, y, s;
    uint32_t c;

    void dot(int32_t dx, int32_t dy) const { run(dx, dy, 2, 2); }
    // Everything stays inside the glyph's square.
    void run(int32_t dx, int32_t dy, int32_t w, int32_t h) const {
        // Clipping example: with s 10, run(-1, 8, 2, 4) fills only column 0, rows 8 and 9; a run
        // lying wholly outside gets an empty size and draws nothing.
        int32_t x0 = std::max(dx, 0), y0 = std::max(dy, 0);
        int32_t x1 = std::min(dx + w, s), y1 = std::min(dy + h, s);
        fillBox(dc, x + x0, y + y0, x1 - x0, y1 - y0, c);
    }
    // A diagonal of squares from (dx0, dy0), one pixel per step, `n` squares.
    void diagonal(int32_t dx0, int32_t dy0, int32_t stepX, int32_t stepY, int32_t n) const {
        // Steps of one pixel make consecutive 2 x 2 dots overlap, giving a line two pixels thick;
        // n of 0 or less draws nothing.
        for (int32_t i = 0; i < n; ++i)
            dot(dx0 + i * stepX, dy0 + i * stepY);
    }
    // A triangle pointing right (dir 0), left (1), down (2) or up (3), `depth` steps deep,
    // its base at `base` (along the pointing axis), centred on the other axis.
    void arrow(int32_t dir, int32_t base, int32_t depth) const {
        // mid is the upper of the two middle pixels, so a 2 x 2 dot placed at mid is centred on
        // the even side.
        int32_t mid = s / 2 - 1;
        for (int32_t i = 0; i < depth; ++i) {
            int32_t along = dir == 0 || dir == 2 ? base + i : base - i;
            // The spread shrinks to 0 at the tip; depth 3 pointing right from base 2 puts dots at
            // x 2 with spread 2, x 3 with spread 1, and x 4 with spread 0.
            int32_t spread = depth - 1 - i;
            if (dir < 2) {
                dot(along, mid - spread);
                dot(along, mid + spread);
            } else {
                dot(mid - spread, along);
                dot(mid + spread, along);
            }
        }
    }
    void solidArrow(int32_t dir, int32_t base, int32_t depth) const {
        int32_t mid = s / 2 - 1;
        for (int32_t i = 0; i < depth; ++i) {
            int32_t along = dir == 0 || dir == 2 ? base + i : base - i;
            int32_t spread = depth - 1 - i;
            // Unlike arrow, each step fills the whole span between the two edge dots, 2 * spread +
            // 2 pixels long.
            if (dir < 2)
                run(along, mid - spread, 2, 2 * spread + 2);
            else
                run(mid - spread, along, 2 * spread + 2, 2);
        }
    }
    void frame(int32_t inset) const {
        // The outline is one pixel thick and inset by `inset` on every side; inset 0 traces the
        // square's edge.
        int32_t n = s - 2 * inset;
        run(inset, inset, n, 1);
        run(inset, s - 1 - inset, n, 1);
        run(inset, inset, 1, n);
        run(s - 1 - inset, inset, 1, n);
    }
    // Both bars are two pixels thick and span the square less `inset` at each end.
    void hbar(int32_t dy, int32_t inset) const { run(inset, dy, s - 2 * inset, 2); }
    void vbar(int32_t dx, int32_t inset) const { run(dx, inset, 2, s - 2 * inset); }
};

using Painter = void (*)(const Box&);

struct Entry {
    std::u16string_view name;
    Painter paint;
};

int32_t depthOf(const Box& b) {
    // Half the side minus one, at least 1; for example, s 12 gives 5.
    return std::max(1, b.s / 2 - 1);
}

// find returns the first matching name. The bare "#Color-" entry is drawn from this table, because
// a name with six digits after the prefix is caught by swatchColor first.
const Entry kGlyphs[] = {
    {u"#Check",
     [](const Box& b) {
         int32_t n = std::max(1, b.s / 3);
         b.diagonal(0, b.s / 2 - 1, 1, 1, n);
         // With s 12: n is 4, the first stroke runs from (0, 5) down to (3, 8), and the second
         // starts at (4, 7) and rises 7 dots to (10, 1).
         b.diagonal(n, b.s / 2 - 1 + n - 2, 1, -1, b.s - n - 1);
     }},
    {u"#Color-",
     [](const Box& b) {
         b.frame(0);
         b.run(2, 2, b.s / 2 - 2, b.s / 2 - 2);
         b.hbar(b.s - 4, 2);
     }},
    {u"#Down", [](const Box& b) { b.arrow(2, (b.s - depthOf(b)) / 2, depthOf(b)); }},
    {u"#FitToWindow",
     [](const Box& b) {
         b.frame(0);
         b.frame(b.s / 4);
     }},
    {u"#FitWindow",
     [](const Box& b) {
         b.frame(b.s / 4);
         b.diagonal(0, 0, 1, 1, b.s / 4);
         b.diagonal(b.s - 2, b.s - 2, -1, -1, b.s / 4);
     }},
    {u"#KeepRatio",
     [](const Box& b) {
         b.run(0, b.s / 4, b.s, 1);
         b.run(0, b.s - b.s / 4 - 1, b.s, 1);
         b.run(0, b.s / 4, 1, b.s / 2);
         b.run(b.s - 1, b.s / 4, 1, b.s / 2);
     }},
    {u"#Left", [](const Box& b) { b.arrow(1, b.s - 2 - (b.s - depthOf(b)) / 2, depthOf(b)); }},
    {u"#LeftLeft",
     [](const Box& b) {
         // d is half the normal depth, and the two arrows' bases sit 6 pixels apart.
         int32_t d = std::max(1, depthOf(b) / 2);
         b.arrow(1, b.s / 2 - 4 + d, d);
         b.arrow(1, b.s / 2 + 2 + d, d);
     }},
    {u"#Minus", [](const Box& b) { b.hbar(b.s / 2 - 1, 1); }},
    {u"#Mute",
     [](const Box& b) {
         b.run(0, b.s / 3, b.s / 4, b.s / 3);
         b.diagonal(b.s / 2, b.s / 4, 1, 1, b.s / 2 - 1);
         b.diagonal(b.s - 2, b.s / 4, -1, 1, b.s / 2 - 1);
     }},
    {u"#Next",
     [](const Box& b) {
         b.solidArrow(0, 1, depthOf(b) - 1);
         b.vbar(b.s - 3, 1);
     }},
    {u"#OnTop",
     [](const Box& b) {
         b.hbar(0, 0);
         b.arrow(3, b.s - 2, depthOf(b) - 1);
         b.vbar(b.s / 2 - 1, 3);
     }},
    {u"#Palm",
     [](const Box& b) {
         // Fingers are 2 pixels wide and 3 apart; the loop stops once a whole finger no longer
         // fits.
         for (int32_t i = 0; i + 2 <= b.s; i += 3)
             b.run(i, 0, 2, b.s * 2 / 3);
         b.run(0, b.s / 2, b.s, b.s / 2);
     }},
    {u"#Pause",
     [](const Box& b) {
         b.vbar(b.s / 4 - 1, 1);
         b.vbar(b.s - b.s / 4 - 1, 1);
     }},
    {u"#Play", [](const Box& b) { b.solidArrow(0, (b.s - depthOf(b)) / 2, depthOf(b)); }},
    {u"#Plus",
     [](const Box& b) {
         b.hbar(b.s / 2 - 1, 1);
         b.vbar(b.s / 2 - 1, 1);
     }},
    {u"#PlusMinus",
     [](const Box& b) {
         int32_t h = b.s / 2;
         b.run(1, h / 2 - 1, b.s - 2, 2);
         b.run(b.s / 2 - 1, 0, 2, h);
         b.hbar(b.s - 2, 1);
     }},
    {u"#Prev",
     [](const Box& b) {
         b.vbar(1, 1);
         b.solidArrow(1, b.s - 2, depthOf(b) - 1);
     }},
    {u"#Resizer",
     [](const Box& b) {
         // Row i holds i + 1 dots spaced 3 pixels apart and aligned to the right edge, with rows 3
         // apart ending at the bottom, giving a staircase of 1, 2 and 3 dots.
         for (int32_t i = 0; i < 3; ++i)
             for (int32_t j = 0; j <= i; ++j)
                 b.dot(b.s - 2 - j * 3, b.s - 2 - (2 - i) * 3);
     }},
    {u"#Right", [](const Box& b) { b.arrow(0, (b.s - depthOf(b)) / 2 - 1, depthOf(b)); }},
    {u"#RightRight",
     [](const Box& b) {
         int32_t d = std::max(1, depthOf(b) / 2);
         b.arrow(0, b.s / 2 - 4 - d + 1, d);
         b.arrow(0, b.s / 2 + 2 - d + 1, d);
     }},
    {u"#Speaker",
     [](const Box& b) {
         b.run(0, b.s / 3, b.s / 4, b.s / 3);
         b.solidArrow(1, b.s / 2, b.s / 4);
     }},
    {u"#Stop", [](const Box& b) { b.run(1, 1, b.s - 2, b.s - 2); }},
    {u"#ThumbLineH",
     [](const Box& b) {
         // Three one-pixel lines, 3 pixels apart, across the middle half of the square.
         for (int32_t dy : {-3, 0, 3})
             b.run(b.s / 4, b.s / 2 - 1 + dy, b.s / 2, 1);
     }},
    {u"#ThumbLineV",
     [](const Box& b) {
         for (int32_t dx : {-3, 0, 3})
             b.run(b.s / 2 - 1 + dx, b.s / 4, 1, b.s / 2);
     }},
    {u"#Transform",
     [](const Box& b) {
         b.frame(0);
         b.diagonal(0, 0, 1, 1, b.s - 1);
     }},
    {u"#TreeClosed",
     [](const Box& b) {
         b.frame(0);
         b.run(2, b.s / 2 - 1, b.s - 4, 1);
         b.run(b.s / 2 - 1, 2, 1, b.s - 4);
     }},
    {u"#TreeOpen",
     [](const Box& b) {
         b.frame(0);
         b.run(2, b.s / 2 - 1, b.s - 4, 1);
     }},
    {u"#TurnLeft",
     [](const Box& b) {
         b.run(b.s / 4, b.s / 4, b.s / 2, 2);
         b.run(b.s - b.s / 4 - 2, b.s / 4, 2, b.s / 2);
         b.arrow(1, b.s / 4, std::max(1, b.s / 4));
     }},
    {u"#TurnRight",
     [](const Box& b) {
         b.run(b.s / 4, b.s / 4, b.s / 2, 2);
         b.run(b.s / 4, b.s / 4, 2, b.s / 2);
         b.arrow(0, b.s - b.s / 4 - 1, std::max(1, b.s / 4));
     }},
    {u"#Up", [](const Box& b) { b.arrow(3, b.s - 2 - (b.s - depthOf(b)) / 2 + 1, depthOf(b)); }},
    {u"#X",
     [](const Box& b) {
         b.diagonal(0, 0, 1, 1, b.s - 1);
         b.diagonal(b.s - 2, 0, -1, 1, b.s - 1);
     }},
};

const Entry* find(const char16_t* name) {
    // Every glyph name starts with '#', so any other caption is rejected before the scan.
    if (!name || name[0] != u'#') return nullptr;
    std::u16string_view n(name);
    for (const Entry& e : kGlyphs)
        if (e.name == n) return &e;
    return nullptr;
}

} // namespace

bool Glyphs::isKnown(const char16_t* name) {
    return find(name) != nullptr;
}

namespace {

constexpr std::u16string_view kSwatchPrefix = u"#Color-";

int32_t hexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

} // namespace

bool Glyphs::swatchColor(const char16_t* name, uint32_t* color) {
    if (!name) return false;
    std::u16string_view n(name);
    // The name must be the prefix plus exactly six characters: "#Color-FF8000" passes, while
    // "#Color-FF80" fails on its length.
    if (n.size() != kSwatchPrefix.size() + 6 || n.substr(0, kSwatchPrefix.size()) != kSwatchPrefix)
        return false;
    uint32_t rgb = 0;
    for (char16_t c : n.substr(kSwatchPrefix.size())) {
        int32_t d = hexDigit(c);
        if (d < 0) return false;
        // Each digit shifts in four bits, so six digits fill 24 bits with red in the top byte.
        rgb = rgb << 4 | uint32_t(d);
    }
    if (color) *color = plat::rgb(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
    return true;
}

std::u16string Glyphs::swatchName(uint8_t r, uint8_t g, uint8_t b) {
    // The digits are upper case, so swatchName(255, 128, 0) gives "#Color-FF8000", which
    // swatchColor reads back.
    static const char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string out(kSwatchPrefix);
    for (uint8_t v : {r, g, b}) {
        out += kHex[v >> 4];
        out += kHex[v & 15];
    }
    return out;
}

bool Glyphs::paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   const char16_t* name, uint32_t color) {
    uint32_t swatch = 0;
    if (swatchColor(name, &swatch)) {
        // A swatch uses the rectangle shrunk by one pixel on each side: a fill in `color`, then
        // the swatch colour one pixel further in, which leaves a one-pixel frame.
        int32_t w = right - left - 2, h = bottom - top - 2;
        // The result is true even when the rectangle is too small to draw anything, because the
        // name is still a swatch.
        if (w < 2 || h < 2) return true;
        fillBox(dc, left + 1, top + 1, w, h, color);
        if (w > 2 && h > 2) fillBox(dc, left + 2, top + 2, w - 2, h - 2, swatch);
        return true;
    }
    const Entry* e = find(name);
    if (!e) return false;
    int32_t w = right - left - 2, h = bottom - top - 2;
    // "& ~1" rounds down to an even number; a 20 x 15 rectangle gives w 18, h 13 and side 12, with
    // the square placed at left + 4, top + 1.
    int32_t side = std::min(w, h) & ~1;
    // A known name with no room still returns true and draws nothing.
    if (side < 2) return true;
    Box b{dc, left + 1 + (w - side) / 2, top + 1 + (h - side) / 2, side, color};
    e->paint(b);
    return true;
}

} // namespace s::gui::drawer::button::win
