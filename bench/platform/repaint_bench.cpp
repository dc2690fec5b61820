// One full repaint and present of a window built like the main window (about 150
// child windows, text in most), against the floor: filling and texting the same
// rectangles straight into one cairo surface with Pango.
#include <benchmark/benchmark.h>

#include <pango/pangocairo.h>

#include <string>
#include <vector>

#include "platform/display/HeadlessDisplay.h"
#include "platform/text/Text.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/Window.h"

using namespace plat;
using plat::window::Hwnd;

namespace {

// Single line, vertically centred, cut with an ellipsis, no prefix handling; the cairo floor
// matches this with PANGO_ELLIPSIZE_END and centring by hand.
constexpr uint32_t kTextFlags =
    gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_END_ELLIPSIS | gdi::DT_NOPREFIX;

// One painted rectangle in the top window's client coordinates; the list lets the cairo floor
// paint the same fills and texts without any windows.
struct Item {
    Rect abs; // in the window's client area
    std::u16string text;
    ColorRef color;
};

// Created once on first call and kept for the process; height 13 matches the 13-pixel absolute
// size the cairo floor gives Pango.
gdi::Hfont benchFont() {
    static gdi::Hfont f = [] {
        gdi::LogFont lf;
        lf.height = -13;
        std::u16string face = gdi::kDialogFace;
        std::copy(face.begin(), face.end(), lf.faceName);
        return gdi::createFontIndirect(lf);
    }();
    return f;
}

// Paints like the toolkit: children excluded, background filled, text drawn.
LResult benchProc(Hwnd h, uint32_t m, WParam w, LParam l) {
    // Reporting the background as erased leaves all filling to WM_PAINT, so the RDW_ERASE a
    // repaint asks for does not fill each window twice.
    if (m == WM_ERASEBKGND) return 1;
    if (m != WM_PAINT) return window::defWindowProc(h, m, w, l);
    window::PaintStruct ps;
    gdi::Hdc dc = window::beginPaint(h, &ps);
    // Each child's screen rectangle is moved to this window's client coordinates and cut out of
    // the clip, so the parent's fill never covers what the child paints itself.
    for (Hwnd c = window::getWindow(h, GW_CHILD); c; c = window::getWindow(c, GW_HWNDNEXT)) {
        Rect r;
        window::getWindowRect(c, &r);
        Point o{r.left, r.top};
        window::screenToClient(h, &o);
        gdi::excludeClipRect(dc, o.x, o.y, o.x + r.width(), o.y + r.height());
    }
    Rect rc;
    window::getClientRect(h, &rc);
    // The colour was stored in the window's user data by Tree::add (or by build for the top
    // window).
    gdi::fillSolidRect(dc, rc, ColorRef(window::getWindowLong(h, GWLP_USERDATA)));
    char16_t text[128];
    // At most 127 characters and a terminator; the longest text in the tree, the codec value, is
    // well under that.
    int32_t n = window::getWindowText(h, text, 128);
    if (n > 0) {
        gdi::selectFont(dc, benchFont());
        gdi::setBkMode(dc, gdi::TRANSPARENT);
        // A 4-pixel inset on each side; the floor mirrors it with left + 4 and a layout width of
        // width - 8.
        Rect tr{rc.left + 4, rc.top, rc.right - 4, rc.bottom};
        gdi::drawText(dc, text, n, &tr, kTextFlags);
    }
    window::endPaint(h, &ps);
    return 0;
}

// Builds the window tree once and keeps a flat, parallel list of what each window paints, so the
// window benchmarks and the cairo floor draw the same picture.
struct Tree {
    Hwnd top = nullptr;
    std::vector<Item> items; // pre-order, the top-level window first
    int32_t windows = 0;

    // rel is in the parent's client coordinates and parentAbs must be the parent's origin in the
    // top window; the first row of the first group has rel {4, 17, 628, 34} and boxAbs (9, 50),
    // giving abs {13, 67, 637, 84}.
    Hwnd add(Hwnd parent, Rect rel, Point parentAbs, const std::u16string& text, ColorRef color) {
        Hwnd h = window::createWindowEx(0, u"BenchWindow", text.c_str(), WS_CHILD | WS_VISIBLE, rel.left,
                                        rel.top, rel.width(), rel.height(), parent, 0, nullptr);
        window::setWindowLong(h, GWLP_USERDATA, intptr_t(color));
        Rect abs = rel;
        abs.offset(parentAbs.x, parentAbs.y);
        items.push_back(Item{abs, text, color});
        ++windows;
        return h;
    }

