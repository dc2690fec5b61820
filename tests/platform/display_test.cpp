#include "platform/display/HeadlessDisplay.h"
#include "platform/display/Scale.h"
#include "platform/display/X11Keymap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace plat;
using namespace plat::display;

namespace {

struct Recorder : IInputSink {
    std::vector<InputEvent> events;
    void onInput(const InputEvent& e) override { events.push_back(e); }
};

std::vector<uint32_t> solid(int32_t w, int32_t h, uint32_t bgrx) {
    return std::vector<uint32_t>(size_t(w) * h, bgrx);
}

} // namespace

TEST(PlatformDisplay, SurfacesComposeInTheirStackingOrder) {
    HeadlessDisplay d(100, 80);
    EXPECT_EQ(d.screenRect(), (Rect{0, 0, 100, 80}));
    SurfaceId a = d.createSurface(Rect{10, 10, 50, 50});
    SurfaceId b = d.createSurface(Rect{30, 30, 70, 70});
    auto red = solid(40, 40, 0x00FF0000), green = solid(40, 40, 0x0000FF00);
    Rect all{0, 0, 40, 40};
    d.present(a, reinterpret_cast<const uint8_t*>(red.data()), 160, 40, 40, &all, 1);
    d.present(b, reinterpret_cast<const uint8_t*>(green.data()), 160, 40, 40, &all, 1);
    ColorRef desktop = d.pixel(0, 0);
    EXPECT_EQ(d.pixel(40, 40), desktop) << "hidden surfaces do not show";
    d.showSurface(a, true);
    d.showSurface(b, true);
    EXPECT_EQ(d.visibleSurfaceCount(), 2);
    EXPECT_EQ(d.pixel(40, 40), rgb(0, 255, 0)); // b was created last: on top
    SurfaceId order[] = {b, a};
    d.setStacking(order, 2);
    EXPECT_EQ(d.pixel(40, 40), rgb(255, 0, 0));
    EXPECT_EQ(d.pixel(60, 60), rgb(0, 255, 0));
    // Only the presented rectangles change.
    auto blue = solid(40, 40, 0x000000FF);
    Rect part{0, 0, 5, 5};
    d.present(a, reinterpret_cast<const uint8_t*>(blue.data()), 160, 40, 40, &part, 1);
    EXPECT_EQ(d.pixel(12, 12), rgb(0, 0, 255));
    EXPECT_EQ(d.pixel(20, 20), rgb(255, 0, 0));
    d.placeSurface(a, Rect{0, 0, 40, 40});
    EXPECT_EQ(d.pixel(2, 2), rgb(0, 0, 255));
    // A shaped surface shows only its shape.
    SurfaceHints h;
    EXPECT_EQ(d.pixel(45, 60), rgb(0, 255, 0));
    h.shape = {Rect{25, 25, 40, 40}};
    d.setHints(b, h);
    EXPECT_EQ(d.pixel(45, 60), desktop);
    EXPECT_EQ(d.pixel(60, 60), rgb(0, 255, 0));
    EXPECT_EQ(d.hints(b).shape.size(), 1u);
    d.setTitle(a, "Kinoptic");
    EXPECT_EQ(d.title(a), "Kinoptic");
    d.destroySurface(a);
    EXPECT_EQ(d.pixel(2, 2), desktop);
    EXPECT_EQ(d.pixel(-1, 2), 0u);
}

