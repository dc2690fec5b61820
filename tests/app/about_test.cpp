// The version window on the headless display: it disables the window that opened it until
// it is asked to close (by either button, the window's own close or a middle click), each
// build gives a fresh window, its links open their addresses, its texts follow the language,
// and its settings object remembers bounds and skin under "AboutWindow".
#include "app/win/AppWindow.h"
#include "app/win/AppWindowFactory.h"
#include "gui/IWindow.h"
#include "gui/dialogs/About3.h"
#include "gui/drawer/ISkin.h"
#include "gui/drawer/Skinner.h"
#include "gui/win/Button.h"
#include "gui/win/Label.h"
#include "gui/win/Window.h"
#include "lang/Localizer.h"
#include "platform/display/Display.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/thread/Thread.h"
#include "platform/window/Window.h"
#include "settings/xml/MappedData.h"

#include <gtest/gtest.h>

#include "KinopticVersion.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

using s::app::win::AppWindow;
using s::gui::dialogs::About3;
using s::gui::win::Window;
namespace w = plat::window;
namespace fs = std::filesystem;

namespace {

// Waits at most two seconds for a condition another thread makes true.
bool eventually(const std::function<bool()>& done) {
    // The deadline is fixed once on entry, and the condition is tested before the clock. A
    // condition that already holds returns true without sleeping, and the last test falls at most
    // about 5 ms past the two seconds.
    uint64_t end = plat::thread::tickMs64() + 2000;
    while (!done()) {
        if (plat::thread::tickMs64() > end) return false;
        plat::thread::sleepMs(5);
    }
    return true;
}

// A missing label reads as an empty text, so a check on it fails as an unequal comparison rather
// than on a null pointer.
std::u16string text(const s::gui::win::Label* l) {
    return l ? std::u16string(l->getText()) : std::u16string();
}

// A left click in the middle of a control, as the pointer gives it.
void click(const s::gui::IComponent* c) {
    w::Hwnd h = s::gui::win::nativeOf(c);
    // The point is in the control's own coordinates: a control 100 wide and 24 high is hit at (50,
    // 12).
    plat::LParam at = plat::makeLParam(c->getWidth() / 2, c->getHeight() / 2);
    // The move goes first, then the press and the release, in the order a real pointer gives them,
    // so the control sees the pointer over itself before the button goes down.
    w::sendMessage(h, plat::WM_MOUSEMOVE, 0, at);
    w::sendMessage(h, plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, at);
    w::sendMessage(h, plat::WM_LBUTTONUP, 0, at);
}

// Each case gets a 1280×1024 headless display, its own temporary settings folder, the built-in
// language pack set to English, and a shown owner window. It also gets an About3 wired to the
// application's factory, with a page opener that records addresses instead of opening them.
class AboutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(plat::display::useHeadless(1280, 1024), nullptr);
        Window::setStopWaitMs(2000);
        // mkdtemp rewrites the template in place, so after it succeeds tmpl holds the created
        // folder's path; TearDown removes that folder.
        char tmpl[] = "/tmp/kn_about_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder_ = tmpl;
        // Widening byte by byte is enough here because the template and the characters mkdtemp
        // fills in are plain ASCII.
        std::u16string wide(folder_.begin(), folder_.end());
        store_ = s::xml::MappedData::openInFolder(wide.c_str());
        ASSERT_NE(store_, nullptr);
        pack_ = s::lang::Localizer::loadFromResource();
        ASSERT_NE(pack_, nullptr);
        // English is chosen so that the literal captions the cases compare against ("Version
        // Information", "Close") hold.
        pack_->selectLanguage(u"English");
        owner_ = s::thread::take<Window>();
        ASSERT_NE(owner_, nullptr);
        ASSERT_NE(owner_->handle(), nullptr);
        owner_->show(true, true);
        about_ = s::thread::take<About3>();
        // With the factory the dialog gets a settings object backed by store_; the cases read its
        // bounds and skin back from that store.
        factory_ = std::make_unique<s::app::win::AppWindowFactory>(store_);
        about_->init(factory_.get(), pack_);
        // The opener may be called from another thread than the test's, so it appends under the
        // mutex, and opened() copies under the same lock.
        about_->setPageOpener([this](const std::u16string& address) {
            std::lock_guard<std::mutex> lock(mutex_);
            opened_.push_back(address);
        });
    }
    // about_ may already be null when a case gave the dialog back itself. The dialog is released
    // before its owner, and the pack and store last.
    void TearDown() override {
        if (about_) about_->release();
        if (owner_) owner_->release();
        if (pack_) pack_->release();
        if (store_) store_->release();
        fs::remove_all(folder_);
    }
    bool ownerEnabled() const { return w::isWindowEnabled(owner_->handle()); }
    // A copy is returned so callers can index it after the lock is dropped while the opener keeps
    // appending.
    std::vector<std::u16string> opened() {
        std::lock_guard<std::mutex> lock(mutex_);
        return opened_;
    }

    std::string folder_;
    s::xml::MappedData* store_ = nullptr;
    std::unique_ptr<s::app::win::AppWindowFactory> factory_;
    s::lang::Localizer* pack_ = nullptr;
    Window* owner_ = nullptr;
    About3* about_ = nullptr;
    std::mutex mutex_;
    std::vector<std::u16string> opened_;
};

