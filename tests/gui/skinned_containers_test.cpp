// Containers registered with a skinner follow the skin it makes current, and go back to their
// own drawers when told to.
#include "gui/drawer/ISkin.h"
#include "gui/drawer/Skinner.h"
#include "gui/drawer/statusbar/win/Basic.h"
#include "gui/win/GroupBox.h"
#include "gui/win/ScrollBar.h"
#include "gui/win/ScrollBox.h"
#include "gui/win/StatusBar.h"

#include <gtest/gtest.h>

#include "tests/gui/Window.h"

using s::gui::win::Box;
namespace dw = s::gui::drawer;
namespace w = plat::window;

// A status bar, a group box and a scroll box are registered as listeners, and after each selection
// their drawers must be the current skin's.
TEST(SkinnedContainers, FollowTheSkinnersCurrentSkin) {
    plat::display::useHeadless();
    Box* root = guitest::topBox(0, 0, 300, 300);
    auto* status = s::gui::win::StatusBar::newStatusBar();
    auto* group = s::thread::take<s::gui::win::GroupBox>();
    group->setTitle(u"Group");
    auto* scroll = s::gui::win::ScrollBox::newScrollBox(100, -1);
    root->add(group);
    root->add(scroll);
    root->add(status);
    dw::Skinner* skinner = dw::Skinner::newThinWindowSkinner();
    for (s::gui::events::IEventListener* l : {static_cast<s::gui::events::IEventListener*>(status),
                                              static_cast<s::gui::events::IEventListener*>(group),
                                              static_cast<s::gui::events::IEventListener*>(scroll)})
        skinner->addListener(l);
    for (const char16_t* name : {u"Pink", u"Indigo", u"Classic LG"}) {
        skinner->selectSkin(name);
        dw::ISkin* skin = skinner->getCurrent();
        EXPECT_EQ(status->getDrawer(), skin->getStatusBar());
        EXPECT_EQ(group->getDrawer(), skin->getGroupBox());
        EXPECT_EQ(scroll->getVerticalBar()->getDrawer(), skin->getScrollBar());
        // Both bars of the scroll box share the skin's single scroll bar drawer.
        EXPECT_EQ(scroll->getHorizontalBar()->getDrawer(), skin->getScrollBar());
    }
    // Events from anything but a skinner change nothing.
    dw::IStatusBar* before = status->getDrawer();
    // The source is a group box, not a skinner, so kSkinChanged is ignored.
    status->handleEvent(group, dw::Skinner::kSkinChanged);
    EXPECT_EQ(status->getDrawer(), before);
    for (s::gui::events::IEventListener* l : {static_cast<s::gui::events::IEventListener*>(status),
                                              static_cast<s::gui::events::IEventListener*>(group),
                                              static_cast<s::gui::events::IEventListener*>(scroll)})
        skinner->removeListener(l);
    // The listeners were removed first, so no later skin change reaches them. A null skin puts the
    // control back on its own drawer.
    status->setSkin(nullptr);
    group->setSkin(nullptr);
    EXPECT_EQ(status->getDrawer(), status->getOwnDrawer());
    root->release();
    skinner->release();
    // Lets messages left pending by the released windows run before the test ends.
    w::pumpPending();
}
