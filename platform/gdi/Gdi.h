#pragma once
// Device contexts and what draws through them: solid fills, clipping, straight blits,
// fonts and text, regions, 32-bit bitmaps, and the system colours.
//
// A device context draws into a cairo image surface: a window's back buffer (made by the
// window module) or the bitmap selected into a memory context. Its coordinates are the
// window's client coordinates (or the bitmap's pixels), and every drawing call is cut
// to the context's clip region. Text is laid out and shaped by Pango, so every script
// shows, right-to-left ones included. Numbers of flags, modes and colour indexes are
// those of the original platform, because the toolkit's tables use them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdi/Types.h"

namespace plat::gdi {

struct DcObject;
struct FontObject;
struct RegionObject;
struct BitmapObject;
using Hdc = DcObject*;
using Hfont = FontObject*;
using Hrgn = RegionObject*;
using Hbitmap = BitmapObject*;

// ---- Logical fonts ------------------------------------------------------------------

constexpr int32_t kFaceNameSize = 32;

// Height: negative for the character height in pixels (at 96 DPI), positive for the
// cell height (character height plus internal leading), 0 for the default size.
struct LogFont {
    int32_t height = 0;
    int32_t width = 0;
    int32_t escapement = 0;
    int32_t orientation = 0;
    int32_t weight = 400;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charSet = 1;
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 0;
    uint8_t pitchAndFamily = 0;
    char16_t faceName[kFaceNameSize] = {};
};

constexpr int32_t FW_NORMAL = 400;
constexpr int32_t FW_BOLD = 700;

struct TextMetrics {
    int32_t height = 0;
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t internalLeading = 0;
    int32_t externalLeading = 0;
    int32_t aveCharWidth = 0;
    int32_t maxCharWidth = 0;
    int32_t weight = 0;
};

// The face the dialog font names; it maps to the system's sans-serif face.
constexpr const char16_t* kDialogFace = u"MS Shell Dlg 2";

[[nodiscard]] Hfont createFontIndirect(const LogFont& logFont);
// A font of `tenthsOfPoint` / 10 points at 96 DPI (the height is negative pixels).
[[nodiscard]] Hfont createPointFont(int32_t tenthsOfPoint, const char16_t* faceName);
[[nodiscard]] bool getLogFont(Hfont font, LogFont* out);
void deleteFont(Hfont font);
// The dialog font at 8 points; never deleted.
Hfont stockFont();
// Glyphs of `text` that no installed font has (drawn as boxes). -1 for a null font.
int32_t unknownGlyphCount(Hfont font, const char16_t* text, int32_t length = -1);

// ---- Regions ------------------------------------------------------------------------

// Answers of the region calls.
constexpr int32_t RGN_ERROR = 0;
constexpr int32_t NULLREGION = 1;
constexpr int32_t SIMPLEREGION = 2;
constexpr int32_t COMPLEXREGION = 3;

// Combination modes.
constexpr int32_t RGN_AND = 1;
constexpr int32_t RGN_OR = 2;
constexpr int32_t RGN_XOR = 3;
constexpr int32_t RGN_DIFF = 4;
constexpr int32_t RGN_COPY = 5;

[[nodiscard]] Hrgn createRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
// A rectangle with corners rounded by an ellipse of `ellipseWidth` x `ellipseHeight`.
[[nodiscard]] Hrgn createRoundRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                      int32_t ellipseWidth, int32_t ellipseHeight);
// dest = a (mode) b; dest may be a or b. Returns the kind of the result.
int32_t combineRgn(Hrgn dest, Hrgn a, Hrgn b, int32_t mode);
int32_t getRgnBox(Hrgn rgn, Rect* box);
bool ptInRegion(Hrgn rgn, int32_t x, int32_t y);
int32_t offsetRgn(Hrgn rgn, int32_t dx, int32_t dy);
bool equalRgn(Hrgn a, Hrgn b);
// The region's rectangles, at most `capacity` of them; returns how many it has.
int32_t getRgnRects(Hrgn rgn, Rect* out, int32_t capacity);
void deleteRegion(Hrgn rgn);

