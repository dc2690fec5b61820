/*
 * Holds two tables of named colour schemes and builds a whole skin from one entry. A 15-colour
 * scheme gives a ThinWindow skin and a 6-colour scheme gives a Thin skin. Each builder takes the
 * skin and each drawer from the thread pool. It sets the drawer's colours, flags and text styles
 * from the scheme's numbered colours, then hands the drawer to the skin's setter. Colours are read
 * through Numbered, counting from 1.
 */
#include "gui/drawer/skin/Schemes.h"

#include "gui/IFontSetting.h"
#include "gui/drawer/button/win/Thin.h"
#include "gui/drawer/checkbox/win/Thin.h"
#include "gui/drawer/combo/win/Thin.h"
#include "gui/drawer/counter/win/Basic.h"
#include "gui/drawer/groupbox/win/Thin.h"
#include "gui/drawer/listbox/win/Thin.h"
#include "gui/drawer/listheader/win/Thin.h"
#include "gui/drawer/menu/win/Basic.h"
#include "gui/drawer/radiobutton/win/Thin.h"
#include "gui/drawer/scrollbar/win/Thin.h"
#include "gui/drawer/skin/Thin.h"
#include "gui/drawer/skin/ThinWindow.h"
#include "gui/drawer/slider/win/Thin.h"
#include "gui/drawer/statusbar/win/Thin.h"
#include "gui/drawer/tabbox/win/Thin.h"
#include "gui/drawer/text/win/Basic.h"
#include "gui/drawer/window/win/Thin.h"

