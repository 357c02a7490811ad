// tarvelin-deck sweeping Card 4's V1 over 100000 values into a folder, beside
// a plain C loop that writes the same bytes to the same number of files
// (snprintf into the template's columns, then open, write, close).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "bench/comparison.h"
#include "cli/deck_command.h"

namespace tarvelin::bench {
namespace {

namespace fs = std::filesystem;

constexpr int deckCount = 100000;

const std::string& templatePath() {
    static const std::string path = [] {
        const fs::path file = fs::temp_directory_path() / "tarvelin-sweep-bench.tp5";
        std::ofstream(file, std::ios::binary)
            << "TS  6    2    0    0    1    1    1    1    1    1    1    0    0   0.000   0.30\n"
               "ff  2f   0 330.00000   1.00000   1.00000 f f f f       0.000\n"
               "    2    0    0    0    0    0  23.00000   0.00000   0.00000   0.00000   0.00000\n"
               "   100.000     0.000    45.000     0.000     0.000  6371.230    0              0\n"
               "      4000     25000         5        20rw        w4aa\n"
               "    0\n";
        return file.string();
    }();
    return path;
}

// A fresh folder for each run, removed outside the time measured.
fs::path freshFolder(const char* what) {
    const fs::path folder = fs::temp_directory_path() / (std::string("tarvelin-sweep-") + what);
    fs::remove_all(folder);
    fs::create_directory(folder);
    return folder;
}

void sweepWithTarvelin(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path folder = freshFolder("tarvelin");
        std::ostringstream out;
        std::ostringstream err;
        DeckCommandContext context;
        context.out = &out;
        context.err = &err;
        state.ResumeTiming();
        const int status = runDeckCommand(
            {templatePath(), "--sweep", "4.V1=0:" + std::to_string(deckCount - 1) + ":1",
             "--out-dir", folder.string(), "--quiet"},
            context);
        state.PauseTiming();
        if (status != 0) {
            state.SkipWithError(err.str().c_str());
        }
        fs::remove_all(folder);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * deckCount);
}

// The template read, V1's columns (line 5, columns 1-10) filled in, each deck
// written to its own file: the least a program can do for the same files.
void sweepWithC(benchmark::State& state) {
    std::ifstream file(templatePath(), std::ios::binary);
    std::string deck((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::size_t v1 = 0;
    for (int line = 1; line < 5; ++line) {
        v1 = deck.find('\n', v1) + 1;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path folder = freshFolder("c");
        const std::string prefix = folder.string() + "/deck-";
        state.ResumeTiming();
        char name[4096];
        char field[16];
        for (int i = 0; i < deckCount; ++i) {
            std::snprintf(field, sizeof field, "%10d", i);
            deck.replace(v1, 10, field);
            std::snprintf(name, sizeof name, "%s%06d.tp5", prefix.c_str(), i + 1);
            const int descriptor = open(name, O_WRONLY | O_CREAT | O_EXCL, 0666);
            if (descriptor < 0 || write(descriptor, deck.data(), deck.size()) < 0) {
                state.SkipWithError("cannot write a deck");
            }
            close(descriptor);
        }
        state.PauseTiming();
        fs::remove_all(folder);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * deckCount);
}

}  // namespace

void registerDeckSweepComparisons() {
    registerComparisons({{"deck/100000-sweep", sweepWithTarvelin, "open-write-close", sweepWithC,
                          benchmark::kMillisecond}});
}

}  // namespace tarvelin::bench