TEST_F(AboutTest, OpensSkinnedAndSizedToItsContents) {
    about_->build(owner_);
    Window* win = about_->window();
    ASSERT_NE(win, nullptr);
    EXPECT_FALSE(win->isClosed());
    EXPECT_TRUE(w::isWindowVisible(win->handle()));
    EXPECT_FALSE(ownerEnabled());

    // Skinned with the default skin of its own skinner, not resizable, no boxes.
    ASSERT_NE(win->getSkinner(), nullptr);
    // The window's skinner is the very one the settings object owns, not a separate one.
    EXPECT_EQ(win->getSkinner(), about_->settings()->getSkinner());
    EXPECT_EQ(std::u16string(win->getSkinner()->getFamily()), u"ThinWindow");
    EXPECT_EQ(std::u16string(win->getSkinner()->getCurrent()->getName()), u"Classic LG");
    EXPECT_NE(win->getFrameDrawer(), nullptr);
    EXPECT_FALSE(win->isResizable());
    // None of the maximize, minimize or sizing-frame bits may be set in the native style.
    uint32_t style = uint32_t(w::getWindowLong(win->handle(), plat::GWL_STYLE));
    EXPECT_EQ(style & (plat::WS_MAXIMIZEBOX | plat::WS_MINIMIZEBOX | plat::WS_THICKFRAME), 0u);

    EXPECT_EQ(std::u16string(win->getTitle()), u"Version Information");
    plat::Size icon{0, 0};
    EXPECT_TRUE(w::getIconSize(win->getSmallIcon(), &icon));
    EXPECT_EQ(icon.cx, 16);
    EXPECT_TRUE(w::getIconSize(win->getLargeIcon(), &icon));
    EXPECT_EQ(icon.cx, 32);
    EXPECT_EQ(text(about_->webLink()), std::u16string(pack_->textOf(101000)));
    EXPECT_EQ(text(about_->licenceLabel()), std::u16string(pack_->textOf(500030)));
    // Black on the white card, although the skinned window's own texts are light.
    EXPECT_EQ(about_->licenceLabel()->getFontSetting()->getTextColor(), 0u);
    EXPECT_EQ(about_->webLink()->getFontSetting()->getTextColor(), 0u);
    EXPECT_EQ(about_->donationLink()->getFontSetting()->getTextColor(), 0u);

    // Its size is its minimum, and every part lies inside it and on the screen.
    EXPECT_EQ(win->getWidth(), win->getMinimumWidth());
    EXPECT_EQ(win->getHeight(), win->getMinimumHeight());
    EXPECT_GE(win->getWidth(), 300);
    EXPECT_GE(win->getHeight(), 200);
    // outer is the whole native window rectangle, checked against the 1280×1024 headless screen of
    // SetUp.
    plat::Rect outer;
    w::getWindowRect(win->handle(), &outer);
    EXPECT_GE(outer.left, 0);
    EXPECT_GE(outer.top, 0);
    EXPECT_LE(outer.right, 1280);
    EXPECT_LE(outer.bottom, 1024);
    for (const s::gui::IComponent* c : {static_cast<const s::gui::IComponent*>(about_->closeButton()),
                                        static_cast<const s::gui::IComponent*>(about_->closeGlyphButton()),
                                        static_cast<const s::gui::IComponent*>(about_->donationLink())}) {
        plat::Rect r;
        w::getWindowRect(s::gui::win::nativeOf(c), &r);
        // A zero width would mean the control was never laid out, so the containment checks below
        // would prove nothing.
        EXPECT_GT(r.width(), 0);
        EXPECT_GE(r.left, outer.left);
        EXPECT_LE(r.right, outer.right);
        EXPECT_LE(r.bottom, outer.bottom);
    }
    EXPECT_EQ(about_->closeButton()->getWidth(), 100);
    EXPECT_EQ(about_->closeGlyphButton()->getWidth(), 50);
}

