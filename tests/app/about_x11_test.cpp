// The version window on a real X server with openbox, driven by xdotool as a user would:
// it shows skinned, the window that opened it refuses clicks while it is open, its link and
// its Close button answer clicks, and screenshots in English and Korean are written for a
// look at the layout.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/win/AppWindow.h"
#include "app/win/AppWindowFactory.h"
#include "gui/IWindow.h"
#include "gui/dialogs/About3.h"
#include "gui/events/IEventListener.h"
#include "gui/win/Button.h"
#include "gui/win/Label.h"
#include "gui/win/Window.h"
#include "lang/Localizer.h"
#include "platform/display/X11Display.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/Window.h"
#include "settings/xml/MappedData.h"
#include "tests/support/Painted.h"
#include "tests/support/XClients.h"
#include "tests/support/XServer.h"

using s::gui::dialogs::About3;
using TkWindow = s::gui::win::Window;
namespace w = plat::window;
namespace fs = std::filesystem;

namespace {

using kn::test::eventually;
using kn::test::run;

const auto* const server = kn::test::XServerEnvironment::add("1280x1024x24", true);

std::string xidOf(TkWindow* window) {
    auto* x11 = dynamic_cast<plat::display::X11Display*>(plat::display::current());
    return kn::test::hexId(x11 ? x11->windowOf(w::surfaceOf(window->handle())) : 0);
}

bool viewable(TkWindow* window) {
    return run({"xwininfo", "-id", xidOf(window)}).find("IsViewable") != std::string::npos;
}

// A click of the real pointer in the middle of a component. The window takes the move and the
// click in the order the server sends them: no pause is needed in between.
void clickOn(const s::gui::IComponent* c) {
    run({"xdotool", "mousemove", std::to_string(c->getScreenX() + c->getWidth() / 2),
         std::to_string(c->getScreenY() + c->getHeight() / 2), "click", "1"});
}

// Whether the window's picture is on the screen as the window has it now.
bool painted(TkWindow* window) {
    return kn::test::painted(window->handle());
}

// The colour of one pixel of a screenshot, as ImageMagick names it ("srgb(116,116,116)").
std::string pixelOf(const std::string& png, int x, int y) {
    std::string format = "%[pixel:p{" + std::to_string(x) + "," + std::to_string(y) + "}]";
    return run({"convert", png, "-format", format, "info:"});
}

struct Counter : s::gui::events::IEventListener {
    std::atomic<int> calls{0};
    void handleEvent(s::base::IObject*, int32_t) override { ++calls; }
};

class AboutOnX11 : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kn_about_x11_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder_ = tmpl;
        std::u16string wide(folder_.begin(), folder_.end());
        store_ = s::xml::MappedData::openInFolder(wide.c_str());
        pack_ = s::lang::Localizer::loadFromResource();
        ASSERT_NE(pack_, nullptr);
        pack_->selectLanguage(u"English");
        owner_ = s::thread::take<TkWindow>();
        ASSERT_NE(owner_->handle(), nullptr);
        owner_->setTitle(u"Owner");
        owner_->setBounds(60, 60, 500, 400);
        owner_->addListener(s::gui::IWindow::kLeftDown, &ownerClicks_);
        owner_->show(true, true);
        ASSERT_TRUE(eventually([&] { return viewable(owner_); }));
        about_ = s::thread::take<About3>();
        factory_ = std::make_unique<s::app::win::AppWindowFactory>(store_);
        about_->init(factory_.get(), pack_);
        about_->setPageOpener([this](const std::u16string& address) {
            std::lock_guard<std::mutex> lock(mutex_);
            opened_.push_back(address);
        });
        fs::create_directories(KN_SCREENSHOT_DIR);
    }
    void TearDown() override {
        if (about_) about_->release();
        if (owner_) owner_->release();
        if (pack_) pack_->release();
        if (store_) store_->release();
        fs::remove_all(folder_);
    }
    size_t openedCount() {
        std::lock_guard<std::mutex> lock(mutex_);
        return opened_.size();
    }
    std::string shoot(const char* name) {
        std::string path = std::string(KN_SCREENSHOT_DIR) + "/" + name;
        fs::remove(path);
        kn::test::screenshot(xidOf(about_->window()), path);
        return path;
    }

    std::string folder_;
    s::xml::MappedData* store_ = nullptr;
    std::unique_ptr<s::app::win::AppWindowFactory> factory_;
    s::lang::Localizer* pack_ = nullptr;
    TkWindow* owner_ = nullptr;
    About3* about_ = nullptr;
    Counter ownerClicks_;
    std::mutex mutex_;
    std::vector<std::u16string> opened_;
};

