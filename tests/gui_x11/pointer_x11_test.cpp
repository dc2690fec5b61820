// What follows the real pointer on an X server: a link's colour through its three visual
// states and the hand over it, and a skinned button's look (flat at rest, raised under the
// pointer, sunken while pressed). The pointer is moved and pressed with xdotool.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gui/drawer/Skinner.h"
#include "gui/win/Box.h"
#include "gui/win/Button.h"
#include "gui/win/LinkLabel.h"
#include "gui/win/Toolkit.h"
#include "platform/display/Display.h"
#include "platform/thread/Thread.h"
#include "platform/window/Window.h"
#include "tests/support/Painted.h"
#include "tests/support/XClients.h"
#include "tests/support/XServer.h"

// Xlib last: its macros would clash with the names above.
#include <X11/Xlib.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>

namespace w = plat::window;

namespace {

using kn::test::pumpUntil;

const auto* const server = kn::test::XServerEnvironment::add("1024x768x24");

void run(const std::vector<std::string>& args) {
    kn::test::runFor(args, 5000);
}

// The pixels of a component's rectangle on the screen, as raw RGB bytes (empty on failure).
std::string pixelsOf(const s::gui::IComponent* c, const char* name) {
    std::filesystem::create_directories(KN_SCREENSHOT_DIR);
    const std::string shot = std::string(KN_SCREENSHOT_DIR) + "/" + name + ".png";
    const std::string crop = std::to_string(c->getWidth()) + "x" + std::to_string(c->getHeight()) + "+" +
                             std::to_string(c->getScreenX()) + "+" + std::to_string(c->getScreenY());
    if (!kn::test::screenshot("root", shot, crop)) return {};
    return kn::test::runFor({"convert", shot, "-depth", "8", "rgb:-"}, 5000).out;
}

// Whether a pixel of the colour is in the picture of RGB bytes.
bool hasColour(const std::string& rgb, int r, int g, int b) {
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        if (uint8_t(rgb[i]) == r && uint8_t(rgb[i + 1]) == g && uint8_t(rgb[i + 2]) == b) return true;
    return false;
}

// The picture of the pointer's cursor now.
std::vector<unsigned long> cursorPicture(::Display* dpy) {
    std::vector<unsigned long> out;
    if (XFixesCursorImage* image = XFixesGetCursorImage(dpy)) {
        out.push_back(image->width);
        out.push_back(image->height);
        out.insert(out.end(), image->pixels, image->pixels + size_t(image->width) * image->height);
        XFree(image);
    }
    return out;
}

class PointerOnX11 : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(s::gui::win::Toolkit::ensureWindowClass());
        skinner_ = s::gui::drawer::Skinner::newThinWindowSkinner();
        skinner_->selectSkin(u"Khaki");
        root_ = s::thread::take<s::gui::win::Box>();
        ASSERT_TRUE(root_->createEx(0, s::gui::win::kWindowClassName, u"Pointer", plat::WS_POPUP,
                                    plat::Rect{100, 100, 400, 220}, nullptr, 0));
        root_->setBounds(0, 0, 300, 120);
        root_->setMargins(10);
        root_->setVerticalGap(10);
        root_->setBackgroundWhite(false);
    }
    void show() {
        w::showWindow(root_->handle(), plat::SW_SHOW);
        root_->doLayout();
        ASSERT_TRUE(pumpUntil([&] { return kn::test::painted(root_->handle()); }));
    }
    void TearDown() override {
        run({"xdotool", "mouseup", "1"});
        if (root_) root_->release();
        w::pumpPending();
        if (skinner_) skinner_->release();
    }
    static void moveOnto(const s::gui::IComponent* c) {
        run({"xdotool", "mousemove", std::to_string(c->getScreenX() + c->getWidth() / 2),
             std::to_string(c->getScreenY() + c->getHeight() / 2)});
    }

    s::gui::drawer::Skinner* skinner_ = nullptr;
    s::gui::win::Box* root_ = nullptr;
};