// The pixels presented add up, each present's rectangles within the surface, in one piece or
// in several.
TEST(PlatformDisplay, PresentedPixelsAddUp) {
    HeadlessDisplay d(100, 80);
    SurfaceId a = d.createSurface(Rect{10, 10, 50, 50});
    auto grey = solid(40, 40, 0x00808080);
    const auto* pixels = reinterpret_cast<const uint8_t*>(grey.data());
    const Rect all{0, 0, 40, 40}, top{0, 0, 40, 20}, bottom{0, 20, 40, 40}, beyond{-10, -10, 50, 50};
    const Rect halves[] = {top, bottom};
    d.present(a, pixels, 160, 40, 40, &top, 1);
    EXPECT_EQ(d.presentedArea(a), 800u);
    d.present(a, pixels, 160, 40, 40, &all, 1);
    EXPECT_EQ(d.presentedArea(a), 2400u);
    d.present(a, pixels, 160, 40, 40, halves, 2);
    EXPECT_EQ(d.presentedArea(a), 4000u);
    d.present(a, pixels, 160, 40, 40, &beyond, 1);
    EXPECT_EQ(d.presentedArea(a), 5600u) << "what lies outside the surface is not counted";
    d.present(a, pixels, 160, 40, 40, &all, 0);
    EXPECT_EQ(d.presentedArea(a), 5600u);
    EXPECT_EQ(d.presentedArea(a + 100), 0u) << "no such surface";
}

