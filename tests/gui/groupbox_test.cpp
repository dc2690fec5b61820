// The group box: the content inside the frame below the title, sizes that count the frame and
// the title, the title's native text, the frame colour, and every skin's look.
#include "gui/IFontSetting.h"
#include "gui/drawer/IGroupBox.h"
#include "gui/drawer/ISkin.h"
#include "gui/drawer/Skinner.h"
#include "gui/win/GroupBox.h"
#include "lang/Localizer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "tests/gui/Canvas.h"
#include "tests/gui/Window.h"

using plat::rgb;
using s::gui::win::Box;
using s::gui::win::GroupBox;
namespace w = plat::window;
namespace dw = s::gui::drawer;

namespace {

// Takes a box from the thread's store and fixes its width, height and fill colour, so a layout
// knows its exact size and a pixel probe can tell it apart from the frame and background.
Box* swatch(uint8_t r, uint8_t g, uint8_t b, int32_t width, int32_t height) {
    Box* box = s::thread::take<Box>();
    box->setBackgroundColor(r, g, b, false);
    box->setFixedWidth(width, false);
    box->setFixedHeight(height, false);
    return box;
}

// Takes a group box and gives it a title and content. The caller adds it to a container, and the
// box is released together with that container.
GroupBox* group(const char16_t* title, Box* content) {
    auto* g = s::thread::take<GroupBox>();
    g->setTitle(title);
    g->setContent(content);
    return g;
}

} // namespace

TEST(GroupBox, ContentSitsInsideTheFrameBelowTheTitle) {
    plat::display::HeadlessDisplay* screen = plat::display::useHeadless();
    Box* root = guitest::topBox(0, 0, 400, 200);
    root->setMargins(10);
    root->setBackgroundColor(250, 250, 250, false);
    // The title holds one ampersand so that the check on the native text further down can show how
    // it is passed to the platform.
    GroupBox* g = group(u"Tom & Jerry", swatch(200, 40, 40, 120, 50));
    root->add(g);
    root->doLayout();
    guitest::paintAll(root);
    ASSERT_TRUE(screen->writePng(guitest::screenshotPath("groupbox_classic"), plat::Rect{0, 0, 400, 200}));

    // Both title dimensions must be positive before the size checks below, because each expected
    // size is built from them.
    ASSERT_GT(g->getTitleWidth(), 0);
    ASSERT_GT(g->getTitleHeight(), 0);
    // A zeroed 32-character buffer holds the 12-character native title with room for its
    // terminator.
    char16_t text[32] = {};
    w::getWindowText(s::gui::win::nativeOf(g), text, 32);
    // The native text doubles the ampersand, which is the platform's way to show one literal
    // ampersand instead of taking it as a mnemonic marker.
    EXPECT_EQ(std::u16string(text), u"Tom && Jerry");
    // The sizes hold the content, the frame and the title.
    const int32_t top = g->insetTop();
    // The top inset is the title height plus 2. For example, a 13-pixel title puts the content 15
    // pixels below the box's top edge.
    EXPECT_EQ(top, g->getTitleHeight() + 2);
    // The width is the larger of two figures: the content's 120 plus kInset on each side, or the
    // title width plus 15. A short title therefore leaves the content to decide the width.
    EXPECT_EQ(g->getWidth(), std::max(120 + 2 * GroupBox::kInset, g->getTitleWidth() + 15));
    // The height adds the content's 50, the top inset that carries the title, and one kInset at
    // the bottom.
    EXPECT_EQ(g->getHeight(), 50 + top + GroupBox::kInset);
    plat::Rect outer = guitest::screenRect(g), inner = guitest::screenRect(g->getContent());
    EXPECT_EQ(inner.left - outer.left, GroupBox::kInset);
    EXPECT_EQ(inner.top - outer.top, top);
    // The probe sits 3 pixels inside the content's corner, so it hits the swatch and not the frame
    // line.
    EXPECT_EQ(screen->pixel(inner.left + 3, inner.top + 3), rgb(200, 40, 40));
    // The frame's left line in the drawer's colour, half way down; the top line through the
    // title's middle, to the right of the title.
    EXPECT_EQ(screen->pixel(outer.left, outer.top + outer.height() / 2), rgb(208, 208, 191));
    // This probe is 6 pixels in from the right edge, at the title's vertical middle, which lands
    // on the top line beyond the end of the title text.
    EXPECT_EQ(screen->pixel(outer.right - 6, outer.top + g->getTitleHeight() / 2), rgb(208, 208, 191));
    // A frame colour set on the box replaces the drawer's line colour. The box is painted again
    // before the same pixel is read.
    g->setFrameColor(0, 128, 0);
    guitest::paintAll(root);
    EXPECT_EQ(screen->pixel(outer.left, outer.top + outer.height() / 2), rgb(0, 128, 0));
    // A longer title widens the box.
    int32_t before = g->getWidth();
    // This title is wider than the content plus both insets, so the title term of the width
    // maximum decides, as the next check confirms.
    g->setTitle(u"A much longer title than the content is wide, by far");
    root->doLayout();
    EXPECT_GT(g->getWidth(), before);
    EXPECT_EQ(g->getWidth(), g->getTitleWidth() + 15);
    // Releasing the root also releases the group box inside it. Pumping afterwards clears pending
    // messages before the next test runs.
    root->release();
    w::pumpPending();
}

