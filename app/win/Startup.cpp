#include "app/win/Startup.h"

#include "app/win/AppBase.h"
#include "app/win/AppWindow.h"
#include "app/win/CommandLine.h"
#include "gui/win/Window.h"
#include "lang/Localizer.h"
#include "lang/TextIds.h"
#include "platform/controls/MessageBox.h"
#include "platform/display/Display.h"
#include "platform/loader/UxTheme.h"
#include "platform/process/Process.h"
#include "platform/shell/SingleInstance.h"
#include "platform/text/Text.h"
#include "platform/thread/Thread.h"
#include "platform/window/Window.h"
#include "video/Ffmpeg.h"
#include "video/gui/dialogs/kinoptic/Dialog.h"
#include "video/report/ReportOutput.h"

#include "KinopticVersion.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <system_error>

namespace s::app::win {

namespace {

std::mutex& pendingMutex() {
    static std::mutex m;
    return m;
}
std::vector<std::string>& pending() {
    static std::vector<std::string> files;
    return files;
}

// The probe set for the main window, with its argument; null: the program's own.
struct ProbeChoice {
    text::ProbeFn probe = nullptr;
    void* user = nullptr;
};
ProbeChoice& probeChoice() {
    static ProbeChoice choice;
    return choice;
}

void showBindMessage(const char16_t* text) {
    plat::controls::messageBox(nullptr, text, nullptr, plat::MB_OK | plat::MB_ICONERROR);
}

// KINOPTIC_DEBUG=1 lets FFmpeg's log through to standard error.
bool debugWanted() {
    const char* v = std::getenv("KINOPTIC_DEBUG");
    return v && v[0] == '1' && v[1] == 0;
}

// Benchmarks ask the program to end once the window has been painted completely.
bool quitAfterPaint() {
    const char* v = std::getenv("KINOPTIC_QUIT_AFTER_PAINT");
    return v && *v == '1';
}

// Waits (10 s at most) until the window's thread has nothing left to paint.
void waitForFirstPaint(plat::window::Hwnd hwnd) {
    uint64_t end = plat::thread::tickMs64() + 10000;
    plat::Rect dirty;
    do {
        plat::window::sendMessage(hwnd, plat::WM_NULL, 0, 0);
        if (!plat::window::getUpdateRect(hwnd, &dirty, false)) return;
        plat::thread::sleepMs(1);
    } while (plat::thread::tickMs64() < end);
}

std::vector<std::u16string> toFileNames(const std::vector<std::string>& paths) {
    std::vector<std::u16string> names;
    names.reserve(paths.size());
    for (const std::string& p : paths)
        names.push_back(plat::text::fileNameFromUtf8(p.data(), p.size()));
    return names;
}

void printUsage() {
    std::printf("Usage: kinoptic [FILE]\n"
                "Shows what is inside a video or audio file. A running Kinoptic takes the file\n"
                "and comes to the front; otherwise the window opens with it.\n\n"
                "  --help     show this help and exit\n"
                "  --version  show the version and exit\n\n"
                "With KINOPTIC_DEBUG=1 in the environment, FFmpeg's log of every file it opens\n"
                "goes to standard error.\n");
}

} // namespace

bool Startup::loadFfmpeg() {
    // The sink stays: the window closes the libraries between runs, and a library that cannot
    // be opened again when the next run needs it is said the same way.
    video::setBindMessageSink(&showBindMessage);
    // The window only probes files: the three libraries the probe calls start several times
    // faster and take a fraction of the memory of all seven (the device and filter libraries
    // pull in more than a hundred further libraries).
    return video::loadFfmpegForProbe();
}

std::vector<std::string> Startup::takePendingFiles() {
    std::lock_guard<std::mutex> lock(pendingMutex());
    std::vector<std::string> files;
    files.swap(pending());
    return files;
}

void Startup::addPendingFiles(const std::vector<std::string>& files) {
    std::lock_guard<std::mutex> lock(pendingMutex());
    pending().insert(pending().end(), files.begin(), files.end());
}

void Startup::setProbe(text::ProbeFn probe, void* user) {
    probeChoice() = ProbeChoice{probe, user};
}

bool Startup::handFilesToWindow(video::gui::dialogs::kinoptic::Dialog* dialog,
                                const std::vector<std::string>& files) {
    if (files.empty()) return true;
    if (dialog && dialog->postDrop(toFileNames(files))) return true;
    // The window is there but cannot take a drop: say which files it will not show, rather
    // than leave the user waiting for them.
    for (const std::string& file : files)
        std::fprintf(stderr, "kinoptic: the window could not take '%s'\n", file.c_str());
    return false;
}

int Startup::run(int argc, const char* const* argv) {
    CommandLine commandLine(argc, argv);
    if (commandLine.hasOption("--help") || commandLine.hasOption("-h")) {
        printUsage();
        return 0;
    }
    if (commandLine.hasOption("--version")) {
        std::printf("kinoptic %s\n", KN_VERSION);
        return 0;
    }
    for (const std::string& option : commandLine.options())
        std::fprintf(stderr, "kinoptic: ignoring unknown option '%s'\n", option.c_str());

    // The language pack is read while the display is opened: the two do not wait for each
    // other.
    std::future<lang::Localizer*> langPack;
    try {
        langPack = std::async(std::launch::async, [] { return lang::Localizer::loadFromResource(); });
    } catch (const std::system_error&) {
        // No thread to be had: the settings read the pack themselves.
    }
    auto takeLangPack = [&langPack]() -> lang::Localizer* { return langPack.valid() ? langPack.get() : nullptr; };
    // Fontconfig's configuration files and font list are read on another thread meanwhile: the
    // window's first text would otherwise wait for them.
    std::future<void> fonts;
    try {
        fonts = std::async(std::launch::async, [] { plat::loader::uxtheme::prepareFonts(); });
    } catch (const std::system_error&) {
        // No thread to be had: the first text reads them.
    }

    // Nothing can be shown without a display: say so instead of running unseen.
    if (!plat::display::current()) {
        std::fprintf(stderr, "kinoptic: no display available (is DISPLAY set to a running X server?)\n");
        if (lang::Localizer* pack = takeLangPack()) pack->release();
        return 1;
    }

    // What the probe writes for a log (its report, and FFmpeg's dump of every file) is not
    // for the user of a window: started from a terminal, it would fill the terminal. The
    // report is still written, to a stream that keeps nothing. Messages that end the program
    // keep going to standard error.
    video::report::setReportOutput(video::report::discardingOutput());
    // The window program's threads allocate little at a time: two allocator pools serve them
    // all, instead of one per thread whose freed pages stay with the process.
    plat::process::limitAllocatorPools(2);
    video::setFfmpegLogQuiet(!debugWanted());

    AppBase app(commandLine, takeLangPack());
    AppWindow settings(app.store(), u"MainWindow", app.text(lang::ids::kProductVersion).c_str(), 650, 600,
                       AppWindow::kClose, app.langPack());

    if (!AppBase::isSupported(AppBase::systemVersion())) {
        plat::controls::messageBox(
            nullptr,
            u"This Operating System is currently not supported by this Application. We are "
            u"sorry for the inconvenience.",
            nullptr, plat::MB_OK | plat::MB_ICONINFORMATION);
        return 1;
    }

    if (commandLine.count() == 0) app.handleInstallerHandOff();

    // A later start hands its files and the raise request to the instance that runs: to
    // the window once it is up, else they wait with those of the command line. The pending
    // list's lock also covers publishing the window, so no file slips between the two.
    std::atomic<video::gui::dialogs::kinoptic::Dialog*> mainWindow{nullptr};
    addPendingFiles(commandLine.files());
    plat::shell::SingleInstance instance;
    auto role = instance.start(commandLine.files(), [&mainWindow](const std::vector<std::string>& paths) {
        std::lock_guard<std::mutex> lock(pendingMutex());
        if (video::gui::dialogs::kinoptic::Dialog* window = mainWindow.load())
            window->handOver(toFileNames(paths));
        else
            pending().insert(pending().end(), paths.begin(), paths.end());
    });
    if (role == plat::shell::SingleInstance::Role::HandedOver) return 0;

    // FFmpeg's libraries open on a thread of their own while the window is built: a probe
    // asked for before they are ready waits for them, and a failed load still shows its
    // message boxes.
    // A while after a run they are closed: FFmpeg and the libraries it pulls in are most of what
    // the idle window would hold. The next run opens them again; runs that follow each other
    // closely find them open.
    video::setFfmpegReleasedWhenIdle(true, video::kFfmpegIdleCloseMs);
    std::future<bool> ffmpegLoad = video::startFfmpegLoad(&Startup::loadFfmpeg);

    auto* dialog = thread::take<video::gui::dialogs::kinoptic::Dialog>();
    if (!dialog) {
        if (ffmpegLoad.get()) video::unloadFfmpegLibraries();
        return 1;
    }
    dialog->init(&settings, app.langPack(), app.store(), nullptr);
    if (probeChoice().probe) dialog->setProbe(probeChoice().probe, probeChoice().user);
    if (!dialog->build()) {
        dialog->release();
        instance.stop();
        if (ffmpegLoad.get()) video::unloadFfmpegLibraries();
        return 1;
    }
    dialog->show();
    std::vector<std::string> files;
    {
        std::lock_guard<std::mutex> lock(pendingMutex());
        mainWindow.store(dialog);
        files.swap(pending());
    }
    // Files named on the command line go the way of a drop. Those the window cannot take are
    // named on standard error; the window stays, for files dropped on it.
    (void)handFilesToWindow(dialog, files);
    if (quitAfterPaint()) {
        waitForFirstPaint(dialog->getWindow()->handle());
        dialog->getWindow()->close();
    }
    bool stopped = dialog->waitUntilClosed();

    // The listener ends before the window goes: a later start then runs on its own.
    {
        std::lock_guard<std::mutex> lock(pendingMutex());
        mainWindow.store(nullptr);
    }
    instance.stop();
    if (!stopped) {
        // The worker is still inside a probe: neither the dialog nor the libraries it uses
        // can go. The process ends without them, and its status says it did not end well.
        std::fprintf(stderr, "kinoptic: the file being read did not let go; ending without cleanup\n");
        app.saveSettings();
        std::fflush(nullptr);
        (void)plat::display::finish(); // the process ends without cleanup whatever it answers
        std::_Exit(kWorkerDidNotStop);
    }
    dialog->release();
    if (ffmpegLoad.get()) video::unloadFfmpegLibraries();
    // The window's connection to the display may still be closing on a thread of its own.
    if (!plat::display::finish())
        std::fprintf(stderr, "kinoptic: the connection to the display did not close in time\n");
    // A display that went away ended the program: the status says so, as other programs' do.
    return plat::display::lost() ? 1 : 0;
}

} // namespace s::app::win
