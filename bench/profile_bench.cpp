// The profile conversion beside a plain C stdio loop (fscanf, fprintf with
// the same layout), on sources of 1 MB and 100 MB generated at run time in a
// temporary folder. Both report the process's peak memory while converting.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>

#include "bench/comparison.h"
#include "core/deck/profile_converter.h"

namespace tarvelin::bench {
namespace {

namespace fs = std::filesystem;

// The model number passed to convertProfile and printed twelve times on every line by the C loop,
// so both conversions write the same value.
constexpr int modelNumber = 6;

// Owns the temporary folder that holds the generated sources and both conversions' targets. It is
// created on construction and removed on destruction, with any error ignored. Its name carries a
// hash of the current directory, so the same working directory always gives the same folder.
class SourceFolder {
  public:
    SourceFolder()
        : path_(fs::temp_directory_path() /
                ("tarvelin-bench-" + std::to_string(fs::hash_value(fs::current_path())))) {
        fs::create_directories(path_);
    }
    ~SourceFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    SourceFolder(const SourceFolder&) = delete;
    SourceFolder& operator=(const SourceFolder&) = delete;

    // A profile of about `megabytes` MB, 40 bytes a line, written once.
    std::string source(int megabytes) {
        // operator[] inserts an empty path the first time a size is asked for, which marks that
        // source as not yet written; later calls return the same file without writing it again.
        auto& file = sources_[megabytes];
        if (file.empty()) {
            file = (path_ / ("profile" + std::to_string(megabytes) + "MB.txt")).string();
            std::FILE* out = std::fopen(file.c_str(), "w");
            // Every line is 9+1+8+1+7+1+12+1 = 40 bytes, so 1 MB gives 25 000 lines and 100 MB
            // gives 2 500 000.
            const long lines = megabytes * 1'000'000L / 40;
            for (long i = 0; i < lines; ++i) {
                // Altitude rises 0.001 per line and wraps every 100 000 lines, so it stays below
                // 100 and every value fits its printf width.
                const double altitude = static_cast<double>(i % 100'000) * 0.001;
                std::fprintf(out, "%9.3f %8.3f %7.2f %12.5e\n", 1013.25 - altitude * 9.5, altitude,
                             288.15 - altitude * 6.5, 5.0e-3 / (1.0 + altitude));
            }
            std::fclose(out);
        }
        return file;
    }
    std::string target(const std::string& name) const { return (path_ / name).string(); }

  private:
    fs::path path_;
    std::map<int, std::string> sources_;
};

SourceFolder& folder() {
    // A function-local static, made on the first call, so its folder and sources last through
    // every benchmark and are removed at program exit.
    static SourceFolder instance;
    return instance;
}

// Not inlined, so that a profiler can count it alone.
[[gnu::noinline]] bool cLoopConversion(const std::string& source, const std::string& target) {
    std::FILE* in = std::fopen(source.c_str(), "r");
    std::FILE* out = std::fopen(target.c_str(), "w");
    if (!in || !out) {
        return false;
    }
    float a = 0;
    float b = 0;
    float c = 0;
    float d = 0;
    const int m = modelNumber;
    // Values are read as float and widened to double for printf; the second source column is
    // written first and the first second.
    while (std::fscanf(in, "%f%f%f%f", &a, &b, &c, &d) == 4) {
        std::fprintf(out, "%10.3f %10.2e %10.2e %10.2e%10.2e %10.2eABH%d%d%d%d%d%d%d%d%d%d%d%d\n",
                     double(b), double(a), double(c), double(d), 0.0, 0.0, m, m, m, m, m, m, m, m,
                     m, m, m, m);
    }
    std::fclose(in);
    return std::fclose(out) == 0;
}

Comparison conversionComparison(int megabytes) {
    // One lambda serves both sides; `tarvelin` picks the conversion and the target name, so the
    // two sides never write the same file.
    auto run = [megabytes](benchmark::State& state, bool tarvelin) {
        const std::string source = folder().source(megabytes);
        const std::string target = folder().target(tarvelin ? "nours.txt" : "nreference.txt");
        // Reset after the source has been generated, so writing the source does not count toward
        // peak_MB.
        resetPeakMemory();
        for (auto _ : state) {
            if (tarvelin) {
                const ProfileConversion result = convertProfile(source, target, modelNumber);
                if (result.problem) {
                    state.SkipWithError(result.problem->text().c_str());
                    // break ends the timing loop early, but the counters below are still set.
                    break;
                }
            } else if (!cLoopConversion(source, target)) {
                state.SkipWithError("the C loop could not convert");
                break;
            }
        }
        state.counters["peak_MB"] = peakMemoryMB();
        // Bytes are counted from the source, so 12 iterations on the 100 MB source count about 1.2
        // GB.
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                                static_cast<std::int64_t>(fs::file_size(source)));
    };
    return {"convert/" + std::to_string(megabytes) + "MB",
            [run](benchmark::State& state) { run(state, true); }, "c_stdio_loop",
            [run](benchmark::State& state) { run(state, false); }, benchmark::kMillisecond};
}

}  // namespace

void registerProfileComparisons() {
    registerComparisons({conversionComparison(1), conversionComparison(100)});
}

}  // namespace tarvelin::bench