// A link shows its three colours as the pointer comes, presses and goes, and a hand over it.
TEST_F(PointerOnX11, ALinkFollowsThePointerThroughItsThreeColoursWithAHand) {
    using Colour = s::gui::win::LinkLabel::Colour;
    auto* link = s::thread::take<s::gui::win::LinkLabel>();
    link->setText(u"quilvane quilvane");
    link->setStateColours(Colour{0, 0, 238}, Colour{51, 51, 51}, Colour{200, 0, 0});
    root_->add(link);
    show();
    ::Display* dpy = XOpenDisplay(server->name().c_str());
    ASSERT_NE(dpy, nullptr);
    run({"xdotool", "mousemove", "5", "5"});
    const std::vector<unsigned long> arrow = cursorPicture(dpy);

    EXPECT_TRUE(pumpUntil([&] { return hasColour(pixelsOf(link, "link_normal"), 0, 0, 238); }));
    moveOnto(link);
    EXPECT_TRUE(pumpUntil([&] { return hasColour(pixelsOf(link, "link_hover"), 51, 51, 51); }));
    EXPECT_EQ(link->visualState(), 1);
    // The cursor over the link is the hand a client of the test's own gets from the server.
    ::Window probe = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 600, 400, 40, 40, 0, 0, 0);
    Cursor hand = XCreateFontCursor(dpy, XC_hand2);
    XDefineCursor(dpy, probe, hand);
    XSetWindowAttributes a{};
    a.override_redirect = True;
    XChangeWindowAttributes(dpy, probe, CWOverrideRedirect, &a);
    XMapRaised(dpy, probe);
    XSync(dpy, False);
    const std::vector<unsigned long> overLink = cursorPicture(dpy);
    run({"xdotool", "mousemove", "620", "420"});
    std::vector<unsigned long> handPicture;
    EXPECT_TRUE(pumpUntil([&] { return (handPicture = cursorPicture(dpy)) != arrow; }));
    EXPECT_EQ(overLink, handPicture) << "not the hand over the link";
    EXPECT_NE(overLink, arrow);
    XDestroyWindow(dpy, probe);
    XFreeCursor(dpy, hand);
    XSync(dpy, False);
    EXPECT_TRUE(pumpUntil([&] { return link->visualState() == 0; })) << "the pointer left the link";

    moveOnto(link);
    EXPECT_TRUE(pumpUntil([&] { return link->visualState() == 1; }));
    run({"xdotool", "mousedown", "1"});
    EXPECT_TRUE(pumpUntil([&] { return hasColour(pixelsOf(link, "link_pressed"), 200, 0, 0); }));
    run({"xdotool", "mouseup", "1"});
    EXPECT_TRUE(pumpUntil([&] { return link->visualState() == 1; })) << "released over the link";
    // Off the link onto the window's free margin, which lets the mouse through.
    run({"xdotool", "mousemove", "5", "5"});
    EXPECT_TRUE(pumpUntil([&] { return hasColour(pixelsOf(link, "link_left"), 0, 0, 238); }));
    EXPECT_EQ(link->visualState(), 0);
    XCloseDisplay(dpy);
}

// A skinned button is flat at rest, raised under the pointer and sunken while pressed; it
// looks as at rest again once the pointer has gone.
TEST_F(PointerOnX11, ASkinnedButtonIsFlatRaisedUnderThePointerAndSunkenWhenPressed) {
    auto* button = s::thread::take<s::gui::win::Button>();
    button->setText(u"Copy");
    button->setSkinner(skinner_);
    button->setFixedWidth(90);
    button->setFixedHeight(30);
    root_->add(button);
    show();
    run({"xdotool", "mousemove", "5", "5"});
    std::string rest;
    ASSERT_TRUE(pumpUntil([&] {
        return kn::test::painted(root_->handle()) && !(rest = pixelsOf(button, "button_rest")).empty();
    }));
    moveOnto(button);
    std::string hover;
    EXPECT_TRUE(pumpUntil([&] { return (hover = pixelsOf(button, "button_hover")) != rest; }))
        << "no raised look under the pointer";
    EXPECT_EQ(button->getVisualState(), 1);
    run({"xdotool", "mousedown", "1"});
    std::string pressed;
    EXPECT_TRUE(pumpUntil([&] {
        pressed = pixelsOf(button, "button_pressed");
        return pressed != hover && pressed != rest;
    })) << "no sunken look while pressed";
    // Released, and off the button onto the window's free margin: flat again, as before the
    // pointer came (compared with a second look at rest: the very first paint of a button may
    // show its own background colour before the parent's is there to copy).
    run({"xdotool", "mouseup", "1", "mousemove", "5", "5"});
    std::string left;
    EXPECT_TRUE(pumpUntil([&] {
        return kn::test::painted(root_->handle()) && button->getVisualState() == 0 &&
               (left = pixelsOf(button, "button_left")) != hover && left != pressed;
    })) << "not flat again";
    moveOnto(button);
    EXPECT_TRUE(pumpUntil([&] { return pixelsOf(button, "button_hover_again") == hover; })) << "raised again";
    run({"xdotool", "mousemove", "5", "5"});
    EXPECT_TRUE(pumpUntil([&] { return pixelsOf(button, "button_left_again") == left; })) << "flat again";
    EXPECT_EQ(button->getVisualState(), 0);
}

} // namespace