namespace {

// A 640 × 480 board that lays group boxes out in rows on the dialog colour.
Box* swatchBoard() {
    // The flow layout wraps the group boxes into rows, with 4-pixel margins and gaps, on a 640 ×
    // 480 headless screen.
    Box* root = guitest::topBox(0, 0, 640, 480);
    root->setLayoutFlow();
    root->setMargins(4);
    root->setHorizontalGap(4);
    root->setVerticalGap(4);
    root->setBackgroundColor(236, 233, 216, false);
    return root;
}

} // namespace

TEST(GroupBox, FollowsEverySkinEnabledAndDisabled) {
    plat::display::HeadlessDisplay* screen = plat::display::useHeadless();
    // The skinner owns the skins and their drawers. It is released only after the root whose boxes
    // use them.
    dw::Skinner* skinner = dw::Skinner::newThinWindowSkinner();
    const auto n = int32_t(skinner->getSkinCount());
    Box* root = swatchBoard();
    // Each skin is used twice: an even i gives an enabled box and an odd i a disabled one. With
    // three skins, i = 0..5 maps through i / 2 to skins 0, 0, 1, 1, 2, 2.
    for (int32_t i = 0; i < 2 * n; ++i) {
        dw::ISkin* skin = skinner->getSkin(uint32_t(i / 2));
        GroupBox* g = group(skin->getName(), swatch(255, 255, 255, 60, 24));
        g->setSkin(skin);
        root->add(g);
        if (i % 2) g->setEnabled(false);
    }
    root->doLayout();
    root->doLayout();
    guitest::paintAll(root);
    ASSERT_TRUE(screen->writePng(guitest::screenshotPath("groupbox_skins"), plat::Rect{0, 0, 640, 480}));
    for (int32_t i = 0; i < 2 * n; ++i) {
        // Children keep the order they were added in, so child i is the box built at step i of the
        // first loop.
        auto* g = static_cast<GroupBox*>(root->getChild(i));
        dw::IGroupBox* d = skinner->getSkin(uint32_t(i / 2))->getGroupBox();
        // setSkin makes the box use the skin's own group-box drawer. The check is on the pointer,
        // so the drawer is shared rather than copied.
        EXPECT_EQ(g->getDrawer(), d);
        plat::Rect r = guitest::screenRect(g);
        // The left frame edge half way down must show the drawer's line colour whether the box is
        // enabled or disabled. Streaming i names the failing box.
        EXPECT_EQ(screen->pixel(r.left, r.top + r.height() / 2), d->getLineColor()) << i;
    }
    root->release();
    skinner->release();
    w::pumpPending();
}

// A frame colour set on the group box shows under every skin, set before or after the skin,
// and leaves the skin's shared drawer (and so the other group boxes) as they were.
TEST(GroupBox, ItsFrameColourHoldsUnderEverySkin) {
    plat::display::HeadlessDisplay* screen = plat::display::useHeadless();
    dw::Skinner* skinner = dw::Skinner::newThinWindowSkinner();
    const auto n = int32_t(skinner->getSkinCount());
    Box* root = swatchBoard();
    // The enumerators are 0, 1 and 2. Three boxes per skin are added in this order, so i % 3
    // further down picks the same order again.
    enum Order { ColourFirst, SkinFirst, NoColour };
    std::vector<uint32_t> skinLines;
    for (int32_t i = 0; i < n; ++i) {
        dw::ISkin* skin = skinner->getSkin(uint32_t(i));
        // Each skin's line colour is recorded before any box sets a frame colour. This lets the
        // later check prove that the shared drawer was not changed.
        skinLines.push_back(skin->getGroupBox()->getLineColor());
        for (Order order : {ColourFirst, SkinFirst, NoColour}) {
            GroupBox* g = group(u"Frame", swatch(255, 255, 255, 40, 16));
            if (order == ColourFirst) g->setFrameColor(0, 128, 0);
            g->setSkin(skin);
            if (order == SkinFirst) g->setFrameColor(0, 128, 0);
            root->add(g);
        }
    }
    root->doLayout();
    root->doLayout();
    guitest::paintAll(root);
    ASSERT_TRUE(
        screen->writePng(guitest::screenshotPath("groupbox_skins_frame_colour"), plat::Rect{0, 0, 640, 480}));
    // There are 3 × n boxes. i / 3 selects the skin and i % 3 the order; for example, i = 4 is
    // skin 1 with the colour set after the skin.
    for (int32_t i = 0; i < 3 * n; ++i) {
        SCOPED_TRACE(i);
        auto* g = static_cast<GroupBox*>(root->getChild(i));
        dw::IGroupBox* d = skinner->getSkin(uint32_t(i / 3))->getGroupBox();
        ASSERT_EQ(g->getDrawer(), d);
        EXPECT_EQ(d->getLineColor(), skinLines[size_t(i / 3)]) << "the shared drawer keeps its colour";
        plat::Rect r = guitest::screenRect(g);
        uint32_t expected = i % 3 == NoColour ? skinLines[size_t(i / 3)] : rgb(0, 128, 0);
        EXPECT_EQ(screen->pixel(r.left, r.top + r.height() / 2), expected);
        // A second probe, on the right edge's last column 6 pixels above the bottom, checks the
        // frame colour on another side of the box.
        EXPECT_EQ(screen->pixel(r.right - 1, r.bottom - 6), expected);
    }
    root->release();
    skinner->release();
    w::pumpPending();
}

