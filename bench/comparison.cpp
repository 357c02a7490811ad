#include "bench/comparison.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tarvelin::bench {
namespace {

struct Pair {
    std::string name;
    std::string tarvelin;
    std::string reference;
};

std::vector<Pair>& pairs() {
    static std::vector<Pair> registered;
    return registered;
}

// The console output as usual, then the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            // With repetitions, the mean stands for the benchmark.
            const bool mean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
            // The name as registered, without the "/manual_time" of a run
            // that timed itself.
            const std::string& name = run.run_name.function_name;
            if (mean || (run.run_type == Run::RT_Iteration && !results_.count(name))) {
                results_[name] = run;
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-28s %14s %14s %8s %8s %10s\n", "comparison", "tarvelin", "reference",
                    "cpu", "real", "peak MB");
        for (const Pair& pair : pairs()) {
            const auto ours = results_.find(pair.tarvelin);
            const auto reference = results_.find(pair.reference);
            if (ours == results_.end() || reference == results_.end()) {
                continue;  // filtered out or failed
            }
            std::printf(
                "%-28s %14s %14s %7.2fx %7.2fx %10s\n", pair.name.c_str(),
                timeText(ours->second).c_str(), timeText(reference->second).c_str(),
                ours->second.GetAdjustedCPUTime() / reference->second.GetAdjustedCPUTime(),
                ours->second.GetAdjustedRealTime() / reference->second.GetAdjustedRealTime(),
                peakText(ours->second, reference->second).c_str());
        }
        std::fflush(stdout);
    }

  private:
    static std::string timeText(const Run& run) {
        char text[64];
        std::snprintf(text, sizeof text, "%.4g %s", run.GetAdjustedCPUTime(),
                      benchmark::GetTimeUnitString(run.time_unit));
        return text;
    }
    // "ours/reference" where both measured their peak memory.
    static std::string peakText(const Run& ours, const Run& reference) {
        const auto a = ours.counters.find("peak_MB");
        const auto b = reference.counters.find("peak_MB");
        if (a == ours.counters.end() || b == reference.counters.end()) {
            return "";
        }
        char text[64];
        std::snprintf(text, sizeof text, "%.0f/%.0f", a->second.value, b->second.value);
        return text;
    }

    std::map<std::string, Run> results_;
};

}  // namespace

void resetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double peakMemoryMB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kilobytes = 0;
            status >> kilobytes;
            return kilobytes / 1024.0;
        }
    }
    return 0;
}

void registerComparisons(const std::vector<Comparison>& comparisons) {
    for (const Comparison& c : comparisons) {
        Pair pair{c.name, c.name + "/tarvelin", c.name + "/" + c.referenceName};
        for (auto* registered :
             {benchmark::RegisterBenchmark(pair.tarvelin.c_str(), c.tarvelin),
              benchmark::RegisterBenchmark(pair.reference.c_str(), c.reference)}) {
            registered->Unit(c.unit);
            if (c.manualTime) {
                registered->UseManualTime();
            }
        }
        pairs().push_back(std::move(pair));
    }
}

int runComparisons(int argc, char** argv, std::initializer_list<void (*)()> registrations) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    for (auto registration : registrations) {
        registration();
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace tarvelin::bench
