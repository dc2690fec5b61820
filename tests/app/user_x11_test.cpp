// The kinoptic program used as a user uses it, on an X server with a window manager: the
// window with its caption and "Ready", a clip dropped from another program filling both
// pages, a unit choice and a row copied, the Korean language, Keep on Top, everything kept
// from one start to the next, a second start, files that cannot be read, and closing the
// window while a large file is being read. The program is driven only from outside, with the
// X clients of a desktop; where a control sits is measured from its window's origin.
#include "tests/app/UserSession.h"
#include "tests/support/XdndSource.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

namespace {

using kn::test::Geometry;
using kn::test::UserSession;
using kn::test::XdndSource;
namespace fs = std::filesystem;

constexpr const char* kCaption = "Quilvane Kinoptic v1.10";

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The window is given this size so that every Summary row and the Summary text fit without
// scrolling; the points below are where the controls are then (English texts), relative to
// the top left corner of the window's client area.
constexpr int kWidth = 650;
constexpr int kHeight = 980;
struct Point {
    int x, y;
};
constexpr Point kMenuFile{15, 9};
constexpr Point kMenuLanguage{102, 9};
constexpr Point kMenuAbout{159, 9};
constexpr Point kAboutVersion{191, 30};   // the first entry of the About menu
constexpr Point kLanguageKorean{111, 195}; // the seventh language of the menu
constexpr Point kLanguageTranslate{111, 30}; // "Translate? (online)", the menu's first entry
constexpr Point kFileQuit{40, 106};         // the File menu's last entry
constexpr Point kKeepOnTop{20, 42};
constexpr Point kTabSummary{167, 40};
constexpr Point kTabDetailed{237, 40};
constexpr Point kTabFiles{296, 40};        // with several files
constexpr Point kFilesNameTitle{160, 66};  // the Files page's first column title
constexpr Point kDropBox{63, 313};
constexpr Point kDropBoxText{45, 410};     // "Please drop a video / audio file here!"
constexpr Point kGroupTitleLine{300, 168}; // the line of the Container group's title
constexpr Point kStatusText{22, 967};      // "Ready"
constexpr Point kCancel{595, 967};         // shown while a file is read
constexpr Point kCopyFileName{559, 100};
constexpr Point kSizeChoice{410, 133};
constexpr Point kSizeChoiceKB{395, 178}; // the second entry of its open list
constexpr Point kCopySize{559, 133};
constexpr Point kCopySummary{559, 854};
constexpr Point kCopyDetailed{384, 940};
constexpr Point kCheckCodecTag{164, 423};
// The status text: the left part of the status bar along the bottom edge.
constexpr int kStatusWidth = 220;
constexpr int kStatusHeight = 22;
// The right end of the status bar: the maker's link, or the progress bar and Cancel.
constexpr int kBusyWidth = 200;

std::string withoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

std::string trimmed(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.erase(0, 1);
    return text;
}

class UserTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        for (const char* client : {"Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "xclip", "import",
                                   "convert", "tesseract", "ffmpeg"})
            if (!kn::test::onPath(client)) {
                missing_ = client;
                return;
            }
        session_ = new UserSession;
        if (!session_->startDesktop("1280x1100x24")) {
            missing_ = "a working X server with openbox";
            return;
        }
        media_ = new std::string(makeMedia());
        if (media_->empty()) missing_ = "the test media";
    }
    static void TearDownTestSuite() {
        delete session_;
        session_ = nullptr;
        if (media_ && !media_->empty()) fs::remove_all(*media_);
        delete media_;
        media_ = nullptr;
    }
    void SetUp() override {
        if (!missing_.empty()) GTEST_SKIP() << missing_ << " is not available";
        // Under the sanitizers the program runs many times slower and clicks that come while
        // it is still laying itself out race with it; there only the tests that are about
        // memory (closing in the middle of a probe) and about what reaches the terminal (where
        // a sanitizer's report would show) run. The plain build runs them all.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        if (kSanitized && name != "ClosingWhileALargeFileIsReadEndsCleanly" &&
            name != "AFileFromTheTerminalWritesNothingToIt")
            GTEST_SKIP() << "timing-driven user test: run in the build without sanitizers";
        session_->newUser();
    }
    void TearDown() override {
        if (pid_ > 0) UserSession::stop(pid_);
    }

    // A clip, the files that cannot be read and a file FFmpeg reads for many seconds.
    static std::string makeMedia() {
        char tmpl[] = "/tmp/kn_user_media_XXXXXX";
        if (!::mkdtemp(tmpl)) return {};
        const std::string dir = tmpl;
        const std::string ff = "ffmpeg -nostdin -hide_banner -loglevel error -y ";
        if (std::system(
                (ff +
                 "-f lavfi -i testsrc=size=320x240:rate=25:duration=2 -f lavfi -i "
                 "sine=frequency=440:sample_rate=44100:duration=2 -ac 2 -c:v libx264 -preset ultrafast "
                 "-pix_fmt yuv420p -c:a aac -b:a 96k -metadata title='Kinoptic Clip' '" +
                 dir + "/clip.mp4'")
                    .c_str()) != 0)
            return {};
        // A program stream followed by gigabytes of zeros (sparse): FFmpeg scans them for a
        // start code for many seconds.
        if (std::system((ff + "-f lavfi -i testsrc=size=64x48:rate=25:duration=1 -c:v mpeg1video -f mpeg '" +
                         dir + "/large.mpg'")
                            .c_str()) != 0)
            return {};
        std::error_code error;
        fs::resize_file(dir + "/large.mpg", 16ull << 30, error);
        if (error) return {};
        {
            std::ifstream in(dir + "/clip.mp4", std::ios::binary);
            std::string head(3000, '\0');
            in.read(head.data(), static_cast<std::streamsize>(head.size()));
            std::ofstream(dir + "/truncated.mp4", std::ios::binary) << head;
        }
        std::ofstream(dir + "/empty.mp4").close();
        fs::create_directories(dir + "/folder.mkv");
        if (::mkfifo((dir + "/pipe.mkv").c_str(), 0600) != 0) return {};
        return dir;
    }
    static std::string media(const char* name) { return *media_ + "/" + name; }

    // The desktop of the test: the one shared by the tests, or one of the test's own.
    UserSession& s() { return own_ ? *own_ : *session_; }

    // Starts the program, waits for its window and gives it the size and place the points
    // are measured for. The window's id, empty on failure.
    std::string startWindow(const std::vector<std::string>& args = {}, bool place = true,
                            const std::vector<std::string>& env = {}) {
        pid_ = s().startProgram(args, env);
        if (pid_ <= 0) return {};
        std::string window = s().findWindow(kCaption);
        if (window.empty() || !place) return window;
        if (!s().run({"xdotool", "windowsize", "--sync", window, std::to_string(kWidth),
                      std::to_string(kHeight)}) ||
            !s().run({"xdotool", "windowmove", "--sync", window, "60", "40"}))
            return {};
        if (!waitSettled(window)) return {};
        // The window lays its 150 controls out again for the new size: done once the status
        // shows at the new bottom edge.
        if (!waitLaidOut(window)) return {};
        return window;
    }

    // Waits until the window manager has placed the window and it stands still.
    bool waitSettled(const std::string& window) {
        std::optional<Geometry> last;
        return kn::test::waitFor(
            [&] {
                auto now = s().geometry(window);
                bool still = now && last && *now == *last;
                last = now;
                return still;
            },
            5000);
    }

    // Waits until the program shows `count` windows (its window and its open menus).
    bool waitVisibleWindows(size_t count, int ms = 5000) {
        return kn::test::waitFor(
            [&] {
                auto out = s().run({"xdotool", "search", "--onlyvisible", "--classname", "^kinoptic$"});
                return out && size_t(std::count(out->begin(), out->end(), '\n')) == count;
            },
            ms);
    }

    Geometry origin(const std::string& window) {
        auto g = s().geometry(window);
        return g ? *g : Geometry{};
    }

    bool click(const std::string& window, Point p) { return s().click(window, p.x, p.y); }

    // The status text read off the screen.
    std::string status(const std::string& window) {
        Geometry g = origin(window);
        return trimmed(s().readText(g.x, g.y + g.height - kStatusHeight - 1, kStatusWidth, kStatusHeight));
    }
    // While a file is read the status bar's right end holds a progress bar and Cancel (the
    // status text itself stays "Ready"); otherwise the maker's link.
    bool busy(const std::string& window) {
        Geometry g = origin(window);
        const std::string right = s().readText(g.x + g.width - kBusyWidth, g.y + g.height - kStatusHeight - 1,
                                               kBusyWidth, kStatusHeight);
        return right.find("Cancel") != std::string::npos;
    }
    // The run has ended: the status says "Ready" and Cancel has gone.
    bool waitReady(const std::string& window, int ms = 20000) {
        return kn::test::waitFor([&] { return status(window) == "Ready" && !busy(window); }, ms);
    }
    // The window (idle, in English) is laid out and painted for its present size: its status
    // shows at its bottom edge.
    bool waitLaidOut(const std::string& window, int ms = 10000) {
        return kn::test::waitFor([&] { return status(window) == "Ready"; }, ms);
    }

    // The program's pop-up shown now (a menu or an open list): its window, empty when none is.
    std::string shownPopup() {
        auto ids = s().run({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid_),
                            "--classname", "^kinoptic$"});
        std::istringstream lines(ids.value_or(""));
        for (std::string id; std::getline(lines, id);) {
            if (id.empty()) continue;
            const std::string type = s().run({"xprop", "-id", id, "_NET_WM_WINDOW_TYPE"}).value_or("");
            if (type.find("_NET_WM_WINDOW_TYPE_POPUP_MENU") != std::string::npos ||
                type.find("_NET_WM_WINDOW_TYPE_DROPDOWN_MENU") != std::string::npos)
                return id;
        }
        return {};
    }
    // Waits until a pop-up of the program is on the screen with its entries drawn; the
    // screenshot `name` shows it then.
    bool waitPopup(const std::string& name) {
        return kn::test::waitFor(
            [&] {
                const std::string popup = shownPopup();
                const auto g = popup.empty() ? std::nullopt : s().geometry(popup);
                return g && variation(s().screenshot(name), *g) > 0.01;
            },
            10000);
    }
    // Waits until an area of the screen differs from what the screenshot `before` shows there;
    // the screenshot `name` shows it then.
    bool waitChanged(const std::string& before, const Geometry& area, const std::string& name,
                     int ms = 10000) {
        return kn::test::waitFor([&] { return difference(before, s().screenshot(name), area) > 0.01; }, ms);
    }

    // What a Copy button puts on the clipboard (the clipboard is emptied first).
    std::optional<std::string> copy(const std::string& window, Point button, int waitMs = 3000) {
        s().clearClipboard();
        if (!click(window, button)) return std::nullopt;
        std::optional<std::string> text;
        kn::test::waitFor(
            [&] {
                text = s().clipboard();
                return text.has_value() && !text->empty();
            },
            waitMs);
        return text;
    }

    // Drags `path` from another program onto the drop box.
    bool dropFile(const std::string& window, const std::string& path) {
        XdndSource source(s().display());
        Geometry g = origin(window);
        XdndSource::Options options;
        // A window busy laying itself out after a resize (slow under the sanitizers) may
        // answer the first positions before it knows its place: a pointer moving for up to
        // five seconds over it.
        options.positionRetries = 50;
        auto r = source.drop(std::stoul(window), g.x + kDropBox.x, g.y + kDropBox.y,
                             {XdndSource::uriList({path})}, options);
        EXPECT_TRUE(r.status && r.accepted && r.finished)
            << "status " << r.status << ", accepted " << r.accepted << ", finished " << r.finished
            << ", success " << r.success;
        return r.accepted && r.finished;
    }

    // Waits until the File Name row shows `name`.
    bool waitFileName(const std::string& window, const std::string& name, int ms = 20000) {
        return kn::test::waitFor(
            [&] {
                auto text = copy(window, kCopyFileName);
                return text && *text == name;
            },
            ms);
    }

    // What the command-line front end shows for `path`.
    std::optional<std::string> infoText(const char* option, const std::string& path) {
        return s().run({KN_INFO_PROGRAM, option, path});
    }

    // The share of pixels that differ between two screenshots' rectangles, 0 to 1.
    double difference(const std::string& a, const std::string& b, const Geometry& area) {
        const std::string crop = std::to_string(area.width) + "x" + std::to_string(area.height) + "+" +
                                 std::to_string(area.x) + "+" + std::to_string(area.y);
        auto out = s().run({"convert",    "(",           a,
                            "-crop",      crop,          "+repage",
                            ")",          "(",           b,
                            "-crop",      crop,          "+repage",
                            ")",          "-compose",    "difference",
                            "-composite", "-colorspace", "Gray",
                            "-threshold", "10%",         "-format",
                            "%[fx:mean]", "info:"});
        EXPECT_TRUE(out && !out->empty()) << "the screenshots could not be compared";
        return out ? std::atof(out->c_str()) : 1.0;
    }

    // The window's client area from a screenshot of the whole screen.
    Geometry clientArea(const std::string& window) { return origin(window); }

    // How much a rectangle's pixels vary: a plain area gives 0.
    double variation(const std::string& shot, const Geometry& area) {
        const std::string crop = std::to_string(area.width) + "x" + std::to_string(area.height) + "+" +
                                 std::to_string(area.x) + "+" + std::to_string(area.y);
        auto out = s().run({"convert", shot, "-crop", crop, "+repage", "-colorspace", "Gray", "-format",
                            "%[fx:standard_deviation]", "info:"});
        return out ? std::atof(out->c_str()) : 0.0;
    }

    // The first group of Summary rows (file name and size).
    static Geometry rowsArea(const Geometry& g) { return Geometry{g.x + 140, g.y + 85, 440, 60}; }
    // The menu bar, the status text, and the page under the tabs.
    static Geometry menuBar(const Geometry& g) { return Geometry{g.x, g.y, 200, 20}; }
    static Geometry statusArea(const Geometry& g) {
        return Geometry{g.x, g.y + g.height - kStatusHeight - 1, kStatusWidth, kStatusHeight};
    }
    static Geometry pageArea(const Geometry& g) {
        return Geometry{g.x, g.y + 60, g.width, g.height - 60 - kStatusHeight - 1};
    }

    bool above(const std::string& window) {
        return s().wmState(window).find("_NET_WM_STATE_ABOVE") != std::string::npos;
    }

    // Chooses Korean from the Language menu, and waits until the menu has gone and the menu bar
    // shows the new language.
    void chooseKorean(const std::string& window) {
        const std::string before = s().screenshot("before_korean");
        ASSERT_TRUE(click(window, kMenuLanguage));
        ASSERT_TRUE(waitPopup("language_menu")) << "the Language menu did not open";
        ASSERT_TRUE(click(window, kLanguageKorean));
        ASSERT_TRUE(kn::test::waitFor([&] { return shownPopup().empty(); }, 10000)) << "the menu stayed";
        ASSERT_TRUE(waitChanged(before, menuBar(origin(window)), "korean_menu_bar")) << "the menu bar";
    }

    void closeAndExpectExit(const std::string& window, int ms = 10000) {
        EXPECT_TRUE(s().key(window, "alt+F4"));
        EXPECT_EQ(s().waitExit(pid_, ms), std::optional<int>(0)) << s().lastStderr();
        pid_ = -1;
    }

    static UserSession* session_;
    static std::string missing_;
    static std::string* media_;
    pid_t pid_ = -1;
    UserSession* own_ = nullptr;
};

