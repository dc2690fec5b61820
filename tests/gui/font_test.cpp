/*
 * Tests fonts and font settings taken from a per-thread pool, and the reading of theme fonts. They
 * check the starting values and how size codes map to a point size and a weight. They check that
 * inheriting from another font fills in only what was not set explicitly. A font remakes its
 * platform font as soon as a setter runs and keeps a device context it was applied to in step.
 * Theme fonts can be read only when the theme library and its three functions are present, and
 * every object taken is released back so the next take starts from the reset state.
 */
#include "gui/win/Font.h"
#include "gui/win/FontSetting.h"
#include "gui/win/ThemeFonts.h"
#include "platform/loader/Loader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using s::gui::win::Font;
using s::gui::win::FontSetting;
using s::gui::win::ThemeFonts;
namespace gdi = plat::gdi;

namespace {

// Pixel height of a point size at 96 DPI, as the platform's point fonts compute it.
int32_t pixels(int32_t points) {
    // Adding 36, half of 72, rounds to the nearest pixel, and the minus sign gives the negative
    // height the logical font expects. For example, 12 points gives (1152 + 36) / 72 = 16, so -16,
    // and 10 points gives 996 / 72 = 13, so -13, which is the default height checked below.
    return -int32_t((points * 96 + 36) / 72);
}

// A null face pointer becomes an empty string, so comparisons never read through null.
std::u16string face(const char16_t* f) {
    return f ? std::u16string(f) : std::u16string();
}

} // namespace

TEST(GuiFontSetting, StartsFromTheToolkitDefaults) {
    // A setting fresh from the pool must match these values field for field, so a change to the
    // defaults shows up here first.
    FontSetting* f = s::thread::take<FontSetting>();
    const gdi::LogFont* lf = f->getLogFont();
    EXPECT_EQ(lf->height, -13);
    EXPECT_EQ(lf->weight, 400);
    EXPECT_EQ(lf->quality, 5);
    EXPECT_EQ(lf->charSet, 1);
    EXPECT_EQ(lf->outPrecision, 1);
    EXPECT_EQ(lf->clipPrecision, 2);
    EXPECT_EQ(lf->pitchAndFamily, 2);
    EXPECT_EQ(f->getTextColor(), plat::rgb(0, 0, 0));
    EXPECT_EQ(f->getBackColor(), plat::rgb(238, 238, 238));
    EXPECT_EQ(f->getEffectColor(), plat::rgb(238, 238, 238));
    EXPECT_EQ(face(f->getFaceName()), face(ThemeFonts::defaultFace()));
    // No setter has run yet, and a single setter is enough to flip this flag.
    EXPECT_FALSE(f->hasExplicitSettings());
    f->setBold(true);
    EXPECT_TRUE(f->hasExplicitSettings());
    f->release();
    // Back from the pool it is in its reset state again.
    FontSetting* again = s::thread::take<FontSetting>();
    EXPECT_FALSE(again->hasExplicitSettings());
    EXPECT_EQ(again->getWeight(), 400);
    again->release();
}

// Each code fixes a height and a weight. For example, 2 gives 12 points, so -16 pixels, and 104
// gives 18 points at weight 700. The code 5000 changes neither, and 100001 gives 8 points at
// normal weight.
TEST(GuiFontSetting, SizeCodesGiveTheirPointSizeAndWeight) {
    struct Case {
        int32_t code;
        int32_t points; // 0: the size stays as it was
        int32_t weight;
    } cases[] = {
        {0, 10, 400},   {-1, 9, 400},   {2, 12, 400},     {-3, 7, 400},
        {100, 14, 700}, {104, 18, 700}, {100001, 8, 400}, {5000, 0, 400},
    };
    for (const Case& c : cases) {
        FontSetting* f = s::thread::take<FontSetting>();
        f->setSizeCode(c.code);
        EXPECT_EQ(f->getSizeCode(), c.code) << c.code;
        // Where the case says 0 points, the height must still be the default -13 from the reset
        // state.
        EXPECT_EQ(f->getHeight(), c.points ? pixels(c.points) : -13) << c.code;
        EXPECT_EQ(f->getWeight(), c.weight) << c.code;
        f->release();
    }
}

