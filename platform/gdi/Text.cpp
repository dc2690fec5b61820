#include <algorithm>
#include <cmath>
#include <pango/pangocairo.h>
#include <string>

#include "platform/gdi/Objects.h"
#include "platform/gdi/Surface.h"
#include "platform/text/Text.h"

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps its configuration and pattern caches for the life of the process and
// frees them only in FcFini, which cannot run while Pango still holds fonts. Those
// blocks are not leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif

namespace plat::gdi {

namespace {

bool sameFace(const char16_t* a, const char16_t* b) {
    for (; *a && *b; ++a, ++b) {
        char16_t x = (*a >= u'A' && *a <= u'Z') ? char16_t(*a + 32) : *a;
        char16_t y = (*b >= u'A' && *b <= u'Z') ? char16_t(*b + 32) : *b;
        if (x != y) return false;
    }
    return *a == *b;
}

int32_t faceLength(const char16_t* face) {
    int32_t n = 0;
    while (n < kFaceNameSize && face[n])
        ++n;
    return n;
}

// Each thread lays text out with its own Pango context (Pango's font maps are per
// thread) and reuses one layout object for every call.
struct ThreadText {
    PangoContext* context = nullptr;
    PangoLayout* layout = nullptr;
    ThreadText() {
        context = pango_font_map_create_context(pango_cairo_font_map_get_default());
        cairo_font_options_t* opts = cairo_font_options_create();
        cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_ON);
        pango_cairo_context_set_font_options(context, opts);
        cairo_font_options_destroy(opts);
        pango_cairo_context_set_resolution(context, 96.0);
        layout = pango_layout_new(context);
    }
    ~ThreadText() {
        g_object_unref(layout);
        g_object_unref(context);
    }
};

ThreadText& threadText() {
    thread_local ThreadText t;
    return t;
}

void setSource(cairo_t* cr, ColorRef c) {
    cairo_set_source_rgb(cr, redOf(c) / 255.0, greenOf(c) / 255.0, blueOf(c) / 255.0);
}

int32_t textLength(const char16_t* text, int32_t length) {
    if (!text) return 0;
    if (length >= 0) return length;
    int32_t n = 0;
    while (text[n])
        ++n;
    return n;
}

// Prepares the shared layout with a font and plain text (no wrapping, no attributes).
PangoLayout* plainLayout(Hfont font, const std::string& utf8) {
    PangoLayout* layout = threadText().layout;
    pango_layout_set_attributes(layout, nullptr);
    pango_layout_set_font_description(layout, font->desc);
    pango_layout_set_width(layout, -1);
    pango_layout_set_height(layout, -1);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
    pango_layout_set_auto_dir(layout, TRUE);
    pango_layout_set_single_paragraph_mode(layout, FALSE);
    pango_layout_set_text(layout, utf8.data(), int(utf8.size()));
    return layout;
}

void addFontDecorations(PangoAttrList* attrs, Hfont font) {
    if (font->logFont.underline)
        pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font->logFont.strikeOut) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
}

} // namespace

void toUtf8(const char16_t* text, int32_t length, std::string& out) {
    plat::text::toUtf8(text, length > 0 ? static_cast<std::size_t>(length) : 0, out);
}

// ---- Fonts -------------------------------------------------------------------------

