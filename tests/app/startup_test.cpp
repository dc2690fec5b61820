// Start-up pieces of the window program: the command line, the main window's remembered
// settings, the supported-system rule and the page an installation asks for.
#include "app/win/AppBase.h"
#include "app/win/AppWindow.h"
#include "app/win/CommandLine.h"
#include "app/win/Startup.h"
#include "lang/Localizer.h"
#include "platform/display/Display.h"
#include "platform/registry/Registry.h"
#include "platform/window/Window.h"
#include "settings/reg/MappedData.h"
#include "tests/support/XClients.h"
#include "video/gui/dialogs/kinoptic/Dialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using s::app::win::AppBase;
using s::app::win::AppWindow;
using s::app::win::CommandLine;
using s::app::win::Startup;

namespace {

namespace fs = std::filesystem;

// Settings path every test opens its store at, so the windows and the app read what the tests
// wrote.
constexpr const char16_t* kRoot = u"Software\\Quilvane\\Quilvane Kinoptic\\SaveData";

// Each test gets its own settings database.
class SettingsTest : public ::testing::Test {
  protected:
    // XDG_CONFIG_HOME points at a fresh folder, and any open store is closed, so the next open
    // starts an empty database there. A 1280 x 1024 headless display lets window code run without
    // a screen.
    void SetUp() override {
        char tmpl[] = "/tmp/kn_startup_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        home_ = tmpl;
        setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
        plat::registry::closeStore();
        ASSERT_NE(plat::display::useHeadless(1280, 1024), nullptr);
    }
    void TearDown() override {
        // Closed before the folder is removed, so nothing still holds the database.
        plat::registry::closeStore();
        fs::remove_all(home_);
    }
    std::string home_;
};

// What an installation leaves when it asks for the product page: a "Silent" value in the
// program's key, whose path is returned.
std::u16string askForTheProductPage(const AppBase& app) {
    // The program's key is named by the app's text 300000. The test that reads it back opens the
    // same path.
    const std::u16string key = u"Software\\Quilvane\\" + app.text(300000);
    auto* installer = s::reg::MappedData::open(key.c_str());
    installer->setUInt32(u"", u"Silent", 1);
    installer->release();
    return key;
}

TEST(CommandLine, OptionsAndFilesKeepTheirOrder) {
    const std::string cwd = fs::current_path().string();
    struct Case {
        const char* what;
        std::vector<const char*> args;
        std::vector<std::string> options;
        std::vector<std::string> files;
    };
    // Arguments beginning with '-' are options until a '--'. After it, and for a lone '-', each
    // argument is a file. Relative paths are joined to the current folder, empty arguments are
    // dropped, and non-UTF-8 bytes are kept.
    const Case cases[] = {
        {"nothing", {}, {}, {}},
        {"an absolute path is a file, not an option", {"/media/clip.mkv"}, {}, {"/media/clip.mkv"}},
        {"a relative path is made absolute", {"clip.mkv"}, {}, {cwd + "/clip.mkv"}},
        {"options are kept as given", {"-x", "--help", "/a", "b/c"}, {"-x", "--help"}, {"/a", cwd + "/b/c"}},
        {"a lone dash is a file", {"-"}, {}, {cwd + "/-"}},
        {"after -- every argument is a file",
         {"-v", "--", "-name.mp4", "--"},
         {"-v"},
         {cwd + "/-name.mp4", cwd + "/--"}},
        {"an empty argument is no file", {""}, {}, {}},
        {"bytes that are not UTF-8 stay as they are", {"/tmp/\xff\xfe.avi"}, {}, {"/tmp/\xff\xfe.avi"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<const char*> argv{"kinoptic"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        CommandLine line(static_cast<int>(argv.size()), argv.data());
        // count and get cover every raw argument after argv[0], '--' included. get at count, one
        // past the end, returns an empty string.
        EXPECT_EQ(line.count(), static_cast<int32_t>(c.args.size()));
        for (size_t i = 0; i < c.args.size(); ++i)
            EXPECT_EQ(line.get(static_cast<int32_t>(i)), c.args[i]);
        EXPECT_EQ(line.get(line.count()), "");
        EXPECT_EQ(line.options(), c.options);
        EXPECT_EQ(line.files(), c.files);
    }
}

TEST(SupportedSystem, NtFromFiveOneOn) {
    struct Case {
        AppBase::SystemVersion version;
        bool supported;
    };
    // Only the NT flag counts. 5.1, 5.2, 6.0 and 10.0 pass. 5.0, 5.3 and 4.9 fail, and 10.0
    // without the flag is refused.
    const Case cases[] = {
        {{true, 5, 0}, false}, {{true, 5, 1}, true},  {{true, 5, 2}, true},    {{true, 5, 3}, false},
        {{true, 6, 0}, true},  {{true, 10, 0}, true}, {{false, 10, 0}, false}, {{true, 4, 9}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.version.major) + "." + std::to_string(c.version.minor));
        EXPECT_EQ(AppBase::isSupported(c.version), c.supported);
    }
    // The version of the system running the tests must pass too.
    EXPECT_TRUE(AppBase::isSupported(AppBase::systemVersion()));
}

TEST_F(SettingsTest, StoredSizeIsUsableFromTenToTheVirtualScreen) {
    // The headless screen is 1280 x 1024.
    struct Case {
        std::optional<int32_t> width, height;
        bool widthUsable, heightUsable;
    };
    // Each dimension is judged on its own, usable from 10 up to the screen's 1280 or 1024: 9 and
    // 1281 fail, a negative width fails, and 800 x 2000 keeps the width but not the height. The
    // getters still return the stored value, or 650 x 600 when nothing is stored.
    const Case cases[] = {
        {std::nullopt, std::nullopt, true, true}, // the defaults 650 x 600
        {5, 9, false, false},
        {10, 10, true, true},
        {1280, 1024, true, true},
        {1281, 1025, false, false},
        {-700, 0, false, false},
        {800, 2000, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width.value_or(-1)) + " x " + std::to_string(c.height.value_or(-1)));
        auto* store = s::reg::MappedData::open(kRoot);
        ASSERT_NE(store, nullptr);
        AppWindow window(store, u"MainWindow", u"1.10");
        // All rows share one store, so what the previous row stored is cleared first.
        window.removeBounds();
        if (c.width) window.setWidth(*c.width);
        if (c.height) window.setHeight(*c.height);
        EXPECT_EQ(window.isStoredWidthUsable(), c.widthUsable);
        EXPECT_EQ(window.isStoredHeightUsable(), c.heightUsable);
        EXPECT_EQ(window.getWidth(), c.width.value_or(650));
        EXPECT_EQ(window.getHeight(), c.height.value_or(600));
        store->release();
    }
}

TEST_F(SettingsTest, BoundsAndViewOptionsSurviveANewStore) {
    {
        auto* store = s::reg::MappedData::open(kRoot);
        AppWindow window(store, u"MainWindow", u"1.10");
        EXPECT_FALSE(window.hasStoredBounds());
        // What the toolkit's window reads: nothing stored yet.
        int32_t value = 0;
        // Read through the toolkit's interface: with nothing stored, each getter returns false and
        // the defaults come from separate calls.
        const s::gui::IWindowSettings& settings = window;
        EXPECT_FALSE(settings.getX(&value) || settings.getY(&value) || settings.getWidth(&value) ||
                     settings.getHeight(&value));
        EXPECT_EQ(settings.defaultWidth(), 650);
        EXPECT_EQ(settings.defaultHeight(), 600);
        EXPECT_TRUE(window.getEasyDrag());
        EXPECT_FALSE(window.getMaximized());
        EXPECT_TRUE(window.getKeepOnTop());
        EXPECT_TRUE(window.isMiddleClickClose());
        // A negative x is kept as given, as the reads below show.
        window.setBounds(-20, 40, 700, 500);
        window.setKeepOnTop(false);
        window.setMaximized(true);
        // Given in lowercase; the check of OnMClick below finds it stored as Iconize.
        window.setMiddleClickAction(u"iconize");
        store->release();
    }
    plat::registry::closeStore();
    auto* store = s::reg::MappedData::open(kRoot);
    AppWindow window(store, u"MainWindow", u"1.10");
    EXPECT_TRUE(window.hasStoredBounds());
    int32_t x = 0, height = 0;
    const s::gui::IWindowSettings& settings = window;
    EXPECT_TRUE(settings.getX(&x) && settings.getHeight(&height));
    EXPECT_EQ(x, -20);
    EXPECT_EQ(height, 500);
    EXPECT_TRUE(settings.isMaximized());
    EXPECT_EQ(window.getX(), -20);
    EXPECT_EQ(window.getY(), 40);
    EXPECT_EQ(window.getWidth(), 700);
    EXPECT_EQ(window.getHeight(), 500);
    EXPECT_FALSE(window.getKeepOnTop());
    EXPECT_TRUE(window.getMaximized());
    EXPECT_TRUE(window.isMiddleClickIconize());
    EXPECT_EQ(std::u16string(store->getString(u"MainWindow\\View", u"OnMClick", u"")), u"Iconize");
    // The version passed to the constructor is stored under the window's Version subkey.
    EXPECT_EQ(std::u16string(store->getString(u"MainWindow\\Version", u"", u"")), u"1.10");
    // Removing the bounds clears width and height as well as the position.
    window.removeBounds();
    EXPECT_FALSE(window.hasStoredBounds());
    EXPECT_FALSE(window.hasWidth());
    EXPECT_FALSE(window.hasHeight());
    store->release();
}

TEST_F(SettingsTest, MiddleClickActionReadsAsOneOfThree) {
    struct Case {
        const char16_t* stored;
        const char16_t* reads;
    };
    // Matching ignores case but not spaces, so 'close ' fails. Empty, Minimize and anything else
    // read as kDoNothing.
    const Case cases[] = {
        {u"Close", AppWindow::kClose},         {u"iconize", AppWindow::kIconize},
        {u"CLOSE", AppWindow::kClose},         {u"close ", AppWindow::kDoNothing},
        {u"", AppWindow::kDoNothing},          {u"Minimize", AppWindow::kDoNothing},
        {u"DoNothing", AppWindow::kDoNothing},
    };
    auto* store = s::reg::MappedData::open(kRoot);
    for (const Case& c : cases) {
        store->setString(u"MainWindow\\View", u"OnMClick", c.stored);
        // A new window per row rereads the value just stored. No version is given here.
        AppWindow window(store, u"MainWindow", nullptr);
        EXPECT_EQ(window.getMiddleClickAction(), c.reads);
        // Both predicates must agree with getMiddleClickAction for every row.
        EXPECT_EQ(window.isMiddleClickClose(), c.reads == AppWindow::kClose);
        EXPECT_EQ(window.isMiddleClickIconize(), c.reads == AppWindow::kIconize);
    }
    store->release();
}

TEST_F(SettingsTest, InstallerRequestOpensTheProductPageOnce) {
    const char* argv[] = {"kinoptic"};
    AppBase app(CommandLine(1, argv));
    const std::u16string key = askForTheProductPage(app);

    std::vector<std::u16string> opened;
    app.setPageOpener([&](const std::u16string& url) { opened.push_back(url); });
    // The second call returns false because the first removed the Silent value, so the page opens
    // only once.
    EXPECT_TRUE(app.handleInstallerHandOff());
    EXPECT_FALSE(app.handleInstallerHandOff());
    ASSERT_EQ(opened.size(), 1u);
    // The opener receives the app's text 500003 as the address.
    EXPECT_EQ(opened[0], app.text(500003));
    EXPECT_FALSE(opened[0].empty());
    auto* installer = s::reg::MappedData::open(key.c_str());
    EXPECT_FALSE(installer->valueExists(u"", u"Silent"));
    installer->release();
}

TEST_F(SettingsTest, APackReadBeforehandIsTakenAndChosenFromAsAnyOther) {
    // The window program reads the pack on another thread while the display opens.
    auto* store = s::reg::MappedData::open(kRoot);
    // German is stored before the pack is loaded, so the language must be chosen from the pack
    // handed in.
    store->setString(u"Language", u"", u"German");
    store->release();
    // The pack is loaded on another thread, then given to AppBase, which must keep that very pack.
    s::lang::Localizer* pack = std::async(std::launch::async, [] {
                                   return s::lang::Localizer::loadFromResource();
                               }).get();
    ASSERT_NE(pack, nullptr);
    const char* argv[] = {"kinoptic"};
    AppBase app(CommandLine(1, argv), pack);
    EXPECT_EQ(app.langPack(), pack);
    EXPECT_EQ(app.language(), u"German");
}

TEST_F(SettingsTest, StartRecordsVersionAndWritesBackAnUnknownLanguage) {
    auto* store = s::reg::MappedData::open(kRoot);
    // A language no pack offers. The app falls back to English and writes that choice back.
    store->setString(u"Language", u"", u"Klingon");
    store->release();
    const char* argv[] = {"kinoptic"};
    {
        AppBase app(CommandLine(1, argv));
        EXPECT_EQ(app.language(), u"English");
    }
    // Reopened from disk, so the checks see what start-up wrote.
    plat::registry::closeStore();
    store = s::reg::MappedData::open(kRoot);
    EXPECT_EQ(std::u16string(store->getString(u"Language", u"", u"")), u"English");
    // Start-up also records a version value.
    EXPECT_FALSE(std::u16string(store->getString(u"Version", u"", u"")).empty());
    store->release();
}

// The processes whose parent is this one, running or ended and not yet reaped.
std::vector<pid_t> children() {
    std::vector<pid_t> found;
    // Entries of /proc that are not processes have no stat file, so the getline fails and they are
    // skipped.
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string text;
        if (!std::getline(stat, text)) continue;
        // pid (name) state ppid ...: the name may hold spaces, so read after its ')'.
        size_t close = text.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        long parent = 0;
        // Skips spaces, then reads the state letter and the parent pid. An ended child that was
        // not reaped still names this process as its parent, so it is found too.
        if (std::sscanf(text.c_str() + close + 1, " %c %ld", &state, &parent) == 2 && parent == getpid())
            found.push_back(static_cast<pid_t>(std::stol(entry.path().filename().string())));
    }
    return found;
}

// The page an installation asks for goes to the desktop's handler: without the program's
// descriptors, and reaped once it has ended.
TEST_F(SettingsTest, TheInstallersPageGoesToTheDesktopsHandlerOnItsOwn) {
    const std::string bin = home_ + "/bin", record = home_ + "/record";
    fs::create_directories(bin);
    // A descriptor without close-on-exec, as a careless library might leave one.
    int inherited = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(inherited, 3);
    // The fake handler writes its argument, and the word leaked if the inherited descriptor is
    // open in it, to a temporary file. It then renames that file into place, so the test never
    // reads half a record.
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\n{ echo \"$1\"; if [ -e /proc/$$/fd/" << inherited
                                     << " ]; then echo leaked; fi; } > '" << record << ".tmp'\nmv '" << record
                                     << ".tmp' '" << record << "'\n";
    fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    const std::string oldPath = path ? path : "/usr/bin:/bin";
    // Put first in PATH, so this handler is found before any real one.
    setenv("PATH", (bin + ":" + oldPath).c_str(), 1);

    const char* argv[] = {"kinoptic"};
    AppBase app(CommandLine(1, argv));
    askForTheProductPage(app);
    EXPECT_TRUE(app.handleInstallerHandOff());

    EXPECT_TRUE(kn::test::eventually([&] { return fs::exists(record); })) << "the handler never ran";
    std::ifstream in(record);
    std::string page, leak;
    std::getline(in, page);
    std::getline(in, leak);
    EXPECT_EQ(page, "https://www.quilvane.example/kinoptic/");
    // An empty second line means the descriptor was closed before the handler ran.
    EXPECT_EQ(leak, "") << "the handler inherited a descriptor of the program";
    // An ended handler must not stay as an unreaped child, so the program has to wait for it.
    EXPECT_TRUE(kn::test::eventually([] { return children().empty(); })) << "the ended handler was not reaped";
    // The environment is restored by hand, as SetUp and TearDown leave PATH alone.
    setenv("PATH", oldPath.c_str(), 1);
    ::close(inherited);
}

// Files named on the command line that the window cannot take are said, not lost in silence.
TEST_F(SettingsTest, CommandLineFilesTheWindowCannotTakeAreNamedOnStandardError) {
    auto* dialog = s::thread::take<s::video::gui::dialogs::kinoptic::Dialog>();
    ASSERT_NE(dialog, nullptr);
    // An empty list is nothing to hand over and counts as success, even on a dialog that was never
    // built.
    EXPECT_TRUE(Startup::handFilesToWindow(dialog, {})) << "nothing to hand over";
    // Never built: the dialog has no window to take a drop.
    ::testing::internal::CaptureStderr();
    // Each refused file is named in quotes on standard error.
    EXPECT_FALSE(Startup::handFilesToWindow(dialog, {"/media/one.mkv", "/media/two.mp4"}));
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("'/media/one.mkv'"), std::string::npos) << err;
    EXPECT_NE(err.find("'/media/two.mp4'"), std::string::npos) << err;
    dialog->release();
}

// The probe of the test below: it asks the main window (the one in front) to close, as a user
// would, then never returns, whatever the window asks of it.
s::video::Kinoptic* closeAndHold(const char16_t*, void*) {
    // Matches the probe signature setProbe takes; no record is ever returned.
    EXPECT_TRUE(plat::window::postMessage(plat::window::getForegroundWindow(), plat::WM_CLOSE, 0, 0));
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

// The whole program on `file`, with that probe; ends the process with the run's status.
void runOnAFileThatHolds(const std::string& file) {
    // Installed before run, so the file named on the command line is read through closeAndHold.
    Startup::setProbe(&closeAndHold, nullptr);
    const char* argv[] = {"kinoptic", file.c_str()};
    // std::exit turns run's result into the process status that EXPECT_EXIT checks.
    std::exit(Startup::run(2, argv));
}

// A file whose probe does not stop when the window closes: the program ends all the same, and
// its status says it did not end well.
TEST_F(SettingsTest, AWorkerThatDoesNotStopAtCloseEndsTheProgramWithAFailure) {
    // The threadsafe style runs the test binary again for the death test instead of forking a
    // process that already has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string file = home_ + "/clip.mkv";
    std::ofstream(file) << "x";
    setenv("XDG_RUNTIME_DIR", home_.c_str(), 1);
    // The status must be kWorkerDidNotStop, and standard error must say the file did not let go.
    EXPECT_EXIT(runOnAFileThatHolds(file), ::testing::ExitedWithCode(Startup::kWorkerDidNotStop),
                "the file being read did not let go");
}

} // namespace
