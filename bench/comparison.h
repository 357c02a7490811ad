// Benchmarks run in pairs: Tarvelin's code beside a reference doing the same
// work with the C library, so that their ratio comes from one run on one
// machine. A new comparison is one more entry in a table passed to
// registerComparisons.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace tarvelin::bench {

using BenchmarkFunction = std::function<void(benchmark::State&)>;

struct Comparison {
    std::string name;  // e.g. "format/card1"
    BenchmarkFunction tarvelin;
    std::string referenceName;  // what the reference is, e.g. "snprintf"
    BenchmarkFunction reference;
    benchmark::TimeUnit unit = benchmark::kNanosecond;
    // The functions time themselves (State::SetIterationTime), e.g. only the
    // part of a run a user waits for.
    bool manualTime = false;
};

// The process's peak resident memory since the last reset, in MB (Linux);
// 0 where it cannot be read. A benchmark reports it as the counter "peak_MB".
void resetPeakMemory();
double peakMemoryMB();

// Registers "<name>/tarvelin" and "<name>/<referenceName>" and remembers the
// pair so that the ratios are printed at the end of the run.
void registerComparisons(const std::vector<Comparison>& comparisons);

// Takes Google Benchmark's arguments, calls the registrations, runs what they
// registered and prints the table of ratios. Returns the exit status.
int runComparisons(int argc, char** argv, std::initializer_list<void (*)()> registrations);

// Each file of benchmarks registers its table through one of these, and a
// main passes them to runComparisons.
void registerFormatComparisons();
void registerNumberComparisons();
void registerProfileComparisons();
void registerDeckReaderComparisons();
void registerOpenDeckComparisons();
void registerDeckSweepComparisons();
void registerResultsComparisons();
void registerFormComparisons();  // needs a QApplication
void registerPlotComparisons();  // needs a QApplication

}  // namespace tarvelin::bench
