// Reading a tape7 of 1 000 000 rows (IEMSCT 2: 13 columns, THRML SCT blank,
// values that touch), every value kept, beside a bare loop that reads the
// same numbers of the same file with strtod and keeps none. Both report the
// process's peak memory; the reader's also the size of the numbers it holds
// (13 000 000 cells of 8 bytes).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "bench/comparison.h"
#include "core/results/results_reader.h"
#include "tests/core/results_fixtures.h"

namespace tarvelin::bench {
namespace {

namespace fs = std::filesystem;

constexpr long rowCount = 1'000'000;

// The table, written once into a temporary folder and removed at the end.
class Tape7File {
  public:
    Tape7File()
        : folder_(
              fs::temp_directory_path() /
              ("tarvelin-results-bench-" + std::to_string(fs::hash_value(fs::current_path())))) {
        fs::create_directories(folder_);
        path_ = (folder_ / "tape7").string();
        std::FILE* out = std::fopen(path_.c_str(), "w");
        const test::TableBlock block = test::solarAndThermalBlock(1000.0, 0);
        for (const auto* lines : {&block.echo, &block.header}) {
            for (const std::string& line : *lines) {
                std::fprintf(out, "%s\n", line.c_str());
            }
        }
        // The layout's format (0P,F8.2,F11.8,1P,8E11.4,2E9.2,0P,F8.3) as printf
        // writes it here (C locale, two-digit exponents).
        for (long i = 0; i < rowCount; ++i) {
            const double x = static_cast<double>(i);
            const double wave = std::sin(x * 0.001);
            std::fprintf(
                out, "%8.2f%11.8f%11.4E%11s%11.4E%11.4E%11.4E%11.4E%11.4E%11.4E%9.2E%9.2E%8.3f\n",
                400.0 + 0.01 * x, 0.5 + 0.49 * wave, -1.4151e-18 * (1.0 + wave), "",
                2.3456e-6 * (1.5 + wave), 3.4567e-7, 4.5678e-8 * (1.0 + wave), 5.6789e-9,
                6.7891e-10, 7.8912e-6 * (1.2 + wave), 1.23e-5, -4.56e-6 * (1.0 + wave),
                0.7 + 0.6 * wave);
        }
        std::fprintf(out, " -9999.\n");
        std::fclose(out);
    }
    ~Tape7File() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    Tape7File(const Tape7File&) = delete;
    Tape7File& operator=(const Tape7File&) = delete;
    const std::string& path() const { return path_; }
    std::uintmax_t size() const { return fs::file_size(path_); }

  private:
    fs::path folder_;
    std::string path_;
};

const Tape7File& tape7() {
    static const Tape7File file;
    return file;
}

void readWithTarvelin(benchmark::State& state) {
    const Tape7File& file = tape7();
    double heldMB = 0;
    resetPeakMemory();
    for (auto _ : state) {
        const ResultsFile read = loadResultsFile(file.path());
        if (!read.readable() || read.points() != rowCount) {
            state.SkipWithError("the table was not read whole");
            break;
        }
        std::size_t held = 0;
        for (const auto& column : read.blocks[0].values) {
            held += column.capacity() * sizeof(double);
        }
        heldMB = static_cast<double>(held) / 1e6;
        benchmark::DoNotOptimize(read.blocks[0].values[9][rowCount / 2]);
    }
    state.counters["peak_MB"] = peakMemoryMB();
    state.counters["numbers_MB"] = static_cast<double>(rowCount * 13 * sizeof(double)) / 1e6;
    state.counters["held_MB"] = heldMB;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(file.size()));
}

// The file read in large blocks, each whole line's numbers read with strtod
// one after another (it skips the blanks, and a sign ends a number, so
// touching values read as two); nothing kept.
void readWithStrtod(benchmark::State& state) {
    const Tape7File& file = tape7();
    std::vector<char> buffer(1 << 20);
    resetPeakMemory();
    for (auto _ : state) {
        std::FILE* in = std::fopen(file.path().c_str(), "rb");
        double sum = 0.0;
        long numbers = 0;
        std::size_t kept = 0;
        std::size_t got = 0;
        while ((got = std::fread(buffer.data() + kept, 1, buffer.size() - kept - 1, in)) > 0) {
            const std::size_t filled = kept + got;
            buffer[filled] = '\0';
            char* line = buffer.data();
            char* const end = buffer.data() + filled;
            while (char* lineEnd = static_cast<char*>(std::memchr(line, '\n', end - line))) {
                *lineEnd = '\0';
                for (char* at = line;;) {
                    char* next = nullptr;
                    const double value = std::strtod(at, &next);
                    if (next == at) {
                        break;
                    }
                    sum += value;
                    ++numbers;
                    at = next;
                }
                line = lineEnd + 1;
            }
            kept = static_cast<std::size_t>(end - line);
            std::memmove(buffer.data(), line, kept);
        }
        std::fclose(in);
        if (numbers < rowCount * 12) {
            state.SkipWithError("the loop read too few numbers");
            break;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["peak_MB"] = peakMemoryMB();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(file.size()));
}

}  // namespace

void registerResultsComparisons() {
    registerComparisons({{"read/tape7-1000000-rows", readWithTarvelin, "strtod_loop",
                          readWithStrtod, benchmark::kMillisecond}});
}

}  // namespace tarvelin::bench