namespace {

// The language pack has two languages and a single entry, id 3. Its German text is much longer
// than the English one, so switching language must widen the box.
const char kTitles[] = "<lang><languages>"
                       "<entry tagName=\"eng\" engName=\"English\" trueName=\"English\"/>"
                       "<entry tagName=\"deu\" engName=\"German\" trueName=\"Deutsch\"/>"
                       "</languages><entries>"
                       "<entry id=\"3\"><eng>Mode</eng><deu>Betriebsart des Programms</deu></entry>"
                       "</entries></lang>";

// Reads the platform window's text into a zeroed 64-character buffer and returns it as a string.
std::u16string nativeTitle(GroupBox* g) {
    char16_t text[64] = {};
    w::getWindowText(s::gui::win::nativeOf(g), text, 64);
    return text;
}

} // namespace

TEST(GroupBox, ALocalisedTitleFollowsTheLanguageAtOnce) {
    plat::display::useHeadless();
    // sizeof minus one leaves out the string's terminating null. The pack starts with English
    // selected.
    s::lang::Localizer* loc = s::lang::Localizer::loadFromBytes(reinterpret_cast<const uint8_t*>(kTitles),
                                                                sizeof kTitles - 1, u"English");
    ASSERT_NE(loc, nullptr);
    Box* root = guitest::topBox(0, 0, 400, 200);
    // The literal title is empty. The localizer is set before the title id so that id 3 can be
    // resolved at once.
    GroupBox* g = group(u"", swatch(200, 40, 40, 20, 20));
    g->setLocalizer(loc);
    g->setTitleId(3);
    // The title resolves immediately, before the box has been added or laid out.
    EXPECT_EQ(std::u16string(g->getTitle()), u"Mode");
    root->add(g);
    root->doLayout();
    EXPECT_EQ(nativeTitle(g), u"Mode");
    int32_t englishWidth = g->getWidth();

    // Chosen on another thread, the title still changes on the group box's thread.
    std::atomic<bool> done{false};
    // The language is chosen on another thread while this thread pumps messages, which lets the
    // group box's own thread apply the change. The 10-second deadline keeps the test from hanging
    // if the change never completes.
    std::thread chooser([&] {
        loc->selectLanguage(u"German");
        done = true;
    });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        w::pumpPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The thread is joined before the checks, whether the loop ended on done or on the deadline.
    chooser.join();
    EXPECT_EQ(nativeTitle(g), u"Betriebsart des Programms");
    // No explicit layout call happens here, yet the width grows with the longer German title.
    EXPECT_GT(g->getWidth(), englishWidth) << "the wider title widens the group box";

    // A literal title set later stays until the language changes again.
    g->setTitleId(-1);
    EXPECT_EQ(nativeTitle(g), u"");
    g->setTitle(u"Literal");
    loc->selectLanguage(u"English");
    EXPECT_EQ(nativeTitle(g), u"Literal");
    // Setting the id again resolves it in the currently selected language, which is English.
    g->setTitleId(3);
    EXPECT_EQ(nativeTitle(g), u"Mode");

    // A larger title font makes the title and the frame's top taller.
    int32_t before = g->getTitleHeight();
    // Only the font setting changes here. titleFontChanged is what makes the box measure its title
    // again, and the top inset then follows the new title height plus 2.
    g->getTitleFontSetting()->setHeight(before * 2);
    g->titleFontChanged();
    EXPECT_GT(g->getTitleHeight(), before);
    EXPECT_EQ(g->insetTop(), g->getTitleHeight() + 2);
    guitest::paintAll(root);
    EXPECT_TRUE(plat::display::useHeadless()->writePng(guitest::screenshotPath("groupbox_title_font"),
                                                       plat::Rect{0, 0, 400, 100}));
    root->release();
    w::pumpPending();
    loc->selectLanguage(u"German"); // the released group box no longer listens
    loc->release();
}