namespace s::gui::drawer::skin {

namespace {

// clang-format off
const Schemes::ThinWindowScheme kThinWindow[Schemes::kThinWindowCount] = {
    {u"White", {{255,255,255}, {68,68,68}, {204,204,204}, {68,68,68}, {68,68,68}, {0,0,0}, {238,238,238}, {119,119,119}, {119,119,119}, {255,255,255}, {255,255,255}, {0,0,0}, {238,238,238}, {119,119,119}, {255,165,0}}},
    {u"Ivory", {{242,240,230}, {0,0,0}, {170,170,170}, {0,0,0}, {0,0,0}, {0,0,0}, {238,238,238}, {176,176,176}, {176,176,176}, {240,238,228}, {255,255,255}, {0,0,0}, {238,238,238}, {176,176,176}, {255,165,0}}},
    {u"Black", {{51,51,51}, {85,85,85}, {85,85,85}, {176,176,176}, {176,176,176}, {255,255,255}, {51,51,51}, {153,153,153}, {204,204,204}, {0,0,0}, {255,255,255}, {0,0,0}, {238,238,238}, {213,235,107}, {255,165,0}}},
    {u"Black II", {{51,51,51}, {85,85,85}, {85,85,85}, {176,176,176}, {176,176,176}, {221,221,221}, {51,51,51}, {153,153,153}, {204,204,204}, {0,0,0}, {255,255,255}, {0,0,0}, {238,238,238}, {213,235,107}, {255,165,0}}},
    {u"Black Black", {{0,0,0}, {51,51,51}, {51,51,51}, {176,176,176}, {176,176,176}, {255,255,255}, {51,51,51}, {153,153,153}, {204,204,204}, {0,0,0}, {255,255,255}, {0,0,0}, {238,238,238}, {213,235,107}, {255,165,0}}},
    {u"Black Black II", {{0,0,0}, {51,51,51}, {51,51,51}, {176,176,176}, {176,176,176}, {221,221,221}, {51,51,51}, {153,153,153}, {204,204,204}, {0,0,0}, {255,255,255}, {0,0,0}, {238,238,238}, {213,235,107}, {255,165,0}}},
    {u"Classic LG", {{116,116,116}, {17,17,17}, {86,86,86}, {17,17,17}, {17,17,17}, {255,255,255}, {51,51,51}, {116,116,116}, {25,25,25}, {255,255,255}, {49,49,49}, {191,191,191}, {56,56,56}, {195,234,0}, {25,25,25}}},
    {u"Beige", {{236,233,216}, {0,0,0}, {170,170,170}, {0,0,0}, {0,0,0}, {0,0,0}, {238,238,238}, {168,162,128}, {168,162,128}, {236,233,216}, {255,255,255}, {0,0,0}, {238,238,238}, {168,162,128}, {255,165,0}}},
    {u"Sky Blue", {{194,223,255}, {87,133,255}, {87,133,255}, {87,133,255}, {87,133,255}, {0,0,0}, {238,238,238}, {87,133,255}, {87,133,255}, {255,255,255}, {255,255,255}, {0,0,0}, {238,238,238}, {87,133,255}, {255,165,0}}},
    {u"Pink", {{255,194,230}, {255,93,162}, {255,93,162}, {255,93,162}, {255,93,162}, {0,0,0}, {238,238,238}, {255,93,162}, {255,93,162}, {255,255,255}, {255,255,255}, {0,0,0}, {238,238,238}, {255,48,92}, {255,165,0}}},
    {u"Salmon Red", {{255,48,92}, {255,189,203}, {255,189,203}, {255,189,203}, {255,189,203}, {255,255,255}, {51,51,51}, {255,189,203}, {255,189,203}, {255,48,92}, {255,255,255}, {0,0,0}, {238,238,238}, {255,194,230}, {255,165,0}}},
    {u"Yellow", {{252,255,91}, {224,206,0}, {224,206,0}, {224,206,0}, {224,206,0}, {0,0,0}, {238,238,238}, {224,206,0}, {224,206,0}, {255,255,255}, {255,255,255}, {0,0,0}, {238,238,238}, {168,255,83}, {255,165,0}}},
    {u"Green", {{184,255,61}, {129,160,7}, {129,160,7}, {129,160,7}, {129,160,7}, {0,0,0}, {238,238,238}, {143,175,17}, {143,175,17}, {255,255,255}, {255,255,255}, {0,0,0}, {238,238,238}, {143,175,17}, {255,165,0}}},
    {u"Orange", {{255,207,61}, {221,135,2}, {221,135,2}, {221,135,2}, {221,135,2}, {0,0,0}, {238,238,238}, {221,135,2}, {221,135,2}, {255,255,255}, {255,255,255}, {0,0,0}, {238,238,238}, {255,255,255}, {255,165,0}}},
    {u"Khaki", {{62,92,0}, {146,185,65}, {146,185,65}, {146,185,65}, {146,185,65}, {255,255,255}, {51,51,51}, {221,135,2}, {221,135,2}, {62,92,0}, {255,255,255}, {0,0,0}, {238,238,238}, {213,235,107}, {255,165,0}}},
    {u"Indigo", {{49,0,130}, {192,125,255}, {192,125,255}, {192,125,255}, {192,125,255}, {255,255,255}, {51,51,51}, {195,158,255}, {195,158,255}, {49,0,130}, {255,255,255}, {0,0,0}, {238,238,238}, {192,125,255}, {255,165,0}}},
};

// Each entry is a name followed by six colours, read as k[1] to k[6] by buildThin. A name may
// occur in both tables with different colours.
const Schemes::ThinScheme kThin[Schemes::kThinCount] = {
    {u"White", {{255,255,255}, {68,68,68}, {0,0,0}, {119,119,119}, {176,176,176}, {255,165,0}}},
    {u"Light Gray", {{240,238,228}, {0,0,0}, {0,0,0}, {176,176,176}, {176,176,176}, {255,165,0}}},
    {u"Black", {{51,51,51}, {176,176,176}, {255,255,255}, {176,176,176}, {213,235,107}, {255,165,0}}},
    {u"Ivory", {{236,233,216}, {0,0,0}, {0,0,0}, {168,162,128}, {168,162,128}, {255,165,0}}},
    {u"Sky Blue", {{255,255,255}, {87,133,255}, {0,0,0}, {87,133,255}, {87,133,255}, {255,165,0}}},
    {u"Pink", {{255,255,255}, {255,93,162}, {0,0,0}, {255,93,162}, {255,93,162}, {255,165,0}}},
    {u"Green", {{255,255,255}, {143,175,17}, {0,51,0}, {143,175,17}, {143,175,17}, {255,165,0}}},
    {u"Green2", {{213,235,107}, {0,0,0}, {0,0,0}, {0,0,0}, {0,0,0}, {255,165,0}}},
    {u"Yellow", {{255,255,255}, {224,206,0}, {0,0,0}, {224,206,0}, {224,206,0}, {255,165,0}}},
    {u"Orange", {{255,255,255}, {221,135,2}, {0,0,0}, {221,135,2}, {221,135,2}, {255,165,0}}},
    {u"Khaki", {{62,92,0}, {146,185,65}, {255,255,255}, {221,135,2}, {221,135,2}, {255,165,0}}},
    {u"Indigo", {{75,0,130}, {192,125,255}, {255,255,255}, {192,125,255}, {192,125,255}, {255,165,0}}},
    {u"Salmon Red", {{255,48,92}, {255,189,203}, {255,255,255}, {255,189,203}, {255,189,203}, {255,165,0}}},
};
// clang-format on

// The colours of a scheme by the numbers the scheme tables give them, from 1.
struct Numbered {
    // Points at the scheme's first colour; the scheme must hold at least as many colours as the
    // largest number read.
    const Rgb* colors;
    // Number n reads entry n - 1, so c[1] is the first colour and c[15] the last of a window
    // scheme.
    const Rgb& operator[](int32_t n) const { return colors[n - 1]; }
};

template <class T> T* take() {
    return thread::take<T>();
}

// A null style is skipped; menu::win::Basic, for one, returns null for style numbers other than 1
// and 2.
void text(IFontSetting* style, Rgb c) {
    if (style) style->setTextColor(c.r, c.g, c.b);
}

// The button factory: the three flags in its own order (second 1, first 0, third 1), then
// the normal border.
button::win::Thin* makeButton(Rgb border) {
    auto* b = take<button::win::Thin>();
    b->setSecondFlag(1);
    b->setFirstFlag(0);
    b->setThirdFlag(1);
    b->setNormalBorder(border.r, border.g, border.b);
    return b;
}

scrollbar::win::Thin* makeScrollBar(Rgb line, Rgb track) {
    auto* s = take<scrollbar::win::Thin>();
    s->setSize(15);
    s->setLineColor(line.r, line.g, line.b);
    s->setTrackColor(track.r, track.g, track.b);
    return s;
}

// A cell that differs from its column is tinted towards amber, so it stands out on light
// and on dark lists alike and never looks like the selection.
void markDifferences(listbox::win::Thin* list, Rgb back) {
    // Each channel moves 40% of the way towards the target, rounded to nearest. A white back gives
    // (255, 230, 156), and 255 is the largest result, so the uint8_t cannot overflow.
    auto towards = [](uint8_t from, uint8_t to) { return uint8_t((from * 60 + to * 40 + 50) / 100); };
    list->setDifferenceColor(towards(back.r, 255), towards(back.g, 193), towards(back.b, 7));
}

template <class T> T* makeMark(Rgb frame, Rgb mark, Rgb disabled) {
    auto* d = take<T>();
    d->setFrameColor(frame.r, frame.g, frame.b);
    // Chosen at compile time: a type with setCheckColor(r, g, b) gets the mark colour through it,
    // and any other type through setDotColor.
    if constexpr (requires { d->setCheckColor(0, 0, 0); })
        d->setCheckColor(mark.r, mark.g, mark.b);
    else
        d->setDotColor(mark.r, mark.g, mark.b);
    d->setDisabledColor(disabled.r, disabled.g, disabled.b);
    return d;
}

} // namespace

// Returns the first of kThinWindowCount entries.
const Schemes::ThinWindowScheme* Schemes::thinWindow() {
    return kThinWindow;
}

// Returns the first of kThinCount entries.
const Schemes::ThinScheme* Schemes::thin() {
    return kThin;
}

// Colour roles as used below: c[1] is the background and c[2] the window border. c[3] is the
// disabled colour, c[4] lines and borders, c[5] the group box line, and c[6] text. c[7] is the
// text effect, c[8] the scrollbar track and slider fill, c[9] pressed and selected fills, and
// c[10] text on those fills. c[11] to c[13] are list back, text and frame; c[14] and c[15] the
// counter bar and mark.
ISkin* Schemes::buildThinWindow(const ThinWindowScheme& scheme) {
    Numbered c{scheme.c}; // c[1] ... c[15]
    ISkin* skin = take<ThinWindow>();
    // No drawer is taken when the pool gives no skin.
    if (!skin) return nullptr;
    skin->setName(scheme.name);

    auto* window = take<window::win::Thin>();
    window->setTopCornerStyle(0);
    window->setBottomCornerStyle(0);
    window->setBorder(c[2].r, c[2].g, c[2].b);
    window->setBackground(c[1].r, c[1].g, c[1].b);
    skin->setWindow(window);

    auto* button = makeButton(c[4]);
    // Pressed and normal borders are both c[4]; only the disabled border differs.
    button->setDisabledBorder(c[3].r, c[3].g, c[3].b);
    button->setPressedBorder(c[4].r, c[4].g, c[4].b);
    button->setPressedFill(c[9].r, c[9].g, c[9].b);
    // Caption style 1 takes c[6] like other text, style 2 takes the disabled colour c[3], and the
    // second caption's style 1 takes c[10].
    text(button->getCaptionStyle1(), c[6]);
    text(button->getCaptionStyle2(), c[3]);
    text(button->getSecondCaptionStyle1(), c[10]);
    skin->setButton(button);

    auto* texts = take<text::win::Basic>();
    text(texts->getStyle(1), c[6]);
    // Only text style 1 also gets a back colour, the window background, and an effect colour;
    // styles 2 to 4 get text colours only.
    texts->getStyle(1)->setBackColor(c[1].r, c[1].g, c[1].b);
    texts->getStyle(1)->setEffectColor(c[7].r, c[7].g, c[7].b);
    text(texts->getStyle(2), c[3]);
    text(texts->getStyle(3), c[6]);
    text(texts->getStyle(4), c[4]);
    skin->setText(texts);

    skin->setScrollBar(makeScrollBar(c[4], c[8]));
    // Check box and radio button share frame c[4], mark c[6] and disabled c[3].
    skin->setCheckBox(makeMark<checkbox::win::Thin>(c[4], c[6], c[3]));
    skin->setRadioButton(makeMark<radiobutton::win::Thin>(c[4], c[6], c[3]));

    auto* slider = take<slider::win::Thin>();
    slider->setLineColor(c[4].r, c[4].g, c[4].b);
    slider->setFillColor(c[8].r, c[8].g, c[8].b);
    slider->setDisabledColor(c[3].r, c[3].g, c[3].b);
    skin->setSlider(slider);

    auto* counter = take<counter::win::Basic>();
    counter->setBarColor(c[14].r, c[14].g, c[14].b);
    counter->setMarkColor(c[15].r, c[15].g, c[15].b);
    skin->setCounter(counter);

    auto* header = take<listheader::win::Thin>();
    header->setFlag(0, 1);
    header->setLineColor(c[4].r, c[4].g, c[4].b);
    header->setFillColor(c[9].r, c[9].g, c[9].b);
    text(header->getTextStyle(1), c[10]);
    skin->setListHeader(header);

    auto* list = take<listbox::win::Thin>();
    list->setBackColor(c[11].r, c[11].g, c[11].b);
    list->setTextColor(c[12].r, c[12].g, c[12].b);
    // Selected rows use c[9] and c[10], the same pair as the header's fill and text.
    list->setSelectionColor(c[9].r, c[9].g, c[9].b);
    list->setSelectionTextColor(c[10].r, c[10].g, c[10].b);
    list->setFrameColor(c[13].r, c[13].g, c[13].b);
    // The difference tint comes from the list's own back colour c[11], not the window background.
    markDifferences(list, c[11]);
    skin->setListBox(list);

    auto* status = take<statusbar::win::Thin>();
    status->setColor(c[4].r, c[4].g, c[4].b);
    skin->setStatusBar(status);

    auto* menu = take<menu::win::Basic>();
    menu->setTextColor(c[6].r, c[6].g, c[6].b);
    menu->setLineColor(c[4].r, c[4].g, c[4].b);
    menu->setBackColor(c[1].r, c[1].g, c[1].b);
    // These two flags are the reverse of menu::win::Basic::reset's defaults, where flag 0 is 1 and
    // flag 1 is 0.
    menu->setFlag(0, 0);
    menu->setFlag(1, 1);
    // Item text and mark repeat the menu's text colour c[6], and the item line repeats its line
    // colour c[4].
    menu->setItemTextColor(c[6].r, c[6].g, c[6].b);
    menu->setItemLineColor(c[4].r, c[4].g, c[4].b);
    menu->setItemMarkColor(c[6].r, c[6].g, c[6].b);
    skin->setMenu(menu);

    auto* combo = take<combo::win::Thin>();
    combo->setGlyphColor(c[6].r, c[6].g, c[6].b);
    combo->setLineColor(c[4].r, c[4].g, c[4].b);
    text(combo->getTextStyle(1), c[6]);
    skin->setCombo(combo);

    auto* group = take<groupbox::win::Thin>();
    group->setLineColor(c[5].r, c[5].g, c[5].b);
    text(group->getTitleStyle(1), c[6]);
    text(group->getTitleStyle(2), c[6]);
    skin->setGroupBox(group);

    auto* tabs = take<tabbox::win::Thin>();
    tabs->setLineColor(c[4].r, c[4].g, c[4].b);
    // All three tab text styles share the text colour; buildThin leaves them at the drawer's own
    // values.
    for (int32_t i = 1; i <= 3; ++i)
        text(tabs->getTextStyle(i), c[6]);
    skin->setTabBox(tabs);
    return skin;
}

// Colour roles as used below: k[1] is the background, also the scrollbar track, header fill and
// list back. k[2] is lines, borders and the list selection. k[3] is text, also the disabled colour
// of check and radio marks. k[4] is the slider fill, and k[5] and k[6] are the counter bar and
// mark.
ISkin* Schemes::buildThin(const ThinScheme& scheme) {
    Numbered k{scheme.k}; // k[1] ... k[6]
    ISkin* skin = take<Thin>();
    if (!skin) return nullptr;
    skin->setName(scheme.name);

    auto* window = take<window::win::Thin>();
    window->setTopCornerStyle(0);
    window->setBottomCornerStyle(0);
    window->setBorder(k[2].r, k[2].g, k[2].b);
    window->setBackground(k[1].r, k[1].g, k[1].b);
    skin->setWindow(window);

    // Only caption styles 1 and 2 are coloured here, both k[3]. Disabled and pressed borders and
    // the pressed fill are not set, so the button keeps its own values.
    auto* button = makeButton(k[2]);
    text(button->getCaptionStyle1(), k[3]);
    text(button->getCaptionStyle2(), k[3]);
    skin->setButton(button);

    auto* texts = take<text::win::Basic>();
    text(texts->getStyle(1), k[3]);
    text(texts->getStyle(2), k[3]);
    skin->setText(texts);

    skin->setScrollBar(makeScrollBar(k[2], k[1]));
    // Disabled marks use k[3] like checked ones. A disabled radio button paints frame and dot in
    // the disabled colour, so both come out in the text colour.
    skin->setCheckBox(makeMark<checkbox::win::Thin>(k[2], k[3], k[3]));
    skin->setRadioButton(makeMark<radiobutton::win::Thin>(k[2], k[3], k[3]));

    auto* slider = take<slider::win::Thin>();
    slider->setLineColor(k[2].r, k[2].g, k[2].b);
    slider->setFillColor(k[4].r, k[4].g, k[4].b);
    // Unlike the window builder, this sets no disabled colour on the slider.
    skin->setSlider(slider);

    auto* counter = take<counter::win::Basic>();
    counter->setBarColor(k[5].r, k[5].g, k[5].b);
    counter->setMarkColor(k[6].r, k[6].g, k[6].b);
    skin->setCounter(counter);

    auto* header = take<listheader::win::Thin>();
    header->setFlag(0, 1);
    header->setLineColor(k[2].r, k[2].g, k[2].b);
    header->setFillColor(k[1].r, k[1].g, k[1].b);
    text(header->getTextStyle(1), k[3]);
    skin->setListHeader(header);

    auto* list = take<listbox::win::Thin>();
    list->setBackColor(k[1].r, k[1].g, k[1].b);
    list->setTextColor(k[3].r, k[3].g, k[3].b);
    list->setSelectionColor(k[2].r, k[2].g, k[2].b);
    // Selection inverts the list colours: a k[2] fill with text in the background colour k[1].
    list->setSelectionTextColor(k[1].r, k[1].g, k[1].b);
    // The frame is one fixed light grey for every scheme in this table.
    list->setFrameColor(243, 243, 243);
    markDifferences(list, k[1]);
    skin->setListBox(list);

    auto* status = take<statusbar::win::Thin>();
    status->setColor(k[2].r, k[2].g, k[2].b);
    skin->setStatusBar(status);

    auto* menu = take<menu::win::Basic>();
    menu->setTextColor(k[3].r, k[3].g, k[3].b);
    menu->setLineColor(k[2].r, k[2].g, k[2].b);
    menu->setBackColor(k[1].r, k[1].g, k[1].b);
    menu->setFlag(0, 0);
    // Item colours are not set, so the menu keeps reset's black item text and mark and its 120
    // grey item line.
    menu->setFlag(1, 1);
    skin->setMenu(menu);

    auto* combo = take<combo::win::Thin>();
    combo->setGlyphColor(k[3].r, k[3].g, k[3].b);
    combo->setLineColor(k[2].r, k[2].g, k[2].b);
    text(combo->getTextStyle(1), k[3]);
    skin->setCombo(combo);

    auto* group = take<groupbox::win::Thin>();
    group->setLineColor(k[2].r, k[2].g, k[2].b);
    text(group->getTitleStyle(1), k[3]);
    text(group->getTitleStyle(2), k[3]);
    skin->setGroupBox(group);

    auto* tabs = take<tabbox::win::Thin>();
    tabs->setLineColor(k[2].r, k[2].g, k[2].b);
    skin->setTabBox(tabs);
    return skin;
}

} // namespace s::gui::drawer::skin
