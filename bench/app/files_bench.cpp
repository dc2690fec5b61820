// A folder of 300 small clips dropped on the window until every file has been read and its
// row filled, against the command line reading the same folder with the same number of
// workers (measured side by side in one run); and what each file of the list adds to the
// resident memory over the empty window. The window runs in this process on the headless
// display, built as start-up builds it: the end of its run is the moment every row is filled.
//
// What a file costs is told apart from what the first reading costs once (the pages of
// FFmpeg's code and tables, the Files page itself): a list of 30 of the same files is read
// first, and the growth from it to the list of 300 is divided by the 270 files more.
//
// Then the window's answer to a repaint while it reads the 300 files, and a drop of 10,000
// tiny files in nested folders, most of them not media: the memory the walk and the reading
// leave, and how soon the window's Cancel stops them. (Each benchmark measures its own window
// from its own start; run one alone with --benchmark_filter for figures free of the others.)
#include "bench/app/Session.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <malloc.h>
#include <map>
#include <memory>
#include <vector>

#include "app/win/AppBase.h"
#include "app/win/AppWindow.h"
#include "app/win/CommandLine.h"
#include "core/thread/JobPool.h"
#include "gui/win/Button.h"
#include "gui/win/ComponentBase.h"
#include "gui/win/Table.h"
#include "gui/win/Window.h"
#include "lang/Localizer.h"
#include "platform/display/Display.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/process/Process.h"
#include "platform/registry/Registry.h"
#include "platform/window/Window.h"
#include "video/Ffmpeg.h"
#include "video/FfmpegUse.h"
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