UserSession* UserTest::session_ = nullptr;
std::string UserTest::missing_;
std::string* UserTest::media_ = nullptr;

TEST_F(UserTest, FirstStartShowsTheCaptionReadyAndTheNextStartTheSamePlace) {
    std::string window = startWindow({}, false);
    ASSERT_FALSE(window.empty()) << s().lastStderr();
    EXPECT_EQ(s().windowName(window), kCaption);
    EXPECT_TRUE(waitReady(window, 5000)) << "status: " << status(window);
    EXPECT_FALSE(s().screenshot("first_start").empty());

    // Put it somewhere else and give it another size, as a user would by dragging.
    ASSERT_TRUE(s().run({"xdotool", "windowsize", "--sync", window, "700", "560"}));
    ASSERT_TRUE(s().run({"xdotool", "windowmove", "--sync", window, "140", "110"}));
    ASSERT_TRUE(waitSettled(window));
    const Geometry left = origin(window);
    EXPECT_EQ(left.width, 700);
    EXPECT_EQ(left.height, 560);
    closeAndExpectExit(window);

    window = startWindow({}, false);
    ASSERT_FALSE(window.empty()) << s().lastStderr();
    std::optional<Geometry> again;
    EXPECT_TRUE(kn::test::waitFor(
        [&] {
            again = s().geometry(window);
            return again && *again == left;
        },
        5000))
        << "left at " << left.x << "," << left.y << " " << left.width << "x" << left.height << ", back at "
        << (again ? again->x : -1) << "," << (again ? again->y : -1) << " " << (again ? again->width : -1)
        << "x" << (again ? again->height : -1);
    EXPECT_FALSE(s().screenshot("restarted").empty());
    closeAndExpectExit(window);
}

