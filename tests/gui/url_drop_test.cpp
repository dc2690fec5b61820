/*
 * Checks that a toolkit box takes web addresses dropped on it through its URL drop target on the
 * headless display. The fixture makes a popup box, shows it without activating it, and attaches a
 * UrlLog that records each event code along with the box's dropped URL at that moment. The tests
 * inject drags and drops through the headless screen and check both the effect the target answers
 * with and what reaches the listener. A final test calls UrlDropTarget::readAddress directly on
 * global memory blocks.
 */
#include "gui/win/Box.h"
#include "gui/win/Toolkit.h"
#include "gui/win/UrlDropTarget.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/shell/Drop.h"
#include "platform/shell/GlobalMemory.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using s::gui::win::Box;
using s::gui::win::UrlDropTarget;
namespace w = plat::window;
namespace ps = plat::shell;

namespace {

// getDroppedUrl is read inside handleEvent, so each entry holds the address current at its own
// event, even when a later drop replaces it.
struct UrlLog : s::gui::events::IEventListener {
    Box* box = nullptr;
    std::vector<std::u16string> urls;
    std::vector<int32_t> codes;
    void handleEvent(s::base::IObject*, int32_t code) override {
        codes.push_back(code);
        // box must point at the fixture's box before any event arrives; SetUp assigns it before
        // adding the listener.
        urls.emplace_back(box->getDroppedUrl());
    }
};

// A box of the toolkit as a top-level window at (100, 100) of the headless screen.
class UrlDrops : public ::testing::Test {
  protected:
    void SetUp() override {
        screen = plat::display::useHeadless();
        ASSERT_TRUE(s::gui::win::Toolkit::ensureWindowClass());
        box = s::thread::take<Box>();
        ASSERT_TRUE(box->createEx(0, s::gui::win::kWindowClassName, u"", plat::WS_POPUP,
                                  plat::Rect{100, 100, 300, 200}, nullptr, 0));
        // The point (150, 150) that every test injects at falls within these bounds.
        box->setBounds(100, 100, 200, 100);
        w::showWindow(box->handle(), plat::SW_SHOWNA);
        log.box = box;
        // The listener is attached here, but accepting addresses is switched on per test, so a
        // test can check the switched-off state first.
        box->addUrlDropListener(&log);
    }
    void TearDown() override {
        box->release();
        // Pumping after the release lets messages the box's end left queued run before the next
        // test swaps in a new headless display.
        w::pumpPending();
    }
    plat::display::HeadlessDisplay* screen = nullptr;
    Box* box = nullptr;
    UrlLog log;
};

TEST_F(UrlDrops, DroppedAddressesReachTheListenersOneAfterTheOther) {
    box->setAcceptUrls(true);
    // Switching acceptance on is what creates the drop target; switching it off removes it again.
    ASSERT_NE(box->urlDropTarget(), nullptr);
    const std::vector<std::u16string> addresses = {u"https://example.org/a", u"http://ä.example/b?q=1"};
    for (const auto& a : addresses)
        EXPECT_TRUE(screen->injectUrlDrop(150, 150, a));
    // The listeners are reached only while messages are pumped, and both drops arrive in the order
    // they were injected.
    w::pumpPending();
    EXPECT_EQ(log.urls, addresses) << "the second address replaces the first";
    EXPECT_EQ(log.codes, (std::vector<int32_t>{Box::kUrlDropped, Box::kUrlDropped}));
}

TEST_F(UrlDrops, OnlyAddressesAreAcceptedAndOnlyWhileSwitchedOn) {
    plat::display::Display::DropData link;
    link.url = u"https://example.org/";
    plat::display::Display::DropData files;
    files.files = {u"/tmp/a.mkv"};
    EXPECT_EQ(screen->injectDragOver(link, 150, 150), ps::DROPEFFECT_NONE) << "not switched on";
    box->setAcceptUrls(true);
    EXPECT_EQ(screen->injectDragOver(link, 150, 150), ps::DROPEFFECT_LINK);
    // While switched on, a drag that carries only files and no address still gets no effect.
    EXPECT_EQ(screen->injectDragOver(files, 150, 150), ps::DROPEFFECT_NONE);
    screen->injectDragLeave();
    // A drop of files is refused as a whole, not just answered with no effect.
    EXPECT_FALSE(screen->injectDrop(files, 150, 150));
    box->setAcceptUrls(false);
    EXPECT_EQ(box->urlDropTarget(), nullptr);
    // With the target gone, an address drop on the same spot is refused.
    EXPECT_FALSE(screen->injectUrlDrop(150, 150, u"https://example.org/"));
    w::pumpPending();
    // None of the refused drags or drops reached the listener.
    EXPECT_TRUE(log.urls.empty());
}

// The address is read up to its first zero and never past the data's size; a block without
// an address is no drop.
TEST(UrlDropTargetRead, BoundedByTheBlockAndTakenOnlyWhenThere) {
    struct Case {
        const char* name;
        std::u16string units; // the block's whole content, terminator or not
        bool taken;
        std::u16string address;
    };
    const std::vector<Case> cases = {
        {"terminated", std::u16string(u"https://a.example/\0", 19), true, u"https://a.example/"},
        {"not terminated", u"https://b.example/", true, u"https://b.example/"},
        {"stops at the first zero", std::u16string(u"x:/y\0junk", 9), true, u"x:/y"},
        {"empty text", std::u16string(1, u'\0'), false, u""},
        {"no units", u"", false, u""},
    };
    // One buffer is reused for every case and set to "stale" first, so each case shows that
    // readAddress overwrites it, leaving it empty when nothing is taken.
    auto* out = s::thread::take<s::str::strbuffer::StrBuffer>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        out->assign(u"stale");
        // The block's size is given in bytes, e.g. the 19 units of "terminated" make 38 bytes.
        ps::Hglobal block = ps::globalFromBytes(c.units.data(), c.units.size() * sizeof(char16_t));
        EXPECT_EQ(UrlDropTarget::readAddress(block, out), c.taken);
        EXPECT_EQ(std::u16string(out->cStr()), c.address);
        ps::globalFree(block);
    }
    // An odd byte at the end is not half a unit.
    ps::Hglobal odd = ps::globalFromBytes("h\0t\0!", 5);
    // The five bytes hold two whole units, 'h' and 't', plus a lone '!' byte that is dropped, so
    // the address is "ht".
    EXPECT_TRUE(UrlDropTarget::readAddress(odd, out));
    EXPECT_EQ(std::u16string(out->cStr()), u"ht");
    ps::globalFree(odd);
    // A null block is no drop, like one without an address.
    EXPECT_FALSE(UrlDropTarget::readAddress(nullptr, out));
    out->release();
}

} // namespace