TEST_F(AboutTest, EveryWayOfClosingEnablesTheOwnerAgain) {
    // Each case names how the dialog is closed, for the trace, and does it to the dialog passed
    // in.
    const struct {
        const char* how;
        std::function<void(About3*)> close;
    } cases[] = {
        {"Close button", [](About3* a) { click(a->closeButton()); }},
        {"close glyph", [](About3* a) { click(a->closeGlyphButton()); }},
        {"the window's own close", [](About3* a) { a->window()->close(); }},
        {"middle click",
         [](About3* a) {
             // Only the press of the middle button is sent, at (20, 100) in the window's own
             // coordinates; it alone ends the dialog.
             w::sendMessage(a->window()->handle(), plat::WM_MBUTTONDOWN, 0, plat::makeLParam(20, 100));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // The same About3 is built again for every case, which relies on a build after a close
        // giving a working window.
        about_->build(owner_);
        ASSERT_NE(about_->window(), nullptr);
        EXPECT_FALSE(ownerEnabled());
        c.close(about_);
        // The close may finish after the call returns, so it is polled. Only then is the owner's
        // enabled flag expected back.
        EXPECT_TRUE(eventually([&] { return about_->window()->isClosed(); }));
        EXPECT_TRUE(ownerEnabled());
        // window() still returns the closed window, and its native handle must no longer be
        // visible.
        EXPECT_FALSE(w::isWindowVisible(about_->window()->handle()));
    }
}

TEST_F(AboutTest, EachBuildMakesAFreshWindowAndGivesTheOldOneBack) {
    // The live-window count is taken before any build, so each later check is relative to it.
    int32_t before = Window::liveCount();
    about_->build(owner_);
    Window* first = about_->window();
    w::Hwnd firstHandle = first->handle();
    EXPECT_EQ(Window::liveCount(), before + 1);
    click(about_->closeButton());
    ASSERT_TRUE(eventually([&] { return first->isClosed(); }));

    about_->build(owner_);
    Window* second = about_->window();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->isClosed());
    // The second build destroyed the first window's native handle, not just hid it.
    EXPECT_FALSE(w::isWindow(firstHandle));
    EXPECT_TRUE(w::isWindowVisible(second->handle()));
    // Still one more than before: the old window was given back when the new one was made.
    EXPECT_EQ(Window::liveCount(), before + 1);
    EXPECT_FALSE(ownerEnabled());

    // Built again while still open: the owner stays disabled until the newest one closes.
    about_->build(owner_);
    // Building over an open window replaces it without raising the count, and the owner stays
    // disabled.
    EXPECT_EQ(Window::liveCount(), before + 1);
    EXPECT_FALSE(ownerEnabled());
    about_->window()->close();
    EXPECT_TRUE(eventually([&] { return ownerEnabled(); }));
}

TEST_F(AboutTest, GivingTheDialogBackWhileOpenEnablesTheOwner) {
    about_->build(owner_);
    EXPECT_FALSE(ownerEnabled());
    // Releasing while open enables the owner at once; no polling is used here.
    about_->release();
    // Cleared so TearDown does not release the dialog a second time.
    about_ = nullptr;
    EXPECT_TRUE(ownerEnabled());
}

TEST_F(AboutTest, LinksOpenTheMakersPageAndTheDonationPage) {
    about_->build(owner_);
    click(about_->webLink());
    click(about_->donationLink());
    // The opener may run on another thread, so the test waits for both addresses; they arrive in
    // the order of the clicks.
    ASSERT_TRUE(eventually([&] { return opened().size() == 2; }));
    // The web link opens the same text it shows. The donation link opens text 500100, while it
    // shows 500090, as the language case below checks.
    EXPECT_EQ(opened()[0], std::u16string(pack_->textOf(101000)));
    EXPECT_EQ(opened()[1], std::u16string(pack_->textOf(500100)));
    EXPECT_NE(opened()[0], opened()[1]);
    EXPECT_FALSE(ownerEnabled()); // a link leaves the dialog open
    EXPECT_FALSE(about_->window()->isClosed());
}

TEST_F(AboutTest, TextsFollowTheLanguage) {
    about_->build(owner_);
    Window* win = about_->window();
    // The English texts are copied before the switch, since the window's own buffers change with
    // the language.
    const std::u16string englishCaption = win->getTitle();
    const std::u16string englishClose = about_->closeButton()->getText();
    const std::u16string englishDonation = text(about_->donationLink());
    ASSERT_EQ(englishClose, u"Close");

    // Switching the pack changes the texts of the window already built at once: the title and
    // button are checked without waiting, and only the resize is polled.
    pack_->selectLanguage(u"Korean");
    EXPECT_EQ(std::u16string(win->getTitle()), std::u16string(pack_->textOf(400100)));
    EXPECT_NE(std::u16string(win->getTitle()), englishCaption);
    EXPECT_EQ(std::u16string(about_->closeButton()->getText()), std::u16string(pack_->textOf(400120)));
    EXPECT_NE(std::u16string(about_->closeButton()->getText()), englishClose);
    EXPECT_EQ(text(about_->donationLink()), std::u16string(pack_->textOf(500090)));
    EXPECT_NE(text(about_->donationLink()), englishDonation);
    EXPECT_EQ(text(about_->licenceLabel()), std::u16string(pack_->textOf(500030)));
    // The window takes the size its new texts need.
    EXPECT_TRUE(eventually([&] { return win->getWidth() == win->getMinimumWidth(); }));

    // The donation link opens the page of the language now in force.
    click(about_->donationLink());
    ASSERT_TRUE(eventually([&] { return opened().size() == 1; }));
    EXPECT_EQ(opened()[0], std::u16string(pack_->textOf(500100)));

    // A window built later starts in the language in force.
    about_->build(owner_);
    EXPECT_EQ(std::u16string(about_->window()->getTitle()), std::u16string(pack_->textOf(400100)));
    // Switching back retitles the newest window immediately as well.
    pack_->selectLanguage(u"English");
    EXPECT_EQ(std::u16string(about_->window()->getTitle()), u"Version Information");
}

// The program is free software under the GPL, version 2 or later: the licence line says so in
// every language, short enough to show whole in the row of the window's usual width.
TEST_F(AboutTest, TheLicenceLineNamesTheGplInEveryLanguage) {
    about_->build(owner_);
    Window* win = about_->window();
    ASSERT_NE(win, nullptr);
    // The room the row gives the line in the English window, inside its margin of 7.
    plat::Rect outer, line;
    // Both rectangles are in screen coordinates, so their difference is a width inside the window.
    w::getWindowRect(win->handle(), &outer);
    w::getWindowRect(s::gui::win::nativeOf(about_->licenceLabel()), &line);
    // From the label's left edge to the frame's right edge less the margin. With outer.right 500
    // and line.left 120 the room is 373. It is measured once in English and then held fixed for
    // all packs.
    const int32_t room = outer.right - 7 - line.left;
    ASSERT_GT(room, 100);
    // Every pack is selected by index in turn, on the same built window.
    for (int32_t i = 0; i < pack_->packCount(); ++i) {
        pack_->selectLanguageAt(i);
        // The English name of the pack only labels the trace; narrowing it to char keeps ASCII
        // names readable.
        const std::u16string language = pack_->currentLanguage()->engName.cStr();
        SCOPED_TRACE(std::string(language.begin(), language.end()));
        const std::u16string licence = text(about_->licenceLabel());
        EXPECT_EQ(licence, std::u16string(pack_->textOf(500030)));
        EXPECT_NE(licence.find(u"GNU GPL"), std::u16string::npos);
        // Any digit 2 anywhere in the line satisfies this check.
        EXPECT_NE(licence.find(u'2'), std::u16string::npos);
        // The line a pack without the text shows is the English one.
        if (language == u"English") {
            EXPECT_EQ(licence, std::u16string(About3::kLicenceText));
        }
        // The preferred width, not the current width, is checked, so a window that grew for a
        // longer text would not hide an overflow.
        EXPECT_LE(about_->licenceLabel()->getPreferredWidth(), room);
    }
}

// The window's Version and Last Updated rows show the language pack's texts; in every
// language they are the version and release date the build gives --version and the package
// (the pack writes the date with slashes).
TEST_F(AboutTest, VersionAndDateAgreeWithTheBuildsInEveryLanguage) {
    about_->build(owner_);
    ASSERT_NE(about_->versionLabel(), nullptr);
    ASSERT_NE(about_->releaseDateLabel(), nullptr);
    // Both values come from the build, so the test follows whatever version and date it is
    // compiled with.
    const std::string version = KN_VERSION;
    std::string date = KN_RELEASE_DATE;
    // A date written YYYY-MM-DD becomes YYYY/MM/DD, the form the pack uses.
    std::replace(date.begin(), date.end(), '-', '/');
    for (int32_t i = 0; i < pack_->packCount(); ++i) {
        pack_->selectLanguageAt(i);
        const std::u16string language = pack_->currentLanguage()->engName.cStr();
        SCOPED_TRACE(std::string(language.begin(), language.end()));
        // The version is widened byte by byte, which assumes it is ASCII.
        EXPECT_EQ(text(about_->versionLabel()), std::u16string(version.begin(), version.end()));
        EXPECT_EQ(text(about_->releaseDateLabel()), std::u16string(date.begin(), date.end()));
    }
}

TEST_F(AboutTest, LicenceLineWithoutAPackText) {
    // A pack with English only and just two texts, so the licence line and the web link have no
    // text of their own.
    static const char kPack[] =
        "<lang><languages><entry tagName=\"eng\" engName=\"English\" trueName=\"English\"/></languages>"
        "<entries><entry id=\"400100\"><eng>Version Information</eng></entry>"
        "<entry id=\"400030\"><eng>License:</eng></entry></entries></lang>";
    s::lang::Localizer* bare =
        s::lang::Localizer::loadFromBytes(reinterpret_cast<const uint8_t*>(kPack), sizeof kPack - 1);
    ASSERT_NE(bare, nullptr);
    bare->selectLanguage(u"English");
    // A second dialog, separate from about_, sharing its owner and factory; it and the bare pack
    // are released here, before TearDown.
    About3* about = s::thread::take<About3>();
    about->init(factory_.get(), bare);
    about->build(owner_);
    ASSERT_NE(about->window(), nullptr);
    // With no licence text in the pack, the label falls back to the built-in English line.
    EXPECT_EQ(text(about->licenceLabel()), std::u16string(About3::kLicenceText));
    // Missing texts are empty labels; the window still opens and closes.
    EXPECT_EQ(text(about->webLink()), u"");
    click(about->closeButton());
    EXPECT_TRUE(eventually([&] { return about->window()->isClosed(); }));
    // Only this dialog disabled the owner, since about_ was never built in this case, so closing
    // it enables the owner again.
    EXPECT_TRUE(ownerEnabled());
    about->release();
    bare->release();
}

// Without the application's factory there is no settings object: the window opens with its
// texts and the desktop's frame, and remembers nothing.
TEST_F(AboutTest, WithoutAFactoryTheWindowHasNoSkinAndRemembersNothing) {
    About3* about = s::thread::take<About3>();
    // A null factory leaves the dialog without a settings object, and so without a skinner.
    about->init(nullptr, pack_);
    about->build(owner_);
    ASSERT_NE(about->window(), nullptr);
    EXPECT_EQ(about->settings(), nullptr);
    EXPECT_EQ(about->window()->getSkinner(), nullptr);
    EXPECT_EQ(std::u16string(about->window()->getTitle()), u"Version Information");
    EXPECT_EQ(text(about->licenceLabel()), std::u16string(pack_->textOf(500030)));
    EXPECT_FALSE(ownerEnabled());
    // The window is moved before closing so that any bounds saving would have a value to write;
    // none must appear in the store.
    about->window()->setLocation(123, 77);
    click(about->closeButton());
    EXPECT_TRUE(eventually([&] { return about->window()->isClosed(); }));
    EXPECT_TRUE(ownerEnabled());
    EXPECT_FALSE(store_->valueExists(u"AboutWindow\\View", u"X"));
    about->release();
}

TEST_F(AboutTest, RemembersBoundsUnderAboutWindowView) {
    about_->build(owner_);
    Window* win = about_->window();
    // A close then writes the position and the current size under AboutWindow\View.
    win->setLocation(123, 77);
    int32_t width = win->getWidth(), height = win->getHeight();
    win->close();
    ASSERT_TRUE(eventually([&] { return win->isClosed(); }));
    EXPECT_EQ(store_->getInt32(u"AboutWindow\\View", u"X", -1), 123);
    EXPECT_EQ(store_->getInt32(u"AboutWindow\\View", u"Y", -1), 77);
    EXPECT_EQ(store_->getInt32(u"AboutWindow\\View", u"Width", -1), width);
    EXPECT_EQ(store_->getInt32(u"AboutWindow\\View", u"Height", -1), height);
    // The version the settings object was made with is stored as the default value of
    // AboutWindow\Version.
    EXPECT_EQ(std::u16string(store_->getString(u"AboutWindow\\Version", u"", u"")),
              std::u16string(pack_->textOf(500010)));

    // The next window opens where the last one was.
    about_->build(owner_);
    // The stored position is read back on the next build, not kept in the dialog object.
    EXPECT_EQ(about_->window()->getX(), 123);
    EXPECT_EQ(about_->window()->getY(), 77);
}

TEST_F(AboutTest, KeepsItselfInsideTheScreen) {
    // A stored position 10 pixels from the right edge and 24 from the bottom, where a window at
    // least 300 by 200 would run off the screen.
    store_->setInt32(u"AboutWindow\\View", u"X", 1270);
    store_->setInt32(u"AboutWindow\\View", u"Y", 1000);
    about_->build(owner_);
    Window* win = about_->window();
    // The build pulls the window back so its right and bottom edges stay within 1280×1024, and its
    // left and top edges stay non-negative.
    EXPECT_LE(win->getX() + win->getWidth(), 1280);
    EXPECT_LE(win->getY() + win->getHeight(), 1024);
    EXPECT_GE(win->getX(), 0);
    EXPECT_GE(win->getY(), 0);
}

// ---- The settings object's own skinner --------------------------------------------------

class OwnSkinnerTest : public ::testing::Test {
  protected:
    // Only a display and a store: each case builds its AppWindow settings object directly, without
    // a dialog, a pack or an owner.
    void SetUp() override {
        ASSERT_NE(plat::display::useHeadless(1280, 1024), nullptr);
        char tmpl[] = "/tmp/kn_about_skin_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder_ = tmpl;
        std::u16string wide(folder_.begin(), folder_.end());
        store_ = s::xml::MappedData::openInFolder(wide.c_str());
        ASSERT_NE(store_, nullptr);
    }
    void TearDown() override {
        store_->release();
        fs::remove_all(folder_);
    }
    std::string folder_;
    s::xml::MappedData* store_ = nullptr;
};

TEST_F(OwnSkinnerTest, WithoutOneTheWindowHasNoSkins) {
    // Without an own skinner the object reports no skin, and the setters below must not store one.
    AppWindow settings(store_, u"MainWindow", u"1.10");
    EXPECT_FALSE(settings.hasSkinner());
    EXPECT_EQ(settings.getSkinner(), nullptr);
    EXPECT_EQ(settings.getSkin(), u"");
    settings.setSkinName(u"Pink");
    settings.setSkin(u"Pink");
    EXPECT_FALSE(store_->valueExists(u"MainWindow\\Skin", u""));
}

TEST_F(OwnSkinnerTest, StoredSkinOrTheDefault) {
    const struct {
        const char* what;
        const char16_t* stored; // null: nothing stored
        const char16_t* selected;
    } cases[] = {
        {"nothing stored", nullptr, u"Classic LG"},
        {"a known skin", u"Pink", u"Pink"},
        {"names are compared exactly", u"pink", u"Classic LG"},
        {"an empty name", u"", u"Classic LG"},
        {"an unknown name", u"Mauve", u"Classic LG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The value is cleared first so that one case's stored skin does not carry into the next.
        store_->deleteValue(u"AboutWindow\\Skin", u"");
        if (c.stored) store_->setString(u"AboutWindow\\Skin", u"", c.stored);
        // A fresh object per case, so the stored name is read when setOwnSkinner is given the
        // skinner and its default.
        AppWindow settings(store_, u"AboutWindow", u"1.10", 340, 285);
        settings.setOwnSkinner(s::gui::drawer::Skinner::newThinWindowSkinner(), u"Classic LG");
        ASSERT_TRUE(settings.hasSkinner());
        // Unknown, empty or differently cased names fall back to the default passed to
        // setOwnSkinner.
        EXPECT_EQ(settings.getSkin(), c.selected);
        EXPECT_EQ(std::u16string(settings.getSkinner()->getCurrent()->getName()), c.selected);
    }
}

TEST_F(OwnSkinnerTest, AChosenSkinIsRememberedAndTheSkinnerGoesWithTheObject) {
    // Read inside the block and checked outside, after the settings object and its window are
    // gone.
    int32_t listeners = 0;
    {
        AppWindow settings(store_, u"AboutWindow", u"1.10", 340, 285);
        settings.setOwnSkinner(s::gui::drawer::Skinner::newThinWindowSkinner(), u"Classic LG");
        settings.setSkin(u"Indigo");
        EXPECT_EQ(std::u16string(store_->getString(u"AboutWindow\\Skin", u"", u"")), u"Indigo");
        EXPECT_EQ(std::u16string(settings.getSkinner()->getCurrent()->getName()), u"Indigo");
        // A window that follows the skinner reports the skin it shows.
        Window* win = s::thread::take<Window>();
        win->attachSettings(&settings, false);
        EXPECT_EQ(win->getSkinner(), settings.getSkinner());
        // Choosing a skin on the skinner itself, not through the settings object, also reaches the
        // store.
        settings.getSkinner()->selectSkin(u"Khaki");
        EXPECT_EQ(std::u16string(store_->getString(u"AboutWindow\\Skin", u"", u"")), u"Khaki");
        win->release();
        // Counted after the window was released, so any listener left would belong to the
        // given-back window.
        listeners = int32_t(settings.getSkinner()->getListenerCount());
    }
    EXPECT_EQ(listeners, 0);
    // The next object finds the skin chosen last.
    AppWindow again(store_, u"AboutWindow", u"1.10", 340, 285);
    // The new object reads the last choice from the store, not the default passed here.
    again.setOwnSkinner(s::gui::drawer::Skinner::newThinWindowSkinner(), u"Classic LG");
    EXPECT_EQ(again.getSkin(), u"Khaki");
}

} // namespace

// The dialog lays the program's icon on its card from the icon's pixels.
TEST(IconPixels, CopiedWhenTheBufferHoldsThem) {
    // Six pixels, one per cell of a 3-by-2 icon, in row order.
    const uint32_t argb[6] = {0xFF000000, 0x80FF0000, 0x0000FF00, 0xFFFFFFFF, 0x12345678, 0x00000000};
    w::Hicon icon = w::createIcon(3, 2, argb);
    ASSERT_NE(icon, nullptr);
    uint32_t out[6] = {};
    // A buffer one pixel short, or a null buffer, is refused rather than partly filled.
    EXPECT_FALSE(w::getIconPixels(icon, out, 5));
    EXPECT_FALSE(w::getIconPixels(icon, nullptr, 6));
    ASSERT_TRUE(w::getIconPixels(icon, out, 6));
    EXPECT_TRUE(std::equal(std::begin(argb), std::end(argb), std::begin(out)));
    EXPECT_TRUE(w::destroyIcon(icon));
    // A destroyed icon no longer gives its pixels.
    EXPECT_FALSE(w::getIconPixels(icon, out, 6));
}