// ---- Bitmaps ------------------------------------------------------------------------

// A 32-bit bitmap (blue, green, red, unused in memory). A positive height gives
// bottom-up rows: row y starts at bits + (height - 1 - y) * width * 4. A negative height
// gives top-down rows of -height rows.
[[nodiscard]] Hbitmap createDibSection(int32_t width, int32_t height, void** bits);
// A top-down 32-bit bitmap.
[[nodiscard]] Hbitmap createCompatibleBitmap(Hdc dc, int32_t width, int32_t height);
// How many of its surface's pixels one pixel of drawing on the context takes: the screen's
// scale for a window's context, 1 for a bitmap of plain pixels (and for none).
double getScale(Hdc dc);
bool getBitmapSize(Hbitmap bitmap, Size* out);
void* getBitmapBits(Hbitmap bitmap);
void deleteBitmap(Hbitmap bitmap);

// Decodes a JPEG picture held in memory into opaque pixels 0xFFRRGGBB, top row first.
// False, with `out` emptied, for data that is no JPEG, is damaged beyond its header or is
// larger than `maxSide` pixels on a side (a picture of the program's own, not a photo).
[[nodiscard]] bool decodeJpeg(const uint8_t* data, size_t size, Size* extent, std::vector<uint32_t>* out,
                              int32_t maxSide = 4096);

// ---- Device contexts ----------------------------------------------------------------

// A memory context (drawing goes to the bitmap selected into it).
[[nodiscard]] Hdc createCompatibleDc(Hdc like);
// Frees a memory context. Window contexts go back through the window module.
bool deleteDc(Hdc dc);
Hbitmap selectBitmap(Hdc dc, Hbitmap bitmap);
Hfont selectFont(Hdc dc, Hfont font);
Hfont currentFont(Hdc dc);

// Background modes.
constexpr int32_t TRANSPARENT = 1;
constexpr int32_t OPAQUE = 2;

ColorRef setTextColor(Hdc dc, ColorRef color);
ColorRef getTextColor(Hdc dc);
ColorRef setBkColor(Hdc dc, ColorRef color);
ColorRef getBkColor(Hdc dc);
int32_t setBkMode(Hdc dc, int32_t mode);
int32_t getBkMode(Hdc dc);

// Moves the point that logical (0, 0) maps to; returns the previous origin in `old`.
bool setViewportOrg(Hdc dc, int32_t x, int32_t y, Point* old);

