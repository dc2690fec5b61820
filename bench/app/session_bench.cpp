// What a session with the window program costs, measured from outside the program as a user
// would meet it: a dropped file until both pages are filled (against one probe alone, in
// process), the CPU the open window takes while nobody uses it, resident memory after one
// file and its growth over 200 files. Files are handed over by later starts of the program
// (its single-instance channel), which is how a file manager's "Open with" reaches it.
#include "bench/app/Session.h"
#include "tests/support/Xvfb.h"
#include "video/Ffmpeg.h"
#include "video/Kinoptic.h"
#include "video/Probe.h"
#include "video/report/ReportOutput.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace kn::bench;

// One clip for every benchmark of the run: ten seconds of 640x360 H.264 with AAC.
const std::string& clip() {
    static TempDir dir;
    static const std::string file = dir.path().empty() ? std::string() : makeClip(dir.path(), 10);
    return file;
}

std::u16string wide(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// The probe engine alone, in this process: what a drop costs at least, twice over.
void BM_ProbeAlone(benchmark::State& state) {
    if (clip().empty() || !s::video::loadFfmpegForProbe()) {
        state.SkipWithError("no clip or no FFmpeg");
        return;
    }
    s::video::report::setReportOutput(nullptr);
    // FFmpeg's own summary of every opened file would bury the results.
    reinterpret_cast<void (*)(int)>(s::video::ffmpeg::av_log_set_level)(AV_LOG_QUIET);
    const std::u16string path = wide(clip());
    for (auto _ : state) {
        s::video::Kinoptic* record = s::video::probeMedia(path.c_str());
        if (!record->opened) state.SkipWithError("the clip was not opened");
        record->release();
    }
    s::video::report::setReportOutput(stdout);
}
BENCHMARK(BM_ProbeAlone)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A file handed to the running window until both pages are filled (the second probe's report
// has ended; the texts go into the pages right after). "handover_ms" is the part the later
// start takes to hand the file over and end.
void BM_DropToBothPagesFilled(benchmark::State& state) {
    TempDir home;
    if (clip().empty() || home.path().empty()) {
        state.SkipWithError("no clip");
        return;
    }
    RunningProgram program(home.path());
    if (!program.waitReady()) {
        state.SkipWithError("kinoptic did not start");
        return;
    }
    double handover = 0;
    int drops = 0;
    for (auto _ : state) {
        const int before = program.probesDone();
        const auto begin = Clock::now();
        if (!program.handOver(clip())) {
            state.SkipWithError("the later start did not hand the file over");
            break;
        }
        const auto handed = Clock::now();
        if (!program.waitProbes(before + 2, 10000)) {
            state.SkipWithError("the pages were not filled within 10 s");
            break;
        }
        const auto end = Clock::now();
        handover += std::chrono::duration<double, std::milli>(handed - begin).count();
        ++drops;
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    }
    if (drops > 0) state.counters["handover_ms"] = handover / drops;
}
BENCHMARK(BM_DropToBothPagesFilled)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The open window left alone for ten seconds: CPU time taken (goal 0 %) and the wake-ups of
// its threads. Argument 0 runs on the headless display, 1 on an X server of its own.
void BM_IdleWindow(benchmark::State& state) {
    TempDir home;
    std::string display;
    pid_t server = -1;
    if (state.range(0) == 1) {
        display = kn::test::startXvfb(&server, "1280x1024x24");
        if (display.empty()) {
            state.SkipWithError("no Xvfb");
            return;
        }
    }
    {
        RunningProgram program(home.path(), display);
        if (!program.waitReady()) {
            state.SkipWithError("kinoptic did not start");
        } else {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            for (auto _ : state) {
                const long long ticks = cpuTicks(program.pid());
                const long long wakes = wakeUps(program.pid());
                std::this_thread::sleep_for(std::chrono::seconds(10));
                const double seconds = 10.0;
                state.counters["cpu_percent"] = 100.0 * double(cpuTicks(program.pid()) - ticks) /
                                                double(::sysconf(_SC_CLK_TCK)) / seconds;
                state.counters["wakeups_per_s"] = double(wakeUps(program.pid()) - wakes) / seconds;
            }
        }
    }
    if (server > 0) {
        ::kill(server, SIGTERM);
        ::waitpid(server, nullptr, 0);
    }
}
BENCHMARK(BM_IdleWindow)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

// Resident memory once one file has been shown (goal 64 MiB), then its growth over 200 more
// files in a row after ten to settle (goal under 2 MiB).
void BM_ResidentMemory(benchmark::State& state) {
    TempDir home;
    if (clip().empty() || home.path().empty()) {
        state.SkipWithError("no clip");
        return;
    }
    RunningProgram program(home.path());
    if (!program.waitReady()) {
        state.SkipWithError("kinoptic did not start");
        return;
    }
    auto show = [&](int files) {
        for (int i = 0; i < files; ++i) {
            const int before = program.probesDone();
            if (!program.handOver(clip()) || !program.waitProbes(before + 2, 10000)) return false;
        }
        // The texts go into the pages after the second probe's report.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return true;
    };
    for (auto _ : state) {
        if (!show(1)) {
            state.SkipWithError("the first file was not shown");
            break;
        }
        state.counters["rss_one_file_MiB"] = double(residentKiB(program.pid())) / 1024.0;
        if (!show(9)) {
            state.SkipWithError("a file was not shown");
            break;
        }
        const long long settled = residentKiB(program.pid());
        if (!show(200)) {
            state.SkipWithError("a file was not shown");
            break;
        }
        state.counters["growth_200_files_MiB"] = double(residentKiB(program.pid()) - settled) / 1024.0;
    }
}
BENCHMARK(BM_ResidentMemory)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