// A file opened from a file manager while the program runs: the later start hands it to the
// running window, which comes to the front and shows it, and ends with status 0.
TEST_F(UserTest, SecondStartRaisesTheFirstAndEndsWithStatusZero) {
    std::string window = startWindow();
    ASSERT_FALSE(window.empty()) << s().lastStderr();
    ASSERT_TRUE(s().run({"xdotool", "windowminimize", "--sync", window}));

    pid_t second = s().startProgram({media("clip.mp4")});
    EXPECT_EQ(s().waitExit(second, 20000), std::optional<int>(0)) << s().lastStderr();
    EXPECT_TRUE(kn::test::waitFor([&] { return s().activeWindow() == window; }, 10000))
        << "the first window did not come to the front";
    EXPECT_EQ(s().waitExit(pid_, 0), std::nullopt) << "the first instance keeps running";
    EXPECT_TRUE(waitFileName(window, "clip.mp4"));
    EXPECT_FALSE(s().screenshot("second_start").empty());
    closeAndExpectExit(window);
}

// Both pages hold what the command-line front end shows for the same file; a unit choice
// changes what a row's Copy gives.
TEST_F(UserTest, DroppedClipFillsBothPagesAsTheCommandLineShowsThem) {
    std::string window = startWindow();
    ASSERT_FALSE(window.empty()) << s().lastStderr();
    const std::string clip = media("clip.mp4");
    ASSERT_TRUE(dropFile(window, clip));
    ASSERT_TRUE(waitFileName(window, "clip.mp4"));
    EXPECT_TRUE(waitReady(window)) << "status: " << status(window);
    EXPECT_FALSE(s().screenshot("dropped_summary").empty());

    auto summary = copy(window, kCopySummary);
    auto expected = infoText("--summary", clip);
    ASSERT_TRUE(summary && expected);
    EXPECT_EQ(trimmed(withoutCarriageReturns(*summary)), trimmed(*expected));

    // Kilobytes, rounded up.
    ASSERT_TRUE(click(window, kSizeChoice));
    ASSERT_TRUE(waitPopup("size_choices")) << "the list did not open";
    ASSERT_TRUE(click(window, kSizeChoiceKB));
    const auto bytes = static_cast<long long>(fs::file_size(clip));
    const std::string kb = std::to_string((bytes + 1023) / 1024) + " KB";
    std::optional<std::string> size;
    EXPECT_TRUE(kn::test::waitFor(
        [&] {
            size = copy(window, kCopySize);
            return size && *size == kb;
        },
        5000))
        << "copied: " << size.value_or("<nothing>") << ", expected " << kb;

    const std::string summaryPage = s().screenshot("dropped_summary_kb");
    ASSERT_TRUE(click(window, kTabDetailed));
    EXPECT_TRUE(waitChanged(summaryPage, pageArea(origin(window)), "dropped_detailed")) << "the page";
    auto detailed = copy(window, kCopyDetailed);
    auto expectedDetailed = infoText("--detailed", clip);
    ASSERT_TRUE(detailed && expectedDetailed);
    EXPECT_EQ(trimmed(withoutCarriageReturns(*detailed)), trimmed(*expectedDetailed));
    closeAndExpectExit(window);
}

