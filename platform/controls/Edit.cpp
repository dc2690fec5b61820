// The "Edit" class, single- and multi-line.
//
// The text, its lines, words and selection are an EditText, kept whole with its own line
// ends; the control measures, scrolls, paints and answers input around it. The width of a
// line is measured only when the line is first shown
// (the widest line known sets the horizontal range, estimated from the character count for
// lines not yet measured). Painting draws only the lines inside the update area, so a text
// of hundreds of kilobytes costs no more to show or scroll than one page of it.
#include <algorithm>
#include <tuple>

#include "platform/controls/Clipboard.h"
#include "platform/controls/EditText.h"
#include "platform/controls/Internal.h"
#include "platform/controls/Menu.h"
#include "platform/thread/Thread.h"

namespace plat::controls::detail {

namespace {

// Inset on each side between the border and the text. The horizontal scroll range also counts it
// twice (widest + 2 * kPad), so the widest line can scroll fully into view with its padding.
constexpr int32_t kPad = 2;        // between the border and the text
constexpr int32_t kWheelLines = 3; // lines per wheel notch
// Id of the timer set when a text drag starts and killed when the drag ends; WM_TIMER compares
// wParam against it.
constexpr uintptr_t kAutoScrollTimer = 1;

// The characters that the keyboard's control combinations type.
constexpr char16_t kCtrlA = 1, kCtrlC = 3, kBackspace = 8, kCtrlV = 22, kCtrlX = 24, kEscape = 27;

using Unit = EditText::Unit;
// What the left button is holding: nothing, a text selection, or the vertical or horizontal thumb.
// It is set on button down (or by barClick) and cleared on button up or loss of capture.
enum class Drag { None, Text, VThumb, HThumb };

// Per-window state, made at WM_NCCREATE and dropped at WM_NCDESTROY. `widths` must have one entry
// per model line; relayout restores this after every change, and lineWidth indexes it without a
// bounds check.
struct EditData {
    EditText model;
    std::vector<int32_t> widths; // measured width of every line, -1 while unknown
    int32_t widest = 0;          // widest width known or estimated
    // Index of the topmost shown line; scrollTo keeps it within [0, maxFirstLine].
    int32_t firstLine = 0;
    int32_t xOffset = 0;  // pixels scrolled to the left
    // -1 means "take it from the caret next time". Every caret move except up and down resets it,
    // so passing through a short line and back returns to the original column.
    int32_t goalX = -1;   // kept while moving up and down
    // Set in WM_KEYDOWN from dialogKey's answer and consumed by the WM_CHAR that follows.
    bool eatChar = false; // the key went to the dialog; its character is not typed
    // False after WM_SETREDRAW with 0; repaint then invalidates nothing and setScrollInfo is told
    // not to redraw.
    bool redraw = true;
    bool focused = false;
    // Set by any replaceSelection that changed the text and cleared by setText; EM_GETMODIFY and
    // EM_SETMODIFY read and write it.
    bool modified = false;
    FontSlot font;
    // lineHeight and aveChar come from loadMetrics and are at least 1, so the divisions by them
    // are never by zero.
    int32_t lineHeight = 0;
    int32_t aveChar = 0;
    // Mouse.
    Drag drag = Drag::None;
    // Granularity of the mouse selection: Char for a click, Word for a double click, Line for a
    // triple click.
    Unit unit = Unit::Char;
    // The unit under the press. It stays selected whichever way the drag then goes.
    int32_t unitAnchorFrom = 0, unitAnchorTo = 0;
    int32_t dragGrab = 0; // where the thumb was grabbed
    // Time and place of the last double click. A press within the double-click time and 2 pixels
    // of it counts as a triple click. Each single press sets the time to 0, so a fourth click
    // falls back to Char.
    uint32_t lastDblTime = 0;
    Point lastDblPos;
};

// Allocated once on first use and never freed, so the store outlives every window and static
// destruction order does not matter.
Store<EditData>& edits() {
    static Store<EditData>* s = new Store<EditData>;
    return *s;
}

bool multi(Hwnd h) {
    return styleOf(h) & ES_MULTILINE;
}

bool readOnly(Hwnd h) {
    return styleOf(h) & ES_READONLY;
}

// ---- Lines --------------------------------------------------------------------------

int32_t lineCount(const EditData* d) {
    return d->model.lineCount();
}

// The measured widths of the lines from `from` on are forgotten (their text moved), and the
// widest line is estimated again: lines not measured yet by their character count.
void relayout(EditData* d, int32_t from) {
    // Truncating to `from` (clamped to the current size) forgets the measurements from that line
    // on. Growing to the line count pads with -1. Example: 10 measured lines, from = 4, 12 lines
    // now: entries 0..3 are kept and 4..11 become -1.
    d->widths.resize(size_t(std::clamp<int32_t>(from, 0, int32_t(d->widths.size()))));
    d->widths.resize(size_t(lineCount(d)), -1);
    int32_t est = 0;
    // The estimate is rebuilt over every line, so `widest` can shrink after a deletion. An
    // unmeasured line counts as its character count times aveChar.
    for (int32_t i = 0; i < lineCount(d); ++i) {
        int32_t w = d->widths[size_t(i)];
        if (w < 0) w = (d->model.lineEnd(i) - d->model.lineStart(i)) * d->aveChar;
        est = std::max(est, w);
    }
    d->widest = est;
}

// ---- Geometry -----------------------------------------------------------------------

bool hasBorder(Hwnd h) {
    // Either style is drawn as a one-pixel frame, so every geometry helper insets one pixel for
    // it.
    return (styleOf(h) & WS_BORDER) || (window::getWindowLong(h, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
}

// Both bars take the vertical bar's system width as their thickness.
int32_t barSize() {
    return window::getSystemMetrics(SM_CXVSCROLL);
}

// The area the text is drawn in.
Rect textRect(Hwnd h) {
    Rect rc;
    window::getClientRect(h, &rc);
    if (hasBorder(h)) rc = inflate(rc, -1, -1);
    uint32_t s = styleOf(h);
    if (s & WS_VSCROLL) rc.right -= barSize();
    if (s & WS_HSCROLL) rc.bottom -= barSize();
    // Multi-line text also loses one pixel at top and bottom; single-line text is centred
    // vertically below instead.
    rc = inflate(rc, -kPad, multi(h) ? -1 : 0);
    if (!multi(h)) {
        // A single line sits in the middle of the field.
        if (EditData* d = edits().get(h); d && d->lineHeight < rc.height()) {
            rc.top += (rc.height() - d->lineHeight) / 2;
            rc.bottom = rc.top + d->lineHeight;
        }
    }
    // On a window too small for its borders and bars, these clamps keep the width and height at
    // zero rather than negative, so page sizes and visibleLines stay sane.
    if (rc.right < rc.left) rc.right = rc.left;
    if (rc.bottom < rc.top) rc.bottom = rc.top;
    return rc;
}

// The strip at the right inside the border. It stops above a horizontal bar, so the corner square
// belongs to neither bar.
Rect vBarRect(Hwnd h) {
    Rect rc;
    window::getClientRect(h, &rc);
    if (hasBorder(h)) rc = inflate(rc, -1, -1);
    if (styleOf(h) & WS_HSCROLL) rc.bottom -= barSize();
    return Rect{rc.right - barSize(), rc.top, rc.right, rc.bottom};
}

Rect hBarRect(Hwnd h) {
    Rect rc;
    window::getClientRect(h, &rc);
    if (hasBorder(h)) rc = inflate(rc, -1, -1);
    if (styleOf(h) & WS_VSCROLL) rc.right -= barSize();
    return Rect{rc.left, rc.bottom - barSize(), rc.right, rc.bottom};
}

int32_t visibleLines(Hwnd h, const EditData* d) {
    // At least 1 even when the text area is shorter than a line, so paging and caret scrolling
    // always move by something.
    return std::max(1, textRect(h).height() / std::max(1, d->lineHeight));
}

void loadMetrics(Hwnd h, EditData* d) {
    // Reads the metrics of the edit's font through a window context. It must run after a font
    // change and before relayout, since the width estimates use aveChar.
    gdi::Hdc dc = window::getDC(h);
    gdi::selectFont(dc, d->font.get());
    gdi::TextMetrics tm;
    gdi::getTextMetrics(dc, &tm);
    window::releaseDC(h, dc);
    d->lineHeight = std::max(1, tm.height);
    d->aveChar = std::max(1, tm.aveCharWidth);
}

// Measures with a context of the control (or the one being painted with).
class Measure {
  public:
    // With no context given it takes the window's and releases it on destruction (own_). A
    // painting context is borrowed and left to its owner. The font is selected either way. Copying
    // is deleted so a context is released only once.
    Measure(Hwnd h, EditData* d, gdi::Hdc dc = nullptr) : h_(h), dc_(dc), own_(!dc) {
        if (own_) dc_ = window::getDC(h);
        gdi::selectFont(dc_, d->font.get());
    }
    ~Measure() {
        if (own_) window::releaseDC(h_, dc_);
    }
    Measure(const Measure&) = delete;
    Measure& operator=(const Measure&) = delete;
    int32_t width(const char16_t* s, int32_t n) {
        // Empty or negative spans cost no GDI call; xInLine and indexAtX pass empty prefixes
        // often.
        if (n <= 0) return 0;
        Size sz;
        gdi::getTextExtentPoint(dc_, s, n, &sz);
        return sz.cx;
    }

  private:
    Hwnd h_;
    gdi::Hdc dc_;
    bool own_;
};

int32_t lineWidth(EditData* d, Measure& m, int32_t line) {
    // Measures once and caches. A first measurement can raise `widest` but never lowers it; only
    // relayout re-estimates. `line` must be below widths.size().
    int32_t& w = d->widths[size_t(line)];
    if (w < 0) {
        int32_t s = d->model.lineStart(line);
        w = m.width(d->model.text().data() + s, d->model.lineEnd(line) - s);
        d->widest = std::max(d->widest, w);
    }
    return w;
}

// Where line `line` starts on the x axis, from the alignment of a single-line edit.
int32_t lineX(Hwnd h, EditData* d, Measure& m, int32_t line) {
    Rect tr = textRect(h);
    uint32_t s = styleOf(h);
    int32_t x = tr.left - d->xOffset;
    if (!multi(h) && (s & (ES_CENTER | ES_RIGHT))) {
        int32_t w = lineWidth(d, m, line);
        if (w < tr.width()) x = (s & ES_CENTER) ? tr.left + (tr.width() - w) / 2 : tr.right - w;
    }
    return x;
}

// The x of a character index in its line, relative to the line's start.
int32_t xInLine(EditData* d, Measure& m, int32_t index) {
    int32_t s = d->model.lineStart(d->model.lineOf(index));
    return m.width(d->model.text().data() + s, index - s);
}

// The character index nearest to x (relative to the line's start) within line `line`.
int32_t indexAtX(EditData* d, Measure& m, int32_t line, int32_t x) {
    // Binary search for the first index whose prefix is wider than x, then picks whichever of it
    // and the index before is nearer. Example: prefix widths 0, 7, 14, 21 and x = 10: the search
    // stops at 2, left is 1; 10 - 7 = 3 <= 14 - 10 = 4, so it returns 1. Each probe measures a
    // whole prefix.
    int32_t s = d->model.lineStart(line), e = d->model.lineEnd(line);
    const char16_t* t = d->model.text().data();
    if (x <= 0) return s;
    int32_t lo = s, hi = e;
    // The first index whose left edge is past x.
    while (lo < hi) {
        int32_t mid = (lo + hi) / 2;
        if (m.width(t + s, mid - s) <= x)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo > e) return e;
    int32_t right = lo;
    int32_t left = std::max(s, right - 1);
    int32_t xl = m.width(t + s, left - s);
    int32_t xr = m.width(t + s, right - s);
    return (x - xl <= xr - x) ? left : right;
}

int32_t indexAtPoint(Hwnd h, EditData* d, Point p) {
    Measure m(h, d);
    Rect tr = textRect(h);
    // Above the text area integer division would truncate toward zero and give firstLine for a
    // point just above. The second formula rounds away instead. Example: top 5, y 4, height 14
    // gives firstLine - 1, which lets a drag above the text reach earlier lines.
    int32_t line = d->firstLine + (p.y - tr.top) / std::max(1, d->lineHeight);
    if (p.y < tr.top) line = d->firstLine - 1 - (tr.top - p.y) / std::max(1, d->lineHeight);
    line = std::clamp(line, 0, lineCount(d) - 1);
    return indexAtX(d, m, line, p.x - lineX(h, d, m, line));
}

// ---- Scrolling ----------------------------------------------------------------------

void updateBars(Hwnd h, EditData* d) {
    // The vertical range counts lines with a page of the visible lines. The horizontal range
    // counts pixels (widest + 2 * kPad) with a page of the text width. Only bars present in the
    // style are set.
    uint32_t s = styleOf(h);
    if (s & WS_VSCROLL) {
        window::ScrollInfo si;
        si.mask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.min = 0;
        si.max = std::max(0, lineCount(d) - 1);
        si.page = uint32_t(visibleLines(h, d));
        si.pos = d->firstLine;
        window::setScrollInfo(h, SB_VERT, si, d->redraw);
    }
    if (s & WS_HSCROLL) {
        window::ScrollInfo si;
        si.mask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.min = 0;
        si.max = std::max(0, d->widest + 2 * kPad);
        si.page = uint32_t(textRect(h).width());
        si.pos = d->xOffset;
        window::setScrollInfo(h, SB_HORZ, si, d->redraw);
    }
}

void repaint(Hwnd h, EditData* d) {
    // No erase: paintEdit fills the background itself, within the update area.
    if (d->redraw) window::invalidateRect(h, nullptr, false);
}

int32_t maxFirstLine(Hwnd h, EditData* d) {
    // Example: 50 lines with 10 visible gives 40, so the last page is always full.
    return std::max(0, lineCount(d) - visibleLines(h, d));
}

void scrollTo(Hwnd h, EditData* d, int32_t firstLine, int32_t xOffset) {
    // The horizontal upper bound is the larger of the new maximum and the current offset. A range
    // that shrank, for example after a deletion, therefore never pulls the view left by itself.
    // EN_VSCROLL and EN_HSCROLL go out only for the axis that moved, after the bars and repaint.
    firstLine = std::clamp(firstLine, 0, maxFirstLine(h, d));
    int32_t maxX = std::max(0, d->widest + 2 * kPad - textRect(h).width());
    xOffset = std::clamp(xOffset, 0, std::max(maxX, d->xOffset));
    if (firstLine == d->firstLine && xOffset == d->xOffset) return;
    bool v = firstLine != d->firstLine, hz = xOffset != d->xOffset;
    d->firstLine = firstLine;
    d->xOffset = xOffset;
    updateBars(h, d);
    repaint(h, d);
    if (v) notifyParent(h, EN_VSCROLL);
    if (hz) notifyParent(h, EN_HSCROLL);
}

void scrollCaretIntoView(Hwnd h, EditData* d) {
    // Vertically it scrolls the least that shows the caret's line. Horizontally it jumps with a
    // margin of min(w / 4, 4 * aveChar). Example: w = 200, aveChar 7 gives margin 28; caret at 250
    // with x = 0 gives x = 250 - 200 + 1 + 28 = 79.
    int32_t line = d->model.lineOf(d->model.caret());
    int32_t first = d->firstLine;
    int32_t vis = visibleLines(h, d);
    if (line < first) first = line;
    if (line >= first + vis) first = line - vis + 1;
    int32_t x = d->xOffset;
    {
        Measure m(h, d);
        int32_t cx = xInLine(d, m, d->model.caret());
        int32_t w = textRect(h).width();
        int32_t margin = std::min(w / 4, 4 * d->aveChar);
        if (cx < x) x = std::max(0, cx - margin);
        if (cx > x + w - 1) x = cx - w + 1 + margin;
        // Measured lines may have widened the horizontal range.
        d->widest = std::max(d->widest, cx);
    }
    scrollTo(h, d, first, x);
}

// ---- Changes ------------------------------------------------------------------------

void setSelection(Hwnd h, EditData* d, int32_t anchor, int32_t caret) {
    // Repaints only when the model reports a change; it does not scroll. Callers that need the
    // caret shown call scrollCaretIntoView.
    if (d->model.select(anchor, caret)) repaint(h, d);
}

// fit trims the insertion to the length limit and reports the cut. EN_MAXTEXT is sent even when
// part of the text still goes in. An unchanged result returns early: no modified flag, no
// notifications. relayout must come before updateBars and scrolling, which read the line count and
// `widest`.
void replaceSelection(Hwnd h, EditData* d, std::u16string_view with, bool notify) {
    bool cut = false;
    std::u16string_view fitting = d->model.fit(with, &cut);
    if (cut) notifyParent(h, EN_MAXTEXT);
    EditText::Replaced done = d->model.replaceSelection(fitting);
    if (!done.changed) return;
    relayout(d, done.fromLine);
    d->goalX = -1;
    d->modified = true;
    updateBars(h, d);
    scrollCaretIntoView(h, d);
    repaint(h, d);
    if (notify) {
        notifyParent(h, EN_UPDATE);
        notifyParent(h, EN_CHANGE);
    }
}

// Resets scrolling, goalX and the modified flag. Clearing widths makes relayout treat every line
// as unmeasured. It sends no notifications itself: WM_SETTEXT sends them, creation does not.
void setText(Hwnd h, EditData* d, const char16_t* text) {
    d->model.assign(text);
    d->firstLine = 0;
    d->xOffset = 0;
    d->goalX = -1;
    d->modified = false;
    d->widths.clear();
    relayout(d, 0);
    updateBars(h, d);
    repaint(h, d);
}

// ---- Painting -----------------------------------------------------------------------

// Where the thumb lies along a bar of the control.
Thumb barThumb(const Rect& r, const window::ScrollInfo& si, bool vertical) {
    // Painting, clicks and dragging all use this, so they agree on where the thumb lies for the
    // same scroll info.
    return thumbOf(vertical ? r.height() : r.width(), int32_t(si.page), si.max - si.min + 1, si.pos - si.min);
}

void paintBar(gdi::Hdc dc, const Rect& r, const window::ScrollInfo& si, bool vertical) {
    gdi::fillSolidRect(dc, r, gdi::getSysColor(gdi::COLOR_BTNFACE));
    int32_t span = si.max - si.min + 1;
    if (span <= int32_t(si.page) || span <= 0) return; // all of it shows: no thumb
    Thumb th = barThumb(r, si, vertical);
    // The thumb is inset 3 pixels across the bar on both sides.
    Rect t = vertical ? Rect{r.left + 3, r.top + th.at, r.right - 3, r.top + th.at + th.length}
                      : Rect{r.left + th.at, r.top + 3, r.left + th.at + th.length, r.bottom - 3};
    gdi::fillSolidRect(dc, t, gdi::getSysColor(gdi::COLOR_BTNSHADOW));
}

void paintEdit(Hwnd h, EditData* d, const window::PaintStruct& ps) {
    gdi::Hdc dc = ps.hdc;
    Rect rc;
    window::getClientRect(h, &rc);
    bool enabled = window::isWindowEnabled(h);
    bool ro = readOnly(h);
    // A read-only or disabled edit gets a button-face background and asks with WM_CTLCOLORSTATIC.
    // The parent's answer may replace both colours.
    ColorRef back = gdi::getSysColor(ro || !enabled ? gdi::COLOR_BTNFACE : gdi::COLOR_WINDOW);
    Colors c = askColors(h, dc, ro || !enabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                         gdi::getSysColor(gdi::COLOR_WINDOWTEXT), back);
    // Gray text is forced after the parent answered, so no parent colour shows on a disabled edit.
    if (!enabled) c.text = gdi::getSysColor(gdi::COLOR_GRAYTEXT);
    Rect inner = hasBorder(h) ? inflate(rc, -1, -1) : rc;
    // The fill is skipped when the parent answered hollow, and it is limited to the update area.
    if (c.fillBack) gdi::fillSolidRect(dc, intersect(inner, ps.paint), c.back);
    if (hasBorder(h))
        gdi::frameRect(dc, rc, gdi::getSysColor(d->focused ? gdi::COLOR_HIGHLIGHT : gdi::COLOR_BTNSHADOW));

    Rect tr = textRect(h);
    gdi::selectFont(dc, d->font.get());
    // Borrows the paint context, so measurements match the drawing. Clipping to the text area
    // keeps scrolled text off the border and bars.
    Measure m(h, d, dc);
    gdi::intersectClipRect(dc, tr.left, tr.top, tr.right, tr.bottom);
    const EditText& text = d->model;
    int32_t selA = text.selectionStart(), selB = text.selectionEnd();
    // Hidden while unfocused unless ES_NOHIDESEL is set.
    bool showSel = selA != selB && (d->focused || (styleOf(h) & ES_NOHIDESEL));
    ColorRef hiBack = gdi::getSysColor(gdi::COLOR_HIGHLIGHT),
             hiText = gdi::getSysColor(gdi::COLOR_HIGHLIGHTTEXT);
    // Only the lines the update area touches.
    int32_t lh = d->lineHeight;
    int32_t from = d->firstLine + std::max(0, (ps.paint.top - tr.top) / lh);
    int32_t to = std::min(lineCount(d), d->firstLine + (ps.paint.bottom - tr.top + lh - 1) / lh);
    for (int32_t line = from; line < to; ++line) {
        int32_t y = tr.top + (line - d->firstLine) * lh;
        int32_t s = text.lineStart(line), e = text.lineEnd(line);
        int32_t x = lineX(h, d, m, line);
        // Measures each shown line so its true width replaces the estimate and can widen the
        // horizontal range.
        lineWidth(d, m, line);
        const char16_t* t = text.text().data();
        // A line the selection does not touch (it ends at or before the line start, or starts
        // after the line end) is drawn in one piece.
        if (!showSel || selB <= s || selA > e) {
            gdi::setTextColor(dc, c.text);
            gdi::textOut(dc, x, y, t + s, e - s);
            continue;
        }
        // Otherwise three pieces: before, inside (highlighted), after, each placed by measured
        // prefix widths.
        int32_t a = std::max(selA, s), b = std::min(selB, e);
        int32_t xa = x + m.width(t + s, a - s);
        int32_t xb = x + m.width(t + s, b - s);
        // A selection that goes on past the line end shows a little of the line break.
        int32_t xbEnd = selB > e ? xb + d->aveChar / 2 : xb;
        gdi::setTextColor(dc, c.text);
        gdi::textOut(dc, x, y, t + s, a - s);
        gdi::fillSolidRect(dc, Rect{xa, y, xbEnd, y + lh}, hiBack);
        gdi::setTextColor(dc, hiText);
        gdi::textOut(dc, xa, y, t + a, b - a);
        gdi::setTextColor(dc, c.text);
        gdi::textOut(dc, xb, y, t + b, e - b);
    }
    if (d->focused) {
        int32_t line = text.lineOf(text.caret());
        // The + 1 admits the partly shown line below the last full one. The caret is a one-pixel
        // bar in the text colour.
        if (line >= d->firstLine && line < d->firstLine + visibleLines(h, d) + 1) {
            int32_t x = lineX(h, d, m, line) + xInLine(d, m, text.caret());
            int32_t y = tr.top + (line - d->firstLine) * lh;
            gdi::fillSolidRect(dc, Rect{x, y, x + 1, y + lh}, c.text);
        }
    }
    // The clip is lifted before the bars, which lie outside the text area.
    gdi::selectClipRgn(dc, nullptr);
    uint32_t s = styleOf(h);
    if (s & WS_VSCROLL) {
        window::ScrollInfo si;
        si.mask = SIF_ALL;
        window::getScrollInfo(h, SB_VERT, &si);
        paintBar(dc, vBarRect(h), si, true);
    }
    if (s & WS_HSCROLL) {
        window::ScrollInfo si;
        si.mask = SIF_ALL;
        window::getScrollInfo(h, SB_HORZ, &si);
        paintBar(dc, hBarRect(h), si, false);
    }
    // The corner square between two bars is filled so no stale pixels stay there.
    if ((s & WS_VSCROLL) && (s & WS_HSCROLL)) {
        Rect v = vBarRect(h), hb = hBarRect(h);
        gdi::fillSolidRect(dc, Rect{v.left, hb.top, v.right, hb.bottom},
                           gdi::getSysColor(gdi::COLOR_BTNFACE));
    }
}

// ---- Input --------------------------------------------------------------------------

void moveCaret(Hwnd h, EditData* d, int32_t to, bool extend, bool keepGoal = false) {
    // Extending keeps the anchor; otherwise the selection collapses at `to`.
    if (!keepGoal) d->goalX = -1;
    setSelection(h, d, extend ? d->model.anchor() : to, to);
    scrollCaretIntoView(h, d);
}

void verticalMove(Hwnd h, EditData* d, int32_t lines, bool extend) {
    Measure m(h, d);
    int32_t caret = d->model.caret();
    int32_t caretLine = d->model.lineOf(caret);
    // The goal is measured once per run of vertical moves, relative to the line start.
    if (d->goalX < 0) d->goalX = xInLine(d, m, caret);
    int32_t line = std::clamp(caretLine + lines, 0, lineCount(d) - 1);
    int32_t to = indexAtX(d, m, line, d->goalX);
    // Moving down from the last line goes to the end of the text, and moving up from the first
    // line goes to its start.
    if (lines > 0 && caretLine == lineCount(d) - 1) to = d->model.size();
    if (lines < 0 && caretLine == 0) to = 0;
    moveCaret(h, d, to, extend, true);
}

// True when the key was handled. False lets WM_KEYDOWN offer it to the dialog.
bool keyDown(Hwnd h, EditData* d, uint32_t vk) {
    bool shift = window::getKeyState(VK_SHIFT) < 0;
    bool ctrl = window::getKeyState(VK_CONTROL) < 0;
    EditText& text = d->model;
    int32_t n = text.size();
    int32_t caret = text.caret();
    int32_t line = text.lineOf(caret);
    switch (vk) {
    case VK_LEFT: {
        int32_t to = ctrl ? text.nextWord(caret, true) : text.charBefore(caret);
        // Plain Left or Right on a selection collapses it to its near edge without moving further.
        if (!shift && !ctrl && text.hasSelection()) to = text.selectionStart();
        moveCaret(h, d, std::max(0, to), shift);
        return true;
    }
    case VK_RIGHT: {
        int32_t to = ctrl ? text.nextWord(caret, false) : text.charAfter(caret);
        if (!shift && !ctrl && text.hasSelection()) to = text.selectionEnd();
        moveCaret(h, d, std::min(n, to), shift);
        return true;
    }
    case VK_UP:
        // In a single line Up and Down act as Left and Right, with the same Shift and Ctrl state.
        if (!multi(h)) return keyDown(h, d, VK_LEFT);
        verticalMove(h, d, -1, shift);
        return true;
    case VK_DOWN:
        if (!multi(h)) return keyDown(h, d, VK_RIGHT);
        verticalMove(h, d, 1, shift);
        return true;
    case VK_PRIOR:
    case VK_NEXT: {
        // Consumed without effect in a single line. Multi-line scrolls the view a page, then moves
        // the caret the same number of lines, so it keeps its place on screen.
        if (!multi(h)) return true;
        int32_t page = visibleLines(h, d);
        int32_t delta = vk == VK_PRIOR ? -page : page;
        scrollTo(h, d, d->firstLine + delta, d->xOffset);
        verticalMove(h, d, delta, shift);
        return true;
    }
    case VK_HOME:
        moveCaret(h, d, ctrl ? 0 : text.lineStart(line), shift);
        return true;
    case VK_END:
        moveCaret(h, d, ctrl ? n : text.lineEnd(line), shift);
        return true;
    case VK_DELETE: {
        if (readOnly(h)) return true;
        // The prior anchor is kept so a failed Shift+Delete can restore the selection. With no
        // selection, the next character is selected directly in the model; replaceSelection
        // repaints afterward.
        int32_t anchorBefore = text.anchor();
        if (!text.hasSelection()) {
            if (caret >= n) return true;
            text.select(caret, text.charAfter(caret)); // the next character is what goes
        }
        // Shift+Delete cuts: the text goes only when the clipboard took it.
        if (shift && !copyText(text.selected(), h)) {
            text.select(anchorBefore, caret);
            return true;
        }
        replaceSelection(h, d, u"", true);
        return true;
    }
    case VK_INSERT:
        // Ctrl+Insert copies; Insert without Ctrl is consumed with no effect.
        if (ctrl) copyText(text.selected(), h);
        return true;
    default:
        return false;
    }
}

// Handles the characters WM_CHAR delivers, including the control codes of Ctrl+A, C, X, V and
// Backspace.
void typeChar(Hwnd h, EditData* d, char16_t c) {
    EditText& text = d->model;
    switch (c) {
    case kCtrlA:
        setSelection(h, d, 0, text.size());
        return;
    case kCtrlC:
        if (text.hasSelection()) copyText(text.selected(), h);
        return;
    case kCtrlX:
        if (!text.hasSelection() || readOnly(h)) return;
        if (!copyText(text.selected(), h)) return; // a cut that could not copy keeps the text
        replaceSelection(h, d, u"", true);
        return;
    case kCtrlV:
        if (!readOnly(h)) replaceSelection(h, d, copiedText(h), true);
        return;
    case kBackspace:
        if (readOnly(h)) return;
        if (!text.hasSelection()) {
            if (text.caret() == 0) return;
            text.select(text.charBefore(text.caret()), text.caret()); // the character before is what goes
        }
        replaceSelection(h, d, u"", true);
        return;
    case u'\r':
        // Return inserts a CRLF pair, only in an editable multi-line edit.
        if (readOnly(h) || !multi(h)) return;
        replaceSelection(h, d, u"\r\n", true);
        return;
    case u'\t':
        if (readOnly(h) || !multi(h)) return;
        replaceSelection(h, d, u"\t", true);
        return;
    default:
        // Any other control code is dropped. ES_NUMBER lets only the digits 0 to 9 be typed.
        if (c < 32 || readOnly(h)) return;
        if ((styleOf(h) & ES_NUMBER) && (c < u'0' || c > u'9')) return;
        replaceSelection(h, d, std::u16string(1, c), true);
        return;
    }
}

// Extends a mouse selection to the point, a whole unit at a time.
void dragTo(Hwnd h, EditData* d, Point p) {
    // Before the anchor unit, the anchor goes to that unit's end and the caret to the start of the
    // unit under the pointer; otherwise it spans from the anchor unit's start. Example in word
    // mode, anchor 10..15: a word at 3..8 selects (15, 3), a word at 20..25 selects (10, 25).
    int32_t i = indexAtPoint(h, d, p);
    auto [from, to] = d->model.unitAt(d->unit, i);
    if (from < d->unitAnchorFrom)
        setSelection(h, d, d->unitAnchorTo, from);
    else
        setSelection(h, d, d->unitAnchorFrom, std::max(to, d->unitAnchorTo));
    // Scrolling to the caret is what moves the view when the drag leaves the text area.
    scrollCaretIntoView(h, d);
}

// Above the thumb pages up, below it pages down, and on it starts a thumb drag, keeping the grab
// offset and capturing the mouse. Any click inside a drawn bar returns true, so it never moves the
// caret.
bool barClick(Hwnd h, EditData* d, Point p) {
    uint32_t s = styleOf(h);
    for (int32_t bar : {SB_VERT, SB_HORZ}) {
        bool vertical = bar == SB_VERT;
        if (!(s & (vertical ? WS_VSCROLL : WS_HSCROLL))) continue;
        Rect r = vertical ? vBarRect(h) : hBarRect(h);
        if (!r.contains(p.x, p.y)) continue;
        window::ScrollInfo si;
        si.mask = SIF_ALL;
        window::getScrollInfo(h, bar, &si);
        Thumb thumb = barThumb(r, si, vertical);
        int32_t along = vertical ? p.y - r.top : p.x - r.left;
        if (along < thumb.at) {
            window::sendScroll(h, bar, SB_PAGEUP);
        } else if (along >= thumb.at + thumb.length) {
            window::sendScroll(h, bar, SB_PAGEDOWN);
        } else {
            d->drag = vertical ? Drag::VThumb : Drag::HThumb;
            d->dragGrab = along - thumb.at;
            window::setCapture(h);
        }
        return true;
    }
    return false;
}

void thumbTo(Hwnd h, EditData* d, Point p) {
    bool vertical = d->drag == Drag::VThumb;
    int32_t bar = vertical ? SB_VERT : SB_HORZ;
    Rect r = vertical ? vBarRect(h) : hBarRect(h);
    window::ScrollInfo si;
    si.mask = SIF_ALL;
    window::getScrollInfo(h, bar, &si);
    // The thumb's top moves over the free track length, mapped onto positions 0..span - page.
    // Example: track 200, thumb 40 and 100 lines with 10 shown: along 80 of 160 gives 80 * 90 /
    // 160 = 45.
    int32_t len = (vertical ? r.height() : r.width()) - barThumb(r, si, vertical).length;
    int32_t along = (vertical ? p.y - r.top : p.x - r.left) - d->dragGrab;
    int32_t range = std::max(0, si.max - si.min + 1 - int32_t(si.page));
    // The 64-bit product keeps large pixel ranges from overflowing.
    int32_t pos = si.min + (len > 0 ? int32_t(int64_t(std::clamp(along, 0, len)) * range / len) : 0);
    // Sending SB_THUMBTRACK sends the drag through the same path as a real scroll bar.
    window::sendScroll(h, bar, SB_THUMBTRACK, pos);
}

// The bar's position is replaced by the edit's own state before computing the target. A line step
// is 1 line vertically and 3 average characters horizontally.
void onScroll(Hwnd h, EditData* d, int32_t bar, uint32_t request, int32_t thumb) {
    window::ScrollInfo si;
    si.mask = SIF_ALL;
    window::getScrollInfo(h, bar, &si);
    if (bar == SB_VERT) {
        si.pos = d->firstLine;
        scrollTo(h, d, window::scrollTarget(si, request, thumb, 1), d->xOffset);
    } else {
        si.pos = d->xOffset;
        scrollTo(h, d, d->firstLine, window::scrollTarget(si, request, thumb, d->aveChar * 3));
    }
}

// Copy and Select All at the point (screen), or under the caret when the menu key asked.
void contextMenu(Hwnd h, EditData* d, Point at) {
    // (-1, -1) comes from the keyboard; the menu then opens at the mouse cursor position.
    if (at.x == -1 && at.y == -1) {
        window::getCursorPos(&at);
    }
    constexpr uintptr_t kCopy = 1, kSelectAll = 2;
    Hmenu menu = createPopupMenu();
    appendMenu(menu, d->model.hasSelection() ? MF_STRING : MF_GRAYED, kCopy, u"&Copy\tCtrl+C");
    appendMenu(menu, MF_SEPARATOR, 0, nullptr);
    appendMenu(menu, d->model.size() == 0 ? MF_GRAYED : MF_STRING, kSelectAll, u"Select &All\tCtrl+A");
    // TPM_RETURNCMD returns the chosen command instead of posting it.
    int32_t chosen = trackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, h);
    destroyMenu(menu);
    // The window may be destroyed during the menu's loop, freeing `d`, so it is checked before `d`
    // is used again.
    if (!window::isWindow(h)) return;
    if (chosen == int32_t(kCopy)) copyText(d->model.selected(), h);
    if (chosen == int32_t(kSelectAll)) setSelection(h, d, 0, d->model.size());
}

} // namespace

LResult editProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
    EditData* d = edits().get(hwnd);
    // The data is made before any other message is handled. The multi-line flag of the model is
    // fixed here. Metrics load before setText because relayout estimates with aveChar. Returning 1
    // lets creation go on. The initial text comes from the creation name, with no notifications.
    if (message == WM_NCCREATE) {
        d = edits().make(hwnd);
        d->model = EditText(multi(hwnd));
        loadMetrics(hwnd, d);
        auto* cs = reinterpret_cast<const window::CreateStruct*>(lParam);
        setText(hwnd, d, cs ? cs->name : nullptr);
        return 1;
    }
    // Messages before creation or after WM_NCDESTROY find no data and go to the default procedure.
    if (!d) return window::defWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_NCDESTROY:
        edits().drop(hwnd);
        return 0;
    case WM_SETFONT:
        d->font.font = reinterpret_cast<gdi::Hfont>(wParam);
        loadMetrics(hwnd, d);
        relayout(d, 0);
        updateBars(hwnd, d);
        if (lParam) repaint(hwnd, d);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LResult>(d->font.font);
    case WM_GETDLGCODE: {
        LResult code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        // An editable multi-line edit claims all keys, so Return and Tab reach it instead of the
        // dialog.
        if (multi(hwnd) && !readOnly(hwnd)) code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_SETTEXT:
        setText(hwnd, d, reinterpret_cast<const char16_t*>(lParam));
        notifyParent(hwnd, EN_UPDATE);
        notifyParent(hwnd, EN_CHANGE);
        return 1;
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<char16_t*>(lParam);
        int32_t capacity = int32_t(wParam);
        if (!buffer || capacity <= 0) return 0;
        // Copies at most capacity - 1 characters and terminates them. Example: capacity 5 and 10
        // characters copies 4 and returns 4.
        int32_t n = std::min<int32_t>(d->model.size(), capacity - 1);
        std::copy(d->model.text().begin(), d->model.text().begin() + n, buffer);
        buffer[n] = 0;
        return n;
    }
    case WM_GETTEXTLENGTH:
        return LResult(d->model.size());
    case WM_SETREDRAW:
        d->redraw = wParam != 0;
        // While redraw was off, bars were set without drawing, so turning it on refreshes them and
        // invalidates with erase.
        if (d->redraw) {
            updateBars(hwnd, d);
            window::invalidateRect(hwnd, nullptr, true);
        }
        return 0;
    case WM_SIZE:
        updateBars(hwnd, d);
        // Re-clamps the scroll position to the new size.
        scrollTo(hwnd, d, d->firstLine, d->xOffset);
        return 0;
    case WM_SETFOCUS:
        d->focused = true;
        window::invalidateRect(hwnd, nullptr, false);
        notifyParent(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        d->focused = false;
        window::invalidateRect(hwnd, nullptr, false);
        notifyParent(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
    case WM_STYLECHANGED:
        window::invalidateRect(hwnd, nullptr, false);
        return 0;
    case EM_GETSEL: {
        int32_t a = d->model.selectionStart(), b = d->model.selectionEnd();
        if (wParam) *reinterpret_cast<uint32_t*>(wParam) = uint32_t(a);
        if (lParam) *reinterpret_cast<uint32_t*>(lParam) = uint32_t(b);
        // The pointers get full values; the packed return clamps each to 16 bits, so a start of
        // 70000 reads as 0xFFFF.
        return LResult(makeWParam(uint32_t(std::min(a, 0xFFFF)), uint32_t(std::min(b, 0xFFFF))));
    }
    case EM_SETSEL: {
        // -1 as the start removes the selection; -1 as the end means the end of the text.
        int32_t n = d->model.size();
        // setSelection does not scroll; EM_SCROLLCARET does that.
        int32_t a = int32_t(intptr_t(wParam)), b = int32_t(lParam);
        if (a == -1) {
            setSelection(hwnd, d, d->model.caret(), d->model.caret());
            return 0;
        }
        if (b < 0) b = n;
        setSelection(hwnd, d, a, b);
        return 0;
    }
    case EM_REPLACESEL: {
        auto* t = reinterpret_cast<const char16_t*>(lParam);
        replaceSelection(hwnd, d, t ? t : u"", true);
        return 0;
    }
    case EM_SCROLLCARET:
        scrollCaretIntoView(hwnd, d);
        return 1;
    case EM_LINESCROLL:
        if (!multi(hwnd)) return 0;
        // lParam counts lines and wParam counts characters, turned into pixels with aveChar.
        scrollTo(hwnd, d, d->firstLine + int32_t(lParam),
                 d->xOffset + int32_t(intptr_t(wParam)) * d->aveChar);
        return 1;
    case EM_SCROLL: {
        int32_t before = d->firstLine;
        onScroll(hwnd, d, SB_VERT, uint32_t(wParam), 0);
        // The number of lines moved goes in the low word and 1 in the high word.
        return LResult(makeWParam(uint32_t(d->firstLine - before), 1));
    }
    case EM_GETFIRSTVISIBLELINE:
        return multi(hwnd) ? d->firstLine : 0;
    case EM_GETLINECOUNT:
        return lineCount(d);
    case EM_LINEINDEX: {
        int32_t line = int32_t(intptr_t(wParam));
        if (line == -1) line = d->model.lineOf(d->model.caret());
        // -1 means the caret's line; any other line out of range answers -1.
        return line >= 0 && line < lineCount(d) ? d->model.lineStart(line) : -1;
    }
    case EM_LINEFROMCHAR: {
        int32_t i = int32_t(intptr_t(wParam));
        // A negative index means the caret; one past the text is clamped to its end.
        return d->model.lineOf(i < 0 ? d->model.caret() : std::min(i, d->model.size()));
    }
    case EM_LINELENGTH: {
        int32_t i = int32_t(intptr_t(wParam));
        int32_t line = d->model.lineOf(i < 0 ? d->model.caret() : std::min(i, d->model.size()));
        // Returns the length of the line holding the index, not counting its line end.
        return d->model.lineEnd(line) - d->model.lineStart(line);
    }
    case EM_GETMODIFY:
        return d->modified;
    case EM_SETMODIFY:
        d->modified = wParam != 0;
        return 0;
    case EM_LIMITTEXT:
        // 0 or any larger value gives the largest limit, 0x7FFFFFFE.
        d->model.setLimit(wParam ? int32_t(std::min<WParam>(wParam, 0x7FFFFFFE)) : 0x7FFFFFFE);
        return 0;
    case EM_SETREADONLY: {
        uint32_t s = styleOf(hwnd);
        uint32_t ns = wParam ? (s | ES_READONLY) : (s & ~ES_READONLY);
        // The style is written only when it changes. The repaint shows the background colour that
        // changed with it.
        if (ns != s) window::setWindowLong(hwnd, GWL_STYLE, intptr_t(ns));
        window::invalidateRect(hwnd, nullptr, false);
        return 1;
    }
    case EM_GETRECT:
        if (lParam) *reinterpret_cast<Rect*>(lParam) = textRect(hwnd);
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
        onScroll(hwnd, d, message == WM_VSCROLL ? SB_VERT : SB_HORZ, loWord(wParam),
                 int32_t(int16_t(hiWord(wParam))));
        return 0;
    case WM_MOUSEWHEEL: {
        if (!multi(hwnd)) return window::defWindowProc(hwnd, message, wParam, lParam);
        int32_t delta = int16_t(hiWord(wParam));
        // Example: one notch of 120 scrolls 3 lines up, and a partial delta of 40 scrolls 1. A
        // single-line edit passes the wheel to the default procedure.
        scrollTo(hwnd, d, d->firstLine - delta * kWheelLines / WHEEL_DELTA, d->xOffset);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        Point p{xOfLParam(lParam), yOfLParam(lParam)};
        // Focus comes first, so a click on a bar also focuses the edit.
        window::setFocus(hwnd);
        if (barClick(hwnd, d, p)) return 0;
        uint32_t now = thread::tickMs();
        // A single press counts as a triple click only when it comes soon enough and close enough
        // after a double click.
        bool triple = message == WM_LBUTTONDOWN && now - d->lastDblTime <= window::getDoubleClickTime() &&
                      std::abs(p.x - d->lastDblPos.x) <= 2 && std::abs(p.y - d->lastDblPos.y) <= 2;
        if (message == WM_LBUTTONDBLCLK) {
            d->unit = Unit::Word;
            d->lastDblTime = now;
            d->lastDblPos = p;
        } else {
            d->unit = triple ? Unit::Line : Unit::Char;
            d->lastDblTime = 0;
        }
        int32_t i = indexAtPoint(hwnd, d, p);
        // Shift+click in Char mode extends from the existing anchor; the anchor unit is then empty
        // at the anchor.
        if (d->unit == Unit::Char && (wParam & MK_SHIFT)) {
            d->unitAnchorFrom = d->unitAnchorTo = d->model.anchor();
            dragTo(hwnd, d, p);
        } else {
            std::tie(d->unitAnchorFrom, d->unitAnchorTo) = d->model.unitAt(d->unit, i);
            setSelection(hwnd, d, d->unitAnchorFrom, d->unitAnchorTo);
            d->goalX = -1;
        }
        d->drag = Drag::Text;
        window::setCapture(hwnd);
        (void)window::setTimer(hwnd, kAutoScrollTimer, 50, nullptr); // the edit runs this message
        return 0;
    }
    case WM_MOUSEMOVE: {
        Point p{xOfLParam(lParam), yOfLParam(lParam)};
        if (d->drag == Drag::Text) dragTo(hwnd, d, p);
        if (d->drag == Drag::VThumb || d->drag == Drag::HThumb) thumbTo(hwnd, d, p);
        return 0;
    }
    case WM_TIMER:
        if (wParam == kAutoScrollTimer && d->drag == Drag::Text) {
            // Holding the mouse above or below the text keeps extending the selection.
            Point p;
            window::getCursorPos(&p);
            window::screenToClient(hwnd, &p);
            Rect tr = textRect(hwnd);
            // Only outside the text area, so holding still inside it does not rescroll. Each tick
            // goes through dragTo and scrollCaretIntoView.
            if (!tr.contains(p.x, p.y)) dragTo(hwnd, d, p);
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        // Both the button release and a lost capture end a drag. Capture is released only on the
        // button release, because a capture change means it is gone already.
        if (d->drag != Drag::None) {
            bool thumb = d->drag != Drag::Text;
            d->drag = Drag::None;
            window::killTimer(hwnd, kAutoScrollTimer);
            if (message == WM_LBUTTONUP) window::releaseCapture();
            if (thumb) window::sendScroll(hwnd, SB_VERT, SB_ENDSCROLL);
        }
        return 0;
    case WM_RBUTTONUP: {
        Point p{xOfLParam(lParam), yOfLParam(lParam)};
        window::clientToScreen(hwnd, &p);
        // Converted to screen coordinates, so WM_CONTEXTMENU sees the same points as when it comes
        // from elsewhere.
        window::sendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WParam>(hwnd), makeLParam(p.x, p.y));
        return 0;
    }
    case WM_CONTEXTMENU:
        contextMenu(hwnd, d, Point{xOfLParam(lParam), yOfLParam(lParam)});
        return 0;
    case WM_KEYDOWN:
        // Keys keyDown did not use (Tab, Escape, and Return unless multi-line with ES_WANTRETURN)
        // go to dialogKey. eatChar remembers whether the dialog took one, so its character is not
        // typed.
        if (keyDown(hwnd, d, uint32_t(wParam))) return 0;
        if (wParam == VK_TAB || wParam == VK_ESCAPE ||
            (wParam == VK_RETURN && !(multi(hwnd) && (styleOf(hwnd) & ES_WANTRETURN)))) {
            d->eatChar = dialogKey(hwnd, uint32_t(wParam));
        }
        return 0;
    case WM_CHAR:
        if (d->eatChar) {
            d->eatChar = false;
            if (wParam == u'\r' || wParam == u'\t' || wParam == kEscape) return 0;
        }
        // Escape and Tab characters never reach typeChar from WM_CHAR.
        if (wParam == kEscape || wParam == u'\t') return 0;
        typeChar(hwnd, d, char16_t(wParam));
        return 0;
    case WM_COPY:
        if (d->model.hasSelection()) copyText(d->model.selected(), hwnd);
        return 0;
    case WM_CUT:
        // Cut and paste reuse the typeChar paths, with their read-only and clipboard checks.
        typeChar(hwnd, d, kCtrlX);
        return 0;
    case WM_PASTE:
        typeChar(hwnd, d, kCtrlV);
        return 0;
    case WM_CLEAR:
        // Clear deletes the selection without copying it.
        if (!readOnly(hwnd)) replaceSelection(hwnd, d, u"", true);
        return 0;
    default:
        // Painting goes to paintEdit; everything else goes to the default handling.
        return paintOrDefault(hwnd, message, wParam, lParam,
                              [&](const window::PaintStruct& ps) { paintEdit(hwnd, d, ps); });
    }
}

} // namespace plat::controls::detail