// On its own, code 104 would give 18 points at weight 700, but a weight and a height set
// explicitly beforehand must survive it.
TEST(GuiFontSetting, SizeCodeKeepsAnExplicitWeightAndSize) {
    FontSetting* f = s::thread::take<FontSetting>();
    f->setWeight(300);
    f->setHeight(-20);
    f->setSizeCode(104);
    EXPECT_EQ(f->getWeight(), 300);
    EXPECT_EQ(f->getHeight(), -20);
    f->release();
}

TEST(GuiFontSetting, InheritsWhatWasNotSetExplicitly) {
    Font* base = s::thread::take<Font>();
    base->setFaceName(u"DejaVu Serif");
    base->setTextColor(1, 2, 3);
    base->setBackColor(4, 5, 6);
    base->setHeight(-30);
    base->setItalic(true);
    base->setUnderline(true);
    base->setClearType(false);
    FontSetting* f = s::thread::take<FontSetting>();
    f->setTextColor(200, 0, 0);
    // Only the text colour was set on the setting, so it stays 200, 0, 0 and every other property
    // checked below comes from the base.
    f->inheritFrom(base);
    EXPECT_EQ(f->getTextColor(), plat::rgb(200, 0, 0));
    EXPECT_EQ(face(f->getFaceName()), u"DejaVu Serif");
    EXPECT_EQ(f->getBackColor(), plat::rgb(4, 5, 6));
    EXPECT_EQ(f->getHeight(), -30);
    EXPECT_TRUE(f->isItalic());
    EXPECT_TRUE(f->isUnderline());
    EXPECT_FALSE(f->isClearType());

    // The font made from the setting carries all of it, with a platform font behind it.
    Font* made = static_cast<Font*>(f->createFont());
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made->handle(), nullptr);
    gdi::LogFont lf;
    ASSERT_TRUE(gdi::getLogFont(made->handle(), &lf));
    EXPECT_EQ(lf.height, -30);
    EXPECT_EQ(lf.italic, 1);
    EXPECT_EQ(made->getTextColor(), plat::rgb(200, 0, 0));
    made->release();
    f->release();
    base->release();
}

// The default font measures taller than 10. After code 104, the platform font is remade at
// pixels(18) = -24 and weight 700, and it measures taller still.
TEST(GuiFont, SettersRemakeThePlatformFontAndMeasure) {
    Font* f = s::thread::take<Font>();
    int32_t normal = f->measureHeight();
    EXPECT_GT(normal, 10);
    f->setSizeCode(104);
    gdi::LogFont lf;
    ASSERT_TRUE(gdi::getLogFont(f->handle(), &lf));
    EXPECT_EQ(lf.height, pixels(18));
    EXPECT_EQ(lf.weight, 700);
    EXPECT_GT(f->measureHeight(), normal);
    f->release();
}

// Once applied, the font stays linked to the context. A colour change is written to it, and a
// remade font is selected into it in place of the old one. Applying to null ends the link before
// the context is deleted.
TEST(GuiFont, TextColourFollowsToTheContextTheFontIsAppliedTo) {
    Font* f = s::thread::take<Font>();
    gdi::Hdc dc = gdi::createCompatibleDc(nullptr);
    f->applyTo(dc);
    EXPECT_EQ(gdi::currentFont(dc), f->handle());
    f->setTextColor(10, 20, 30);
    EXPECT_EQ(gdi::getTextColor(dc), plat::rgb(10, 20, 30));
    f->setBold(true); // a new platform font replaces the selected one
    EXPECT_EQ(gdi::currentFont(dc), f->handle());
    f->applyTo(nullptr);
    gdi::deleteDc(dc);
    f->release();
}