TEST_F(AboutOnX11, ShowsSkinnedAndKeepsTheOwnerFromInputUntilClosed) {
    about_->build(owner_);
    TkWindow* win = about_->window();
    ASSERT_NE(win, nullptr);
    ASSERT_TRUE(eventually([&] { return viewable(win); }));
    ASSERT_TRUE(eventually([&] { return painted(win); }));

    // Skinned: the window draws its own frame in the skin's colours, no decorations of
    // the window manager around it.
    std::string shot = shoot("about.png");
    ASSERT_TRUE(fs::exists(shot));
    std::string size = run({"identify", "-format", "%w %h", shot});
    EXPECT_EQ(size, std::to_string(win->getWidth()) + " " + std::to_string(win->getHeight()));
    EXPECT_EQ(pixelOf(shot, 0, win->getHeight() / 2), "srgb(17,17,17)");    // the frame's border
    EXPECT_EQ(pixelOf(shot, 1, win->getHeight() / 2), "srgb(116,116,116)"); // its background
    // The card is white where nothing is drawn on it.
    EXPECT_EQ(pixelOf(shot, 4, about_->closeGlyphButton()->getHeight() + 40), "srgb(255,255,255)");

    // The owner takes no click while the dialog is open. Its thread takes the server's events
    // for it in the order they came: once it has taken a move of the window asked for after
    // the click, it has taken the click.
    int before = ownerClicks_.calls;
    run({"xdotool", "mousemove", "80", "300", "click", "1"});
    const int ownerX = owner_->getX();
    run({"xdotool", "windowmove", xidOf(owner_), "70", "70"});
    ASSERT_TRUE(eventually([&] { return owner_->getX() != ownerX; }, 10000)) << "the owner was not moved";
    EXPECT_EQ(ownerClicks_.calls, before);
    EXPECT_FALSE(w::isWindowEnabled(owner_->handle()));

    // The link turns green under the pointer, once the window has taken the move and painted.
    const s::gui::IComponent* link = about_->webLink();
    run({"xdotool", "mousemove", std::to_string(link->getScreenX() + link->getWidth() / 2),
         std::to_string(link->getScreenY() + link->getHeight() / 2)});
    std::string crop = std::to_string(link->getWidth()) + "x" + std::to_string(link->getHeight()) + "+" +
                       std::to_string(link->getScreenX() - win->getX()) + "+" +
                       std::to_string(link->getScreenY() - win->getY());
    std::string colours;
    EXPECT_TRUE(eventually(
        [&] {
            if (!painted(win)) return false;
            colours =
                run({"convert", shoot("about_link_hover.png"), "-crop", crop, "-unique-colors", "txt:"});
            return colours.find("#00AA00") != std::string::npos;
        },
        10000))
        << colours.substr(0, 400);
    EXPECT_EQ(run({"convert", shot, "-crop", crop, "-unique-colors", "txt:"}).find("#00AA00"),
              std::string::npos);

    // The maker's address opens from its link; the dialog stays.
    clickOn(about_->webLink());
    EXPECT_TRUE(eventually([&] { return openedCount() == 1; }));
    EXPECT_FALSE(win->isClosed());

    // Close: the dialog goes, the owner answers clicks again.
    clickOn(about_->closeButton());
    ASSERT_TRUE(eventually([&] { return win->isClosed(); }));
    EXPECT_TRUE(eventually([&] { return !viewable(win); }));
    EXPECT_TRUE(w::isWindowEnabled(owner_->handle()));
    run({"xdotool", "mousemove", "80", "300", "click", "1"});
    EXPECT_TRUE(eventually([&] { return ownerClicks_.calls > before; }));
}

