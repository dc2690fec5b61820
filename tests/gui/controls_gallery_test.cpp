#include "gui/drawer/ISkin.h"
#include "gui/drawer/Skinner.h"
#include "gui/win/Toolkit.h"
#include "platform/display/Display.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/gui/Canvas.h"
#include "tests/gui/Gallery.h"

namespace w = plat::window;
using guitest::Gallery;
using s::gui::drawer::Skinner;

namespace {

std::string ascii(const char16_t* t) {
    std::string out;
    for (; t && *t; ++t)
        out += *t < 0x80 && *t != u' ' ? char(*t) : '_';
    return out;
}

// The colours along a component's middle row and column on the headless screen, as a
// fingerprint of its look (each pixel read composes the screen, so only a cross is read).
uint64_t fingerprint(plat::display::HeadlessDisplay* screen, s::gui::IComponent* c) {
    uint64_t sum = 0;
    int32_t x0 = c->getScreenX(), y0 = c->getScreenY();
    for (int32_t x = 0; x < c->getWidth(); ++x)
        sum = sum * 31 + screen->pixel(x0 + x, y0 + c->getHeight() / 2);
    for (int32_t y = 0; y < c->getHeight(); ++y)
        sum = sum * 31 + screen->pixel(x0 + c->getWidth() / 3, y0 + y);
    return sum;
}

// One gallery per skin, each written to <build>/screenshots/controls_<skin>.png. The buttons
// are drawn by the skin's button drawer, so they differ from skin to skin.
TEST(ControlsGallery, EverySkinDrawsTheGallery) {
    auto* screen = plat::display::useHeadless();
    ASSERT_TRUE(s::gui::win::Toolkit::ensureWindowClass());
    Skinner* skinner = Skinner::newThinWindowSkinner();
    ASSERT_GT(skinner->getSkinCount(), 1u);
    std::vector<uint64_t> buttonLooks;
    for (uint32_t i = 0; i < skinner->getSkinCount(); ++i) {
        s::gui::drawer::ISkin* skin = skinner->getSkin(i);
        SCOPED_TRACE(ascii(skin->getName()));
        skinner->selectSkin(skin->getName());
        auto* root = s::thread::take<s::gui::win::Box>();
        ASSERT_TRUE(root->createEx(0, s::gui::win::kWindowClassName, u"", plat::WS_POPUP,
                                   plat::Rect{0, 0, Gallery::kWidth, Gallery::kHeight}, nullptr, 0));
        root->setBounds(0, 0, Gallery::kWidth, Gallery::kHeight);
        w::showWindow(root->handle(), plat::SW_SHOWNA);
        root->setBackgroundDrawer(skin->getWindow(), false);
        Gallery g;
        g.build(root, skinner);
        EXPECT_EQ(g.button->getDrawer(), skin->getButton());
        EXPECT_FALSE(g.disabledButton->isEnabled());
        EXPECT_FALSE(g.field->isEnabled()) << "linked to the unticked box";
        w::redrawWindow(root->handle(), nullptr, nullptr,
                        plat::RDW_INVALIDATE | plat::RDW_ERASE | plat::RDW_ALLCHILDREN | plat::RDW_UPDATENOW);
        w::present(root->handle());
        EXPECT_TRUE(screen->writePng(guitest::screenshotPath("controls_" + ascii(skin->getName())),
                                     plat::Rect{0, 0, Gallery::kWidth, Gallery::kHeight}));
        buttonLooks.push_back(fingerprint(screen, g.button));
        // A check box sits on the window's background: its blank end shows what is beside it.
        int32_t y = g.check->getScreenY() + 1;
        EXPECT_EQ(screen->pixel(g.check->getScreenX() + g.check->getWidth() - 2, y),
                  screen->pixel(g.check->getScreenX() - 3, y));
        EXPECT_NE(fingerprint(screen, g.latchedButton), buttonLooks.back()) << "latched shows pressed";
        root->release();
        w::pumpPending();
    }
    std::sort(buttonLooks.begin(), buttonLooks.end());
    EXPECT_GT(std::unique(buttonLooks.begin(), buttonLooks.end()) - buttonLooks.begin(), 1);
    skinner->release();
}

} // namespace
