// A folder of 300 small clips dropped on the window until every file has been read and its
// row filled, against the command line reading the same folder with the same number of
// workers (measured side by side in one run); and what each file of the list adds to the
// resident memory over the empty window. The window runs in this process on the headless
// display, built as start-up builds it: the end of its run is the moment every row is filled.
#include "bench/app/Session.h"

#include <benchmark/benchmark.h>

#include "app/win/AppBase.h"
#include "app/win/AppWindow.h"
#include "app/win/CommandLine.h"
#include "core/thread/JobPool.h"
#include "gui/win/Table.h"
#include "gui/win/Window.h"
#include "lang/Localizer.h"
#include "platform/display/Display.h"
#include "platform/process/Process.h"
#include "platform/registry/Registry.h"
#include "video/Ffmpeg.h"
#include "video/gui/dialogs/kinoptic/Dialog.h"
#include "video/report/ReportOutput.h"

namespace {

using namespace kn::bench;
using InfoDialog = s::video::gui::dialogs::kinoptic::Dialog;

constexpr int kFiles = 300;

// 300 one-second clips in three containers (the same pictures and sound in each).
const std::string& folder() {
    static TempDir dir;
    static const std::string path = [] {
        if (dir.path().empty()) return std::string();
        const std::string clip = makeClip(dir.path(), 1);
        if (clip.empty()) return std::string();
        const std::string into = dir.path() + "/clips";
        fs::create_directories(into);
        const std::string ff = "ffmpeg -nostdin -hide_banner -loglevel error -y -i '" + clip + "' -c copy '";
        for (const char* ending : {"mkv", "mov"})
            if (std::system((ff + dir.path() + "/clip." + ending + "'").c_str()) != 0) return std::string();
        for (int i = 0; i < kFiles; ++i) {
            const char* ending = i % 3 == 0 ? "mp4" : i % 3 == 1 ? "mkv" : "mov";
            fs::copy_file(dir.path() + "/clip." + ending, into + "/clip " + std::to_string(1000 + i) + "." + ending);
        }
        return into;
    }();
    return path;
}

// "cli_ms": kinoptic-info -r with as many jobs on the same folder; "window_over_cli" the
// ratio of the two; "rss_per_file_KiB" the window's growth over the empty window per file of
// the list, after the last run, and "rss_steady_per_file_KiB" its growth from the end of the
// first run (FFmpeg and the workers warmed up) to the end of the last.
void BM_FolderToEveryRow(benchmark::State& state) {
    TempDir home;
    if (folder().empty() || home.path().empty() || !s::video::loadFfmpegLibraries()) {
        state.SkipWithError("no clips or no FFmpeg");
        return;
    }
    ::setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
    plat::registry::closeStore();
    if (!plat::display::useHeadless(1280, 1024)) {
        state.SkipWithError("no headless display");
        return;
    }
    s::video::report::setReportOutput(s::video::report::discardingOutput());
    s::video::setFfmpegLogQuiet(true);
    // As the program does: two allocator pools for all its threads.
    plat::process::limitAllocatorPools(2);
    const char* argv[] = {"kinoptic"};
    s::app::win::AppBase app(s::app::win::CommandLine(1, argv));
    app.langPack()->selectLanguage(u"English");
    s::app::win::AppWindow settings(app.store(), u"MainWindow", u"1.10", 650, 600, s::app::win::AppWindow::kClose,
                                    app.langPack());
    InfoDialog* dialog = s::thread::take<InfoDialog>();
    dialog->init(&settings, app.langPack(), app.store(), nullptr);
    if (!dialog->build()) {
        state.SkipWithError("the window was not built");
        dialog->release();
        return;
    }
    dialog->show();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long long empty = residentKiB(::getpid());
    const std::string jobs = std::to_string(s::thread::JobPool::defaultWorkers());
    const std::u16string wide(folder().begin(), folder().end());
    double cli = 0, window = 0;
    int runs = 0;
    long long first = 0;
    for (auto _ : state) {
        auto begin = Clock::now();
        const std::string command =
            std::string(KN_INFO_PROGRAM) + " -r --jobs " + jobs + " --csv '" + folder() + "' > /dev/null 2>&1";
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("kinoptic-info failed");
            break;
        }
        cli += std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        const int32_t ended = dialog->runsEnded();
        begin = Clock::now();
        if (!dialog->postDrop({wide})) {
            state.SkipWithError("the drop was not taken");
            break;
        }
        while (dialog->runsEnded() == ended && Clock::now() - begin < std::chrono::seconds(60))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        if (dialog->runsEnded() == ended || !dialog->getFilesTable() || dialog->getFilesTable()->getRowCount() != kFiles ||
            dialog->records().size() != size_t(kFiles)) {
            state.SkipWithError("the rows were not all filled within 60 s");
            break;
        }
        window += ms;
        if (++runs == 1) first = residentKiB(::getpid());
        state.SetIterationTime(ms / 1000.0);
    }
    if (runs > 0) {
        state.counters["cli_ms"] = cli / runs;
        state.counters["window_over_cli"] = window / cli;
        const long long last = residentKiB(::getpid());
        state.counters["rss_per_file_KiB"] = double(last - empty) / kFiles;
        state.counters["rss_steady_per_file_KiB"] = double(last - first) / kFiles;
    }
    dialog->getWindow()->close();
    // A worker that never stopped may still touch the dialog: it is left alone then.
    if (dialog->waitUntilClosed(5000)) dialog->release();
}
BENCHMARK(BM_FolderToEveryRow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
