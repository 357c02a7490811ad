// The deck reader of tarvelin-check on a large hand-made deck (a user profile
// of 99999 levels, the most Card 2C's I5 count holds) beside a plain loop that
// cuts the same lines into 10-column fields and reads each with strtod.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "bench/comparison.h"
#include "core/reading/deck_reader.h"

namespace tarvelin::bench {
namespace {

constexpr int levelCount = 99999;

// Model 7 with a user profile, then Cards 3, 4 and 5 as Tarvelin writes them.
const std::string& largeDeck() {
    static const std::string deck = [] {
        std::string text =
            "TS  7    2    0    0    1    1    1    1    1    1    2    1    0   0.000   0.00\n"
            "ff  2f   0 330.00000   1.00000   1.00000 f f f f       0.000\n"
            "    2    0    0    0    0    0  23.00000   0.00000   0.00000   0.00000   0.00000\n";
        char line[128];
        std::snprintf(line, sizeof line, "%5d%5d%5d%s\n", levelCount, 0, 0, "large profile");
        text += line;
        for (int level = 0; level < levelCount; ++level) {
            const double altitude = level * 0.001;
            std::snprintf(line, sizeof line, "%10.3f%10.3e%10.3e%10.3e%10.3e%10.3e%14s %s\n",
                          altitude, 1013.0 - altitude, 288.1 - altitude, 50.0, 330.0, 0.03,
                          "ABH66666666666", "A");
            text += line;
        }
        text +=
            "   100.000     0.000    45.000     0.000     0.000  6371.230    0              0\n"
            "      4000     25000         5        20rw        w4aa\n"
            "    0\n";
        return text;
    }();
    return deck;
}

class CountingSink : public DeckReadSink {
  public:
    void card(const CardRead&) override { ++cards; }
    void problem(const Problem&) override { ++problems; }
    long cards = 0;
    long problems = 0;
};

void readWithTarvelin(benchmark::State& state) {
    const std::string& deck = largeDeck();
    for (auto _ : state) {
        CountingSink sink;
        benchmark::DoNotOptimize(readDeck(std::string_view(deck), sink));
        benchmark::DoNotOptimize(sink.cards);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(deck.size()));
}

// Every 10-column field of every line read with strtod: less than the reader
// does (no card table, no checks), the floor it is measured against.
void readWithStrtod(benchmark::State& state) {
    const std::string& deck = largeDeck();
    for (auto _ : state) {
        double sum = 0.0;
        const char* line = deck.data();
        const char* const end = deck.data() + deck.size();
        while (line < end) {
            const char* lineEnd = static_cast<const char*>(std::memchr(line, '\n', end - line));
            if (lineEnd == nullptr) {
                lineEnd = end;
            }
            for (const char* field = line; field + 10 <= lineEnd; field += 10) {
                char text[11];
                std::memcpy(text, field, 10);
                text[10] = '\0';
                sum += std::strtod(text, nullptr);
            }
            line = lineEnd + 1;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(deck.size()));
}

}  // namespace

void registerDeckReaderComparisons() {
    registerComparisons({{"check/99999-levels", readWithTarvelin, "strtod", readWithStrtod,
                          benchmark::kMillisecond}});
}

}  // namespace tarvelin::bench
