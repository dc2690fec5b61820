// The main window on the headless display: the drop frame and the information dialog, built
// as start-up builds them, driven through the messages a user's actions send.
#include "TestSupport.h"

#include "tests/support/PeakMemory.h"
#include "tests/support/ReadPosition.h"
#include "app/text/FileTable.h"
#include "app/text/InformationText.h"
#include "app/text/LocalizerTexts.h"
#include "app/win/AppBase.h"
#include "app/win/AppWindow.h"
#include "app/win/CommandLine.h"
#include "gui/IWindow.h"
#include "gui/combobox/ComboBoxItem.h"
#include "gui/dialogs/About3.h"
#include "gui/menuitem/MenuItem.h"
#include "gui/win/Button.h"
#include "gui/win/CheckBox.h"
#include "gui/win/ComboBox.h"
#include "gui/win/Label.h"
#include "gui/win/LinkLabel.h"
#include "gui/win/MenuEx.h"
#include "gui/win/PopupMenu.h"
#include "gui/win/ScrollBox.h"
#include "gui/win/TabBox.h"
#include "gui/win/Table.h"
#include "gui/win/TablePart.h"
#include "gui/win/TextEdit.h"
#include "gui/win/Window.h"
#include "lang/LangPack.h"
#include "lang/Localizer.h"
#include "lang/TextIds.h"
#include "platform/controls/Controls.h"
#include "platform/controls/MessageBox.h"
#include "platform/display/Display.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/registry/Registry.h"
#include "platform/shell/Clipboard.h"
#include "platform/shell/GlobalMemory.h"
#include "platform/thread/Thread.h"
#include "platform/window/Window.h"
#include "settings/map/IMappedData.h"
#include "tests/support/Painted.h"
#include "video/Ffmpeg.h"
#include "video/Kinoptic.h"
#include "video/gui/dialogs/kinoptic/Dialog.h"
#include "video/gui/dialogs/kinoptic/ValueField.h"
#include "video/report/ReportOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <utility>
#include <condition_variable>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace w = plat::window;
using InfoDialog = s::video::gui::dialogs::kinoptic::Dialog;
using Frame = s::gui::dialogs::dragndrop::Dialog;
using namespace s::app::text;

std::u16string u16(const std::string& s) {
    return plat::text::fromUtf8(s.data(), s.size());
}
std::string u8(const std::u16string& s) {
    return plat::text::toUtf8(s.data(), s.size());
}
std::string u8(const char16_t* s) {
    return s ? u8(std::u16string(s)) : std::string();
}

// The title the tab control shows for a tab (asked on the window's thread).
std::u16string nativeTabTitle(s::gui::win::TabBox* tabs, int32_t index) {
    char16_t buffer[128] = {};
    plat::controls::TcItem item;
    item.mask = plat::TCIF_TEXT;
    item.text = buffer;
    item.textMax = 128;
    plat::window::sendMessage(s::gui::win::nativeOf(tabs), plat::TCM_GETITEM, plat::WParam(index),
                              reinterpret_cast<plat::LParam>(&item));
    return buffer;
}

// Polls `done` every 5 ms for at most `ms`.
bool eventually(const std::function<bool()>& done, int ms = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

std::string screenshotPath(const std::string& name) {
    fs::path dir = KN_SCREENSHOT_DIR;
    fs::create_directories(dir);
    return (dir / (name + ".png")).string();
}

// A small clip with a video and an audio stream, made once per run in a folder of its own that
// goes when the run ends.
const std::string& sampleClip() {
    struct Folder {
        std::string path;
        ~Folder() {
            std::error_code ignored;
            if (!path.empty()) fs::remove_all(path, ignored);
        }
    };
    static Folder folder;
    static std::string path = [] {
        std::string dir = (fs::temp_directory_path() / "kn-dialog-clip-XXXXXX").string();
        if (!::mkdtemp(dir.data())) return std::string();
        folder.path = dir;
        std::string file = dir + "/clip.mp4";
        std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
                              "testsrc=size=320x240:rate=25:duration=1 -f lavfi -i "
                              "sine=frequency=440:sample_rate=44100:duration=1 -c:v mpeg4 -c:a aac "
                              "-metadata title=Sample -shortest '" +
                              file + "'";
        return std::system(command.c_str()) == 0 ? file : std::string();
    }();
    return path;
}

// The probe the tests can hold: it waits until released or until the dialog asks it to stop
// (as the FFmpeg interrupt does), then hands out the holiday record.
struct HeldProbe {
    std::atomic<bool> release{false};
    std::atomic<int> calls{0};
    std::atomic<bool> entered{false};
    std::atomic<bool> stoppedByCancel{false}; // the last call ended because the dialog asked
    s::video::gui::dialogs::kinoptic::Dialog* dialog = nullptr;
    static s::video::Kinoptic* probe(const char16_t*, void* user) {
        auto* self = static_cast<HeldProbe*>(user);
        self->calls++;
        self->entered = true;
        eventually([&] { return self->release.load() || self->dialog->isCancelRequested(); }, 20000);
        self->stoppedByCancel = !self->release.load() && self->dialog->isCancelRequested();
        return kn_test::holidayRecord();
    }
};

using kn::test::readPosition;

// The registry of the settings lives in its own folder per test; the headless display, the
// language pack and the settings store as start-up makes them.
class DialogTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(s::video::loadFfmpegLibraries());
        s::video::report::setReportOutput(nullptr);
    }

    void SetUp() override {
        char tmpl[] = "/tmp/kn_dialog_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        home_ = tmpl;
        setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
        plat::registry::closeStore();
        display_ = plat::display::useHeadless(1280, 1024);
        ASSERT_NE(display_, nullptr);
        openApp();
    }

    void TearDown() override {
        closeDialog();
        closeApp();
        plat::controls::setMessageBoxScript(nullptr);
        plat::registry::closeStore();
        std::error_code ignored;
        fs::permissions(home_ + "/ro", fs::perms::owner_all, ignored);
        fs::remove_all(home_, ignored);
    }

    void openApp() {
        const char* argv[] = {"kinoptic"};
        app_ = new s::app::win::AppBase(s::app::win::CommandLine(1, argv));
        ASSERT_NE(app_->langPack(), nullptr);
        ASSERT_NE(app_->store(), nullptr);
        app_->langPack()->selectLanguage(u"English");
        settings_ = new s::app::win::AppWindow(app_->store(), u"MainWindow", u"1.10", 650, 600,
                                               s::app::win::AppWindow::kClose, app_->langPack());
    }
    void closeApp() {
        delete settings_;
        settings_ = nullptr;
        delete app_;
        app_ = nullptr;
    }

    // Builds and shows the window as start-up does.
    InfoDialog* openDialog(HeldProbe* held = nullptr) {
        dialog_ = s::thread::take<InfoDialog>();
        dialog_->init(settings_, app_->langPack(), app_->store(), nullptr);
        dialog_->setPageOpener([this](const std::u16string& address) { pages_.push_back(address); });
        if (held) {
            held->dialog = dialog_;
            dialog_->setProbe(&HeldProbe::probe, held);
        }
        if (!dialog_->build()) return nullptr;
        dialog_->show();
        return dialog_;
    }

    // Closes the window as the user does and releases the dialog.
    void closeDialog() {
        if (!dialog_) return;
        if (dialog_->getWindow() && !dialog_->getWindow()->isClosed()) dialog_->getWindow()->close();
        EXPECT_TRUE(dialog_->waitUntilClosed(5000));
        dialog_->release();
        dialog_ = nullptr;
    }

    // A 15,000,000-byte "holiday.mp4", whose probe (`held`, let through) gives the holiday
    // record, dropped on a new dialog and shown; its path, empty on failure.
    std::string showHoliday(HeldProbe* held) {
        std::string file = home_ + "/holiday.mp4";
        { std::ofstream(file, std::ios::binary).put('x'); }
        fs::resize_file(file, 15000000);
        held->release = true;
        return openDialog(held) && dropAndWait({file}) ? file : std::string();
    }

    // Drops the paths and waits until the run has ended.
    bool dropAndWait(const std::vector<std::string>& paths) {
        std::vector<std::u16string> names;
        for (const std::string& p : paths)
            names.push_back(u16(p));
        int32_t runs = dialog_->runsEnded();
        if (!dialog_->postDrop(names)) return false;
        return eventually([&] { return dialog_->runsEnded() > runs; });
    }

    static plat::Rect guiRect(const s::gui::IComponent* c) {
        plat::Rect r;
        w::getWindowRect(s::gui::win::nativeOf(c), &r);
        return r;
    }

    std::string status() { return u8(dialog_->getStatusLabel()->getText()); }
    std::string valueOf(int32_t row) { return u8(dialog_->getValue(row)->getText()); }
    // What the status bar says after its status text, without the blanks that part them.
    std::string statusDetail() {
        std::string said = u8(dialog_->getStatusDetail()->getText());
        const size_t first = said.find_first_not_of(' ');
        return first == std::string::npos ? std::string() : said.substr(first);
    }

    // What a user's actions send to the controls.
    void click(s::gui::IComponent* button) {
        w::sendMessage(s::gui::win::nativeOf(button), plat::WM_APP + 4, 0, 0);
    }
    void setCheck(s::gui::IComponent* box, bool on) {
        w::sendMessage(s::gui::win::nativeOf(box), plat::BM_SETCHECK,
                       on ? plat::BST_CHECKED : plat::BST_UNCHECKED, 0);
    }
    void choose(s::gui::win::ComboBox* combo, int32_t index) {
        w::sendMessage(s::gui::win::nativeOf(combo), plat::CB_SETCURSEL, plat::WParam(index), 0);
        w::sendMessage(s::gui::win::nativeOf(combo), plat::WM_APP + 10, 0, 0);
    }
    void command(int32_t id) {
        dialog_->callOnWindowThread([&] { dialog_->getMenuBar()->select(id); });
    }

    std::string clipboardText() {
        std::string out;
        if (!plat::shell::openClipboard(nullptr)) return "<busy>";
        if (plat::shell::Hglobal mem = plat::shell::getClipboardData(plat::shell::CF_UNICODETEXT)) {
            if (auto* p = static_cast<const char16_t*>(plat::shell::globalLock(mem))) {
                out = u8(p);
                plat::shell::globalUnlock(mem);
            }
        }
        plat::shell::closeClipboard();
        return out;
    }

    void screenshot(const std::string& name) {
        s::gui::win::Window* window = dialog_->getWindow();
        dialog_->callOnWindowThread([&] {
            w::redrawWindow(window->handle(), nullptr, nullptr,
                            plat::RDW_INVALIDATE | plat::RDW_ERASE | plat::RDW_ALLCHILDREN |
                                plat::RDW_UPDATENOW);
        });
        w::present(window->handle());
        plat::Rect r;
        w::getWindowRect(window->handle(), &r);
        EXPECT_TRUE(display_->writePng(screenshotPath(name), r));
    }

    s::map::IMappedData* store() { return app_->store(); }
    std::u16string viewSection() { return settings_->sectionPath(u"View"); }

    std::string home_;
    plat::display::HeadlessDisplay* display_ = nullptr;
    s::app::win::AppBase* app_ = nullptr;
    s::app::win::AppWindow* settings_ = nullptr;
    InfoDialog* dialog_ = nullptr;
    std::vector<std::u16string> pages_;
};

// ---- Building, defaults -----------------------------------------------------------------