// The information window as start-up builds it, shown on the headless display with settings
// of its own; closed with the object. error() says what kept it from being shown.
class InfoWindow {
  public:
    InfoWindow() {
        if (home_.path().empty() || !s::video::loadFfmpegLibraries()) {
            error_ = "no FFmpeg";
            return;
        }
        // As start-up sets it: FFmpeg's libraries close a while after a run.
        s::video::setFfmpegReleasedWhenIdle(true, s::video::kFfmpegIdleCloseMs);
        ::setenv("XDG_CONFIG_HOME", home_.path().c_str(), 1);
        plat::registry::closeStore();
        display_ = plat::display::useHeadless(1280, 1024);
        if (!display_) {
            error_ = "no headless display";
            return;
        }
        s::video::report::setReportOutput(s::video::report::discardingOutput());
        s::video::setFfmpegLogQuiet(true);
        // As the program does: two allocator pools for all its threads.
        plat::process::limitAllocatorPools(2);
        const char* argv[] = {"kinoptic"};
        app_ = std::make_unique<s::app::win::AppBase>(s::app::win::CommandLine(1, argv));
        app_->langPack()->selectLanguage(u"English");
        settings_ = std::make_unique<s::app::win::AppWindow>(app_->store(), u"MainWindow", u"1.10", 650, 600,
                                                             s::app::win::AppWindow::kClose, app_->langPack());
        dialog_ = s::thread::take<InfoDialog>();
        dialog_->init(settings_.get(), app_->langPack(), app_->store(), nullptr);
        if (!dialog_->build()) {
            error_ = "the window was not built";
            return;
        }
        shown_ = true;
        dialog_->show();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ~InfoWindow() {
        s::video::setFfmpegReleasedWhenIdle(false);
        if (!dialog_) return;
        if (shown_) {
            dialog_->getWindow()->close();
            // A worker that never stopped may still touch the dialog: it is left alone then.
            if (!dialog_->waitUntilClosed(5000)) return;
        }
        dialog_->release();
    }
    InfoWindow(const InfoWindow&) = delete;
    InfoWindow& operator=(const InfoWindow&) = delete;

    const char* error() const { return error_; }
    InfoDialog* dialog() const { return dialog_; }
    plat::display::HeadlessDisplay* display() const { return display_; }

  private:
    TempDir home_;
    const char* error_ = nullptr;
    plat::display::HeadlessDisplay* display_ = nullptr;
    std::unique_ptr<s::app::win::AppBase> app_;
    std::unique_ptr<s::app::win::AppWindow> settings_;
    InfoDialog* dialog_ = nullptr;
    bool shown_ = false;
};

// "cli_ms": kinoptic-info -r with as many jobs on the same folder; "window_over_cli" the
// ratio of the two; "rss_per_file_KiB" the window's growth over the empty window per file of
// the list, after the last run, and "rss_steady_per_file_KiB" its growth from the end of the
// first run (FFmpeg and the workers warmed up) to the end of the last. Per file more from the
// list of 30 to the list of 300: "rss_added_per_file_KiB" resident, "anon_added_per_file_KiB"
// private, "heap_added_per_file_KiB" handed out by the allocator; "lib_pages_KiB" the pages
// of files (FFmpeg's code, mostly) resident after the runs that were not before them.
// What the window holds once idle after a run: FFmpeg's libraries close a while after it.
Held idleHeld() {
    for (int waited = 0; s::video::ffmpegLoaded() && waited < 5000; waited += 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return Held::now();
}

void BM_FolderToEveryRow(benchmark::State& state) {
    if (folder().empty() || folder(kFewFiles).empty()) {
        state.SkipWithError("no clips");
        return;
    }
    InfoWindow shown;
    if (shown.error()) {
        state.SkipWithError(shown.error());
        return;
    }
    InfoDialog* dialog = shown.dialog();
    const Held empty = Held::now();
    if (dropAndWait(dialog, folder(kFewFiles), kFewFiles) < 0) {
        state.SkipWithError("the rows of the few files were not all filled within 60 s");
        return;
    }
    const Held few = idleHeld();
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
        const Held last = idleHeld();
        if (dialog->records().size() != size_t(kFiles)) state.SkipWithError("not every file was read");
        state.counters["rss_per_file_KiB"] = double(last.resident - empty.resident) / kFiles;
        state.counters["rss_steady_per_file_KiB"] = double(last.resident - first) / kFiles;
        constexpr double more = kFiles - kFewFiles;
        state.counters["rss_added_per_file_KiB"] = double(last.resident - few.resident) / more;
        state.counters["anon_added_per_file_KiB"] = double(last.anonymous - few.anonymous) / more;
        state.counters["heap_added_per_file_KiB"] = (last.heapKiB - few.heapKiB) / more;
        state.counters["lib_pages_KiB"] = double(last.files - empty.files);
    }
}
BENCHMARK(BM_FolderToEveryRow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Marks every control of the window for painting again, as when the window is uncovered, and
// waits until the display has been shown as many pixels of the window as it has: milliseconds,
// or a negative number when that did not happen within 5 s. The window may show its repaint in
// pieces (a row filled in between); the rows it shows meanwhile count too, so the figure can
// be short of the whole repaint by what they add (a row is some 2,000 of 430,000 pixels).
double repaint(const InfoWindow& shown) {
    const plat::window::Hwnd window = shown.dialog()->getWindow()->handle();
    const plat::display::SurfaceId surface = plat::window::surfaceOf(window);
    plat::Rect r;
    plat::window::getWindowRect(window, &r);
    const uint64_t whole = uint64_t(r.width()) * uint64_t(r.height());
    const uint64_t before = shown.display()->presentedArea(surface);
    const auto begin = Clock::now();
    plat::window::redrawWindow(window, nullptr, nullptr, plat::RDW_INVALIDATE | plat::RDW_ERASE | plat::RDW_ALLCHILDREN);
    while (shown.display()->presentedArea(surface) - before < whole) {
        if (Clock::now() - begin > std::chrono::seconds(5)) return -1;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

double percentile(std::vector<double> values, double part) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(part * double(values.size())))];
}

// The window answers a repaint while it reads the 300 files: a repaint of the whole window
// every 20 ms from the drop until every row is filled (see repaint). "median_ms",
// "p90_ms", "max_ms" and "over_50ms" (how many took longer) of all the runs' repaints,
// "samples" how many; "idle_median_ms" and "idle_max_ms" the same window with no run.
void BM_RepaintWhileReading(benchmark::State& state) {
    if (folder().empty()) {
        state.SkipWithError("no clips");
        return;
    }
    InfoWindow shown;
    if (shown.error()) {
        state.SkipWithError(shown.error());
        return;
    }
    InfoDialog* dialog = shown.dialog();
    std::vector<double> idle, busy;
    // The Files page is there, as it is during a run.
    if (dropAndWait(dialog, folder(), kFiles) < 0) {
        state.SkipWithError("the rows were not all filled within 60 s");
        return;
    }
    for (int i = 0; i < 50; ++i) {
        idle.push_back(repaint(shown));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (auto _ : state) {
        const int32_t ended = dialog->runsEnded();
        const auto begin = Clock::now();
        if (!dialog->postDrop({std::u16string(folder().begin(), folder().end())})) {
            state.SkipWithError("the drop was not taken");
            return;
        }
        while (dialog->runsEnded() == ended && Clock::now() - begin < std::chrono::seconds(60)) {
            busy.push_back(repaint(shown));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        if (dialog->runsEnded() == ended || dialog->getFilesTable()->getRowCount() != kFiles) {
            state.SkipWithError("the rows were not all filled within 60 s");
            return;
        }
    }
    if (std::find(idle.begin(), idle.end(), -1.0) != idle.end() || std::find(busy.begin(), busy.end(), -1.0) != busy.end()) {
        state.SkipWithError("a repaint did not reach the display within 5 s");
        return;
    }
    state.counters["samples"] = double(busy.size());
    state.counters["median_ms"] = percentile(busy, 0.5);
    state.counters["p90_ms"] = percentile(busy, 0.9);
    state.counters["max_ms"] = percentile(busy, 1.0);
    state.counters["over_50ms"] = double(std::count_if(busy.begin(), busy.end(), [](double ms) { return ms > 50; }));
    state.counters["idle_median_ms"] = percentile(idle, 0.5);
    state.counters["idle_max_ms"] = percentile(idle, 1.0);
}
BENCHMARK(BM_RepaintWhileReading)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

constexpr int kTinyFiles = 10000;

// 10,000 files in 10 x 10 nested folders of 100 each: one in 50 a clip, the others a few
// hundred bytes of text or of binary data, under endings FFmpeg declares for no format (so
// each is tried with FFmpeg's content probe) and without an ending.
const std::string& tinyFolder() {
    static TempDir dir;
    static const std::string path = [] {
        if (dir.path().empty() || folder().empty()) return std::string();
        const std::string clips = fs::path(folder()).parent_path().string();
        const char* const endings[] = {".md", ".json", ".log", ".cfg", ""};
        std::string text, binary;
        for (int i = 0; i < 8; ++i) text += "line " + std::to_string(i) + ": nothing to see in this file\n";
        for (int i = 0; i < 300; ++i) binary += char((i * 7) & 0x3f);
        int made = 0;
        for (int a = 0; a < 10; ++a)
            for (int b = 0; b < 10; ++b) {
                const std::string into = dir.path() + "/tiny/part " + std::to_string(a) + "/box " + std::to_string(b);
                fs::create_directories(into);
                for (int i = 0; i < 100; ++i, ++made) {
                    const std::string name = into + "/file " + std::to_string(made);
                    if (made % 50 == 0) {
                        const char* ending = made % 150 == 0 ? "mp4" : made % 150 == 50 ? "mkv" : "mov";
                        fs::copy_file(clips + "/clip." + ending, name + "." + ending);
                        continue;
                    }
                    std::ofstream(name + endings[made % 5], std::ios::binary) << (made % 2 ? text : binary);
                }
            }
        return dir.path() + "/tiny";
    }();
    return path;
}

// Clicks the window's Cancel button with the pointer, as a user does.
void clickCancel(const InfoWindow& shown) {
    plat::Rect r;
    plat::window::getWindowRect(s::gui::win::nativeOf(shown.dialog()->getCancelButton()), &r);
    shown.display()->injectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The 10,000 tiny files dropped: "walk_and_read_ms" until the run ended, "rss_grown_MiB" the
// window's growth over the empty window after it, "rows" the files taken as media. Then
// drops cancelled with the window's Cancel button 100, 400, 1000 and 2500 ms after the drop
// (in the walk, and among the probes): "cancel_max_ms" the longest time from the click to
// the end of the run (-1 for a run that was over before the click).
void BM_TinyFilesWalkAndCancel(benchmark::State& state) {
    if (tinyFolder().empty()) {
        state.SkipWithError("no files");
        return;
    }
    InfoWindow shown;
    if (shown.error()) {
        state.SkipWithError(shown.error());
        return;
    }
    InfoDialog* dialog = shown.dialog();
    const std::u16string drop(tinyFolder().begin(), tinyFolder().end());
    const Held empty = Held::now();
    double walk = 0, cancelMax = 0;
    for (auto _ : state) {
        int32_t ended = dialog->runsEnded();
        auto begin = Clock::now();
        if (!dialog->postDrop({drop})) {
            state.SkipWithError("the drop was not taken");
            return;
        }
        while (dialog->runsEnded() == ended && Clock::now() - begin < std::chrono::minutes(5))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (dialog->runsEnded() == ended) {
            state.SkipWithError("the run did not end within 5 minutes");
            return;
        }
        walk = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        state.SetIterationTime(walk / 1000);
        const Held after = Held::now();
        state.counters["rss_grown_MiB"] = double(after.resident - empty.resident) / 1024;
        state.counters["rows"] = dialog->getFilesTable() ? dialog->getFilesTable()->getRowCount() : 0;
        for (int after : {100, 400, 1000, 2500}) {
            ended = dialog->runsEnded();
            if (!dialog->postDrop({drop})) {
                state.SkipWithError("the drop was not taken");
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(after));
            if (!dialog->isBusy() || dialog->runsEnded() != ended) {
                // Over before the click: nothing to cancel.
                state.counters["cancel_after_" + std::to_string(after) + "ms_ms"] = -1;
                while (dialog->runsEnded() == ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            begin = Clock::now();
            clickCancel(shown);
            while (dialog->runsEnded() == ended && Clock::now() - begin < std::chrono::seconds(60))
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
            state.counters["cancel_after_" + std::to_string(after) + "ms_ms"] = ms;
            cancelMax = std::max(cancelMax, ms);
        }
    }
    state.counters["walk_and_read_ms"] = walk;
    state.counters["cancel_max_ms"] = cancelMax;
}
BENCHMARK(BM_TinyFilesWalkAndCancel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
