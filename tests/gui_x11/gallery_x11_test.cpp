// The control gallery on a real X server, driven by xdotool: the test program starts its
// own Xvfb, makes it the display of the process, clicks and types into the gallery and
// checks what the controls and their listeners saw.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gui/drawer/Skinner.h"
#include "gui/win/Toolkit.h"
#include "platform/display/Display.h"
#include "platform/thread/Thread.h"
#include "platform/window/Window.h"
#include "tests/gui/Gallery.h"
#include "tests/support/XClients.h"
#include "tests/support/XServer.h"

namespace w = plat::window;
using guitest::Gallery;

namespace {

using kn::test::pumpUntil;

// Runs a client to its end (5 seconds at most).
void run(const std::vector<std::string>& args) {
    kn::test::runFor(args, 5000);
}

const auto* const server = kn::test::XServerEnvironment::add("1024x768x24");

struct Counter : s::gui::events::IEventListener {
    int calls = 0;
    void handleEvent(s::base::IObject*, int32_t) override { ++calls; }
};

void clickOn(s::gui::IComponent* c, int32_t dx = 8) {
    run({"xdotool", "mousemove", std::to_string(c->getScreenX() + dx),
         std::to_string(c->getScreenY() + c->getHeight() / 2), "click", "1"});
}

TEST(GalleryOnX11, TheUserTypesTicksAndPicks) {
    ASSERT_TRUE(s::gui::win::Toolkit::ensureWindowClass());
    s::gui::drawer::Skinner* skinner = s::gui::drawer::Skinner::newThinWindowSkinner();
    auto* root = s::thread::take<s::gui::win::Box>();
    ASSERT_TRUE(root->createEx(0, s::gui::win::kWindowClassName, u"Gallery", plat::WS_POPUP,
                               plat::Rect{100, 100, 100 + Gallery::kWidth, 100 + Gallery::kHeight}, nullptr,
                               0));
    root->setBounds(0, 0, Gallery::kWidth, Gallery::kHeight);
    Gallery g;
    g.build(root, skinner);
    w::showWindow(root->handle(), plat::SW_SHOW);
    w::setActiveWindow(root->handle());
    Counter checks, changes, picks;
    g.check->addCheckListener(&checks);
    g.field->addChangeListener(&changes);
    g.combo->addSelectionListener(&picks);
    pumpUntil([] { return false; }, 300); // the server maps the window

    // Ticking the box enables the field linked to it.
    EXPECT_FALSE(g.field->isEnabled());
    clickOn(g.check);
    EXPECT_TRUE(pumpUntil([&] { return g.check->isChecked(); }));
    EXPECT_EQ(checks.calls, 1);
    EXPECT_TRUE(g.field->isEnabled());
    EXPECT_TRUE(g.disabledButton->isEnabled());

    // Typing into it reaches its change listeners.
    clickOn(g.field, g.field->getWidth() - 4);
    run({"xdotool", "type", "--delay", "20", "xyz"});
    EXPECT_TRUE(
        pumpUntil([&] { return std::u16string(g.field->getText()).find(u"xyz") != std::u16string::npos; }));
    EXPECT_GE(changes.calls, 3);

    // Picking the next combo item with the keyboard.
    w::setFocus(s::gui::win::nativeOf(g.combo));
    run({"xdotool", "key", "Down"});
    EXPECT_TRUE(pumpUntil([&] { return g.combo->getSelectedIndex() == 1; }));
    EXPECT_EQ(picks.calls, 1);
    EXPECT_EQ(std::u16string(g.combo->getSelectedItem()->getKey()), u"Fixed");

    // Unticking disables the field again.
    clickOn(g.check);
    EXPECT_TRUE(pumpUntil([&] { return !g.check->isChecked(); }));
    EXPECT_FALSE(g.field->isEnabled());

    root->release();
    w::pumpPending();
    skinner->release();
}

} // namespace