TEST(PlatformDisplay, ScreenshotsArePngFiles) {
    HeadlessDisplay d(64, 32);
    auto dir = std::filesystem::temp_directory_path() / ("kn_display_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string path = (dir / "shot.png").string();
    ASSERT_TRUE(d.writePng(path));
    std::ifstream in(path, std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    EXPECT_TRUE(d.writePng((dir / "part.png").string(), Rect{0, 0, 10, 10}));
    EXPECT_FALSE(d.writePng((dir / "none.png").string(), Rect{100, 100, 110, 110}));
    EXPECT_FALSE(d.writePng((dir / "missing" / "x.png").string()));
    std::filesystem::remove_all(dir);
}

TEST(PlatformDisplay, InjectedInputReachesTheSink) {
    HeadlessDisplay d(100, 100);
    Recorder r;
    d.setInputSink(&r);
    d.injectClick(5, 6, 1);
    d.injectWheel(120);
    d.injectKey(0x41, true);
    d.injectText(u"ä");
    using K = InputEvent::Kind;
    ASSERT_EQ(r.events.size(), 6u);
    EXPECT_EQ(r.events[0].kind, K::MouseMove);
    EXPECT_EQ(r.events[1].kind, K::ButtonDown);
    EXPECT_EQ(r.events[1].button, 1);
    EXPECT_EQ(r.events[1].x, 5);
    EXPECT_EQ(r.events[2].kind, K::ButtonUp);
    EXPECT_EQ(r.events[3].wheelDelta, 120);
    EXPECT_EQ(r.events[3].y, 6);
    EXPECT_EQ(r.events[4].virtualKey, 0x41u);
    EXPECT_EQ(r.events[5].text, u"ä");
    d.setCursor(CursorShape::IBeam);
    EXPECT_EQ(d.cursor(), CursorShape::IBeam);
}

TEST(PlatformDisplay, TheDefaultHeadlessScreenIs1280By1024) {
    HeadlessDisplay* d = useHeadless();
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->name(), "headless");
    EXPECT_EQ(d->screenRect(), (Rect{0, 0, 1280, 1024}));
    EXPECT_EQ(d->workArea(), (Rect{0, 0, 1280, 1024}));
    EXPECT_EQ(current(), d);
    EXPECT_EQ(useHeadless(640, 480), d) << "a second call keeps the screen there is";
    EXPECT_EQ(d->screenRect(), (Rect{0, 0, 1280, 1024}));
    EXPECT_EQ(d->pixel(1279, 1023), d->pixel(0, 0)) << "the whole screen is desktop";
    EXPECT_EQ(d->pixel(1280, 0), 0u);
}

// The display is chosen once per process, so each choice runs in a fresh process that
// sets the variables, asks for the display and exits with 0 when it got what it should
// (`want` null: no display).
void setOrUnset(const char* name, const char* value) {
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

[[noreturn]] void chooseAndExit(const char* kinopticDisplay, const char* xDisplay, const char* want) {
    setOrUnset("KINOPTIC_DISPLAY", kinopticDisplay);
    setOrUnset("DISPLAY", xDisplay);
    Display* d = current();
    bool ok = want ? (d && std::strcmp(d->name(), want) == 0 && current() == d) : d == nullptr;
    if (ok && want && std::strcmp(want, "headless") == 0)
        ok = d->screenRect() == Rect{0, 0, 1280, 1024} && useHeadless() == d;
    std::_Exit(ok ? 0 : 1);
}

TEST(PlatformDisplayDeathTest, TheEnvironmentChoosesTheDisplay) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* kinopticDisplay;
        const char* xDisplay;
        const char* want;
    } cases[] = {
        {"headless", nullptr, "headless"},
        {"headless", ":9999", "headless"}, // the variable wins over an X display
        {nullptr, nullptr, nullptr},
        {"no-such-display", nullptr, nullptr},
        {nullptr, ":9999", nullptr}, // an X server that is not there is no display
        {"x11", ":9999", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(chooseAndExit(c.kinopticDisplay, c.xDisplay, c.want), ::testing::ExitedWithCode(0), "")
            << (c.kinopticDisplay ? c.kinopticDisplay : "-") << " " << (c.xDisplay ? c.xDisplay : "-");
    // With a server there, DISPLAY alone chooses it and the headless display still wins in tests.
    if (const char* x = std::getenv("DISPLAY")) {
        std::string server = x;
        EXPECT_EXIT(chooseAndExit(nullptr, server.c_str(), "x11"), ::testing::ExitedWithCode(0), "");
        EXPECT_EXIT(chooseAndExit("x11", server.c_str(), "x11"), ::testing::ExitedWithCode(0), "");
        EXPECT_EXIT(
            {
                ::unsetenv("KINOPTIC_DISPLAY");
                ::setenv("DISPLAY", server.c_str(), 1);
                bool x11First = current() && std::strcmp(current()->name(), "x11") == 0;
                HeadlessDisplay* h = useHeadless();
                std::_Exit(x11First && h && current() == h ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// Any client can put any key symbol in a key event: only code points that are characters
// come out, so the two halves made of one are always a valid pair.
TEST(X11Keymap, KeySymbolsGiveOnlyCharacters) {
    struct Case {
        unsigned long keysym;
        char32_t expected;
    };
    const Case cases[] = {
        {0x61, U'a'},
        {0xE9, U'\u00E9'},
        {0x7F, 0},
        {0x1000E9, 0},
        {0x01000416, U'\u0416'},
        {0x0101F600, U'\U0001F600'},
        {0x0110FFFF, U'\U0010FFFF'},
        {0x01110000, 0},
        {0x01FFFFFF, 0},
        {0x0100D800, 0},
        {0x0100DFFF, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::display::X11Keymap::character(c.keysym), c.expected) << std::hex << c.keysym;
}

// ---- The desktop's scale -------------------------------------------------------------------

TEST(PlatformDisplayScale, TheDesktopsSettingsGiveTheScale) {
    struct Case {
        const char* gdk;
        const char* qt;
        const char* resources;
        double scale;
    } cases[] = {
        {nullptr, nullptr, "", 1.0},
        {nullptr, nullptr, "Xft.dpi:\t96\n", 1.0},
        {nullptr, nullptr, "Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n", 2.0},
        {nullptr, nullptr, "Xft.dpi: 144", 1.5},
        {nullptr, nullptr, "*Xft.dpi:\t120\n", 1.25},
        {nullptr, nullptr, "Xft.dpi:\t90\n", 1.0},          // a little under 96: no change
        {nullptr, nullptr, "Xft.dpi:\t100\n", 1.0},         // a little over: the nearest quarter
        {nullptr, nullptr, "Xft.dpi:\t48\n", 1.0},          // never smaller than the toolkit's own
        {nullptr, nullptr, "Xft.dpi:\t9600\n", kMaxScale},  // nor absurdly large
        {nullptr, nullptr, "Xft.dpi:\tlots\n", 1.0},        // not a number
        {nullptr, nullptr, "Xft.dpi:\t192\nXft.dpi:\t144\n", 1.5}, // the last line wins
        {nullptr, nullptr, "XTerm*Xft.dpiX:\t192\n", 1.0},  // another resource
        {"2", nullptr, "Xft.dpi:\t96\n", 2.0},              // the variables win over the resources
        {nullptr, "1.5", "Xft.dpi:\t192\n", 1.5},
        {"2", "3", "", 2.0},                                // GDK_SCALE first
        {"0", "1.75", "", 1.75},                            // a useless GDK_SCALE is passed over
        {"x", nullptr, "Xft.dpi:\t192\n", 2.0},             // and so are words
        {"", nullptr, "Xft.dpi:\t144\n", 1.5},
    };
    for (const Case& c : cases) {
        double s = scaleFromEnvironment(c.gdk, c.qt);
        if (s <= 0) s = scaleFromResources(c.resources);
        EXPECT_EQ(tidyScale(s), c.scale) << (c.gdk ? c.gdk : "-") << " " << (c.qt ? c.qt : "-") << " "
                                         << c.resources;
    }
}

TEST(PlatformDisplayScale, RectanglesGoToTheScreenAndBack) {
    struct Case {
        double scale;
        Rect toolkit;
        Rect screen; // toScreen
        Rect cover;  // coverOnScreen
    } cases[] = {
        {1.0, {3, 4, 10, 20}, {3, 4, 10, 20}, {3, 4, 10, 20}},
        {2.0, {3, 4, 10, 20}, {6, 8, 20, 40}, {6, 8, 20, 40}},
        {1.5, {3, 4, 10, 21}, {5, 6, 15, 32}, {4, 6, 15, 32}},
        {1.25, {-8, 0, 1, 1}, {-10, 0, 1, 1}, {-10, 0, 2, 2}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toScreen(c.toolkit, c.scale), c.screen) << c.scale;
        EXPECT_EQ(coverOnScreen(c.toolkit, c.scale), c.cover) << c.scale;
        // Back from the screen, a place and size come out as they went in.
        EXPECT_EQ(fromScreen(toScreen(c.toolkit, c.scale), c.scale), c.toolkit) << c.scale;
        // What a screen rectangle touches holds the toolkit rectangle it came from.
        Rect back = coverFromScreen(c.cover, c.scale);
        EXPECT_LE(back.left, c.toolkit.left);
        EXPECT_LE(back.top, c.toolkit.top);
        EXPECT_GE(back.right, c.toolkit.right);
        EXPECT_GE(back.bottom, c.toolkit.bottom);
    }
    // A window the window manager placed anywhere: its back buffer covers it, placing it
    // again asks for no other size, and every screen pixel inside it is inside it in the
    // toolkit's pixels too.
    for (double k : {1.25, 1.5, 1.75, 2.0}) {
        for (int32_t x : {0, 1, 101, 333}) {
            for (int32_t w : {1, 3, 4, 1001}) {
                const Rect screen{x, x / 2, x + w, x / 2 + w};
                const Rect toolkit = placeFromScreen(screen, k);
                EXPECT_GE(coverOnScreen(toolkit.width(), k), w) << k << " " << x << " " << w;
                const Rect again = placeOnScreen(toolkit, k);
                EXPECT_EQ(placeFromScreen(again, k), toolkit) << k << " " << x << " " << w;
                EXPECT_LE(std::abs(again.width() - w), 1) << k << " " << x << " " << w;
                for (int32_t px : {x, x + w / 2, x + w - 1}) {
                    const int32_t in = pointFromScreen(px, x, k);
                    EXPECT_GE(in, toolkit.left) << k << " " << x << " " << w << " " << px;
                    EXPECT_LT(in, toolkit.right) << k << " " << x << " " << w << " " << px;
                }
            }
        }
    }
    // A screen pixel belongs to the toolkit pixel that holds it, on either side of zero.
    EXPECT_EQ(pointFromScreen(3, 2.0), 1);
    EXPECT_EQ(pointFromScreen(-1, 2.0), -1);
    EXPECT_EQ(pointFromScreen(14, 1.5), 9);
}
