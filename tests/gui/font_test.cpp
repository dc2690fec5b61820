#include "gui/win/Font.h"
#include "gui/win/FontSetting.h"
#include "gui/win/ThemeFonts.h"
#include "platform/loader/Loader.h"

#include <gtest/gtest.h>

#include <string>

using s::gui::win::Font;
using s::gui::win::FontSetting;
using s::gui::win::ThemeFonts;
namespace gdi = plat::gdi;

namespace {

// Pixel height of a point size at 96 DPI, as the platform's point fonts compute it.
int32_t pixels(int32_t points) {
    return -int32_t((points * 96 + 36) / 72);
}

std::u16string face(const char16_t* f) {
    return f ? std::u16string(f) : std::u16string();
}

} // namespace

TEST(GuiFontSetting, StartsFromTheToolkitDefaults) {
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
        EXPECT_EQ(f->getHeight(), c.points ? pixels(c.points) : -13) << c.code;
        EXPECT_EQ(f->getWeight(), c.weight) << c.code;
        f->release();
    }
}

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
    for (const char* name : {"OpenThemeData", "CloseThemeData", "GetThemeSysFont"}) {
        ThemeFonts theme;
        ASSERT_TRUE(plat::loader::removeBuiltinName("UxTheme.dll", name));
        EXPECT_FALSE(theme.read(10)) << name;
        ASSERT_TRUE(plat::loader::restoreBuiltinName("UxTheme.dll", name));
    }
    ThemeFonts theme;
    EXPECT_TRUE(theme.read(10));
}
