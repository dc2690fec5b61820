// How soon a probe stops once it is asked to: FFmpeg is deep in the stream analysis of a file
// whose few frames are followed by gigabytes of zeros (minutes of reading), the stop request
// is set, and the time until the probe returns is measured. The window's Cancel and its close
// during a run wait on this. Goal: at most 100 ms.
#include "video/Ffmpeg.h"
#include "video/Kinoptic.h"
#include "video/Probe.h"
#include "video/report/ReportOutput.h"
#include "tests/support/ReadPosition.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A program stream of one second followed by 64 GiB of zeros (a sparse file, nothing on the
// disk); empty when it could not be made.
std::string slowFile(const std::string& dir) {
    const std::string file = dir + "/slow.mpg";
    const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
                                "testsrc=size=64x48:rate=25:duration=1 -c:v mpeg1video -f mpeg '" +
                                file + "'";
    if (std::system(command.c_str()) != 0) return {};
    std::error_code error;
    fs::resize_file(file, 64ull << 30, error);
    return error ? std::string() : file;
}

using kn::test::readPosition;

void BM_StopDuringStreamAnalysis(benchmark::State& state) {
    char tmpl[] = "/tmp/kn_bench_cancel_XXXXXX";
    const std::string dir = ::mkdtemp(tmpl) ? tmpl : "";
    const std::string file = dir.empty() ? std::string() : slowFile(dir);
    if (file.empty() || !s::video::loadFfmpegForProbe()) {
        state.SkipWithError("no file or no FFmpeg");
        if (!dir.empty()) fs::remove_all(dir);
        return;
    }
    s::video::report::setReportOutput(nullptr);
    reinterpret_cast<void (*)(int)>(s::video::ffmpeg::av_log_set_level)(AV_LOG_QUIET);
    const std::u16string path(file.begin(), file.end());
    for (auto _ : state) {
        std::atomic<bool> stop{false};
        std::atomic<bool> returned{false};
        std::thread probe([&] {
            s::video::probeMedia(path.c_str(), &stop)->release();
            returned = true;
        });
        // Inside the zeros once it has read past the frames at their start (10 s at most).
        const auto limit = Clock::now() + std::chrono::seconds(10);
        while (readPosition(file) < (4ll << 20) && !returned && Clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const bool deep = !returned && readPosition(file) >= (4ll << 20);
        const auto asked = Clock::now();
        stop = true;
        probe.join();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - asked).count());
        if (!deep) {
            state.SkipWithError("the probe was not inside the zeros");
            break;
        }
    }
    s::video::report::setReportOutput(stdout);
    fs::remove_all(dir);
}
BENCHMARK(BM_StopDuringStreamAnalysis)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
