// A folder of 300 small clips handed to the running window until every file has been read
// (the Files page fills as each file's probe ends), against the command line reading the same
// folder with the same number of workers; and what each file of the list adds to the
// window's resident memory.
#include "bench/app/Session.h"

#include <benchmark/benchmark.h>

#include "core/thread/JobPool.h"

namespace {

using namespace kn::bench;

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
            fs::copy_file(dir.path() + "/clip." + ending,
                          into + "/clip " + std::to_string(1000 + i) + "." + ending);
        }
        return into;
    }();
    return path;
}

// The folder handed over until every file's probe has ended; "cli_ms" is kinoptic-info -r
// with as many jobs on the same folder, measured in the same run; "rss_per_file_KiB" is the
// window's growth over the empty window, per file of the list.
void BM_FolderToEveryRow(benchmark::State& state) {
    TempDir home;
    if (folder().empty() || home.path().empty()) {
        state.SkipWithError("no clips");
        return;
    }
    RunningProgram program(home.path());
    if (!program.waitReady()) {
        state.SkipWithError("kinoptic did not start");
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const long long empty = residentKiB(program.pid());
    const std::string jobs = std::to_string(s::thread::JobPool::defaultWorkers());
    double cli = 0, window = 0;
    int runs = 0;
    for (auto _ : state) {
        auto begin = Clock::now();
        const std::string command = std::string(KN_INFO_PROGRAM) + " -r --jobs " + jobs + " --csv '" + folder() +
                                    "' > /dev/null 2>&1";
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("kinoptic-info failed");
            break;
        }
        cli += std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        const int before = program.probesDone();
        begin = Clock::now();
        if (!program.handOver(folder()) || !program.waitProbes(before + kFiles, 60000)) {
            state.SkipWithError("the files were not read within 60 s");
            break;
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        window += ms;
        ++runs;
        state.SetIterationTime(ms / 1000.0);
    }
    if (runs == 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    state.counters["cli_ms"] = cli / runs;
    state.counters["window_over_cli"] = window / cli;
    state.counters["rss_per_file_KiB"] = double(residentKiB(program.pid()) - empty) / kFiles;
}
BENCHMARK(BM_FolderToEveryRow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
