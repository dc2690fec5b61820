// A folder of 300 small clips dropped on the window until every file has been read and its
// row filled, against the command line reading the same folder with the same number of
// workers (measured side by side in one run); and what each file of the list adds to the
// resident memory over the empty window. The window runs in this process on the headless
// display, built as start-up builds it: the end of its run is the moment every row is filled.
//
// What a file costs is told apart from what the first reading costs once (the pages of
// FFmpeg's code and tables, the Files page itself): a list of 30 of the same files is read
// first, and the growth from it to the list of 300 is divided by the 270 files more.
#include "bench/app/Session.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <map>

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
constexpr int kFewFiles = 30;

// The folder of `count` of the clips (made once per count): one-second clips in three
// containers (the same pictures and sound in each).
const std::string& folder(int count = kFiles) {
    static TempDir dir;
    static const bool made = [] {
        if (dir.path().empty() || makeClip(dir.path(), 1).empty()) return false;
        const std::string ff =
            "ffmpeg -nostdin -hide_banner -loglevel error -y -i '" + dir.path() + "/clip.mp4' -c copy '";
        for (const char* ending : {"mkv", "mov"})
            if (std::system((ff + dir.path() + "/clip." + ending + "'").c_str()) != 0) return false;
        return true;
    }();
    static std::map<int, std::string> paths;
    std::string& path = paths[count];
    if (path.empty() && made) {
        const std::string into = dir.path() + "/clips" + std::to_string(count);
        fs::create_directories(into);
        for (int i = 0; i < count; ++i) {
            const char* ending = i % 3 == 0 ? "mp4" : i % 3 == 1 ? "mkv" : "mov";
            fs::copy_file(dir.path() + "/clip." + ending, into + "/clip " + std::to_string(1000 + i) + "." + ending);
        }
        path = into;
    }
    return path;
}

// What the process holds: resident in all, private (heap, stacks), pages of files (the
// libraries' code), and what the allocator has handed out and not had back.
struct Held {
    long long resident = 0, anonymous = 0, files = 0;
    double heapKiB = 0;
    static Held now() {
        const pid_t self = ::getpid();
        return Held{residentKiB(self), statusKiB(self, "RssAnon"), statusKiB(self, "RssFile"),
                    double(::mallinfo2().uordblks) / 1024};
    }
};

// Drops a folder on the window and waits until its run ended with a row for every file; the
// milliseconds it took, or a negative number. (That every file was read is checked after
// the memory was measured: the records are made again for whoever asks for them all.)
double dropAndWait(InfoDialog* dialog, const std::string& path, int count) {
    const int32_t ended = dialog->runsEnded();
    const auto begin = Clock::now();
    if (!dialog->postDrop({std::u16string(path.begin(), path.end())})) return -1;
    while (dialog->runsEnded() == ended && Clock::now() - begin < std::chrono::seconds(60))
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    if (dialog->runsEnded() == ended || !dialog->getFilesTable() || dialog->getFilesTable()->getRowCount() != count)
        return -1;
    return ms;
}

// "cli_ms": kinoptic-info -r with as many jobs on the same folder; "window_over_cli" the
// ratio of the two; "rss_per_file_KiB" the window's growth over the empty window per file of
// the list, after the last run, and "rss_steady_per_file_KiB" its growth from the end of the
// first run (FFmpeg and the workers warmed up) to the end of the last. Per file more from the
// list of 30 to the list of 300: "rss_added_per_file_KiB" resident, "anon_added_per_file_KiB"
// private, "heap_added_per_file_KiB" handed out by the allocator; "lib_pages_KiB" the pages
// of files (FFmpeg's code, mostly) resident after the runs that were not before them.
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
    const Held empty = Held::now();
    if (folder(kFewFiles).empty() || dropAndWait(dialog, folder(kFewFiles), kFewFiles) < 0) {
        state.SkipWithError("the rows of the few files were not all filled within 60 s");
        dialog->release();
        return;
    }
    const Held few = Held::now();
    const std::string jobs = std::to_string(s::thread::JobPool::defaultWorkers());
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
        const double ms = dropAndWait(dialog, folder(), kFiles);
        if (ms < 0) {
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
        const Held last = Held::now();
        if (dialog->records().size() != size_t(kFiles)) state.SkipWithError("not every file was read");
        state.counters["rss_per_file_KiB"] = double(last.resident - empty.resident) / kFiles;
        state.counters["rss_steady_per_file_KiB"] = double(last.resident - first) / kFiles;
        constexpr double more = kFiles - kFewFiles;
        state.counters["rss_added_per_file_KiB"] = double(last.resident - few.resident) / more;
        state.counters["anon_added_per_file_KiB"] = double(last.anonymous - few.anonymous) / more;
        state.counters["heap_added_per_file_KiB"] = (last.heapKiB - few.heapKiB) / more;
        state.counters["lib_pages_KiB"] = double(last.files - empty.files);
    }
    dialog->getWindow()->close();
    dialog->waitUntilClosed(5000);
    dialog->release();
}
BENCHMARK(BM_FolderToEveryRow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