// Keep on Top, a unit choice, a row left out and the page shown are as they were left when the
// program starts again, and so are the window's size and place.
TEST_F(UserTest, OptionsAndPageAreKeptForTheNextStart) {
    std::string window = startWindow();
    ASSERT_FALSE(window.empty()) << s().lastStderr();
    const Geometry placed = origin(window);

    const bool wasAbove = above(window);
    ASSERT_TRUE(click(window, kKeepOnTop));
    EXPECT_TRUE(kn::test::waitFor([&] { return above(window) != wasAbove; }, 5000))
        << "_NET_WM_STATE stayed " << s().wmState(window);
    ASSERT_TRUE(click(window, kSizeChoice));
    ASSERT_TRUE(waitPopup("size_choices_left")) << "the list did not open";
    ASSERT_TRUE(click(window, kSizeChoiceKB));
    const std::string ticked = s().screenshot("options_ticked");
    ASSERT_TRUE(click(window, kCheckCodecTag));
    EXPECT_TRUE(waitChanged(
        ticked, Geometry{placed.x + kCheckCodecTag.x - 10, placed.y + kCheckCodecTag.y - 10, 20, 20},
        "options_left"))
        << "the check box";
    // The program takes the click on the tab before the close asked after it.
    ASSERT_TRUE(click(window, kTabDetailed));
    closeAndExpectExit(window);

    window = startWindow({}, false);
    ASSERT_FALSE(window.empty()) << s().lastStderr();
    ASSERT_TRUE(waitSettled(window));
    const Geometry g = origin(window);
    EXPECT_EQ(g, placed);
    EXPECT_EQ(above(window), !wasAbove) << s().wmState(window);
    ASSERT_TRUE(waitLaidOut(window)) << "status: " << status(window);
    const std::string detailed = s().screenshot("options_restarted_detailed");
    // The Detailed page of a window without a file: a plain area where the Summary has rows.
    EXPECT_LT(variation(detailed, rowsArea(g)), 0.01) << "the Detailed page is not the one shown";
    ASSERT_TRUE(click(window, kTabSummary));
    EXPECT_TRUE(kn::test::waitFor(
        [&] { return variation(s().screenshot("options_restarted"), rowsArea(g)) > 0.02; }, 10000))
        << "the Summary page did not show";
    // A file shows the choices at work: its size in kilobytes, no codec tag in the Summary.
    const std::string clip = media("clip.mp4");
    ASSERT_TRUE(dropFile(window, clip));
    ASSERT_TRUE(waitFileName(window, "clip.mp4"));
    const auto bytes = static_cast<long long>(fs::file_size(clip));
    EXPECT_EQ(copy(window, kCopySize).value_or("<nothing>"), std::to_string((bytes + 1023) / 1024) + " KB");
    auto summary = copy(window, kCopySummary);
    ASSERT_TRUE(summary);
    EXPECT_NE(summary->find("File Size: "), std::string::npos) << *summary;
    EXPECT_NE(summary->find("Frame Rate: "), std::string::npos) << *summary;
    EXPECT_EQ(summary->find("Codec Tag: "), std::string::npos) << *summary;
    closeAndExpectExit(window);
}

// The version window keeps the main window from input while it is open.
TEST_F(UserTest, TheVersionWindowKeepsTheMainWindowFromInputUntilItCloses) {
    std::string window = startWindow();
    ASSERT_FALSE(window.empty()) << s().lastStderr();
    const bool wasAbove = above(window);
    // The menu opens on the window's own time (slowly under the sanitizers): its entry is
    // clicked once it is on the screen.
    ASSERT_TRUE(click(window, kMenuAbout));
    ASSERT_TRUE(waitPopup("about_menu")) << "the About menu did not open";
    ASSERT_TRUE(click(window, kAboutVersion));
    const std::string about = s().findWindow("Version Information", 10000);
    ASSERT_FALSE(about.empty());
    EXPECT_TRUE(kn::test::waitFor(
        [&] {
            const auto g = s().geometry(about);
            return g && variation(s().screenshot("version_window"), *g) > 0.01;
        },
        10000))
        << "the version window was not painted";

    // A click on the main window's Keep on Top box does nothing while the version window is open.
    // The program takes its window's events in the order the server sent them, and the window
    // manager its requests: once the window shows itself laid out for a size asked for after the
    // click, it has taken the click, and once the manager has carried out a later request of
    // ours, it has carried out any the click made.
    ASSERT_TRUE(click(window, kKeepOnTop));
    ASSERT_TRUE(s().run(
        {"xdotool", "windowsize", "--sync", window, std::to_string(kWidth), std::to_string(kHeight - 40)}));
    EXPECT_TRUE(waitLaidOut(window)) << "status: " << status(window);
    ASSERT_TRUE(s().run(
        {"xdotool", "windowsize", "--sync", window, std::to_string(kWidth), std::to_string(kHeight)}));
    EXPECT_EQ(above(window), wasAbove) << s().wmState(window);

    EXPECT_TRUE(s().key(about, "alt+F4"));
    EXPECT_TRUE(kn::test::waitFor(
        [&] {
            return s()
                .firstLine({"xdotool", "search", "--onlyvisible", "--name", "^Version Information"})
                .empty();
        },
        5000));
    // From then on the main window takes its clicks again.
    ASSERT_TRUE(click(window, kKeepOnTop));
    EXPECT_TRUE(kn::test::waitFor([&] { return above(window) != wasAbove; }, 5000)) << s().wmState(window);
    closeAndExpectExit(window);
}

// The language chosen from the menu relabels the window and is the language of the next start.
TEST_F(UserTest, LanguageFromTheMenuIsKeptForTheNextStart) {
    std::string window = startWindow();
    ASSERT_FALSE(window.empty()) << s().lastStderr();
    const std::string english = s().screenshot("english");
    chooseKorean(window);
    const std::string korean = s().screenshot("korean");
    ASSERT_FALSE(english.empty() || korean.empty());
    const Geometry g = origin(window);
    EXPECT_GT(difference(english, korean, menuBar(g)), 0.01) << "the menu bar";
    EXPECT_GT(difference(english, korean, statusArea(g)), 0.01) << "the status";
    closeAndExpectExit(window);

    window = startWindow({}, false);
    ASSERT_FALSE(window.empty()) << s().lastStderr();
    ASSERT_TRUE(waitSettled(window));
    // Painted once its menu bar and its status show (in whichever language).
    std::string again;
    EXPECT_TRUE(kn::test::waitFor(
        [&] {
            const Geometry now = origin(window);
            again = s().screenshot("korean_restarted");
            return variation(again, menuBar(now)) > 0.01 && variation(again, statusArea(now)) > 0.01;
        },
        10000))
        << "the window was not painted";
    EXPECT_LT(difference(korean, again, menuBar(g)), 0.005) << "the menu bar";
    closeAndExpectExit(window);
}

// After a change of language the Summary page still shows its rows.
TEST_F(UserTest, RowsStayAfterAChangeOfLanguage) {
    std::string window = startWindow();
    ASSERT_FALSE(window.empty()) << s().lastStderr();
    chooseKorean(window);
    const std::string korean = s().screenshot("korean_rows");
    EXPECT_GT(variation(korean, rowsArea(origin(window))), 0.02);
    closeAndExpectExit(window);
}

