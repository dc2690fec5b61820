#include "app/win/Startup.h"

#include "app/win/AppBase.h"
#include "app/win/AppWindow.h"
#include "app/win/CommandLine.h"
#include "app/win/MainWindowPlaceholder.h"
#include "gui/win/Window.h"
#include "lang/TextIds.h"
#include "platform/controls/MessageBox.h"
#include "platform/display/Display.h"
#include "platform/shell/SingleInstance.h"
#include "platform/window/Window.h"
#include "video/Ffmpeg.h"

#include <atomic>
#include <cstdio>

#ifndef KN_VERSION
#define KN_VERSION "0.0.0"
#endif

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

void showBindMessage(const char16_t* text) {
    plat::controls::messageBox(nullptr, text, nullptr, plat::MB_OK | plat::MB_ICONERROR);
}

void printUsage() {
    std::printf("Usage: kinoptic [FILE]\n"
                "Shows what is inside a video or audio file. A running Kinoptic takes the file\n"
                "and comes to the front; otherwise the window opens with it.\n\n"
                "  --help     show this help and exit\n"
                "  --version  show the version and exit\n");
}

} // namespace

bool Startup::loadFfmpeg() {
    video::setBindMessageSink(&showBindMessage);
    bool loaded = video::loadFfmpegLibraries();
    video::setBindMessageSink(nullptr);
    return loaded;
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

    // Nothing can be shown without a display: say so instead of running unseen.
    if (!plat::display::current()) {
        std::fprintf(stderr, "kinoptic: no display available (is DISPLAY set to a running X server?)\n");
        return 1;
    }

    AppBase app(commandLine);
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

    // A later start hands its files and the raise request to the instance that runs.
    std::atomic<gui::win::Window*> mainWindow{nullptr};
    addPendingFiles(commandLine.files());
    plat::shell::SingleInstance instance;
    auto role = instance.start(commandLine.files(), [&mainWindow](const std::vector<std::string>& paths) {
        // Before the window exists the files wait for it; from then on it takes them as a
        // drop and comes to the front.
        if (gui::win::Window* window = mainWindow.load())
            window->onSecondInstance(paths);
        else
            addPendingFiles(paths);
    });
    if (role == plat::shell::SingleInstance::Role::HandedOver) return 0;

    bool ffmpeg = loadFfmpeg();

    // The listener ends before the window goes: a later start then runs on its own.
    int status = MainWindowPlaceholder::run(settings, mainWindow, [&instance] { instance.stop(); });

    instance.stop();
    if (ffmpeg) video::unloadFfmpegLibraries();
    return status;
}

} // namespace s::app::win