TEST_F(AboutOnX11, KoreanTextsShowWithoutUnknownGlyphs) {
    pack_->selectLanguage(u"Korean");
    about_->build(owner_);
    TkWindow* win = about_->window();
    ASSERT_TRUE(eventually([&] { return viewable(win); }));
    ASSERT_TRUE(eventually([&] { return painted(win); }));
    std::string shot = shoot("about_ko.png");
    ASSERT_TRUE(fs::exists(shot));
    EXPECT_EQ(std::u16string(win->getTitle()), std::u16string(pack_->textOf(400100)));
    // Every text of the window has a glyph in the fonts the toolkit draws with.
    for (int32_t id : {400100, 400010, 400020, 400030, 400080, 500089, 500090, 400120}) {
        const char16_t* t = pack_->textOf(id);
        plat::gdi::Hfont font = plat::gdi::createPointFont(90, u"");
        EXPECT_EQ(plat::gdi::unknownGlyphCount(font, t), 0) << id;
        plat::gdi::deleteFont(font);
    }
    // Nothing is cut off: the window is at least as wide as its parts need.
    EXPECT_EQ(win->getWidth(), win->getMinimumWidth());
    clickOn(about_->closeGlyphButton());
    EXPECT_TRUE(eventually([&] { return win->isClosed(); }));
    EXPECT_TRUE(w::isWindowEnabled(owner_->handle()));
}

} // namespace

namespace {

// The part of a screenshot of the window that a component covers, as raw RGB bytes.
std::string areaOf(const std::string& shot, TkWindow* win, const s::gui::IComponent* c) {
    const std::string crop = std::to_string(c->getWidth()) + "x" + std::to_string(c->getHeight()) + "+" +
                             std::to_string(c->getScreenX() - win->getX()) + "+" +
                             std::to_string(c->getScreenY() - win->getY());
    return kn::test::runFor({"convert", shot, "-crop", crop, "+repage", "-depth", "8", "rgb:-"}, 10000).out;
}

} // namespace

// The Close button and the close glyph are raised under the pointer and flat again once it
// has gone (screenshots with the pointer over each).
TEST_F(AboutOnX11, TheCloseButtonsRiseUnderThePointer) {
    about_->build(owner_);
    TkWindow* win = about_->window();
    ASSERT_NE(win, nullptr);
    ASSERT_TRUE(eventually([&] { return viewable(win) && painted(win); }));
    struct Case {
        const char* name;
        s::gui::win::Button* button;
    } cases[] = {{"about_close_hover.png", about_->closeButton()},
                 {"about_close_glyph_hover.png", about_->closeGlyphButton()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pointer away from both, on the window's card.
        run({"xdotool", "mousemove", std::to_string(win->getX() + 6), std::to_string(win->getY() + 60)});
        std::string rest;
        ASSERT_TRUE(eventually([&] {
            return c.button->getVisualState() == 0 && painted(win) &&
                   !(rest = areaOf(shoot("about_close_rest.png"), win, c.button)).empty();
        }));
        run({"xdotool", "mousemove", std::to_string(c.button->getScreenX() + c.button->getWidth() / 2),
             std::to_string(c.button->getScreenY() + c.button->getHeight() / 2)});
        EXPECT_TRUE(eventually([&] {
            return c.button->getVisualState() == 1 && painted(win) && areaOf(shoot(c.name), win, c.button) != rest;
        })) << "not raised under the pointer";
    }
    clickOn(about_->closeButton());
    EXPECT_TRUE(eventually([&] { return win->isClosed(); }));
}