// Files that cannot be read as media each end with "Ready" and the window taking the next
// file: the FIFO and the folder are never opened (a FIFO would block the reader for ever).
TEST_F(UserTest, UnreadableFilesEndWithReadyAndTheWindowKeepsWorking) {
    std::string window = startWindow();
    ASSERT_FALSE(window.empty()) << s().lastStderr();
    // What the Summary starts with: the name and size the file system gives, then nothing
    // read from the file (no video or audio part); a folder gets no Summary at all.
    struct Case {
        const char* file;
        const char* shownName;
        const char* summaryStart;
    };
    const Case cases[] = {
        {"pipe.mkv", "pipe.mkv", "File Name: pipe.mkv\nFile Size: 0 B\n\n[Container]\n"},
        {"folder.mkv", "", ""},
        {"truncated.mp4", "truncated.mp4", "File Name: truncated.mp4\nFile Size: 2.92 KB\n\n[Container]\n"},
        {"empty.mp4", "empty.mp4", "File Name: empty.mp4\nFile Size: 0 B\n\n[Container]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Between two of them a good file, which shows the window still at work.
        ASSERT_TRUE(dropFile(window, media("clip.mp4")));
        ASSERT_TRUE(waitFileName(window, "clip.mp4"));
        ASSERT_TRUE(dropFile(window, media(c.file)));
        EXPECT_TRUE(kn::test::waitFor(
            [&] {
                auto name = copy(window, kCopyFileName, 300);
                return name.value_or("<none>") == c.shownName;
            },
            20000));
        EXPECT_TRUE(waitReady(window)) << "status: " << status(window);
        EXPECT_FALSE(s().screenshot(std::string("unreadable_") + c.file).empty());
        const std::string summary = withoutCarriageReturns(copy(window, kCopySummary, 500).value_or(""));
        EXPECT_EQ(summary.rfind(c.summaryStart, 0), 0u) << summary;
        if (!*c.shownName) {
            EXPECT_EQ(summary, "");
        }
        EXPECT_EQ(summary.find("[Video]"), std::string::npos) << summary;
        EXPECT_EQ(summary.find("[Audio]"), std::string::npos) << summary;
    }
    ASSERT_TRUE(dropFile(window, media("clip.mp4")));
    EXPECT_TRUE(waitFileName(window, "clip.mp4"));
    EXPECT_EQ(s().waitExit(pid_, 0), std::nullopt) << "the program ended";
    closeAndExpectExit(window);
}

// Closing the window while FFmpeg is deep in a large file ends the program at once and
// cleanly (no crash, no sanitizer report when the program is built with them).
TEST_F(UserTest, ClosingWhileALargeFileIsReadEndsCleanly) {
    std::string window = startWindow();
    ASSERT_FALSE(window.empty()) << s().lastStderr();
    ASSERT_TRUE(dropFile(window, media("large.mpg")));
    // Cancel shows while the file is read.
    EXPECT_TRUE(kn::test::waitFor([&] { return busy(window); }, 5000));
    EXPECT_FALSE(s().screenshot("reading_large_file").empty());
    // Read to its end, the file would keep FFmpeg busy for minutes: the program ends within the
    // bound only when the close stops the reading. (How soon it stops is measured by the
    // probe's benchmark.)
    closeAndExpectExit(window, 10000);
    const std::string err = s().lastStderr();
    for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error:", "ThreadSanitizer"})
        EXPECT_EQ(err.find(report), std::string::npos) << err;
}

// Started from a terminal with a file, the program writes nothing there: neither the probe's
// report on standard output nor FFmpeg's stream dump or complaints on standard error, for a
// clip and for a file FFmpeg cannot read. KINOPTIC_DEBUG=1 brings FFmpeg's log back.
TEST_F(UserTest, AFileFromTheTerminalWritesNothingToIt) {
    // A sanitized build ends with a table of the leak suppressions it matched (fontconfig's
    // caches): the sanitizer's, not the program's. Its reports still show.
    std::vector<std::string> env;
    if (kSanitized) {
        const char* lsan = std::getenv("LSAN_OPTIONS");
        env.push_back(std::string("LSAN_OPTIONS=") + (lsan ? std::string(lsan) + ":" : "") +
                      "print_suppressions=0");
    }
    std::string window = startWindow({media("clip.mp4")}, true, env);
    ASSERT_FALSE(window.empty()) << s().lastStderr();
    EXPECT_TRUE(waitFileName(window, "clip.mp4"));
    EXPECT_TRUE(waitReady(window)) << "status: " << status(window);
    ASSERT_TRUE(dropFile(window, media("truncated.mp4")));
    EXPECT_TRUE(waitFileName(window, "truncated.mp4"));
    EXPECT_TRUE(waitReady(window)) << "status: " << status(window);
    closeAndExpectExit(window);
    const int quiet = s().started();
    EXPECT_EQ(kn::test::slurp(s().stdoutFile(quiet)), "");
    EXPECT_EQ(kn::test::slurp(s().stderrFile(quiet)), "");

    env.push_back("KINOPTIC_DEBUG=1");
    window = startWindow({media("clip.mp4")}, true, env);
    ASSERT_FALSE(window.empty()) << s().lastStderr();
    EXPECT_TRUE(waitFileName(window, "clip.mp4"));
    EXPECT_TRUE(waitReady(window)) << "status: " << status(window);
    closeAndExpectExit(window);
    const int debug = s().started();
    EXPECT_EQ(kn::test::slurp(s().stdoutFile(debug)), "");
    const std::string log = kn::test::slurp(s().stderrFile(debug));
    EXPECT_NE(log.find("Input #0"), std::string::npos) << log;
    EXPECT_NE(log.find("clip.mp4"), std::string::npos) << log;
}

// A file dragged from a file manager onto a window that has just opened.
TEST_F(UserTest, FirstDropOnAFreshWindowIsTaken) {
    std::string window = startWindow();
    ASSERT_FALSE(window.empty()) << s().lastStderr();
    EXPECT_TRUE(dropFile(window, media("clip.mp4")));
    EXPECT_TRUE(waitFileName(window, "clip.mp4"));
    closeAndExpectExit(window);
}

// The X server going away under the program ends it through its usual end, within a second
// and with status 1 (as X programs whose display broke do), every time: twice under each
// window manager and without one, idle, in the middle of reading a large file and after a
// Copy (the program then owns the clipboard).
TEST_F(UserTest, EndsWithStatusOneWhenTheServerGoesAway) {
    enum class Doing { Idle, Reading, Copied };
    const struct {
        Doing doing;
        const char* name;
    } situations[] = {
        {Doing::Idle, "idle"}, {Doing::Reading, "reading a file"}, {Doing::Copied, "after a Copy"}};
    int slowest = 0;
    for (int round = 1; round <= 2; ++round) {
        for (const std::string manager : {"", "openbox", "icewm", "fluxbox"}) {
            for (const auto& situation : situations) {
                const std::string what = (manager.empty() ? std::string("no window manager") : manager) +
                                         ", " + situation.name + ", round " + std::to_string(round);
                UserSession desktop;
                desktop.newUser();
                ASSERT_TRUE(desktop.startDesktop("1280x1100x24", manager)) << what;
                own_ = &desktop;
                std::string window = startWindow({}, situation.doing != Doing::Idle);
                ASSERT_FALSE(window.empty()) << what << ": " << s().lastStderr();
                if (situation.doing == Doing::Reading) {
                    ASSERT_TRUE(dropFile(window, media("large.mpg"))) << what;
                    EXPECT_TRUE(kn::test::waitFor([&] { return busy(window); }, 5000)) << what;
                } else if (situation.doing == Doing::Copied) {
                    ASSERT_TRUE(dropFile(window, media("clip.mp4"))) << what;
                    ASSERT_TRUE(waitFileName(window, "clip.mp4")) << what; // through its Copy button
                }
                desktop.stopServer();
                const auto gone = kn::test::Clock::now();
                std::optional<int> status = s().waitExit(pid_, 15000);
                const int took =
                    int(std::chrono::duration_cast<std::chrono::milliseconds>(kn::test::Clock::now() - gone)
                            .count());
                slowest = std::max(slowest, took);
                EXPECT_EQ(status, std::optional<int>(1)) << what << ": " << s().lastStderr();
                EXPECT_LE(took, 1000) << what;
                pid_ = -1;
                own_ = nullptr;
            }
        }
    }
    std::printf("slowest end after the server went away: %d ms\n", slowest);
}

// The File menu with the desktop's file chooser: Ctrl+O asks it (here a zenity of the
// test's own on PATH, with no session bus for a portal) and the chosen file is shown as a
// dropped one; Quit in the menu ends the program.
TEST_F(UserTest, CtrlOShowsTheFileTheChooserGivesAndQuitEndsTheProgram) {
    const std::string bin = s().home() + "/bin";
    fs::create_directories(bin);
    {
        std::ofstream stub(bin + "/zenity");
        stub << "#!/bin/sh\nprintf '%s\\n' '" << media("clip.mp4") << "'\n";
    }
    fs::permissions(bin + "/zenity", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    std::string window = startWindow({}, true,
                                     {"PATH=" + bin + ":" + (path ? path : "/usr/bin:/bin"),
                                      "DBUS_SESSION_BUS_ADDRESS="});
    ASSERT_FALSE(window.empty()) << s().lastStderr();
    ASSERT_TRUE(s().key(window, "ctrl+o"));
    EXPECT_TRUE(waitFileName(window, "clip.mp4"));
    EXPECT_TRUE(waitReady(window)) << "status: " << status(window);

    ASSERT_TRUE(click(window, kMenuFile));
    ASSERT_TRUE(waitPopup("file_menu")) << "the File menu did not open";
    ASSERT_TRUE(click(window, kFileQuit));
    EXPECT_EQ(s().waitExit(pid_, 10000), std::optional<int>(0)) << s().lastStderr();
    pid_ = -1;
}

// The desktop gives its scale with the Xft.dpi resource. At 192 the window comes up twice as
// large as at 96 with its text as legible, a control sits where it did times two (a click
// there opens the Language menu, itself twice as large), a change of the resource while the
// program runs is followed, and the size kept for the next start is the screen's.
TEST_F(UserTest, TheDesktopsScaleEnlargesTheWindowAndIsFollowedWhileItRuns) {
    if (!kn::test::onPath("xrdb")) GTEST_SKIP() << "xrdb is not available";
    UserSession desktop;
    desktop.newUser();
    ASSERT_TRUE(desktop.startDesktop("2600x2200x24", "openbox"));
    own_ = &desktop;
    auto setDpi = [&](int dpi) {
        return s().run({"xrdb", "-nocpp", "-merge"}, "Xft.dpi:\t" + std::to_string(dpi) + "\n").has_value();
    };
    auto scaledStatus = [&](const std::string& window, double k) {
        Geometry g = origin(window);
        const int h = int(kStatusHeight * k), w = int(kStatusWidth * k);
        return trimmed(s().readText(g.x, g.y + g.height - h - int(k), w, h));
    };
    auto menuAt = [&](const std::string& window, double k, const std::string& name) {
        EXPECT_TRUE(s().click(window, int(kMenuLanguage.x * k), int(kMenuLanguage.y * k)));
        EXPECT_TRUE(waitPopup(name)) << "the Language menu did not open at scale " << k;
        const std::string popup = shownPopup();
        Geometry g = popup.empty() ? Geometry{} : s().geometry(popup).value_or(Geometry{});
        s().key(window, "Escape");
        EXPECT_TRUE(kn::test::waitFor([&] { return shownPopup().empty(); }, 5000)) << "the menu stayed";
        return g;
    };

    std::string window = startWindow({}, false);
    ASSERT_FALSE(window.empty()) << s().lastStderr();
    ASSERT_TRUE(waitSettled(window));
    ASSERT_TRUE(kn::test::waitFor([&] { return scaledStatus(window, 1) == "Ready"; }, 10000));
    const Geometry one = origin(window);
    const std::string shotOne = s().screenshot("scale_100");
    EXPECT_FALSE(shotOne.empty());
    const Geometry menuOne = menuAt(window, 1, "scale_100_menu");
    closeAndExpectExit(window);

    ASSERT_TRUE(setDpi(192));
    desktop.newUser(); // no stored size: the window's own, at the new scale
    window = startWindow({}, false);
    ASSERT_FALSE(window.empty()) << s().lastStderr();
    ASSERT_TRUE(waitSettled(window));
    const Geometry two = origin(window);
    EXPECT_EQ(two.width, 2 * one.width);
    EXPECT_EQ(two.height, 2 * one.height);
    EXPECT_TRUE(kn::test::waitFor([&] { return scaledStatus(window, 2) == "Ready"; }, 10000))
        << "status read at scale 2: " << scaledStatus(window, 2);
    const std::string shotTwo = s().screenshot("scale_200");
    EXPECT_FALSE(shotTwo.empty());
    // The menu bar's words drawn for the screen's pixels, not the picture at 96 enlarged:
    // their edges are as steep as the enlargement's are soft. (Edge strength: the mean of a
    // Laplacian over the menu bar, in grey.)
    auto edges = [&](const std::string& shot, const Geometry& area, int enlarge) {
        const std::string crop = std::to_string(area.width) + "x" + std::to_string(area.height) + "+" +
                                 std::to_string(area.x) + "+" + std::to_string(area.y);
        auto out = s().run({"convert", shot, "-crop", crop, "+repage", "-filter", "Triangle", "-resize",
                            std::to_string(enlarge * 100) + "%", "-colorspace", "Gray", "-morphology",
                            "Convolve", "Laplacian:0", "-format", "%[fx:mean]", "info:"});
        return out ? std::atof(out->c_str()) : 0.0;
    };
    const double sharp = edges(shotTwo, Geometry{two.x, two.y, 2 * 200, 2 * 18}, 1);
    const double enlarged = edges(shotOne, Geometry{one.x, one.y, 200, 18}, 2);
    // Drawn at 96 and enlarged, the bar measures as the enlargement does (a ratio of 1.00);
    // drawn for the screen, about 1.23.
    EXPECT_GT(sharp, 1.12 * enlarged) << "menu bar edges " << sharp << ", the enlargement's " << enlarged;
    const Geometry menuTwo = menuAt(window, 2, "scale_200_menu");
    EXPECT_NEAR(menuTwo.width, 2 * menuOne.width, 6);
    EXPECT_NEAR(menuTwo.height, 2 * menuOne.height, 6);

    // 150 per cent, set while the program runs: the window follows, where it was.
    const Geometry before = origin(window);
    ASSERT_TRUE(setDpi(144));
    std::optional<Geometry> now;
    EXPECT_TRUE(kn::test::waitFor(
        [&] {
            now = s().geometry(window);
            return now && std::abs(now->width - one.width * 3 / 2) <= 1 &&
                   std::abs(now->height - one.height * 3 / 2) <= 1;
        },
        10000))
        << "at 144 the window is " << (now ? now->width : -1) << "x" << (now ? now->height : -1);
    EXPECT_LE(std::abs(origin(window).x - before.x), 1) << "the window moved from " << before.x;
    EXPECT_LE(std::abs(origin(window).y - before.y), 1) << "the window moved from " << before.y;
    EXPECT_TRUE(kn::test::waitFor([&] { return scaledStatus(window, 1.5) == "Ready"; }, 10000))
        << "status read at scale 1.5: " << scaledStatus(window, 1.5);
    EXPECT_FALSE(s().screenshot("scale_150").empty());

    // A size the user gives is kept in the screen's pixels: back at 96 the window takes as
    // much of the screen as it did at 144.
    ASSERT_TRUE(s().run({"xdotool", "windowsize", "--sync", window, "1200", "1050"}));
    ASSERT_TRUE(waitSettled(window));
    const Geometry kept = origin(window);
    EXPECT_EQ(kept.width, 1200);
    closeAndExpectExit(window);
    ASSERT_TRUE(setDpi(96));
    window = startWindow({}, false);
    ASSERT_FALSE(window.empty()) << s().lastStderr();
    ASSERT_TRUE(waitSettled(window));
    const Geometry back = origin(window);
    EXPECT_EQ(back.width, kept.width);
    EXPECT_EQ(back.height, kept.height);
    closeAndExpectExit(window);
    own_ = nullptr;
}

} // namespace

// ---- Input as a user gives it ---------------------------------------------------------------

// Free points of the window: the drop box, its text, a Summary group's title line and the
// status text. Each drags the window (further than the platform's drag distance) and closes it
// on a middle click, as any free point of the window does.
TEST_F(UserTest, AnyFreePointDragsTheWindowAndClosesItOnAMiddleClick) {
    struct Case {
        const char* what;
        Point at;
    } cases[] = {
        {"the drop box", kDropBox},
        {"the drop box's text", kDropBoxText},
        {"a Summary group's title line", kGroupTitleLine},
        {"the status text", kStatusText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s().newUser();
        std::string window = startWindow();
        ASSERT_FALSE(window.empty()) << s().lastStderr();
        const Geometry before = origin(window);
        const int x = before.x + c.at.x, y = before.y + c.at.y;
        ASSERT_TRUE(s().run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "mousedown", "1",
                             "sleep", "0.1", "mousemove", std::to_string(x + 30), std::to_string(y), "sleep",
                             "0.1", "mousemove", std::to_string(x + 100), std::to_string(y), "sleep", "0.2",
                             "mouseup", "1"}));
        EXPECT_TRUE(kn::test::waitFor([&] { return origin(window).x == before.x + 100; }, 5000))
            << "dragged from " << origin(window).x - before.x << " px";
        // Elsewhere than the press: a second press at the same spot this soon is a double click.
        ASSERT_TRUE(s().click(window, c.at.x, c.at.y + 3, 2));
        std::optional<int> status = s().waitExit(pid_, 5000);
        EXPECT_EQ(status, std::optional<int>(0)) << "a middle click did not close it";
        if (status) pid_ = -1;
        UserSession::stop(pid_);
    }
}

