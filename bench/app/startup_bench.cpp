// From starting kinoptic to the first complete paint of its main window, FFmpeg's load
// included (goal: 250 ms). The program runs on the headless display with empty settings and
// is asked to end once the window has been painted; a run is the time until it has ended.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

void BM_StartToFirstPaint(benchmark::State& state) {
    char tmpl[] = "/tmp/kn_bench_app_XXXXXX";
    if (!mkdtemp(tmpl)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string dir = tmpl;
    fs::create_directories(dir + "/run");
    fs::permissions(dir + "/run", fs::perms::owner_all);

    std::vector<std::string> env{"KINOPTIC_DISPLAY=headless", "KINOPTIC_QUIT_AFTER_PAINT=1",
                                 "XDG_CONFIG_HOME=" + dir, "XDG_RUNTIME_DIR=" + dir + "/run"};
    for (const char* keep : {"PATH", "HOME", "LANG", "LD_LIBRARY_PATH"})
        if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = KN_PROGRAM;
    char* argv[] = {program.data(), nullptr};

    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        pid_t pid = -1;
        if (posix_spawn(&pid, KN_PROGRAM, nullptr, nullptr, argv, envp.data()) != 0) {
            state.SkipWithError("kinoptic could not be started");
            break;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        auto end = std::chrono::steady_clock::now();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("kinoptic did not end cleanly");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_StartToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
