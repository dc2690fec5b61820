// The main of bench_core: runs every benchmark of bench/core/*.cpp, then prints our
// figures next to the standard library's as ratios.
//
// Convention for the files of this folder: a comparison is a pair of benchmarks named
//     BM_<Thing>_Ours   and   BM_<Thing>_Std
// registered with the same arguments (for example BM_Append_Ours/1000 and
// BM_Append_Std/1000). After the usual table, every such pair gets one line with the
// ratio ours / std of the CPU time per iteration (steadier than wall time on a shared
// machine): below 1 means ours is faster.
// Benchmarks without a partner are reported as usual and left out of the ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The console output as usual, keeping the time per iteration of every run.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            std::string name = run.benchmark_name();
            if (times_.find(name) == times_.end()) order_.push_back(name);
            times_[name] = run.GetAdjustedCPUTime();
        }
    }

    void printRatios() const {
        const std::string ours = "_Ours";
        bool header = false;
        for (const std::string& name : order_) {
            size_t at = name.find(ours);
            if (at == std::string::npos) continue;
            std::string partner = name.substr(0, at) + "_Std" + name.substr(at + ours.size());
            auto found = times_.find(partner);
            if (found == times_.end() || found->second <= 0) continue;
            if (!header) {
                std::printf("\n%-44s %14s %14s %10s\n", "Ours / Std (CPU time per iteration)", "ours", "std",
                            "ratio");
                header = true;
            }
            double mine = times_.at(name);
            std::string thing = name.substr(0, at) + name.substr(at + ours.size());
            std::printf("%-44s %14.1f %14.1f %10.2f\n", thing.c_str(), mine, found->second, mine / found->second);
        }
        if (!header) std::printf("\n(no BM_<Thing>_Ours / BM_<Thing>_Std pairs ran)\n");
    }

private:
    std::map<std::string, double> times_;
    std::vector<std::string> order_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