// The Language menu's first entry, "Translate? (online)", opens the translation page, chosen
// with the mouse and with the keyboard (a stand-in for the desktop's opener records it). Each
// way in a start of its own: a press on the bar within half a second of a pop-up's closing
// does not open it again.
TEST_F(UserTest, TheLanguageMenusFirstEntryOpensItsPageByMouseAndByKeyboard) {
    const std::string bin = s().home() + "/bin", record = s().home() + "/opened";
    fs::create_directories(bin);
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\necho \"$1\" >> '" << record << "'\n";
    fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    auto opened = [&] {
        std::ifstream in(record);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    };
    for (bool byKeyboard : {false, true}) {
        SCOPED_TRACE(byKeyboard ? "by keyboard" : "by mouse");
        std::string window = startWindow({}, true, {"PATH=" + bin + ":" + (path ? path : "/usr/bin:/bin")});
        ASSERT_FALSE(window.empty()) << s().lastStderr();
        const size_t before = opened().size();
        ASSERT_TRUE(click(window, kMenuLanguage));
        ASSERT_TRUE(waitVisibleWindows(2)) << "the menu did not open";
        if (byKeyboard) {
            ASSERT_TRUE(s().run({"xdotool", "key", "Down", "Return"}));
        } else {
            ASSERT_TRUE(click(window, kLanguageTranslate));
        }
        ASSERT_TRUE(kn::test::waitFor([&] { return opened().size() == before + 1; }, 5000))
            << "nothing was opened";
        EXPECT_EQ(opened().back().rfind("http", 0), 0u) << opened().back();
        EXPECT_TRUE(waitVisibleWindows(1)) << "the menu stayed open";
        closeAndExpectExit(window);
    }
}