TEST_F(DialogTest, StartsWithTheDefaultsOfAUserWhoChangedNothing) {
    ASSERT_NE(openDialog(), nullptr);
    s::gui::win::Window* window = dialog_->getWindow();
    EXPECT_EQ(u8(window->getTitle()), "Quilvane Kinoptic v1.10");
    EXPECT_EQ(status(), "Ready");
    // 650 x 600, widened where the rows need more room than that in this font, so that
    // no value field is narrower than a rate with its unit.
    EXPECT_GE(window->getWidth(), 650);
    EXPECT_LE(window->getWidth(), 800);
    EXPECT_EQ(window->getHeight(), 600);
    for (int32_t row = 0; row < kRowCount; ++row) {
        auto* value = dynamic_cast<s::video::gui::dialogs::kinoptic::ValueField*>(dialog_->getValue(row));
        if (value) {
            EXPECT_GE(value->getWidth(), value->comfortableWidth()) << row;
        }
    }
    EXPECT_EQ(dialog_->getTabBox()->getSelectedIndex(), 0);
    // Every row checked, units "Auto", names and picture size "All".
    for (int32_t row = 0; row < kRowCount; ++row) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(dialog_->getCheck(row)->isChecked());
        EXPECT_TRUE(dialog_->getCopy(row)->isEnabled());
        if (auto* choice = dialog_->getChoice(row)) {
            std::string key = u8(choice->getSelectedItem()->getKey());
            EXPECT_TRUE(key == "Auto" || key == "All") << key;
        }
        // Separators checked, but off while their choice is "Auto" (the sample rate has none).
        if (auto* comma = dialog_->getComma(row)) {
            EXPECT_TRUE(comma->isChecked());
            EXPECT_EQ(comma->isEnabled(), row == kRowAudioSampleRate);
        }
    }
    // The window options: on top, easy drag, close by a middle click; menu and box agree.
    EXPECT_TRUE(window->isKeepOnTop());
    EXPECT_TRUE(window->isEasyDrag());
    EXPECT_EQ(u8(window->getMiddleClickAction()), "Close");
    auto* bar = dialog_->getMenuBar();
    EXPECT_TRUE(bar->isChecked(Frame::kCommandKeepOnTop));
    EXPECT_TRUE(bar->isChecked(Frame::kCommandEasyDrag));
    EXPECT_TRUE(bar->isChecked(Frame::kCommandMiddleClickClose));
    EXPECT_TRUE(dialog_->getKeepOnTopCheck()->isChecked());
    ASSERT_EQ(bar->entryCount(), 4);
    EXPECT_EQ(u8(bar->labelAt(0)), "File");
    EXPECT_EQ(u8(bar->labelAt(1)), "View");
    EXPECT_EQ(u8(bar->labelAt(2)), "Language");
    EXPECT_EQ(u8(bar->labelAt(3)), "About");
    EXPECT_FALSE(dialog_->isProgressShown());
    screenshot("dialog_empty");
}

TEST_F(DialogTest, ViewSettingsAreReadAtStartAndWrittenAtADropAndAtClose) {
    // Stored before the start: the Detailed page, KB, a bit-rate choice that is no choice of
    // its row, a row off.
    store()->setInt32(kViewSection, u"TabIndex", 1);
    store()->setString(kViewSection, u"SizeType", u"kb");
    store()->setString(kViewSection, u"AudioBitRateType", u"Bytes");
    store()->setString(kViewSection, u"VideoCodecNameType", u"Short");
    store()->setBool(kViewSection, u"FileName", false);
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_EQ(dialog_->getTabBox()->getSelectedIndex(), 1);
    EXPECT_EQ(u8(dialog_->getChoice(kRowSize)->getSelectedItem()->getKey()), "KB");
    EXPECT_EQ(u8(dialog_->getChoice(kRowAudioBitRate)->getSelectedItem()->getKey()), "Auto");
    EXPECT_EQ(u8(dialog_->getChoice(kRowVideoCodecName)->getSelectedItem()->getKey()), "Short");
    EXPECT_TRUE(dialog_->getComma(kRowSize)->isEnabled()) << "KB is no Auto";
    EXPECT_FALSE(dialog_->getCheck(kRowFileName)->isChecked());
    EXPECT_FALSE(dialog_->getValue(kRowFileName)->isEnabled());
    EXPECT_FALSE(dialog_->getCopy(kRowFileName)->isEnabled());

    // The user picks the Summary page and MB, then closes.
    dialog_->callOnWindowThread([&] { dialog_->getTabBox()->select(0); });
    choose(dialog_->getChoice(kRowSize), 2);
    closeDialog();
    EXPECT_EQ(store()->getInt32(kViewSection, u"TabIndex", -1), 0);
    EXPECT_EQ(u8(store()->getString(kViewSection, u"SizeType", u"")), "MB");
    EXPECT_EQ(u8(store()->getString(kViewSection, u"AudioBitRateType", u"")), "Auto");
    EXPECT_FALSE(store()->getBool(kViewSection, u"FileName", true));

    // The next start shows what was left.
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_EQ(dialog_->getTabBox()->getSelectedIndex(), 0);
    EXPECT_EQ(u8(dialog_->getChoice(kRowSize)->getSelectedItem()->getKey()), "MB");
}

// ---- A drop -----------------------------------------------------------------------------

TEST_F(DialogTest, ADropFillsBothPagesAsTheCompositionWritesThem) {
    const std::string& clip = sampleClip();
    ASSERT_FALSE(clip.empty());
    ASSERT_NE(openDialog(), nullptr);
    ASSERT_TRUE(dropAndWait({clip}));
    EXPECT_EQ(status(), "Ready");
    EXPECT_FALSE(dialog_->isProgressShown());

    // The same file through the composition the command line uses.
    InformationText* expected = s::thread::take<InformationText>();
    LocalizerTexts texts(app_->langPack());
    std::u16string path = u16(clip);
    expected->composeInformation(path.c_str(), ViewSettings{}, texts);
    EXPECT_EQ(u8(dialog_->getSummaryText()->getText()), kn_test::utf8(expected->summary));
    EXPECT_EQ(u8(dialog_->getDetailedText()->getText()), kn_test::utf8(expected->detailed));
    for (int32_t row = 0; row < kRowCount; ++row)
        EXPECT_EQ(valueOf(row), kn_test::utf8(expected->fields[row])) << row;
    expected->release();
    EXPECT_EQ(valueOf(kRowFileName), "clip.mp4");
    EXPECT_NE(u8(dialog_->getSummaryText()->getText()).find("[Video]\nCodec: MPEG4  ("), std::string::npos);
    // The copy of a text area has "\r\n" line ends.
    EXPECT_NE(u8(dialog_->copyTextOf(InfoDialog::kRowSummary)).find("clip.mp4\r\nFile Size: "),
              std::string::npos);

    screenshot("dialog_summary");
    dialog_->callOnWindowThread([&] { dialog_->getSummaryScroll()->scrollBy(0, 2000); });
    screenshot("dialog_summary_end");
    dialog_->callOnWindowThread([&] { dialog_->getTabBox()->select(1); });
    screenshot("dialog_detailed");
    EXPECT_EQ(dialog_->getTabBox()->getSelectedIndex(), 1) << "a drop leaves the page as it is";
}

TEST_F(DialogTest, FilesDraggedFromTheDesktopAreTakenOnTheDropBoxAndTheInformation) {
    const std::string& clip = sampleClip();
    ASSERT_FALSE(clip.empty());
    ASSERT_NE(openDialog(), nullptr);
    plat::Rect drop = guiRect(dialog_->getDropTarget());
    plat::Rect tabs = guiRect(dialog_->getTabBox());
    struct Case {
        const char* where;
        int32_t x, y;
    };
    for (Case c : {Case{"drop box", (drop.left + drop.right) / 2, (drop.top + drop.bottom) / 2},
                   Case{"information", (tabs.left + tabs.right) / 2, (tabs.top + tabs.bottom) / 2}}) {
        SCOPED_TRACE(c.where);
        int32_t runs = dialog_->runsEnded();
        EXPECT_TRUE(display_->injectFileDrop(c.x, c.y, {u16(clip)}));
        ASSERT_TRUE(eventually([&] { return dialog_->runsEnded() > runs; }));
        EXPECT_EQ(valueOf(kRowFileName), "clip.mp4");
    }
    // A later start hands its file to the window: it goes the way of a drop.
    std::string other = home_ + "/handed.mp4";
    fs::copy_file(clip, other);
    int32_t runs = dialog_->runsEnded();
    dialog_->getWindow()->onSecondInstance({other});
    ASSERT_TRUE(eventually([&] { return dialog_->runsEnded() > runs; }));
    EXPECT_EQ(valueOf(kRowFileName), "handed.mp4");
}

// An environment variable, restored at the end of the scope.
struct SavedVariable {
    std::string name;
    std::optional<std::string> value;
    explicit SavedVariable(const char* n) : name(n) {
        if (const char* v = std::getenv(n)) value = v;
    }
    ~SavedVariable() {
        if (value) ::setenv(name.c_str(), value->c_str(), 1);
        else ::unsetenv(name.c_str());
    }
};

