#pragma once
// The program from start to end: the checks that can end it before a window shows, the
// hand-over to an instance that already runs, the FFmpeg load, the main window, and the
// shutdown in reverse order.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace s::app::win {

class Startup {
  public:
    // The whole run; returns the exit status.
    static int run(int argc, const char* const* argv);

    // Loads and binds the FFmpeg libraries the probe calls; every library or function that is
    // missing is reported in a message box. True when all of them were found.
    static bool loadFfmpeg();

    // The files to show, in the order they came: from the command line, then from later
    // starts. The main window takes them as dropped files.
    static std::vector<std::string> takePendingFiles();
    static void addPendingFiles(const std::vector<std::string>& files);
};

} // namespace s::app::win