// Clipping: the answers are region kinds.
int32_t excludeClipRect(Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
int32_t intersectClipRect(Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
// Null resets the clip to the context's visible area.
int32_t selectClipRgn(Hdc dc, Hrgn rgn);
int32_t getClipBox(Hdc dc, Rect* box);

// ---- Drawing ------------------------------------------------------------------------

bool fillSolidRect(Hdc dc, const Rect& rect, ColorRef color);
bool fillRgn(Hdc dc, Hrgn rgn, ColorRef color);
// A one-pixel frame inside the rectangle.
bool frameRect(Hdc dc, const Rect& rect, ColorRef color);

constexpr uint32_t SRCCOPY = 0x00CC0020;
// Straight copy; SRCCOPY is the only raster operation.
bool bitBlt(Hdc dest, int32_t x, int32_t y, int32_t width, int32_t height, Hdc src, int32_t srcX,
            int32_t srcY, uint32_t rop);
ColorRef getPixel(Hdc dc, int32_t x, int32_t y);
bool setPixel(Hdc dc, int32_t x, int32_t y, ColorRef color);

// ---- Text ---------------------------------------------------------------------------

// Layout flags of drawText.
constexpr uint32_t DT_TOP = 0x0;
constexpr uint32_t DT_LEFT = 0x0;
constexpr uint32_t DT_CENTER = 0x1;
constexpr uint32_t DT_RIGHT = 0x2;
constexpr uint32_t DT_VCENTER = 0x4;
constexpr uint32_t DT_BOTTOM = 0x8;
constexpr uint32_t DT_WORDBREAK = 0x10;
constexpr uint32_t DT_SINGLELINE = 0x20;
constexpr uint32_t DT_EXPANDTABS = 0x40;
constexpr uint32_t DT_NOCLIP = 0x100;
constexpr uint32_t DT_CALCRECT = 0x400;
constexpr uint32_t DT_NOPREFIX = 0x800;
constexpr uint32_t DT_EDITCONTROL = 0x2000;
constexpr uint32_t DT_PATH_ELLIPSIS = 0x4000;
constexpr uint32_t DT_END_ELLIPSIS = 0x8000;
constexpr uint32_t DT_RTLREADING = 0x20000;
constexpr uint32_t DT_WORD_ELLIPSIS = 0x40000;
constexpr uint32_t DT_HIDEPREFIX = 0x100000;

// Lays out and draws `text` (length -1: up to the terminator) in `rect`. Without
// DT_NOPREFIX an "&" underlines the next character and "&&" shows one "&". Vertical
// centring and bottom alignment apply to single lines. DT_CALCRECT draws nothing and
// sets the rectangle's right and bottom to the text's size. Returns the text's height.
int32_t drawText(Hdc dc, const char16_t* text, int32_t length, Rect* rect, uint32_t format);
// Size of a single line of text in the selected font (no prefix processing).
bool getTextExtentPoint(Hdc dc, const char16_t* text, int32_t length, Size* out);
// Draws a single line with its top-left corner at (x, y).
bool textOut(Hdc dc, int32_t x, int32_t y, const char16_t* text, int32_t length);
bool getTextMetrics(Hdc dc, TextMetrics* out);

// ---- System colours -----------------------------------------------------------------

constexpr int32_t COLOR_SCROLLBAR = 0;
constexpr int32_t COLOR_BACKGROUND = 1;
constexpr int32_t COLOR_ACTIVECAPTION = 2;
constexpr int32_t COLOR_INACTIVECAPTION = 3;
constexpr int32_t COLOR_MENU = 4;
constexpr int32_t COLOR_WINDOW = 5;
constexpr int32_t COLOR_WINDOWFRAME = 6;
constexpr int32_t COLOR_MENUTEXT = 7;
constexpr int32_t COLOR_WINDOWTEXT = 8;
constexpr int32_t COLOR_CAPTIONTEXT = 9;
constexpr int32_t COLOR_ACTIVEBORDER = 10;
constexpr int32_t COLOR_INACTIVEBORDER = 11;
constexpr int32_t COLOR_APPWORKSPACE = 12;
constexpr int32_t COLOR_HIGHLIGHT = 13;
constexpr int32_t COLOR_HIGHLIGHTTEXT = 14;
constexpr int32_t COLOR_BTNFACE = 15;
constexpr int32_t COLOR_BTNSHADOW = 16;
constexpr int32_t COLOR_GRAYTEXT = 17;
constexpr int32_t COLOR_BTNTEXT = 18;
constexpr int32_t COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int32_t COLOR_BTNHIGHLIGHT = 20;
constexpr int32_t COLOR_3DDKSHADOW = 21;
constexpr int32_t COLOR_3DLIGHT = 22;
constexpr int32_t COLOR_INFOTEXT = 23;
constexpr int32_t COLOR_INFOBK = 24;
constexpr int32_t COLOR_HOTLIGHT = 26;
constexpr int32_t COLOR_GRADIENTACTIVECAPTION = 27;
constexpr int32_t COLOR_GRADIENTINACTIVECAPTION = 28;
constexpr int32_t COLOR_MENUHILIGHT = 29;
constexpr int32_t COLOR_MENUBAR = 30;

// The colour of a system element; black for an unknown index.
ColorRef getSysColor(int32_t index);
// Gives one system element another colour for the whole process, as a user's colour scheme
// would (tests set one to see what follows it); an index outside the table is ignored.
// resetSysColors() brings back the built-in scheme.
void setSysColor(int32_t index, ColorRef color);
void resetSysColors();

} // namespace plat::gdi