// The version window opens in the middle of the work area the first time.
TEST_F(UserTest, TheVersionWindowFirstOpensCentredInTheWorkArea) {
    std::string window = startWindow();
    ASSERT_FALSE(window.empty()) << s().lastStderr();
    ASSERT_TRUE(click(window, kMenuAbout));
    ASSERT_TRUE(waitVisibleWindows(2)) << "the menu did not open";
    ASSERT_TRUE(click(window, kAboutVersion));
    std::string version = s().findWindow("Version", 10000);
    ASSERT_FALSE(version.empty());
    ASSERT_TRUE(waitSettled(version));
    const Geometry client = origin(version);
    // The whole window, with the frame the window manager put around it.
    std::vector<int> frame = s().cardinals(version, "_NET_FRAME_EXTENTS");
    std::vector<int> work = s().cardinals("root", "_NET_WORKAREA");
    ASSERT_EQ(frame.size(), 4u);
    ASSERT_GE(work.size(), 4u);
    const int left = client.x - frame[0], top = client.y - frame[2];
    const int width = client.width + frame[0] + frame[1], height = client.height + frame[2] + frame[3];
    EXPECT_NEAR(left + width / 2, work[0] + work[2] / 2, 4) << "left " << left << ", width " << width;
    EXPECT_NEAR(top + height / 2, work[1] + work[3] / 2, 4) << "top " << top << ", height " << height;
    EXPECT_FALSE(s().screenshot("version_centred").empty());
    EXPECT_TRUE(s().key(version, "alt+F4"));
    EXPECT_TRUE(waitVisibleWindows(1));
    closeAndExpectExit(window);
}