Hfont createFontIndirect(const LogFont& logFont) {
    auto* f = new FontObject;
    f->logFont = logFont;
    f->logFont.faceName[kFaceNameSize - 1] = 0;
    PangoFontDescription* d = pango_font_description_new();
    const char16_t* face = f->logFont.faceName;
    std::string family;
    // The dialog faces name no real font: they stand for the system's interface face.
    if (!face[0] || sameFace(face, kDialogFace) || sameFace(face, u"MS Shell Dlg") ||
        sameFace(face, u"MS Sans Serif")) {
        family = "sans-serif";
    } else {
        toUtf8(face, faceLength(face), family);
        family += ",sans-serif";
    }
    pango_font_description_set_family(d, family.c_str());
    // Negative heights are the character (em) height; positive ones the cell height,
    // of which the em is about 85 % in the faces we ship.
    double px = logFont.height < 0 ? -logFont.height : (logFont.height > 0 ? logFont.height * 0.85 : 13.0);
    pango_font_description_set_absolute_size(d, px * PANGO_SCALE);
    int32_t weight = logFont.weight <= 0 ? FW_NORMAL : std::clamp(logFont.weight, 100, 1000);
    pango_font_description_set_weight(d, PangoWeight(weight));
    pango_font_description_set_style(d, logFont.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    f->desc = d;
    return f;
}

Hfont createPointFont(int32_t tenthsOfPoint, const char16_t* faceName) {
    LogFont lf;
    // 96 pixels per inch, 72 points per inch.
    lf.height = -int32_t(std::lround(tenthsOfPoint / 10.0 * 96.0 / 72.0));
    if (faceName) {
        int32_t n = 0;
        for (; n < kFaceNameSize - 1 && faceName[n]; ++n)
            lf.faceName[n] = faceName[n];
    }
    return createFontIndirect(lf);
}

bool getLogFont(Hfont font, LogFont* out) {
    if (!font || !out) return false;
    *out = font->logFont;
    return true;
}

void deleteFont(Hfont font) {
    if (!font || font->stock) return;
    pango_font_description_free(font->desc);
    delete font;
}

Hfont stockFont() {
    static Hfont f = [] {
        Hfont s = createPointFont(80, kDialogFace);
        s->stock = true;
        return s;
    }();
    return f;
}

int32_t unknownGlyphCount(Hfont font, const char16_t* text, int32_t length) {
    if (!font) return -1;
    std::string utf8;
    toUtf8(text, textLength(text, length), utf8);
    return pango_layout_get_unknown_glyphs_count(plainLayout(font, utf8));
}

// ---- Text --------------------------------------------------------------------------

bool getTextMetrics(Hdc dc, TextMetrics* out) {
    if (!dc || !out) return false;
    Hfont font = dc->font;
    std::lock_guard<std::mutex> lock(font->metricsMutex);
    if (!font->haveMetrics) {
        PangoFontMetrics* m = pango_context_get_metrics(threadText().context, font->desc, nullptr);
        TextMetrics& t = font->metrics;
        t.ascent = PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(m));
        t.descent = PANGO_PIXELS_CEIL(pango_font_metrics_get_descent(m));
        t.height = t.ascent + t.descent;
        double em = pango_font_description_get_size(font->desc) / double(PANGO_SCALE);
        t.internalLeading = std::max(0, t.height - int32_t(std::lround(em)));
        t.aveCharWidth = PANGO_PIXELS(pango_font_metrics_get_approximate_char_width(m));
        t.maxCharWidth = PANGO_PIXELS(pango_font_metrics_get_approximate_digit_width(m)) * 2;
        t.weight = pango_font_description_get_weight(font->desc);
        pango_font_metrics_unref(m);
        font->haveMetrics = true;
    }
    *out = font->metrics;
    return true;
}

bool getTextExtentPoint(Hdc dc, const char16_t* text, int32_t length, Size* out) {
    if (!dc || !out) return false;
    std::string utf8;
    toUtf8(text, textLength(text, length), utf8);
    PangoLayout* layout = plainLayout(dc->font, utf8);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    if (utf8.empty()) {
        TextMetrics tm;
        getTextMetrics(dc, &tm);
        h = tm.height;
    }
    *out = Size{w, h};
    return true;
}