// The argument 10 succeeds and 5 fails. The face read for index 0 is neither empty nor the dialog
// fallback name, and every one of the kCount entries shares it.
TEST(GuiThemeFonts, CaptionFaceComesFromTheDesktopOnNewerSystems) {
    ThemeFonts theme;
    ASSERT_TRUE(theme.read(10));
    std::u16string caption = theme.font(0).faceName;
    EXPECT_FALSE(caption.empty());
    EXPECT_NE(caption, u"MS Shell Dlg 2");
    for (int32_t i = 0; i < ThemeFonts::kCount; ++i)
        EXPECT_EQ(std::u16string(theme.font(i).faceName), caption);

    ThemeFonts old;
    EXPECT_FALSE(old.read(5));
}

TEST(GuiThemeFonts, WithoutTheThemeLibraryNothingIsAvailable) {
    {
        ThemeFonts theme;
        plat::loader::setBuiltinDisabled("UxTheme.dll", true);
        EXPECT_FALSE(theme.read(10));
        plat::loader::setBuiltinDisabled("UxTheme.dll", false);
    }
    // Removing any single one of the three functions is enough to make the read fail. Each name is
    // restored before the next case.
    for (const char* name : {"OpenThemeData", "CloseThemeData", "GetThemeSysFont"}) {
        ThemeFonts theme;
        ASSERT_TRUE(plat::loader::removeBuiltinName("UxTheme.dll", name));
        EXPECT_FALSE(theme.read(10)) << name;
        ASSERT_TRUE(plat::loader::restoreBuiltinName("UxTheme.dll", name));
    }
    // A final successful read shows that the disabling and the removals were all undone.
    ThemeFonts theme;
    EXPECT_TRUE(theme.read(10));
}