// The File menu: Ctrl+O and Open Folder ask the desktop's chooser (here a zenity of the
// test's own, with no session bus to find a portal on) and take what it answers as a drop;
// with no chooser at all a message says what to install; Ctrl+Q closes the window.
TEST_F(DialogTest, TheFileMenuOpensWhatTheDesktopsChooserGivesAndQuits) {
    const std::string& clip = sampleClip();
    ASSERT_FALSE(clip.empty());
    const std::string bin = home_ + "/bin";
    fs::create_directories(bin);
    const std::string args = home_ + "/zenity-args";
    {
        std::ofstream stub(bin + "/zenity");
        stub << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << args << "'\nprintf '%s\\n' '" << clip
             << "'\n";
    }
    fs::permissions(bin + "/zenity", fs::perms::owner_all);
    SavedVariable path("PATH"), bus("DBUS_SESSION_BUS_ADDRESS"), runtime("XDG_RUNTIME_DIR");
    ::setenv("PATH", bin.c_str(), 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::setenv("XDG_RUNTIME_DIR", home_.c_str(), 1);

    ASSERT_NE(openDialog(), nullptr);
    auto* file = dialog_->getFileMenu();
    ASSERT_NE(file, nullptr);
    int32_t runs = dialog_->runsEnded();
    w::setActiveWindow(dialog_->getWindow()->handle());
    display_->injectKey(plat::VK_CONTROL, true);
    display_->injectKey('O', true);
    display_->injectKey('O', false);
    display_->injectKey(plat::VK_CONTROL, false);
    ASSERT_TRUE(eventually([&] { return dialog_->runsEnded() > runs; })) << "Ctrl+O opened nothing";
    EXPECT_EQ(valueOf(kRowFileName), "clip.mp4");
    std::ifstream given(args);
    std::string all((std::istreambuf_iterator<char>(given)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("--file-selection"), std::string::npos) << all;
    EXPECT_NE(all.find("--multiple"), std::string::npos) << all;
    EXPECT_NE(all.find("Open Files"), std::string::npos) << all;

    // No chooser anywhere: the message names what to install.
    fs::remove(bin + "/zenity");
    std::mutex textMutex;
    std::string shown;
    std::atomic<int> boxes{0};
    plat::controls::setMessageBoxScript([&](const plat::controls::MessageBoxShown& box) {
        {
            std::lock_guard<std::mutex> lock(textMutex);
            shown = u8(box.text);
        }
        ++boxes;
        return plat::IDOK;
    });
    command(Frame::kCommandOpenFolder);
    ASSERT_TRUE(eventually([&] { return boxes == 1; })) << "no message";
    {
        std::lock_guard<std::mutex> lock(textMutex);
        EXPECT_NE(shown.find("zenity"), std::string::npos) << shown;
    }

    display_->injectKey(plat::VK_CONTROL, true);
    display_->injectKey('Q', true);
    display_->injectKey('Q', false);
    display_->injectKey(plat::VK_CONTROL, false);
    EXPECT_TRUE(eventually([&] { return dialog_->getWindow()->isClosed(); })) << "Ctrl+Q left the window open";
}

TEST_F(DialogTest, KilobytesFormatTheSizeAgainAndCopyPutsNumberAndUnit) {
    HeldProbe held;
    ASSERT_FALSE(showHoliday(&held).empty());
    EXPECT_EQ(valueOf(kRowSize), "14.3 MB");
    EXPECT_FALSE(dialog_->getComma(kRowSize)->isEnabled());

    choose(dialog_->getChoice(kRowSize), 1); // KB
    EXPECT_EQ(valueOf(kRowSize), "14,649");
    EXPECT_TRUE(dialog_->getComma(kRowSize)->isEnabled());
    click(dialog_->getCopy(kRowSize));
    EXPECT_EQ(clipboardText(), "14,649 KB");

    // The separator off formats again; a bit rate in kbps copies with its unit's text.
    setCheck(dialog_->getComma(kRowSize), false);
    EXPECT_EQ(valueOf(kRowSize), "14649");
    choose(dialog_->getChoice(kRowVideoBitRate), 0); // bps
    EXPECT_EQ(valueOf(kRowVideoBitRate), "1,855,471");
    click(dialog_->getCopy(kRowVideoBitRate));
    EXPECT_EQ(clipboardText(), "1,855,471 bps");
    choose(dialog_->getChoice(kRowVideoCodecName), 0); // Short
    EXPECT_EQ(valueOf(kRowVideoCodecName), "H264");
    choose(dialog_->getChoice(kRowVideoSize), 0); // Short
    EXPECT_EQ(valueOf(kRowVideoSize), "1280x720");
    setCheck(dialog_->getComma(kRowAudioSampleRate), false);
    EXPECT_EQ(valueOf(kRowAudioSampleRate), "44100 Hz");
    // The Summary text keeps what the drop wrote.
    EXPECT_NE(u8(dialog_->getSummaryText()->getText()).find("File Size: 14.3 MB\n"), std::string::npos);
    click(dialog_->getDetailedCopy());
    EXPECT_EQ(clipboardText().rfind("File Name: holiday.mp4\r\nFile Size (Bytes): 15,000,000\r\n", 0), 0u);
}

// A Copy button selects the whole text it copies. While another thread holds the clipboard a
// Copy puts nothing there and says nothing (its text is still selected); once the clipboard is
// free again the next Copy works.
TEST_F(DialogTest, CopySelectsItsTextAndABusyClipboardTakesNothingQuietly) {
    HeldProbe held;
    ASSERT_FALSE(showHoliday(&held).empty());
    int boxes = 0;
    plat::controls::setMessageBoxScript([&](const plat::controls::MessageBoxShown&) {
        ++boxes;
        return plat::IDOK;
    });
    auto selection = [&](int32_t row) {
        uint32_t from = 0, to = 0;
        w::sendMessage(s::gui::win::nativeOf(dialog_->getValue(row)), plat::EM_GETSEL,
                       reinterpret_cast<plat::WParam>(&from), reinterpret_cast<plat::LParam>(&to));
        return std::make_pair(from, to);
    };
    EXPECT_EQ(selection(kRowFileName), std::make_pair(0u, 0u));
    click(dialog_->getCopy(kRowFileName));
    EXPECT_EQ(clipboardText(), "holiday.mp4");
    EXPECT_EQ(selection(kRowFileName), std::make_pair(0u, 11u));

    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false, done = false;
    std::thread holder([&] {
        ASSERT_TRUE(plat::shell::openClipboard(nullptr));
        std::unique_lock<std::mutex> lock(mutex);
        holding = true;
        changed.notify_all();
        changed.wait(lock, [&] { return done; });
        plat::shell::closeClipboard();
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return holding; }));
    }
    click(dialog_->getCopy(kRowSize));
    EXPECT_EQ(selection(kRowSize), std::make_pair(0u, 7u)) << "14.3 MB";
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    changed.notify_all();
    holder.join();
    EXPECT_EQ(clipboardText(), "holiday.mp4") << "copied while another thread held the clipboard";
    EXPECT_EQ(boxes, 0);
    click(dialog_->getCopy(kRowSize));
    EXPECT_EQ(clipboardText(), "14.3 MB");
}

TEST_F(DialogTest, UncheckingARowDisablesItsControlsAndCheckingEnablesThemAgain) {
    ASSERT_NE(openDialog(), nullptr);
    struct Case {
        int32_t row;
        bool commaOnAfterwards; // with its choice on "Auto"
    };
    for (Case c : {Case{kRowSize, false}, Case{kRowAudioSampleRate, true}, Case{kRowFormatMetadata, false}}) {
        SCOPED_TRACE(c.row);
        setCheck(dialog_->getCheck(c.row), false);
        EXPECT_FALSE(dialog_->getValue(c.row)->isEnabled());
        EXPECT_FALSE(dialog_->getCopy(c.row)->isEnabled());
        if (auto* choice = dialog_->getChoice(c.row)) {
            EXPECT_FALSE(choice->isEnabled());
        }
        if (auto* comma = dialog_->getComma(c.row)) {
            EXPECT_FALSE(comma->isEnabled());
        }
        setCheck(dialog_->getCheck(c.row), true);
        EXPECT_TRUE(dialog_->getValue(c.row)->isEnabled());
        EXPECT_TRUE(dialog_->getCopy(c.row)->isEnabled());
        if (auto* comma = dialog_->getComma(c.row)) {
            EXPECT_EQ(comma->isEnabled(), c.commaOnAfterwards);
        }
    }
    // The Summary's own check box.
    setCheck(dialog_->getCheck(InfoDialog::kRowSummary), false);
    EXPECT_FALSE(dialog_->getSummaryText()->isEnabled());
    EXPECT_FALSE(dialog_->getCopy(InfoDialog::kRowSummary)->isEnabled());
}

TEST_F(DialogTest, ThreeFilesQueueTheFirstIsShownAndDropsWhileBusyAreIgnored) {
    std::vector<std::string> files;
    for (const char* name : {"first.mp4", "second.mp4", "third.mp4"}) {
        files.push_back(home_ + "/" + name);
        std::ofstream(files.back()) << "x";
    }
    HeldProbe held;
    ASSERT_NE(openDialog(&held), nullptr);
    std::vector<std::u16string> names;
    for (const std::string& f : files)
        names.push_back(u16(f));
    ASSERT_TRUE(dialog_->postDrop(names));
    ASSERT_TRUE(eventually([&] { return held.entered.load(); }));
    EXPECT_TRUE(dialog_->isBusy());
    EXPECT_EQ(dialog_->pendingPaths().size(), 3u);
    EXPECT_TRUE(dialog_->isProgressShown());
    // Another drop while running changes nothing.
    int32_t drops = dialog_->dropsSeen();
    ASSERT_TRUE(dialog_->postDrop({u16(home_ + "/other.mp4")}));
    ASSERT_TRUE(eventually([&] { return dialog_->dropsSeen() > drops; }));
    EXPECT_EQ(dialog_->pendingPaths().size(), 3u);
    EXPECT_EQ(u8(dialog_->pendingPaths().front()), files.front());
    held.release = true;
    ASSERT_TRUE(eventually([&] { return dialog_->runsEnded() == 1; }));
    EXPECT_EQ(valueOf(kRowFileName), "first.mp4");
    EXPECT_EQ(held.calls.load(), 3) << "each of the three files read once";
    ASSERT_NE(dialog_->getFilesTable(), nullptr);
    EXPECT_EQ(dialog_->getFilesTable()->getRowCount(), 3);
    EXPECT_TRUE(dialog_->pendingPaths().empty());
    EXPECT_EQ(status(), "Ready");
}

// A drop of more files than a drop takes arrives cut to the first 100,000: the status bar says
// so while the first file is inspected and after, in the language chosen, until the next drop.
TEST_F(DialogTest, ACutDropIsSaidInTheStatusBarAndItsFirstFileIsShown) {
    std::string first = home_ + "/first.mp4";
    std::ofstream(first) << "x";
    HeldProbe held;
    ASSERT_NE(openDialog(&held), nullptr);
    auto* pack = app_->langPack();
    const std::string cutText = u8(pack->textOf(609470));
    ASSERT_NE(cutText.find("100,000"), std::string::npos) << cutText;
    auto dropped = std::make_shared<plat::display::Display::DropData>();
    dropped->files.push_back(u16(first));
    for (int i = 1; i < 100000; ++i)
        dropped->files.push_back(u16(home_ + "/more " + std::to_string(i) + ".mp4"));
    dropped->cut = true;
    plat::Rect box = guiRect(dialog_->getDropTarget());
    const int32_t x = (box.left + box.right) / 2, y = (box.top + box.bottom) / 2;
    ASSERT_TRUE(display_->injectDrop(plat::display::Display::SharedDropData(dropped), x, y));
    ASSERT_TRUE(eventually([&] { return held.entered.load(); }));
    EXPECT_EQ(dialog_->pendingPaths().size(), 100000u);
    EXPECT_TRUE(eventually([&] { return status() == cutText; })) << status();
    held.release = true;
    ASSERT_TRUE(eventually([&] { return dialog_->runsEnded() == 1; }));
    EXPECT_EQ(valueOf(kRowFileName), "first.mp4");
    EXPECT_EQ(status(), cutText) << "still said once the file is shown";
    screenshot("dialog_drop_cut");

    // In another language the status bar says it in that language.
    int32_t korean = -1, english = -1;
    for (int32_t i = 0; i < pack->packCount(); ++i) {
        std::string name = u8(pack->packAt(i)->engName.cStr());
        if (name == "Korean") korean = i;
        if (name == "English") english = i;
    }
    ASSERT_GE(korean, 0);
    ASSERT_GE(english, 0);
    command(Frame::kCommandFirstLanguage + korean);
    EXPECT_EQ(status(), u8(pack->textOf(609470)));
    EXPECT_NE(status(), cutText);
    command(Frame::kCommandFirstLanguage + english);

    // The next drop, whole, ends ready.
    EXPECT_TRUE(display_->injectFileDrop(x, y, {u16(first)}));
    ASSERT_TRUE(eventually([&] { return dialog_->runsEnded() == 2; }));
    EXPECT_EQ(status(), "Ready");
}

