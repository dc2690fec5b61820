// What the window's next run pays for the libraries it closed after the last one: a probe of a
// short clip with FFmpeg's libraries open, and the same probe when they were closed first (it
// opens, binds and initialises them again), with the resident memory the close gives back.
#include "platform/process/Process.h"
#include "video/Ffmpeg.h"
#include "video/Kinoptic.h"
#include "video/Probe.h"
#include "video/report/ReportOutput.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A two-second MPEG-4 + AAC clip in a folder of its own; empty when it could not be made.
const std::string& clip() {
    static const std::string file = [] {
        char tmpl[] = "/tmp/kn_bench_reopen_XXXXXX";
        if (!::mkdtemp(tmpl)) return std::string();
        const std::string path = std::string(tmpl) + "/clip.mp4";
        const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
                                    "testsrc=size=320x240:rate=25:duration=2 -f lavfi -i "
                                    "sine=frequency=440:duration=2 -c:v mpeg4 -c:a aac -shortest '" +
                                    path + "'";
        return std::system(command.c_str()) == 0 ? path : std::string();
    }();
    return file;
}

bool ready(benchmark::State& state) {
    if (clip().empty() || !s::video::loadFfmpegForProbe()) {
        state.SkipWithError("no clip or no FFmpeg");
        return false;
    }
    s::video::report::setReportOutput(nullptr);
    s::video::setFfmpegLogQuiet(true);
    return true;
}

void probeClip() {
    const std::u16string path(clip().begin(), clip().end());
    s::video::probeMedia(path.c_str())->release();
}

void BM_ProbeWithTheLibrariesOpen(benchmark::State& state) {
    if (!ready(state)) return;
    for (auto _ : state) probeClip();
}
BENCHMARK(BM_ProbeWithTheLibrariesOpen)->Unit(benchmark::kMillisecond);

void BM_ProbeAfterTheLibrariesWereClosed(benchmark::State& state) {
    if (!ready(state)) return;
    probeClip();
    double openKib = 0, closedKib = 0;
    for (auto _ : state) {
        state.PauseTiming();
        openKib += static_cast<double>(plat::process::trimWorkingSet());
        if (!s::video::releaseFfmpegIfIdle()) {
            state.SkipWithError("the libraries could not be closed");
            break;
        }
        closedKib += static_cast<double>(plat::process::trimWorkingSet());
        state.ResumeTiming();
        probeClip();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["open_MiB"] = openKib / runs / 1024;
    state.counters["closed_MiB"] = closedKib / runs / 1024;
}
BENCHMARK(BM_ProbeAfterTheLibrariesWereClosed)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
