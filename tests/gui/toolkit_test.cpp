// The toolkit's defaults over the platform: failures shown in the platform's message box,
// addresses no program opens said on standard error, dropped files read through the shell's
// drag queries.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "gui/events/IEventListener.h"
#include "gui/win/Box.h"
#include "gui/win/Toolkit.h"
#include "platform/controls/MessageBox.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/shell/Drop.h"
#include "platform/window/Window.h"

using s::gui::win::Box;
using s::gui::win::Toolkit;
namespace w = plat::window;

namespace {

class ToolkitDefaults : public ::testing::Test {
  protected:
    void SetUp() override {
        plat::display::useHeadless();
        ASSERT_TRUE(Toolkit::ensureWindowClass());
        plat::controls::setMessageBoxScript([this](const plat::controls::MessageBoxShown& s) {
            shown_.push_back(s);
            return plat::IDOK;
        });
        root_ = s::thread::take<Box>();
        ASSERT_TRUE(root_->createEx(0, s::gui::win::kWindowClassName, u"", plat::WS_POPUP,
                                    plat::Rect{0, 0, 300, 200}, nullptr, 0));
        root_->setBounds(0, 0, 300, 200);
        w::showWindow(root_->handle(), plat::SW_SHOWNA);
    }
    void TearDown() override {
        plat::controls::setMessageBoxScript(nullptr);
        root_->release();
        w::pumpPending();
    }
    std::vector<plat::controls::MessageBoxShown> shown_;
    Box* root_ = nullptr;
};

TEST_F(ToolkitDefaults, FailuresShowTheWarningBoxCalledError) {
    // A box whose parent has no native window cannot make its own.
    Box* orphanParent = s::thread::take<Box>();
    Box* child = s::thread::take<Box>();
    EXPECT_FALSE(child->setParent(orphanParent));
    EXPECT_TRUE(child->setParent(nullptr));
    child->release();
    orphanParent->release();
    // A failure reported for a window that is gone still shows, without an owner.
    w::Hwnd gone = w::createWindowEx(0, s::gui::win::kWindowClassName, u"", plat::WS_POPUP, 0, 0, 10, 10,
                                     nullptr, 0, nullptr);
    w::destroyWindow(gone);
    Toolkit::reportFailure(gone, u"Window Registration Failed!");
    Toolkit::reportFailure(root_->handle(), u"Window Creation Failed!");

    const std::u16string texts[] = {u"Window Creation Failed!", u"Window Registration Failed!",
                                    u"Window Creation Failed!"};
    ASSERT_EQ(shown_.size(), std::size(texts));
    for (size_t i = 0; i < shown_.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown_[i].text, texts[i]);
        EXPECT_EQ(shown_[i].caption, u"Error!");
        EXPECT_EQ(shown_[i].type & plat::MB_ICONMASK, plat::MB_ICONWARNING);
        EXPECT_EQ(shown_[i].type & plat::MB_TYPEMASK, plat::MB_OK);
        EXPECT_EQ(shown_[i].buttons.size(), 1u);
    }
    EXPECT_TRUE(w::isWindowEnabled(root_->handle())) << "the owner is given back once the box closes";
}

struct DropCounter : s::gui::events::IEventListener {
    int32_t drops = 0;
    void handleEvent(s::base::IObject*, int32_t code) override {
        drops += code == s::gui::IBox::kFilesDropped;
    }
};

TEST_F(ToolkitDefaults, AnAddressNoProgramCanOpenIsSaidOnStandardErrorAndNowhereElse) {
    // An address of a kind the desktop is never asked to open: the link does nothing on
    // screen, but the failure reaches someone.
    ::testing::internal::CaptureStderr();
    Toolkit::openAddress(u"ftp://example.org/kinoptic");
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("'ftp://example.org/kinoptic'"), std::string::npos) << said;
    EXPECT_TRUE(shown_.empty());
}

TEST_F(ToolkitDefaults, AJobAStuckWindowThreadNeverTakesIsNotRunAndSaidOnStandardError) {
    // A window whose thread is busy with something else until the test lets it go.
    std::promise<w::Hwnd> made;
    std::promise<void> letGo;
    std::thread owner([&made, goOn = letGo.get_future()] {
        w::Hwnd h = w::createWindowEx(0, s::gui::win::kWindowClassName, u"", plat::WS_POPUP, 0, 0, 10, 10,
                                      nullptr, 0, nullptr);
        made.set_value(h);
        goOn.wait();
        w::pumpPending(); // a job it had been handed would run here
        w::destroyWindow(h);
    });
    w::Hwnd stuck = made.get_future().get();
    ASSERT_NE(stuck, nullptr);
    std::atomic<bool> ran{false};
    ::testing::internal::CaptureStderr();
    Toolkit::runOnThreadOf(
        stuck, [&ran] { ran = true; }, 50);
    std::string said = ::testing::internal::GetCapturedStderr();
    letGo.set_value();
    owner.join();
    EXPECT_FALSE(ran) << "a job given up on must never run later";
    EXPECT_NE(said.find("took no job within 50 ms"), std::string::npos) << said;

    // A thread that takes its messages runs the job, and nothing is said.
    std::atomic<bool> ranOnRoot{false}, returned{false};
    ::testing::internal::CaptureStderr();
    std::thread other([&] {
        Toolkit::runOnThreadOf(root_->handle(), [&] { ranOnRoot = true; });
        returned = true;
    });
    while (!returned)
        w::pumpPending();
    other.join();
    EXPECT_TRUE(ranOnRoot);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(ToolkitDefaults, FilesDroppedOnABoxAreReadThroughTheShell) {
    const std::u16string longName = u"/tmp/" + std::u16string(600, u'd') + u"/clip.mkv";
    const std::vector<std::u16string> names = {longName, u"/tmp/b.mp4", u"/tmp/Ελληνικά 😀.webm"};
    root_->setAcceptFiles(true);
    DropCounter counter;
    root_->addFileDropListener(&counter);
    ASSERT_TRUE(plat::shell::postDroppedFiles(root_->handle(), names, plat::Point{10, 10}));
    w::pumpPending();
    EXPECT_EQ(counter.drops, 1);
    ASSERT_EQ(root_->getDroppedFiles()->count(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(std::u16string(root_->getDroppedFiles()->at(uint32_t(i))->cStr()), names[i]) << i;
    // An empty drop still tells the listeners, with no names.
    ASSERT_TRUE(plat::shell::postDroppedFiles(root_->handle(), {}, plat::Point{10, 10}));
    w::pumpPending();
    EXPECT_EQ(counter.drops, 2);
    EXPECT_EQ(root_->getDroppedFiles()->count(), 0u);
}

} // namespace