// A cut drop of long names (the most the platform takes, 64 MB of them) is held once above the
// platform while its run goes on: the box copies the names and lets the drop's own list go
// before the window reads them, and the run reads the window's queue without a copy. The
// peak stays under four times the largest drop plus 32 MiB, as it does in the platform, plus
// what the Files page's rows need: each file's name once, and 1 KiB for the rest of its row.
TEST_F(DialogTest, ACutDropOfLongNamesIsNotCopiedOverAndOver) {
    std::string first = home_ + "/first.mp4";
    std::ofstream(first) << "x";
    HeldProbe held;
    ASSERT_NE(openDialog(&held), nullptr);
    // From before the drop's list is made, as the platform makes it from what the source sent.
    kn::test::PeakMemory peak;
    auto dropped = std::make_shared<plat::display::Display::DropData>();
    dropped->files.push_back(u16(first));
    const std::string longName = home_ + "/" + std::string(620, 'n') + " ";
    for (int i = 1; i < 100000; ++i) dropped->files.push_back(u16(longName + std::to_string(i) + ".mp4"));
    dropped->cut = true;
    plat::Rect box = guiRect(dialog_->getDropTarget());
    const int32_t x = (box.left + box.right) / 2, y = (box.top + box.bottom) / 2;
    ASSERT_TRUE(display_->injectDrop(plat::display::Display::SharedDropData(dropped), x, y));
    dropped.reset(); // the drop's own list is the platform's now
    ASSERT_TRUE(eventually([&] { return held.entered.load(); }, 60000));
    auto queued = dialog_->pendingList();
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(queued->size(), 100000u);
    queued.reset();
    held.release = true;
    ASSERT_TRUE(eventually([&] { return dialog_->runsEnded() == 1; }, 60000));
#if !defined(__SANITIZE_ADDRESS__)
    // (The address sanitizer keeps freed memory aside and adds its own: measured without it.)
    const size_t rows = 100000 * (2 * (fs::path(longName).filename().string().size() + 10) + 1024);
    const size_t bound = 4 * (size_t(64) << 20) + (size_t(32) << 20) + rows;
    EXPECT_LT(peak.rise(), bound) << "peak rise " << (peak.rise() >> 20) << " MiB";
#endif
    EXPECT_EQ(valueOf(kRowFileName), "first.mp4");
}

TEST_F(DialogTest, OddPathsEndReadyWithoutBlocking) {
    const std::string& clip = sampleClip();
    ASSERT_FALSE(clip.empty());
    std::string fifo = home_ + "/pipe.mp4", folder = home_ + "/folder.mp4", empty = home_ + "/empty.mp4",
                truncated = home_ + "/truncated.mp4";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(folder);
    std::ofstream(empty).flush();
    {
        std::ifstream in(clip, std::ios::binary);
        std::string head(2000, '\0');
        in.read(head.data(), head.size());
        std::ofstream(truncated, std::ios::binary) << head;
    }
    ASSERT_NE(openDialog(), nullptr);
    struct Case {
        std::string path;
        bool summary; // the Summary is written (an existing path that is no folder)
    };
    for (const Case& c : {Case{fifo, true}, Case{folder, false}, Case{empty, true}, Case{truncated, true},
                          Case{home_ + "/missing.mp4", false}}) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(dropAndWait({c.path}));
        EXPECT_EQ(status(), "Ready");
        std::string summary = u8(dialog_->getSummaryText()->getText());
        EXPECT_EQ(!summary.empty(), c.summary) << summary;
        EXPECT_EQ(u8(dialog_->getDetailedText()->getText()).rfind("File Name: ", 0), 0u);
        if (c.summary) {
            EXPECT_EQ(summary.find("[Video]"), std::string::npos) << summary;
        }
    }
    // The window still works: a real file afterwards.
    ASSERT_TRUE(dropAndWait({clip}));
    EXPECT_EQ(valueOf(kRowFileName), "clip.mp4");
}

// ---- Menus ------------------------------------------------------------------------------

TEST_F(DialogTest, MenuCommandsAndTheKeepOnTopBoxStayInStep) {
    ASSERT_NE(openDialog(), nullptr);
    s::gui::win::Window* window = dialog_->getWindow();
    auto* bar = dialog_->getMenuBar();

    command(Frame::kCommandKeepOnTop);
    EXPECT_FALSE(window->isKeepOnTop());
    EXPECT_FALSE(dialog_->getKeepOnTopCheck()->isChecked());
    EXPECT_FALSE(bar->isChecked(Frame::kCommandKeepOnTop));
    EXPECT_FALSE(settings_->getKeepOnTop());
    setCheck(dialog_->getKeepOnTopCheck(), true);
    EXPECT_TRUE(window->isKeepOnTop());
    EXPECT_TRUE(bar->isChecked(Frame::kCommandKeepOnTop));
    EXPECT_TRUE(settings_->getKeepOnTop());

    // The next start shows the choice as left.
    command(Frame::kCommandKeepOnTop);
    closeDialog();
    ASSERT_NE(openDialog(), nullptr);
    window = dialog_->getWindow();
    bar = dialog_->getMenuBar();
    EXPECT_FALSE(window->isKeepOnTop());
    EXPECT_FALSE(dialog_->getKeepOnTopCheck()->isChecked());
    EXPECT_FALSE(bar->isChecked(Frame::kCommandKeepOnTop));

    command(Frame::kCommandEasyDrag);
    EXPECT_FALSE(window->isEasyDrag());
    EXPECT_FALSE(bar->isChecked(Frame::kCommandEasyDrag));
    EXPECT_FALSE(settings_->getEasyDrag());

    command(Frame::kCommandMiddleClickClose);
    EXPECT_EQ(u8(window->getMiddleClickAction()), "DoNothing");
    EXPECT_EQ(u8(settings_->getMiddleClickAction()), "DoNothing");
    command(Frame::kCommandMiddleClickClose);
    EXPECT_EQ(u8(settings_->getMiddleClickAction()), "Close");
    EXPECT_TRUE(bar->isChecked(Frame::kCommandMiddleClickClose));

    // The maker's pages, each from its text; the version window's command opens no page.
    command(Frame::kCommandSoftwarePage);
    command(Frame::kCommandTellDevelopers);
    command(Frame::kCommandMoreSoftware);
    command(Frame::kCommandWorkplace);
    command(Frame::kCommandTranslate);
    command(Frame::kCommandVersion);
    click(dialog_->getLinkLabel());
    ASSERT_EQ(pages_.size(), 6u);
    auto* pack = app_->langPack();
    int32_t ids[] = {500003, 500004, 108000, 108200, 108500, 101000};
    for (size_t i = 0; i < pages_.size(); ++i)
        EXPECT_EQ(u8(pages_[i]), u8(pack->textOf(ids[i]))) << i;
}

TEST_F(DialogTest, TheVersionWindowKeepsTheMainWindowFromInputUntilItCloses) {
    ASSERT_NE(openDialog(), nullptr);
    plat::window::Hwnd main = dialog_->getWindow()->handle();
    for (int round = 0; round < 2; ++round) {
        command(Frame::kCommandVersion);
        s::gui::dialogs::About3* about = dialog_->getVersionDialog();
        ASSERT_NE(about, nullptr);
        ASSERT_NE(about->window(), nullptr);
        EXPECT_TRUE(eventually([&] { return !w::isWindowEnabled(main); }));
        about->window()->close();
        EXPECT_TRUE(eventually([&] { return w::isWindowEnabled(main); })) << round;
    }
    // Closing the main window while the version window is open leaves nothing behind.
    command(Frame::kCommandVersion);
    EXPECT_TRUE(eventually([&] { return !w::isWindowEnabled(main); }));
    closeDialog();
}

TEST_F(DialogTest, ChoosingALanguageRelabelsTheWindowAndIsStored) {
    const std::string& clip = sampleClip();
    ASSERT_FALSE(clip.empty());
    ASSERT_NE(openDialog(), nullptr);
    auto* pack = app_->langPack();
    int32_t korean = -1;
    for (int32_t i = 0; i < pack->packCount(); ++i)
        if (u8(pack->packAt(i)->engName.cStr()) == "Korean") korean = i;
    ASSERT_GE(korean, 0);
    std::string englishDrop = u8(dialog_->getKeepOnTopCheck()->getText());
    command(Frame::kCommandFirstLanguage + korean);
    EXPECT_EQ(dialog_->getWindow()->getHeight(), 600) << "the window needs no more room in Korean";
    EXPECT_EQ(u8(store()->getString(u"Language", u"", u"")), "Korean");
    auto* item = dialog_->getLanguageMenu()->findItem(Frame::kCommandFirstLanguage + korean);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isRadioMarked());
    EXPECT_EQ(u8(item->displayText()), u8(pack->packAt(korean)->trueName.cStr()));
    std::string koreanKeep = u8(dialog_->getKeepOnTopCheck()->getText());
    EXPECT_NE(koreanKeep, englishDrop);
    EXPECT_EQ(koreanKeep, u8(pack->textOf(1000000)));
    EXPECT_EQ(status(), u8(pack->textOf(609450)));
    // Both tabs, as the tab control shows them.
    for (int32_t tab : {0, 1}) {
        int32_t id = tab == 0 ? s::lang::ids::kSummaryTab : s::lang::ids::kDetailedTab;
        EXPECT_EQ(u8(dialog_->getTabBox()->getTabTitle(tab)), u8(pack->textOf(id))) << tab;
        EXPECT_EQ(u8(nativeTabTitle(dialog_->getTabBox(), tab)), u8(pack->textOf(id))) << tab;
    }
    EXPECT_EQ(u8(dialog_->getMenuBar()->labelAt(0)), u8(pack->textOf(605000)));
    EXPECT_EQ(u8(dialog_->getMenuBar()->labelAt(1)), u8(pack->textOf(609000)));
    EXPECT_EQ(u8(dialog_->getCopy(kRowSize)->getText()), u8(pack->textOf(1009000)));
    EXPECT_EQ(u8(dialog_->getWindow()->getTitle()),
              u8(pack->textOf(500000)) + " v" + u8(pack->textOf(500010)));
    ASSERT_TRUE(dropAndWait({clip}));
    EXPECT_NE(u8(dialog_->getSummaryText()->getText()).find(u8(pack->textOf(1200000))), std::string::npos);
    screenshot("dialog_korean");
    command(Frame::kCommandFirstLanguage + [&] {
        for (int32_t i = 0; i < pack->packCount(); ++i)
            if (u8(pack->packAt(i)->engName.cStr()) == "English") return i;
        return 0;
    }());
    EXPECT_EQ(u8(dialog_->getKeepOnTopCheck()->getText()), englishDrop);
    EXPECT_EQ(u8(nativeTabTitle(dialog_->getTabBox(), 0)), u8(pack->textOf(s::lang::ids::kSummaryTab)));
}

// In every language the drop box's two texts are whole: each label is as high as its text
// takes wrapped within its width (the Korean list of file types once lost its last line).
TEST_F(DialogTest, TheDropBoxTextsShowWholeInEveryLanguage) {
    ASSERT_NE(openDialog(), nullptr);
    auto* pack = app_->langPack();
    for (int32_t i = 0; i < pack->packCount(); ++i) {
        command(Frame::kCommandFirstLanguage + i);
        for (s::gui::win::Label* label : {dialog_->getDropHereLabel(), dialog_->getDropTypesLabel()}) {
            plat::Rect r{0, 0, label->getWidth(), 0};
            s::gui::IFont* font = label->getFontSetting()->createFont();
            plat::gdi::Hdc dc = plat::gdi::createCompatibleDc(nullptr);
            plat::gdi::Hfont old = plat::gdi::selectFont(dc, font->handle());
            plat::gdi::drawText(dc, label->getText(), -1, &r,
                                plat::gdi::DT_WORDBREAK | plat::gdi::DT_NOPREFIX | plat::gdi::DT_CALCRECT);
            plat::gdi::selectFont(dc, old);
            plat::gdi::deleteDc(dc);
            font->release();
            EXPECT_GE(label->getHeight(), r.height())
                << u8(pack->packAt(i)->engName.cStr()) << ": " << u8(label->getText());
        }
    }
}