    // A menu bar, tabs, five groups of rows (check box, name, value, copy button) and
    // a status bar: the shape of the information dialog.
    void build() {
        // The headless display must be chosen before the class is registered and any window is
        // created.
        display::useHeadless();
        window::WindowClass c;
        c.name = u"BenchWindow";
        c.proc = &benchProc;
        (void)window::registerClass(c); // a later run finds it registered
        // Created hidden and shown only after every child exists; it is not made through add, so
        // its item is pushed by hand and windows counts children only.
        top = window::createWindowEx(0, u"BenchWindow", u"", WS_POPUP, 0, 0, 650, 600, nullptr, 0, nullptr);
        window::setWindowLong(top, GWLP_USERDATA, intptr_t(rgb(240, 240, 240)));
        items.push_back(Item{Rect{0, 0, 650, 600}, u"", rgb(240, 240, 240)});
        Hwnd menu = add(top, Rect{0, 0, 650, 20}, Point{0, 0}, u"", rgb(250, 250, 250));
        const char16_t* menus[] = {u"View", u"Language", u"About"};
        for (int i = 0; i < 3; ++i)
            add(menu, Rect{i * 70, 0, i * 70 + 70, 20}, Point{0, 0}, menus[i], rgb(250, 250, 250));
        add(top, Rect{5, 24, 85, 46}, Point{0, 0}, u"Summary", rgb(255, 255, 255));
        add(top, Rect{85, 24, 165, 46}, Point{0, 0}, u"Detailed", rgb(230, 230, 230));
        Hwnd page = add(top, Rect{5, 46, 645, 575}, Point{0, 0}, u"", rgb(255, 255, 255));
        const char16_t* groups[] = {u"File", u"Container", u"Video", u"Audio", u"Metadata"};
        const char16_t* names[] = {u"Codec", u"Bit rate", u"Duration", u"Frame rate", u"Size"};
        // Each group is 102 pixels high with a 2-pixel gap, so the five groups span y 4 to 522,
        // inside the page's 529-pixel height.
        int y = 4;
        for (int g = 0; g < 5; ++g) {
            Hwnd box = add(page, Rect{4, y, 636, y + 102}, Point{5, 46}, u"", rgb(248, 248, 248));
            Point boxAbs{5 + 4, 46 + y};
            add(box, Rect{4, 0, 300, 16}, boxAbs, groups[g], rgb(248, 248, 248));
            for (int r = 0; r < 5; ++r) {
                // Rows start under the 16-pixel group title and are 17 high, so the fifth ends at
                // 102, the group's own height.
                int ry = 17 + r * 17;
                Hwnd row = add(box, Rect{4, ry, 628, ry + 17}, boxAbs, u"", rgb(248, 248, 248));
                Point rowAbs{boxAbs.x + 4, boxAbs.y + ry};
                add(row, Rect{0, 0, 16, 17}, rowAbs, u"", rgb(255, 255, 255));
                add(row, Rect{18, 0, 170, 17}, rowAbs, names[r], rgb(248, 248, 248));
                add(row, Rect{172, 0, 560, 17}, rowAbs,
                    u"H.264 / AVC / MPEG-4 AVC / MPEG-4 part 10, 1 920 × 1 080, 8 123 kb/s",
                    rgb(248, 248, 248));
                add(row, Rect{562, 0, 622, 17}, rowAbs, u"Copy", rgb(225, 225, 225));
            }
            y += 104;
        }
        add(top, Rect{0, 578, 650, 600}, Point{0, 0}, u"Done!", rgb(235, 235, 235));
        window::showWindow(top, SW_SHOWNA);
        // Whatever showing the window left pending is handled here, before any benchmark starts
        // timing.
        window::pumpPending();
    }
};

// Built on first call and shared by the three benchmarks below; the tree ends with 143 child
// windows and 144 items.
Tree& tree() {
    static Tree t = [] {
        Tree x;
        x.build();
        return x;
    }();
    return t;
}

void BM_WindowTreeRepaintAndPresent(benchmark::State& state) {
    Tree& t = tree();
    for (auto _ : state) {
        // Invalidating the whole tree and updating at once makes every iteration paint all 144
        // windows inside the call.
        window::redrawWindow(t.top, nullptr, nullptr,
                             RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
    state.counters["items"] = t.windows;
}
BENCHMARK(BM_WindowTreeRepaintAndPresent)->Unit(benchmark::kMicrosecond);

// A layout pass: every child window moves by one pixel and back, then what changed is
// painted and presented.
void BM_LayoutPassMovesEveryChild(benchmark::State& state) {
    Tree& t = tree();
    // Depth-first walk with an explicit stack; only children are pushed into all, so the top
    // window, which has no parent to move in, is left out.
    std::vector<Hwnd> all;
    std::vector<Hwnd> stack{t.top};
    while (!stack.empty()) {
        Hwnd h = stack.back();
        stack.pop_back();
        for (Hwnd c = window::getWindow(h, GW_CHILD); c; c = window::getWindow(c, GW_HWNDNEXT)) {
            all.push_back(c);
            stack.push_back(c);
        }
    }
    int dx = 1;
    for (auto _ : state) {
        for (Hwnd h : all) {
            Rect r;
            // The window rectangle is in screen coordinates, while setWindowPos takes the parent's
            // client coordinates, hence the conversion through the parent.
            window::getWindowRect(h, &r);
            Point p{r.left, r.top};
            window::screenToClient(window::getParent(h), &p);
            window::setWindowPos(h, nullptr, p.x + dx, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        // Flipping dx each pass keeps every child within one pixel of its built position however
        // many iterations run.
        dx = -dx;
        window::pumpPending();
    }
    state.counters["items"] = double(all.size());
}
BENCHMARK(BM_LayoutPassMovesEveryChild)->Unit(benchmark::kMicrosecond);

void BM_CairoFloorSameRectanglesAndTexts(benchmark::State& state) {
    Tree& t = tree();
    // One RGB24 surface the size of the top window, with no per-window clipping or child
    // exclusion: the least work the same picture needs.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 650, 600);
    cairo_t* cr = cairo_create(s);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* desc = pango_font_description_from_string("sans-serif");
    pango_font_description_set_absolute_size(desc, 13 * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    // Converted to UTF-8 once, outside the timed loop, since Pango takes UTF-8 and the windows
    // already hold their text.
    std::vector<std::string> utf8;
    for (auto& it : t.items) {
        utf8.push_back(plat::text::toUtf8(it.text.data(), it.text.size()));
    }
    for (auto _ : state) {
        for (size_t i = 0; i < t.items.size(); ++i) {
            const Item& it = t.items[i];
            // SOURCE replaces the pixels as fillSolidRect does; OVER below blends the glyphs onto
            // that fill.
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_set_source_rgb(cr, redOf(it.color) / 255.0, greenOf(it.color) / 255.0,
                                 blueOf(it.color) / 255.0);
            cairo_rectangle(cr, it.abs.left, it.abs.top, it.abs.width(), it.abs.height());
            cairo_fill(cr);
            // Items without text get only their fill, as benchProc draws text only when n > 0.
            if (utf8[i].empty()) continue;
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            cairo_set_source_rgb(cr, 0, 0, 0);
            pango_layout_set_text(layout, utf8[i].data(), int(utf8[i].size()));
            // The value cell is 388 wide, so its layout gets 380 pixels and longer text ends in an
            // ellipsis, as DT_END_ELLIPSIS does.
            pango_layout_set_width(layout, (it.abs.width() - 8) * PANGO_SCALE);
            int w, h;
            pango_layout_get_pixel_size(layout, &w, &h);
            // The clip keeps glyphs inside the item as a window's own bounds would; restore drops
            // it before the next fill.
            cairo_save(cr);
            cairo_rectangle(cr, it.abs.left, it.abs.top, it.abs.width(), it.abs.height());
            cairo_clip(cr);
            // Centred with integer division: a layout 15 pixels high in a 17-pixel row starts 1
            // pixel down.
            cairo_move_to(cr, it.abs.left + 4, it.abs.top + (it.abs.height() - h) / 2);
            pango_cairo_show_layout(cr, layout);
            cairo_restore(cr);
        }
        // Flushing makes the surface's pixels complete before the iteration ends.
        cairo_surface_flush(s);
    }
    pango_font_description_free(desc);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    state.counters["items"] = double(t.items.size());
}
BENCHMARK(BM_CairoFloorSameRectanglesAndTexts)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