// Every setter, on a font and on a font setting alike: the value is kept, marked as set so that
// inheriting from another font leaves it, and a font's platform font follows at once.
TEST(GuiFontAttributes, EverySetterKeepsItsValueOverInheritanceOnFontsAndSettingsAlike) {
    Font* base = s::thread::take<Font>();
    base->setFaceName(u"DejaVu Serif");
    base->setHeight(-30);
    base->setWidth(3);
    base->setWeight(900);
    base->setItalic(true);
    base->setUnderline(true);
    base->setStrikeOut(true);
    base->setClearType(false);
    base->setTextColor(1, 1, 1);
    base->setBackColor(2, 2, 2);
    base->setEffectColor(3, 3, 3);

    // Each case sets one property on a fresh object and says what must survive inheritance.
    struct Case {
        // Each case has a label for the trace, a setter for each kind of object, and a check that
        // the inherited result still holds the value that was set.
        const char* what;
        std::function<void(s::gui::IFontSetting*)> onSetting;
        std::function<void(s::gui::IFont*)> onFont;
        std::function<bool(const gdi::LogFont&, uint32_t text, uint32_t back, uint32_t effect)> kept;
    };
    // One generic setter serves both kinds.
    auto kase = [](const char* what, auto set, auto kept) { return Case{what, set, set, kept}; };
    // Every value differs from the base, so inheritance that overwrote it would be caught. For
    // example, bold is turned off against a base weight of 900 and expects 400. Point size 12 and
    // size code 2 both expect -16 against a base height of -30. ClearType is turned on against the
    // base's off and expects quality 5.
    const Case cases[] = {
        kase(
            "face", [](auto* f) { f->setFaceName(u"DejaVu Sans"); },
            [](const gdi::LogFont& lf, uint32_t, uint32_t, uint32_t) { return face(lf.faceName) == u"DejaVu Sans"; }),
        kase(
            "height", [](auto* f) { f->setHeight(-17); },
            [](const gdi::LogFont& lf, uint32_t, uint32_t, uint32_t) { return lf.height == -17; }),
        kase(
            "width", [](auto* f) { f->setWidth(7); },
            [](const gdi::LogFont& lf, uint32_t, uint32_t, uint32_t) { return lf.width == 7; }),
        kase(
            "point size", [](auto* f) { f->setPointSize(12); },
            [](const gdi::LogFont& lf, uint32_t, uint32_t, uint32_t) { return lf.height == pixels(12); }),
        kase(
            "size code", [](auto* f) { f->setSizeCode(2); },
            [](const gdi::LogFont& lf, uint32_t, uint32_t, uint32_t) { return lf.height == pixels(12); }),
        kase(
            "bold", [](auto* f) { f->setBold(false); },
            [](const gdi::LogFont& lf, uint32_t, uint32_t, uint32_t) { return lf.weight == 400; }),
        kase(
            "weight", [](auto* f) { f->setWeight(300); },
            [](const gdi::LogFont& lf, uint32_t, uint32_t, uint32_t) { return lf.weight == 300; }),
        kase(
            "italic", [](auto* f) { f->setItalic(false); },
            [](const gdi::LogFont& lf, uint32_t, uint32_t, uint32_t) { return lf.italic == 0; }),
        kase(
            "underline", [](auto* f) { f->setUnderline(false); },
            [](const gdi::LogFont& lf, uint32_t, uint32_t, uint32_t) { return lf.underline == 0; }),
        kase(
            "strike-out", [](auto* f) { f->setStrikeOut(false); },
            [](const gdi::LogFont& lf, uint32_t, uint32_t, uint32_t) { return lf.strikeOut == 0; }),
        kase(
            "ClearType", [](auto* f) { f->setClearType(true); },
            [](const gdi::LogFont& lf, uint32_t, uint32_t, uint32_t) { return lf.quality == 5; }),
        kase(
            "text colour", [](auto* f) { f->setTextColor(10, 20, 30); },
            [](const gdi::LogFont&, uint32_t text, uint32_t, uint32_t) { return text == plat::rgb(10, 20, 30); }),
        kase(
            "back colour", [](auto* f) { f->setBackColor(10, 20, 30); },
            [](const gdi::LogFont&, uint32_t, uint32_t back, uint32_t) { return back == plat::rgb(10, 20, 30); }),
        kase(
            "effect colour", [](auto* f) { f->setEffectColor(10, 20, 30); },
            [](const gdi::LogFont&, uint32_t, uint32_t, uint32_t effect) {
                return effect == plat::rgb(10, 20, 30);
            }),
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FontSetting* setting = s::thread::take<FontSetting>();
        Font* font = s::thread::take<Font>();
        c.onSetting(setting);
        c.onFont(font);
        // Running a setter must mark the object as explicitly set, or inheritFrom would replace
        // the value.
        EXPECT_TRUE(setting->hasExplicitSettings());
        EXPECT_TRUE(font->hasExplicitSettings());
        setting->inheritFrom(base);
        font->inheritFrom(base);
        EXPECT_TRUE(c.kept(*setting->getLogFont(), setting->getTextColor(), setting->getBackColor(),
                           setting->getEffectColor()))
            << "font setting";
        EXPECT_TRUE(c.kept(*font->getLogFont(), font->getTextColor(), font->getBackColor(), font->getEffectColor()))
            << "font";
        // What was not set came from the base, on both.
        if (std::string(c.what) != "face") {
            EXPECT_EQ(face(setting->getFaceName()), u"DejaVu Serif");
            EXPECT_EQ(face(font->getFaceName()), u"DejaVu Serif");
        }
        // The font's platform font is made from what it holds now.
        gdi::LogFont made;
        // The font's platform font must match its logical description after inheritance too, so
        // inheritFrom remakes it just as the setters do.
        ASSERT_TRUE(gdi::getLogFont(font->handle(), &made));
        EXPECT_EQ(made.height, font->getLogFont()->height);
        EXPECT_EQ(made.weight, font->getLogFont()->weight);
        EXPECT_EQ(made.italic, font->getLogFont()->italic);
        EXPECT_EQ(made.underline, font->getLogFont()->underline);
        EXPECT_EQ(made.strikeOut, font->getLogFont()->strikeOut);
        font->release();
        setting->release();
    }
    base->release();
}