// After a change of language every row of the Summary page is still laid out where it
// shows (inside the scroll box's viewport, with a size) and is drawn on the screen: a group
// box that draws its new title must not leave its rows painted over.
TEST_F(DialogTest, TheSummaryRowsStayAfterAChangeOfLanguage) {
    ASSERT_NE(openDialog(), nullptr);
    auto* pack = app_->langPack();
    auto indexOf = [&](const char* name) {
        for (int32_t i = 0; i < pack->packCount(); ++i)
            if (u8(pack->packAt(i)->engName.cStr()) == name) return i;
        return -1;
    };
    // Drawn: the part's place on the screen holds its frame, face and text, not one colour.
    auto colours = [&](const plat::Rect& r) {
        std::set<uint32_t> seen;
        for (int32_t y = r.top + 1; y < r.bottom && seen.size() < 3; y += 3)
            for (int32_t x = r.left + 1; x < r.right && seen.size() < 3; x += 3)
                seen.insert(display_->pixel(x, y));
        return seen.size();
    };
    auto expectRowsShown = [&](const char* when) {
        SCOPED_TRACE(when);
        // What the window's thread does after the switch (its posted layouts) has run.
        dialog_->callOnWindowThread([] {});
        dialog_->callOnWindowThread([] {});
        const plat::Rect viewport = guiRect(dialog_->getSummaryScroll()->getViewport());
        EXPECT_GT(viewport.width(), 300);
        EXPECT_GT(viewport.height(), 300);
        for (int32_t row : {int32_t(kRowFileName), int32_t(kRowSize)}) {
            SCOPED_TRACE(row);
            for (s::gui::IComponent* part : {static_cast<s::gui::IComponent*>(dialog_->getCheck(row)),
                                             static_cast<s::gui::IComponent*>(dialog_->getCopy(row))}) {
                const plat::Rect r = guiRect(part);
                EXPECT_GT(r.width(), 0);
                EXPECT_GT(r.height(), 0);
                EXPECT_TRUE(w::isWindowVisible(s::gui::win::nativeOf(part)));
                // The first rows show at the top of the page, never scrolled away.
                EXPECT_GE(r.left, viewport.left);
                EXPECT_GE(r.top, viewport.top);
                EXPECT_LE(r.right, viewport.right);
                EXPECT_LE(r.bottom, viewport.bottom);
                EXPECT_TRUE(eventually([&] { return colours(r) >= 3; }, 2000))
                    << "painted over: " << colours(r) << " colour(s)";
            }
        }
    };
    expectRowsShown("English");
    // Made taller from outside first, as a user does: the rows no longer need the scroll bar.
    plat::Rect frame = guiRect(dialog_->getWindow());
    w::moveWindow(dialog_->getWindow()->handle(), frame.left, frame.top, 650, 900, true);
    expectRowsShown("taller");
    command(Frame::kCommandFirstLanguage + indexOf("Korean"));
    expectRowsShown("Korean");
    // What the screen shows, without the full redraw the screenshot helper asks for, once the
    // window has nothing left to paint.
    ASSERT_TRUE(eventually([&] { return kn::test::painted(dialog_->getWindow()->handle()); }));
    EXPECT_TRUE(
        display_->writePng(screenshotPath("dialog_rows_after_language"), guiRect(dialog_->getWindow())));
    command(Frame::kCommandFirstLanguage + indexOf("English"));
    expectRowsShown("English again");
}

// ---- Faults mended ------------------------------------------------------------------------

TEST_F(DialogTest, AFileInAReadOnlyFolderIsInspected) {
    const std::string& clip = sampleClip();
    ASSERT_FALSE(clip.empty());
    std::string folder = home_ + "/ro";
    fs::create_directory(folder);
    fs::copy_file(clip, folder + "/clip.mp4");
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::others_read);
    // Boxes show on the window's thread.
    std::atomic<int> boxes{0};
    plat::controls::setMessageBoxScript([&](const plat::controls::MessageBoxShown&) {
        ++boxes;
        return plat::IDOK;
    });
    ASSERT_NE(openDialog(), nullptr);
    ASSERT_TRUE(dropAndWait({folder + "/clip.mp4"}));
    EXPECT_EQ(boxes, 0);
    EXPECT_EQ(valueOf(kRowFileName), "clip.mp4");
    EXPECT_FALSE(u8(dialog_->getSummaryText()->getText()).empty());

    // A path under a plain file has no folder to read: refused with a message, nothing runs.
    std::mutex textMutex;
    std::string text;
    plat::controls::setMessageBoxScript([&](const plat::controls::MessageBoxShown& shown) {
        {
            std::lock_guard<std::mutex> lock(textMutex);
            text = u8(shown.text);
        }
        ++boxes;
        return plat::IDOK;
    });
    std::string underFile = folder + "/clip.mp4/inside/x.mp4";
    int32_t drops = dialog_->dropsSeen(), runs = dialog_->runsEnded();
    ASSERT_TRUE(dialog_->postDrop({u16(underFile)}));
    ASSERT_TRUE(eventually([&] { return dialog_->dropsSeen() > drops && boxes == 1; }));
    {
        std::lock_guard<std::mutex> lock(textMutex);
        EXPECT_NE(text.find("\"" + folder + "/clip.mp4\""), std::string::npos) << text;
    }
    EXPECT_EQ(dialog_->runsEnded(), runs);
    EXPECT_FALSE(dialog_->isBusy());
    EXPECT_EQ(status(), "Ready");
}

// A drop whose folder cannot be read is refused with the pack's sentence in the language the
// user chose, in each of them; a pack without one gives the built-in English sentence.
TEST_F(DialogTest, TheFolderMessageSpeaksTheChosenLanguageAndHasABuiltInSentence) {
    std::mutex textMutex;
    std::vector<std::string> shown;
    plat::controls::setMessageBoxScript([&](const plat::controls::MessageBoxShown& box) {
        std::lock_guard<std::mutex> lock(textMutex);
        shown.push_back(u8(box.text));
        return plat::IDOK;
    });
    std::string plain = home_ + "/plain.mp4";
    std::ofstream(plain) << "x";
    const std::string underFile = plain + "/inside/x.mp4";
    const std::string quoted = "\n\"" + plain + "\"";
    // Drops the path under a plain file and gives the message it brought.
    auto refusal = [&]() -> std::string {
        size_t before;
        {
            std::lock_guard<std::mutex> lock(textMutex);
            before = shown.size();
        }
        EXPECT_TRUE(dialog_->postDrop({u16(underFile)}));
        EXPECT_TRUE(eventually([&] {
            std::lock_guard<std::mutex> lock(textMutex);
            return shown.size() > before;
        }));
        std::lock_guard<std::mutex> lock(textMutex);
        return shown.size() > before ? shown.back() : std::string();
    };

    ASSERT_NE(openDialog(), nullptr);
    s::lang::Localizer* pack = app_->langPack();
    std::string english;
    for (int32_t i = 0; i < pack->packCount(); ++i) {
        const std::string language = u8(pack->packAt(i)->engName.cStr());
        SCOPED_TRACE(language);
        command(Frame::kCommandFirstLanguage + i);
        ASSERT_EQ(u8(pack->currentLanguage()->engName.cStr()), language);
        const std::string sentence = u8(pack->textOf(608299));
        ASSERT_FALSE(sentence.empty());
        EXPECT_EQ(refusal(), sentence + quoted);
        if (language == "English")
            english = sentence;
        else
            EXPECT_NE(sentence, english) << "not translated";
        EXPECT_FALSE(dialog_->isBusy());
    }
    EXPECT_EQ(english, "The output folder cannot be read.");
    closeDialog();

    // A pack whose language has no text of its own for the message.
    static const char kPack[] =
        "<lang><languages><entry tagName=\"eng\" engName=\"English\" trueName=\"English\"/></languages>"
        "<entries><entry id=\"609450\"><eng>Ready</eng></entry></entries></lang>";
    s::lang::Localizer* bare =
        s::lang::Localizer::loadFromBytes(reinterpret_cast<const uint8_t*>(kPack), sizeof kPack - 1);
    ASSERT_NE(bare, nullptr);
    ASSERT_FALSE(bare->hasFolderErrorText());
    dialog_ = s::thread::take<InfoDialog>();
    dialog_->init(settings_, bare, app_->store(), nullptr);
    ASSERT_TRUE(dialog_->build());
    dialog_->show();
    EXPECT_EQ(refusal(), "The output folder cannot be read." + quoted);
    closeDialog();
    bare->release();
}

TEST_F(DialogTest, ClosingDuringAProbeStopsTheWorkerAtOnce) {
    HeldProbe held; // released only by the cancel flag
    ASSERT_NE(openDialog(&held), nullptr);
    std::string file = home_ + "/long.mp4";
    std::ofstream(file) << "x";
    ASSERT_TRUE(dialog_->postDrop({u16(file)}));
    ASSERT_TRUE(eventually([&] { return held.entered.load(); }));
    dialog_->getWindow()->close();
    // The probe holds for 20 s unless asked to stop: the worker is idle well before only
    // when the close asked it.
    EXPECT_TRUE(dialog_->waitUntilClosed(10000)) << "the worker went on";
    EXPECT_TRUE(held.stoppedByCancel.load());
    EXPECT_EQ(held.calls.load(), 1) << "no second probe once cancelled";
    dialog_->release();
    dialog_ = nullptr;
}

// A program stream followed by gigabytes of zeros (a sparse file): FFmpeg's analysis scans
// them for many seconds unless asked to stop.
std::string slowFile(const std::string& dir) {
    std::string file = dir + "/long.mpg";
    std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
                          "testsrc=size=64x48:rate=25:duration=1 -c:v mpeg1video -f mpeg '" +
                          file + "'";
    if (std::system(command.c_str()) != 0) return {};
    std::error_code error;
    fs::resize_file(file, 16ull << 30, error);
    return error ? std::string() : file;
}

TEST_F(DialogTest, ClosingDuringARealProbeOfAHugeFileEndsAtOnceAndCancelKeepsTheWindow) {
    std::string file = slowFile(home_);
    ASSERT_FALSE(file.empty());
    ASSERT_NE(openDialog(), nullptr);

    // FFmpeg is inside the zeros once it has read past the program stream at their start.
    auto scanning = [&] { return readPosition(file) > (4ll << 20); };

    // Cancel: the run ends, the file is let go, the window stays. Read to its end, the file
    // would keep FFmpeg busy for much longer than the waits below.
    int32_t runs = dialog_->runsEnded();
    ASSERT_TRUE(dialog_->postDrop({u16(file)}));
    ASSERT_TRUE(eventually(scanning)) << "read up to " << readPosition(file);
    click(dialog_->getCancelButton());
    ASSERT_TRUE(eventually([&] { return dialog_->runsEnded() > runs; }, 10000))
        << "read up to " << readPosition(file);
    EXPECT_TRUE(eventually([&] { return readPosition(file) < 0; }, 10000)) << "the file is still read";
    EXPECT_EQ(status(), "Ready");
    EXPECT_FALSE(dialog_->getWindow()->isClosed());

    // Closing: the worker stops within the bound and everything can go.
    ASSERT_TRUE(dialog_->postDrop({u16(file)}));
    ASSERT_TRUE(eventually(scanning)) << "read up to " << readPosition(file);
    dialog_->getWindow()->close();
    EXPECT_TRUE(dialog_->waitUntilClosed(10000)) << "read up to " << readPosition(file);
    EXPECT_EQ(readPosition(file), -1) << "the file is still read";
    dialog_->release();
    dialog_ = nullptr;
}

TEST_F(DialogTest, CancelStopsTheRunAndTheWindowGoesOn) {
    HeldProbe held;
    ASSERT_NE(openDialog(&held), nullptr);
    std::string file = home_ + "/long.mp4";
    std::ofstream(file) << "x";
    ASSERT_TRUE(dialog_->postDrop({u16(file)}));
    ASSERT_TRUE(eventually([&] { return held.entered.load(); }));
    click(dialog_->getCancelButton());
    ASSERT_TRUE(eventually([&] { return !dialog_->isBusy(); }));
    EXPECT_EQ(status(), "Ready");
    EXPECT_EQ(held.calls.load(), 1);
    EXPECT_FALSE(dialog_->getWindow()->isClosed());
    // A later drop runs normally.
    held.calls = 0;
    held.release = true;
    ASSERT_TRUE(dropAndWait({file}));
    EXPECT_EQ(held.calls.load(), 2);
    EXPECT_EQ(valueOf(kRowFileName), "long.mp4");
}