// Files given to later starts while the window reads a file are not lost: the last of them is
// shown once the run under way ends (here by Cancel). A drop by the user meanwhile is still
// ignored.
TEST_F(UserTest, AFileHandedOverWhileAFileIsReadIsShownWhenTheRunEnds) {
    std::string window = startWindow();
    ASSERT_FALSE(window.empty()) << s().lastStderr();
    ASSERT_TRUE(dropFile(window, media("large.mpg")));
    ASSERT_TRUE(kn::test::waitFor([&] { return busy(window); }, 5000));
    const std::string second = s().home() + "/second.mp4";
    fs::copy_file(media("clip.mp4"), second);
    for (const std::string& file : {media("clip.mp4"), second}) {
        pid_t later = s().startProgram({file});
        EXPECT_EQ(s().waitExit(later, 10000), std::optional<int>(0)) << file;
    }
    EXPECT_TRUE(busy(window)) << "the large file is still read";
    ASSERT_TRUE(click(window, kCancel));
    EXPECT_TRUE(waitFileName(window, "second.mp4"));
    EXPECT_TRUE(waitReady(window));
    closeAndExpectExit(window);
}

// The window carries the program's icon in every size it has, pixel for pixel (what the
// window manager shows in the title bar, the task bar and the window switcher).
TEST_F(UserTest, TheWindowCarriesTheProgramsIconInEverySize) {
    std::string window = startWindow({}, false);
    ASSERT_FALSE(window.empty()) << s().lastStderr();
    auto out = s().run({"xprop", "-id", window, "-f", "_NET_WM_ICON", "32c", " = $0+", "_NET_WM_ICON"});
    ASSERT_TRUE(out.has_value());
    std::vector<uint32_t> values;
    {
        size_t at = out->find('=');
        ASSERT_NE(at, std::string::npos) << *out;
        std::stringstream list(out->substr(at + 1));
        for (std::string item; std::getline(list, item, ',');)
            values.push_back(uint32_t(std::strtoul(item.c_str(), nullptr, 10)));
    }
    // The pictures one after another: width, height and the pixels (ARGB, straight alpha).
    std::map<int, std::vector<uint32_t>> pictures;
    for (size_t i = 0; i + 2 <= values.size();) {
        const size_t w = values[i], h = values[i + 1], n = w * h;
        ASSERT_EQ(w, h);
        ASSERT_LE(i + 2 + n, values.size());
        pictures[int(w)].assign(values.begin() + long(i + 2), values.begin() + long(i + 2 + n));
        i += 2 + n;
    }
    for (int size : {16, 32, 64}) {
        SCOPED_TRACE(size);
        ASSERT_EQ(pictures.count(size), 1u) << "no " << size << "-pixel picture";
        const std::string png = std::string(KN_ICON_DIR) + "/icon" + std::to_string(size) + ".png";
        auto raw = s().run({"convert", png, "-depth", "8", "rgba:-"});
        ASSERT_TRUE(raw.has_value());
        ASSERT_EQ(raw->size(), size_t(size * size * 4));
        int differing = 0;
        for (int i = 0; i < size * size; ++i) {
            const auto* p = reinterpret_cast<const unsigned char*>(raw->data()) + i * 4;
            const uint32_t got = pictures[size][size_t(i)];
            // The pictures have 16 bits a channel: each reader rounds them to 8 its own way,
            // and colours are kept multiplied by alpha on the way, so the fainter a pixel the
            // less exact its colour.
            const int alpha = int(got >> 24);
            if (std::abs(alpha - int(p[3])) > 1) {
                ++differing;
                continue;
            }
            if (alpha == 0) continue;
            const int tolerance = 2 + 255 / alpha;
            for (int c = 0; c < 3; ++c)
                if (std::abs(int((got >> (16 - 8 * c)) & 0xFF) - int(p[c])) > tolerance) {
                    ++differing;
                    break;
                }
        }
        EXPECT_EQ(differing, 0);
    }
    closeAndExpectExit(window);
}

// A folder of three clips named on the command line: the Files page lists them, a click on
// a column's title sorts by it (a second click reverses), and Alt+Left steps through the list
// as it is shown; the status bar says which file of how many is shown.
TEST_F(UserTest, AFolderOfClipsIsListedOnTheFilesPageSortedByAClickAndSteppedWithAltKeys) {
    const std::string folder = s().home() + "/clips";
    fs::create_directories(folder);
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4"})
        fs::copy_file(media("clip.mp4"), folder + "/" + name);
    std::string window = startWindow({folder}, false);
    ASSERT_FALSE(window.empty()) << s().lastStderr();
    ASSERT_TRUE(s().run({"xdotool", "windowsize", "--sync", window, std::to_string(kWidth), std::to_string(kHeight)}));
    ASSERT_TRUE(s().run({"xdotool", "windowmove", "--sync", window, "60", "40"}));
    ASSERT_TRUE(waitSettled(window));
    // The status bar: "Ready" and which file is shown, read without blanks and with the
    // reader's usual stand-ins for a one ("l", "I", "|").
    auto said = [&] {
        Geometry g = origin(window);
        std::string text = s().readText(g.x, g.y + g.height - kStatusHeight - 1, kStatusWidth, kStatusHeight);
        std::erase_if(text, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
        std::replace_if(text.begin(), text.end(), [](char c) { return c == 'l' || c == 'I' || c == '|'; }, '1');
        return text;
    };
    ASSERT_TRUE(kn::test::waitFor([&] { return said().find("1of3") != std::string::npos && !busy(window); }, 20000))
        << said();
    ASSERT_TRUE(waitFileName(window, "a.mp4"));

    const Geometry g = origin(window);
    const std::string summary = s().screenshot("files_summary");
    ASSERT_TRUE(click(window, kTabFiles));
    ASSERT_TRUE(waitChanged(summary, pageArea(g), "files_page")) << "the Files page did not show";
    // Twice on the file name's title: from c to a.
    ASSERT_TRUE(click(window, kFilesNameTitle));
    const std::string ascending = s().screenshot("files_sorted_up");
    ASSERT_TRUE(click(window, kFilesNameTitle));
    EXPECT_TRUE(waitChanged(ascending, Geometry{g.x + kFilesNameTitle.x - 20, g.y + kFilesNameTitle.y + 10, 200, 70},
                            "files_sorted_down"))
        << "the rows did not change places";
    // a is last now: one step back is b, the second of the list as shown.
    ASSERT_TRUE(s().key(window, "alt+Left"));
    EXPECT_TRUE(kn::test::waitFor([&] { return said().find("2of3") != std::string::npos; }, 10000)) << said();
    EXPECT_FALSE(s().screenshot("files_stepped").empty());
    ASSERT_TRUE(click(window, kTabSummary));
    EXPECT_TRUE(waitFileName(window, "b.mp4"));
    closeAndExpectExit(window);
}