namespace {

// Draws the shared layout with its logical top-left at surface point (x, y), with
// the context's colours and background mode.
void showLayout(Hdc dc, PangoLayout* layout, double x, double y, const Rect* clipTo) {
    cairo_t* cr = dc->cr;
    applyClip(dc);
    cairo_save(cr);
    if (clipTo) {
        cairo_rectangle(cr, clipTo->left, clipTo->top, clipTo->width(), clipTo->height());
        cairo_clip(cr);
    }
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    if (dc->bkMode == OPAQUE) {
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        setSource(cr, dc->bkColor);
        cairo_rectangle(cr, x + logical.x, y + logical.y, logical.width, logical.height);
        cairo_fill(cr);
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    setSource(cr, dc->textColor);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    Rect drawn{int32_t(std::floor(x + std::min(ink.x, logical.x))),
               int32_t(std::floor(y + std::min(ink.y, logical.y))),
               int32_t(std::ceil(x + std::max(ink.x + ink.width, logical.x + logical.width))),
               int32_t(std::ceil(y + std::max(ink.y + ink.height, logical.y + logical.height)))};
    if (clipTo) drawn = intersect(drawn, *clipTo);
    noteDrawn(dc, drawn);
}

// Removes the "&" prefix marks; `underlineAt` gets the UTF-8 offset of the character
// the last single "&" marks (-1 for none).
std::u16string stripPrefixes(const char16_t* text, int32_t length, int32_t& underlineAt16) {
    std::u16string out;
    out.reserve(size_t(length));
    underlineAt16 = -1;
    for (int32_t i = 0; i < length; ++i) {
        if (text[i] == u'&') {
            if (i + 1 < length && text[i + 1] == u'&') {
                out += u'&';
                ++i;
            } else if (i + 1 < length) {
                underlineAt16 = int32_t(out.size());
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

// A wrapped text may break wherever a space is followed by something else, as a reader of
// a list like "(.avi, .flv, .mkv)" expects. The Unicode rules that Pango follows keep a space
// with a following "." or ")" (for " .5" and the like), so without help such a list breaks
// inside a word. A zero-width space after the space marks the break; it draws nothing.
// `mark16`, an index into `text`, follows the insertions.
void allowBreaksAfterSpaces(std::u16string& text, int32_t& mark16) {
    constexpr char16_t kZeroWidthSpace = 0x200B;
    std::u16string out;
    out.reserve(text.size() + text.size() / 4);
    int32_t mark = mark16;
    for (size_t i = 0; i < text.size(); ++i) {
        if (int32_t(i) == mark16) mark = int32_t(out.size());
        out += text[i];
        if (text[i] == u' ' && i + 1 < text.size() && text[i + 1] != u' ' && text[i + 1] != u'\r' &&
            text[i + 1] != u'\n' && text[i + 1] != kZeroWidthSpace)
            out += kZeroWidthSpace;
    }
    text.swap(out);
    mark16 = mark;
}

int32_t utf8Offset(const std::u16string& s, int32_t index16) {
    std::string prefix;
    toUtf8(s.data(), index16, prefix);
    return int32_t(prefix.size());
}

} // namespace

bool textOut(Hdc dc, int32_t x, int32_t y, const char16_t* text, int32_t length) {
    if (!dc) return false;
    std::string utf8;
    toUtf8(text, textLength(text, length), utf8);
    PangoLayout* layout = plainLayout(dc->font, utf8);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    PangoAttrList* attrs = pango_attr_list_new();
    addFontDecorations(attrs, dc->font);
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
    showLayout(dc, layout, x + dc->origin.x, y + dc->origin.y, nullptr);
    return true;
}

int32_t drawText(Hdc dc, const char16_t* text, int32_t length, Rect* rect, uint32_t format) {
    if (!dc || !rect) return 0;
    int32_t n = textLength(text, length);
    bool single = format & DT_SINGLELINE;

    // Pass 1: the text as shown (prefix marks removed, line ends of a single line kept
    // out of the layout).
    int32_t underline16 = -1;
    std::u16string shown = (format & DT_NOPREFIX) ? std::u16string(text ? text : u"", size_t(n))
                                                  : stripPrefixes(text, n, underline16);
    if (single)
        for (auto& c : shown)
            if (c == u'\r' || c == u'\n') c = u' ';
    if ((format & DT_WORDBREAK) && !single) allowBreaksAfterSpaces(shown, underline16);
    std::string utf8;
    toUtf8(shown.data(), int32_t(shown.size()), utf8);

    // Pass 2: the layout: width for wrapping and ellipsis, alignment, decorations.
    PangoLayout* layout = plainLayout(dc->font, utf8);
    int32_t width = std::max(0, rect->width());
    bool wrap = (format & DT_WORDBREAK) && !single;
    bool ellipsis = format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS);
    bool fixedWidth = wrap || (ellipsis && !(format & DT_CALCRECT));
    if (fixedWidth) pango_layout_set_width(layout, width * PANGO_SCALE);
    if (ellipsis && !(format & DT_CALCRECT)) {
        pango_layout_set_ellipsize(layout, (format & DT_PATH_ELLIPSIS) ? PANGO_ELLIPSIZE_MIDDLE
                                                                       : PANGO_ELLIPSIZE_END);
        // A wrapped text is cut at the last line that fits; others stay one line each.
        pango_layout_set_height(layout, wrap ? std::max(1, rect->height()) * PANGO_SCALE : -1);
    }
    if (single) pango_layout_set_single_paragraph_mode(layout, TRUE);
    PangoAlignment align = (format & DT_CENTER)  ? PANGO_ALIGN_CENTER
                           : (format & DT_RIGHT) ? PANGO_ALIGN_RIGHT
                                                 : PANGO_ALIGN_LEFT;
    pango_layout_set_alignment(layout, align);
    // Right-to-left reading fixes the paragraph direction; otherwise each paragraph takes
    // the direction of its first strong character.
    pango_layout_set_auto_dir(layout, (format & DT_RTLREADING) ? FALSE : TRUE);
    if (format & DT_RTLREADING) {
        pango_context_set_base_dir(threadText().context, PANGO_DIRECTION_RTL);
        pango_layout_context_changed(layout);
    }
    PangoAttrList* attrs = pango_attr_list_new();
    addFontDecorations(attrs, dc->font);
    if (underline16 >= 0 && !(format & DT_HIDEPREFIX) && underline16 < int32_t(shown.size())) {
        PangoAttribute* u = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
        u->start_index = guint(utf8Offset(shown, underline16));
        int32_t next = underline16 + ((shown[underline16] >= 0xD800 && shown[underline16] <= 0xDBFF) ? 2 : 1);
        u->end_index = guint(utf8Offset(shown, std::min(next, int32_t(shown.size()))));
        pango_attr_list_insert(attrs, u);
    }
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);

    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    int32_t textW = logical.width, textH = logical.height;
    if (utf8.empty()) {
        TextMetrics tm;
        getTextMetrics(dc, &tm);
        textH = tm.height;
    }
    if (format & DT_CALCRECT) {
        if (format & DT_RTLREADING) {
            pango_context_set_base_dir(threadText().context, PANGO_DIRECTION_LTR);
            pango_layout_context_changed(layout);
        }
        rect->right = rect->left + textW;
        rect->bottom = rect->top + textH;
        return textH;
    }

    // Pass 3: placement. A layout without a width is aligned by moving it; vertical
    // placement applies to single lines only.
    double x = rect->left, y = rect->top;
    if (!fixedWidth) {
        if (format & DT_CENTER)
            x = rect->left + (width - textW) / 2.0;
        else if (format & DT_RIGHT)
            x = rect->right - textW;
        x -= logical.x;
    }
    int32_t result = textH;
    if (single && (format & DT_VCENTER)) {
        y = rect->top + (rect->height() - textH) / 2;
        result = int32_t(y) - rect->top + textH;
    } else if (single && (format & DT_BOTTOM)) {
        y = rect->bottom - textH;
        result = int32_t(y) - rect->top + textH;
    }
    x = std::floor(x);
    Rect clipTo = *rect;
    clipTo.offset(dc->origin.x, dc->origin.y);
    showLayout(dc, layout, x + dc->origin.x, y + dc->origin.y, (format & DT_NOCLIP) ? nullptr : &clipTo);
    if (format & DT_RTLREADING) {
        pango_context_set_base_dir(threadText().context, PANGO_DIRECTION_LTR);
        pango_layout_context_changed(layout);
    }
    return result;
}

} // namespace plat::gdi