// A run cancelled before its values arrive leaves the rows empty; a unit, name style or
// separator changed then formats nothing, instead of bringing back the previous file's values.
TEST_F(DialogTest, AfterACancelledRunAChangedChoiceShowsNoValueOfTheFileBefore) {
    HeldProbe held;
    const std::string file = showHoliday(&held);
    ASSERT_FALSE(file.empty());
    ASSERT_EQ(valueOf(kRowSize), "14.3 MB");

    held.release = false;
    held.entered = false;
    int32_t runs = dialog_->runsEnded();
    ASSERT_TRUE(dialog_->postDrop({u16(file)}));
    ASSERT_TRUE(eventually([&] { return held.entered.load(); }));
    click(dialog_->getCancelButton());
    ASSERT_TRUE(eventually([&] { return dialog_->runsEnded() > runs; }));
    EXPECT_EQ(status(), "Ready");

    struct Case {
        int32_t row;
        int32_t choice; // the entry chosen; -1: the separator is switched off instead
    };
    const Case cases[] = {
        {kRowSize, 1},           {kRowFormatBitRate, 0}, {kRowVideoBitRate, 0},
        {kRowAudioBitRate, 0},   {kRowFormatName, 0},    {kRowVideoCodecName, 0},
        {kRowAudioCodecName, 0}, {kRowVideoSize, 0},     {kRowAudioSampleRate, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        ASSERT_EQ(valueOf(c.row), "");
        if (c.choice >= 0)
            choose(dialog_->getChoice(c.row), c.choice);
        else
            setCheck(dialog_->getComma(c.row), false);
        EXPECT_EQ(valueOf(c.row), "");
    }
}

TEST_F(DialogTest, CallsFromSeveralThreadsAtOnceEachRunTheirOwnFunctionOnceOnTheWindowsThread) {
    ASSERT_NE(openDialog(), nullptr);
    const auto windowThread = w::getWindowThreadId(s::gui::win::nativeOf(dialog_->getWindow()));
    constexpr int kThreads = 4;
    constexpr int kCalls = 50;
    std::vector<std::atomic<int>> runs(kThreads);
    std::atomic<int> elsewhere{0};
    std::atomic<int> answered{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kCalls; ++i) {
                const bool ran = dialog_->callOnWindowThread([&, t] {
                    if (plat::thread::currentThreadId() != windowThread) elsewhere++;
                    runs[t]++;
                });
                if (ran) answered++;
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(answered.load(), kThreads * kCalls);
    EXPECT_EQ(elsewhere.load(), 0);
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(runs[t].load(), kCalls) << "thread " << t;
}

TEST_F(DialogTest, TheRestoredSizeIsStoredNotTheMaximisedOne) {
    ASSERT_NE(openDialog(), nullptr);
    s::gui::win::Window* window = dialog_->getWindow();
    window->setSize(700, 520);
    ASSERT_TRUE(eventually([&] { return window->getWidth() == 700; }));
    dialog_->callOnWindowThread([] {});
    window->maximize();
    ASSERT_TRUE(eventually([&] { return window->isMaximized(); }));
    closeDialog();
    EXPECT_EQ(store()->getInt32(viewSection().c_str(), u"LargeWidth", -1), 700);
    EXPECT_EQ(store()->getInt32(viewSection().c_str(), u"LargeHeight", -1), 520);
}

TEST_F(DialogTest, AStoredViewSizeIsUsedOnlyWhenUsable) {
    struct Case {
        int32_t width, height;
        int32_t expectWidth, expectHeight;
    };
    // The headless screen is 1280 x 1024; the information dialog's default is 650 x 600.
    // The default is widened where this font needs it; what a first start opens at.
    ASSERT_NE(openDialog(), nullptr);
    int32_t defaultWidth = dialog_->getWindow()->getWidth();
    closeDialog();
    // A stored width is kept as the user left it, even where the rows would like more.
    for (Case c : {Case{800, 500, 800, 500}, Case{5, 9, 650, 600}, Case{100000, 2000, 650, 600},
                   Case{600, 600, 600, 600}, Case{1280, 1024, 1280, 1024}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        store()->setInt32(viewSection().c_str(), u"LargeWidth", c.width);
        store()->setInt32(viewSection().c_str(), u"LargeHeight", c.height);
        ASSERT_NE(openDialog(), nullptr);
        // A default is widened to what the rows need; a stored size as large is kept.
        if (c.width != c.expectWidth)
            EXPECT_EQ(dialog_->getWindow()->getWidth(), defaultWidth);
        else
            EXPECT_EQ(dialog_->getWindow()->getWidth(), c.expectWidth);
        EXPECT_EQ(dialog_->getWindow()->getHeight(), c.expectHeight);
        closeDialog();
    }
}

// The frame's own task reports every queued path while drops keep arriving on the window's
// thread, which takes the queue's lock: the run ends, nothing waits on the other.
// A frame with three actions, each with a page of its own.
class ActionFrame : public Frame {
    S_POOLED_OBJECT(ActionFrame, u"s_apptest_ActionFrame")
  protected:
    s::gui::win::ComboBox* createActionCombo() override {
        s::gui::win::ComboBox* combo = Frame::createActionCombo();
        for (const char16_t* action : {u"MP4", u"AVI", u"MKV"})
            combo->addItem(s::gui::combobox::ComboBoxItem::make(action, action));
        return combo;
    }
    s::gui::IComponent* createContent() override {
        auto* pages = s::thread::take<s::gui::win::Box>();
        pages->setFullSize();
        for (int i = 0; i < 3; ++i)
            pages->add(s::thread::take<s::gui::win::Box>());
        return pages;
    }
};

// The action chosen last ("ConvertTo", matched without regard to case) is chosen again at the
// next start; one that matches no action gives the first. A choice is stored as the action's
// text and shows that action's page alone.
TEST_F(DialogTest, TheStoredActionIsChosenAgainAndAChoiceIsStored) {
    struct Case {
        const char16_t* stored;
        int32_t chosen;
    } cases[] = {{u"avi", 1}, {u"MKV", 2}, {u"", 0}, {u"WMV", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(u8(c.stored));
        app_->store()->setString(viewSection().c_str(), u"ConvertTo", c.stored);
        auto* frame = s::thread::take<ActionFrame>();
        frame->init(settings_, app_->langPack(), app_->store(), nullptr);
        ASSERT_TRUE(frame->build());
        frame->show();
        s::gui::win::ComboBox* combo = frame->getActionCombo();
        EXPECT_EQ(combo->getSelectedIndex(), c.chosen);
        auto* pages = dynamic_cast<s::gui::win::Box*>(frame->getContent());
        ASSERT_NE(pages, nullptr);
        choose(combo, 2);
        EXPECT_EQ(u8(app_->store()->getString(viewSection().c_str(), u"ConvertTo", u"")), "MKV");
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(pages->getChild(i)->isShown(), i == 2) << "page " << i;
        frame->getWindow()->close();
        EXPECT_TRUE(frame->waitUntilClosed(5000));
        frame->release();
    }
}

// A right click on the window turns the compact view on and off while "RightClickTransform" is
// on (the default); stored off, it changes nothing.
TEST_F(DialogTest, ARightClickTransformsTheViewOnlyWhenSoSet) {
    for (bool transform : {true, false}) {
        SCOPED_TRACE(transform ? "on" : "off");
        app_->store()->setBool(viewSection().c_str(), u"RightClickTransform", transform);
        app_->store()->setBool(viewSection().c_str(), u"CompactView", false);
        auto* frame = s::thread::take<ActionFrame>();
        frame->init(settings_, app_->langPack(), app_->store(), nullptr);
        ASSERT_TRUE(frame->build());
        frame->show();
        w::Hwnd window = frame->getWindow()->handle();
        auto compact = [&] { return app_->store()->getBool(viewSection().c_str(), u"CompactView", false); };
        ASSERT_FALSE(compact());
        const int32_t wide = frame->getWindow()->getWidth();
        w::sendMessage(window, plat::WM_RBUTTONDOWN, 0, plat::makeLParam(5, 5));
        w::sendMessage(window, plat::WM_RBUTTONUP, 0, plat::makeLParam(5, 5));
        EXPECT_EQ(compact(), transform);
        EXPECT_EQ(frame->getWindow()->getWidth() != wide, transform);
        w::sendMessage(window, plat::WM_RBUTTONDOWN, 0, plat::makeLParam(5, 5));
        w::sendMessage(window, plat::WM_RBUTTONUP, 0, plat::makeLParam(5, 5));
        EXPECT_FALSE(compact()) << "a second right click turns it back";
        frame->getWindow()->close();
        EXPECT_TRUE(frame->waitUntilClosed(5000));
        frame->release();
    }
}

TEST_F(DialogTest, TheFramesOwnTaskEndsWhileDropsArrive) {
    Frame* frame = s::thread::take<Frame>();
    frame->init(settings_, app_->langPack(), app_->store(), nullptr);
    ASSERT_TRUE(frame->build());
    frame->show();
    std::vector<std::u16string> many;
    for (int i = 0; i < 200; ++i)
        many.push_back(u16(home_ + "/f" + std::to_string(i)));
    ASSERT_TRUE(frame->postDrop(many));
    for (int i = 0; i < 50; ++i)
        frame->postDrop({u16(home_ + "/late")});
    EXPECT_TRUE(eventually([&] { return frame->dropsSeen() == 51 && !frame->isBusy(); }));
    EXPECT_GE(frame->runsEnded(), 1);
    EXPECT_EQ(u8(frame->getStatusLabel()->getText()), "Ready");
    frame->getWindow()->close();
    EXPECT_TRUE(frame->waitUntilClosed(5000));
    frame->release();
}

} // namespace

namespace {

// A save dialog of the test's own: a zenity on PATH that notes its arguments and answers the
// name given to answerWith; no session bus, so no portal answers first. Saved reports go to
// HOME/saved.
struct SaveDialogStub {
    explicit SaveDialogStub(const std::string& home)
        : bin(home + "/bin"), args(home + "/zenity-args"), answer(home + "/zenity-answer") {
        fs::create_directories(bin);
        fs::create_directories(home + "/saved");
        {
            std::ofstream stub(bin + "/zenity");
            stub << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << args << "'\ncat '"
                 << answer << "'\n";
        }
        fs::permissions(bin + "/zenity", fs::perms::owner_all);
        ::setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        ::setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    }
    void answerWith(const std::string& chosen) const { std::ofstream(answer) << chosen << "\n"; }

    SavedVariable path{"PATH"}, bus{"DBUS_SESSION_BUS_ADDRESS"}, runtime{"XDG_RUNTIME_DIR"};
    const std::string bin, args, answer;
};

std::string readWhole(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

// Save Report (Ctrl+S and the File menu) asks the desktop's save dialog (here a zenity of the
// test's own, with no session bus for a portal) where to save, and writes the report of the file
// shown in the format of the chosen name's ending; the status bar says what became of it, also
// before any file was read and when the chosen place cannot be written.
TEST_F(DialogTest, SaveReportWritesTheFileShownInTheFormatOfTheChosenName) {
    const std::string& clip = sampleClip();
    ASSERT_FALSE(clip.empty());
    SaveDialogStub stub(home_);
    const std::string& args = stub.args;
    const auto answerWith = [&](const std::string& chosen) { stub.answerWith(chosen); };
    const auto read = readWhole;

    ASSERT_NE(openDialog(), nullptr);
    command(InfoDialog::kCommandSaveReport);
    EXPECT_TRUE(eventually([&] { return status() == "No file has been read yet: there is no report to save."; }))
        << status();
    EXPECT_FALSE(fs::exists(args)) << "a dialog was shown with nothing to save";

    ASSERT_TRUE(dropAndWait({clip}));
    const std::string page = home_ + "/saved/clip.html";
    answerWith(page);
    w::setActiveWindow(dialog_->getWindow()->handle());
    display_->injectKey(plat::VK_CONTROL, true);
    display_->injectKey('S', true);
    display_->injectKey('S', false);
    display_->injectKey(plat::VK_CONTROL, false);
    ASSERT_TRUE(eventually([&] { return status() == "Report saved: " + page; })) << status();
    const std::string html = read(page);
    EXPECT_EQ(html.rfind("<!DOCTYPE html>\n", 0), 0u) << html;
    EXPECT_NE(html.find("<h3>Summary</h3>\n<pre>File Name: clip.mp4\n"), std::string::npos) << html;
    EXPECT_NE(html.find("<h3>Detailed</h3>\n<pre>File Name: clip.mp4\n"), std::string::npos) << html;
    EXPECT_NE(html.find("title: Sample\n"), std::string::npos) << html;
    // The dialog offered the shown file's own name as a page, beside it.
    const std::string given = read(args);
    EXPECT_NE(given.find("--save\n"), std::string::npos) << given;
    EXPECT_NE(given.find("--filename=" + fs::path(clip).parent_path().string() + "/clip.html\n"), std::string::npos)
        << given;
    EXPECT_NE(given.find("Save Report\n"), std::string::npos) << given;

    // The menu, and the other endings.
    const struct {
        std::string chosen;
        std::string written; // where the report goes; empty: nowhere
        std::string startsWith;
        std::string status;
    } cases[] = {
        {home_ + "/saved/r.json", home_ + "/saved/r.json", "{\n  \"exists\": true,", "Report saved: " + home_ + "/saved/r.json"},
        {home_ + "/saved/r.xml", home_ + "/saved/r.xml", "<?xml ", "Report saved: " + home_ + "/saved/r.xml"},
        {home_ + "/saved/r.csv", home_ + "/saved/r.csv", "File Name,", "Report saved: " + home_ + "/saved/r.csv"},
        {home_ + "/saved/r.txt", home_ + "/saved/r.txt", "File Name: clip.mp4\nFile Size (Bytes): ",
         "Report saved: " + home_ + "/saved/r.txt"},
        {home_ + "/saved/plain", home_ + "/saved/plain.html", "<!DOCTYPE html>", "Report saved: " + home_ + "/saved/plain.html"},
        {home_ + "/saved/r.pdf", "", "", "Choose a name ending in .html, .txt, .json, .csv or .xml."},
        {home_ + "/gone/r.csv", "", "", "The report could not be saved: " + home_ + "/gone/r.csv (No such file or directory)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        answerWith(c.chosen);
        dialog_->callOnWindowThread([&] { dialog_->getStatusLabel()->setText(u"Ready"); });
        command(InfoDialog::kCommandSaveReport);
        ASSERT_TRUE(eventually([&] { return status() == c.status; })) << status();
        if (!c.written.empty()) {
            EXPECT_EQ(read(c.written).rfind(c.startsWith, 0), 0u) << read(c.written);
        }
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(home_ + "/saved")) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"clip.html", "plain.html", "r.csv", "r.json", "r.txt", "r.xml"}));
    EXPECT_FALSE(fs::exists(home_ + "/gone"));
}

// ---- Several files ------------------------------------------------------------------------

namespace {

// Clips made once per run: two alike and one of another picture size.
const std::vector<std::string>& threeClips() {
    static std::vector<std::string> paths = [] {
        std::vector<std::string> out;
        const std::string& clip = sampleClip();
        if (clip.empty()) return out;
        fs::path dir = fs::path(clip).parent_path();
        std::string wide = (dir / "wide.mp4").string();
        std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
                              "testsrc=size=640x360:rate=25:duration=1 -c:v mpeg4 '" +
                              wide + "'";
        if (std::system(command.c_str()) != 0) return out;
        std::error_code ignored;
        fs::copy_file(clip, dir / "again.mp4", fs::copy_options::overwrite_existing, ignored);
        return std::vector<std::string>{clip, (dir / "again.mp4").string(), wide};
    }();
    return paths;
}

// A probe that reads "quick" files at once and holds every other one until the dialog
// cancels (as a file that keeps FFmpeg busy does).
struct QuickOrHeldProbe {
    std::atomic<int> calls{0};
    std::atomic<int> held{0};
    s::video::gui::dialogs::kinoptic::Dialog* dialog = nullptr;
    static s::video::Kinoptic* probe(const char16_t* path, void* user) {
        auto* self = static_cast<QuickOrHeldProbe*>(user);
        self->calls++;
        if (u8(path).find("quick") == std::string::npos) {
            self->held++;
            eventually([&] { return self->dialog->isCancelRequested(); }, 20000);
            // Stopped, the probe gives what it gives for a file it could not open.
            s::video::Kinoptic* stopped = s::thread::take<s::video::Kinoptic>();
            stopped->exists = true;
            return stopped;
        }
        return kn_test::holidayRecord();
    }
};

} // namespace

// Three files at once: the Files page comes after Summary and Detailed with a row per file;
// the first file shows on the Summary; a row chosen there, and Alt+Left / Alt+Right from any
// page, show another, and the status bar says which; the odd value stands out; Copy gives the
// table as tab-separated lines; the Files page is never stored as the page to open, and one
// file dropped afterwards takes the way of one file, without the Files page.
TEST_F(DialogTest, SeveralFilesGetTheFilesPageAndTheRowChosenShowsOnTheOtherPages) {
    const std::vector<std::string>& clips = threeClips();
    ASSERT_EQ(clips.size(), 3u);
    const std::string missing = home_ + "/gone.mp4";
    store()->setInt32(kViewSection, u"TabIndex", 1);
    ASSERT_NE(openDialog(), nullptr);
    ASSERT_TRUE(dropAndWait({clips[0], clips[1], clips[2], missing}));
    EXPECT_EQ(status(), "Ready");
    auto* tabs = dialog_->getTabBox();
    ASSERT_EQ(tabs->getPageCount(), 3);
    EXPECT_EQ(u8(nativeTabTitle(tabs, InfoDialog::kFilesPage)), "Files");
    EXPECT_EQ(tabs->getSelectedIndex(), 1) << "a drop leaves the page as it is";
    s::gui::win::Table* table = dialog_->getFilesTable();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->getRowCount(), 4);
    const auto& model = table->getModel();
    auto cell = [&](int32_t row, int32_t column) { return u8(model.row(row).cells[size_t(column)].text); };
    EXPECT_EQ(cell(0, kColumnFileName), "clip.mp4");
    EXPECT_EQ(cell(2, kColumnFileName), "wide.mp4");
    EXPECT_EQ(cell(0, kColumnPictureSize).rfind("320x240", 0), 0u) << cell(0, kColumnPictureSize);
    EXPECT_EQ(cell(2, kColumnPictureSize).rfind("640x360", 0), 0u) << cell(2, kColumnPictureSize);
    EXPECT_FALSE(table->isDifferent(0, kColumnPictureSize));
    EXPECT_TRUE(table->isDifferent(2, kColumnPictureSize)) << "the odd picture size stands out";
    EXPECT_TRUE(table->isDifferent(2, kColumnAudioCodec)) << "the clip without sound";
    EXPECT_FALSE(table->isDifferent(2, kColumnFileName)) << "names always differ: never marked";
    EXPECT_EQ(cell(3, kColumnFileName), "gone.mp4") << "an unreadable file keeps its row";
    EXPECT_EQ(u8(model.row(3).error), "File not found");

    // The first file shows on the Summary and the Detailed pages.
    EXPECT_EQ(dialog_->getShownFile(), 0);
    EXPECT_EQ(table->getSelectedRow(), 0);
    EXPECT_EQ(valueOf(kRowFileName), "clip.mp4");
    EXPECT_EQ(statusDetail(), "1 of 4");
    InformationText* expected = s::thread::take<InformationText>();
    LocalizerTexts texts(app_->langPack());
    expected->composeInformation(u16(clips[2]).c_str(), ViewSettings{}, texts);

    // A row chosen with the mouse: the Summary and Detailed texts are that file's, as one
    // file dropped alone would show them.
    dialog_->callOnWindowThread([&] {
        tabs->select(InfoDialog::kFilesPage);
        table->rowClicked(table->getPositionOf(2) * table->getRowHeight() + 2);
    });
    EXPECT_EQ(table->getSelectedRow(), 2);
    EXPECT_EQ(dialog_->getShownFile(), 2);
    EXPECT_EQ(valueOf(kRowFileName), "wide.mp4");
    EXPECT_EQ(u8(dialog_->getSummaryText()->getText()), kn_test::utf8(expected->summary));
    EXPECT_EQ(u8(dialog_->getDetailedText()->getText()), kn_test::utf8(expected->detailed));
    expected->release();
    EXPECT_EQ(statusDetail(), "3 of 4");
    screenshot("dialog_files");

    // Alt+Left and Alt+Right from the Summary page step through the list as it is shown.
    dialog_->callOnWindowThread([&] { tabs->select(0); });
    w::setActiveWindow(dialog_->getWindow()->handle());
    auto altKey = [&](uint32_t key) {
        display_->injectKey(plat::VK_MENU, true);
        display_->injectKey(key, true);
        display_->injectKey(key, false);
        display_->injectKey(plat::VK_MENU, false);
    };
    altKey(plat::VK_LEFT);
    EXPECT_TRUE(eventually([&] { return valueOf(kRowFileName) == "again.mp4"; })) << valueOf(kRowFileName);
    EXPECT_EQ(statusDetail(), "2 of 4");
    EXPECT_EQ(table->getSelectedRow(), 1);
    altKey(plat::VK_RIGHT);
    altKey(plat::VK_RIGHT);
    EXPECT_TRUE(eventually([&] { return statusDetail() == "4 of 4"; }));
    EXPECT_EQ(valueOf(kRowFileName), "gone.mp4");
    EXPECT_EQ(valueOf(kRowSize), "") << "a file that could not be read has no values";
    // At the end of the list a step forward stays; one back goes to the third file.
    altKey(plat::VK_RIGHT);
    altKey(plat::VK_LEFT);
    EXPECT_TRUE(eventually([&] { return valueOf(kRowFileName) == "wide.mp4"; })) << valueOf(kRowFileName);
    EXPECT_EQ(statusDetail(), "3 of 4");
    // Sorted by name (again, clip, gone, wide), the steps follow the order shown.
    dialog_->callOnWindowThread([&] { table->sortBy(kColumnFileName); });
    altKey(plat::VK_LEFT);
    EXPECT_TRUE(eventually([&] { return valueOf(kRowFileName) == "gone.mp4"; })) << valueOf(kRowFileName);
    EXPECT_EQ(statusDetail(), "3 of 4");

    // Copy: the header and a line per row, tab-separated.
    click(dialog_->getFilesCopy());
    const std::string copied = clipboardText();
    EXPECT_EQ(copied.rfind("File Name\tFile Size\t", 0), 0u) << copied;
    EXPECT_EQ(std::count(copied.begin(), copied.end(), '\n'), 5) << copied;
    EXPECT_NE(copied.find("\r\nwide.mp4\t"), std::string::npos) << copied;

    // The Files page open at the close: the page stored is still the one of the two before.
    dialog_->callOnWindowThread([&] { tabs->select(InfoDialog::kFilesPage); });
    closeDialog();
    EXPECT_EQ(store()->getInt32(kViewSection, u"TabIndex", -1), 1);

    // One file: no Files page, the way of one file.
    ASSERT_NE(openDialog(), nullptr);
    ASSERT_TRUE(dropAndWait({clips[0], clips[2]}));
    ASSERT_EQ(dialog_->getTabBox()->getPageCount(), 3);
    dialog_->callOnWindowThread([&] { dialog_->getTabBox()->select(InfoDialog::kFilesPage); });
    ASSERT_TRUE(dropAndWait({clips[2]}));
    EXPECT_EQ(dialog_->getTabBox()->getPageCount(), 2);
    EXPECT_EQ(dialog_->getFilesTable(), nullptr);
    EXPECT_EQ(dialog_->getTabBox()->getSelectedIndex(), 1) << "back on the page shown before";
    EXPECT_EQ(valueOf(kRowFileName), "wide.mp4");
    EXPECT_EQ(statusDetail(), "");
    EXPECT_EQ(dialog_->records().size(), 1u) << "the one file's record";
}

// A change of language while the Files page shows: the titles and the cells are in the new
// language at once, as a drop made in that language gives them; back again, as before.
TEST_F(DialogTest, TheFilesPageSpeaksTheLanguageChosenWhileItShows) {
    const std::vector<std::string>& clips = threeClips();
    ASSERT_EQ(clips.size(), 3u);
    const std::vector<std::string> files{clips[0], clips[1], clips[2], home_ + "/gone.mp4"};
    ASSERT_NE(openDialog(), nullptr);
    ASSERT_TRUE(dropAndWait(files));
    s::gui::win::Table* table = dialog_->getFilesTable();
    ASSERT_NE(table, nullptr);
    auto* pack = app_->langPack();
    auto languageIndex = [&](const char* name) {
        for (int32_t i = 0; i < pack->packCount(); ++i)
            if (u8(pack->packAt(i)->engName.cStr()) == name) return i;
        return -1;
    };
    auto tableText = [&] {
        std::u16string text;
        dialog_->callOnWindowThread([&] { text = table->toTabSeparated(); });
        return u8(text);
    };
    dialog_->callOnWindowThread([&] { table->sortBy(kColumnSize); });
    const std::string english = tableText();
    const int32_t german = languageIndex("German");
    ASSERT_GE(german, 0);
    command(Frame::kCommandFirstLanguage + german);
    LocalizerTexts texts(pack);
    for (int32_t c = 0; c < kColumnCount; ++c)
        EXPECT_EQ(u8(table->getModel().title(c)), u8(s::app::text::fileColumnTitle(c, texts))) << c;
    EXPECT_EQ(u8(table->getModel().title(kColumnFileName)), "Dateiname");
    EXPECT_EQ(table->getSortColumn(), kColumnSize) << "the sort stays";
    const std::string retitled = tableText();
    EXPECT_NE(retitled, english);
    EXPECT_EQ(u8(table->getModel().row(3).error), "Datei nicht gefunden")
        << "the failure says it in German too";
    dialog_->callOnWindowThread([&] { dialog_->getTabBox()->select(InfoDialog::kFilesPage); });
    screenshot("dialog_files_german");
    // What a drop in German shows.
    ASSERT_TRUE(dropAndWait(files));
    table = dialog_->getFilesTable();
    ASSERT_NE(table, nullptr);
    dialog_->callOnWindowThread([&] { table->sortBy(kColumnSize); });
    EXPECT_EQ(tableText(), retitled);
    command(Frame::kCommandFirstLanguage + languageIndex("English"));
    EXPECT_EQ(tableText(), english);
}

// The status bar's "k of n" says where the file shown is in the order shown: a click on a
// title that sorts the rows again says the new place at once.
TEST_F(DialogTest, ASortByAClickOnATitleMovesTheFileShownAndTheStatusBarSaysWhere) {
    const std::vector<std::string>& clips = threeClips();
    ASSERT_EQ(clips.size(), 3u);
    ASSERT_NE(openDialog(), nullptr);
    ASSERT_TRUE(dropAndWait({clips[0], clips[1], clips[2], home_ + "/gone.mp4"}));
    s::gui::win::Table* table = dialog_->getFilesTable();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(valueOf(kRowFileName), "clip.mp4");
    ASSERT_EQ(statusDetail(), "1 of 4");
    auto clickTitle = [&](int32_t column) {
        dialog_->callOnWindowThread([&] {
            const int32_t x = table->getWidths().leftOf(column) + 10 - table->getScrollX();
            const plat::LParam at = plat::makeLParam(x, table->getHeaderHeight() / 2);
            w::sendMessage(s::gui::win::nativeOf(table->getHeader()), plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, at);
            w::sendMessage(s::gui::win::nativeOf(table->getHeader()), plat::WM_LBUTTONUP, 0, at);
        });
    };
    // By name: again, clip, gone, wide; then reversed.
    clickTitle(kColumnFileName);
    EXPECT_EQ(table->getSortColumn(), kColumnFileName);
    EXPECT_EQ(statusDetail(), "2 of 4");
    clickTitle(kColumnFileName);
    EXPECT_TRUE(table->isSortDescending());
    EXPECT_EQ(statusDetail(), "3 of 4");
    EXPECT_EQ(valueOf(kRowFileName), "clip.mp4") << "the file shown stays";
}

// A folder is walked: its media files are taken, in name order and from its subfolders; a
// FIFO, a text file and a link that loops back are not; a folder with one file shows it as
// one file.
TEST_F(DialogTest, AFolderDroppedShowsItsMediaFilesWithoutLoopsOrPipes) {
    const std::string& clip = sampleClip();
    ASSERT_FALSE(clip.empty());
    const std::string folder = home_ + "/season";
    fs::create_directories(folder + "/extras");
    fs::copy_file(clip, folder + "/b episode.mp4");
    fs::copy_file(clip, folder + "/a episode.mp4");
    fs::copy_file(clip, folder + "/extras/making of.mp4");
    std::ofstream(folder + "/report.pdf") << "%PDF-1.4 nothing here\n";
    ASSERT_EQ(::mkfifo((folder + "/pipe.mp4").c_str(), 0600), 0);
    fs::create_directory_symlink(folder, folder + "/extras/loop");
    ASSERT_NE(openDialog(), nullptr);
    ASSERT_TRUE(dropAndWait({folder}));
    s::gui::win::Table* table = dialog_->getFilesTable();
    ASSERT_NE(table, nullptr);
    std::vector<std::string> names;
    for (int32_t i = 0; i < table->getRowCount(); ++i)
        names.push_back(u8(table->getModel().row(i).cells[kColumnFileName].text));
    EXPECT_EQ(names, (std::vector<std::string>{"a episode.mp4", "b episode.mp4", "making of.mp4"}))
        << ::testing::PrintToString(names);
    for (int32_t i = 0; i < table->getRowCount(); ++i)
        EXPECT_FALSE(table->getModel().row(i).failed()) << i;
    EXPECT_EQ(dialog_->records().size(), 3u);
    EXPECT_EQ(valueOf(kRowFileName), "a episode.mp4");

    const std::string one = home_ + "/one";
    fs::create_directories(one);
    fs::copy_file(clip, one + "/only.mp4");
    ASSERT_TRUE(dropAndWait({one}));
    EXPECT_EQ(dialog_->getTabBox()->getPageCount(), 2);
    EXPECT_EQ(valueOf(kRowFileName), "only.mp4");
}

// Cancel stops the reading at once: the rows read stay filled, the others keep their names,
// and the window takes the next drop.
TEST_F(DialogTest, CancelWhileSeveralFilesAreReadKeepsTheRowsRead) {
    std::vector<std::string> files;
    for (const char* name : {"quick one.mp4", "slow one.mp4", "slow two.mp4", "quick two.mp4"}) {
        files.push_back(home_ + "/" + name);
        std::ofstream(files.back()) << "x";
    }
    QuickOrHeldProbe probe;
    dialog_ = s::thread::take<InfoDialog>();
    dialog_->init(settings_, app_->langPack(), app_->store(), nullptr);
    probe.dialog = dialog_;
    dialog_->setProbe(&QuickOrHeldProbe::probe, &probe);
    ASSERT_TRUE(dialog_->build());
    dialog_->show();
    std::vector<std::u16string> names;
    for (const std::string& f : files)
        names.push_back(u16(f));
    int32_t runs = dialog_->runsEnded();
    ASSERT_TRUE(dialog_->postDrop(names));
    // Every worker holds a slow file (one worker: the first slow one).
    ASSERT_TRUE(eventually([&] { return probe.held.load() >= 1 && dialog_->getFilesTable(); }));
    // A row's container cell; a row without values has its name alone.
    auto container = [&](int32_t i) {
        const auto& cells = dialog_->getFilesTable()->getModel().row(i).cells;
        return cells.size() > size_t(kColumnContainer) ? u8(cells[kColumnContainer].text) : std::string();
    };
    ASSERT_TRUE(eventually([&] { return !container(0).empty(); })) << "the quick file before the slow ones";
    EXPECT_TRUE(dialog_->isBusy());
    click(dialog_->getCancelButton());
    ASSERT_TRUE(eventually([&] { return dialog_->runsEnded() > runs; }));
    EXPECT_EQ(status(), "Ready");
    s::gui::win::Table* table = dialog_->getFilesTable();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->getRowCount(), 4);
    EXPECT_FALSE(container(0).empty()) << "read before: kept";
    for (int32_t i : {1, 2}) {
        const auto& cells = table->getModel().row(i).cells;
        ASSERT_FALSE(cells.empty());
        EXPECT_EQ(u8(cells[kColumnFileName].text), fs::path(files[size_t(i)]).filename().string());
        EXPECT_EQ(container(i), "") << i;
        EXPECT_FALSE(table->getModel().row(i).failed()) << "not read is no failure: " << i;
    }
    EXPECT_LE(probe.calls.load(), 4);
    EXPECT_EQ(valueOf(kRowFileName), "quick one.mp4");
    // The next drop runs as usual.
    ASSERT_TRUE(dropAndWait({files[0], files[3]}));
    EXPECT_EQ(dialog_->getFilesTable()->getRowCount(), 2);
    EXPECT_EQ(dialog_->records().size(), 2u);
}

// With several files, Save Report saves every file of the list: one CSV row each, in the
// list's order.
TEST_F(DialogTest, SaveReportOfSeveralFilesHasOneRowForEach) {
    const std::vector<std::string>& clips = threeClips();
    ASSERT_EQ(clips.size(), 3u);
    SaveDialogStub stub(home_);
    ASSERT_NE(openDialog(), nullptr);
    ASSERT_TRUE(dropAndWait(clips));
    const std::string csv = home_ + "/saved/all.csv";
    stub.answerWith(csv);
    command(InfoDialog::kCommandSaveReport);
    ASSERT_TRUE(eventually([&] { return status() == "Report saved: " + csv; })) << status();
    std::istringstream lines(readWhole(csv));
    std::vector<std::string> names;
    for (std::string line; std::getline(lines, line);)
        names.push_back(line.substr(0, line.find(',')));
    EXPECT_EQ(names, (std::vector<std::string>{"File Name", "clip.mp4", "again.mp4", "wide.mp4"}));
}
