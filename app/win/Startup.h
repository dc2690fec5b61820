#pragma once
// The program from start to end: the checks that can end it before a window shows, the
// hand-over to an instance that already runs, the FFmpeg load, the main window, and the
// shutdown in reverse order.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "app/text/InformationText.h"

namespace s::video::gui::dialogs::kinoptic {
class Dialog;
}

namespace s::app::win {

class Startup {
  public:
    // The exit status of a run whose main window closed while its worker was still inside a
    // file and did not stop within its bound: the program ends without its cleanup.
    static constexpr int kWorkerDidNotStop = 1;

    // The whole run; returns the exit status (or ends the process with kWorkerDidNotStop).
    static int run(int argc, const char* const* argv);

    // The probe the main window runs for each file; null (the default) is the program's own.
    // Tests give one that holds, to see how a run ends when its worker does not stop.
    static void setProbe(text::ProbeFn probe, void* user);

    // Hands the files named on the command line to the main window as a drop. When the window
    // cannot take them (it has no native window, or its thread has ended), each file is named
    // on standard error and false is returned.
    [[nodiscard]] static bool handFilesToWindow(video::gui::dialogs::kinoptic::Dialog* dialog,
                                  const std::vector<std::string>& files);

    // Loads and binds the FFmpeg libraries the probe calls; every library or function that is
    // missing is reported in a message box, and so it is when the libraries are opened again
    // after the window closed them between runs. True when all of them were found.
    static bool loadFfmpeg();

    // The files to show, in the order they came: from the command line, then from later
    // starts. The main window takes them as dropped files.
    static std::vector<std::string> takePendingFiles();
    static void addPendingFiles(const std::vector<std::string>& files);
};

} // namespace s::app::win
