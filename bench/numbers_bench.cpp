// Reading the numbers of fields and profile lines beside strtod.
#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/comparison.h"
#include "core/text/numbers.h"

namespace tarvelin::bench {
namespace {

// Texts as users type them and profiles hold them; one iteration reads all.
const char* const numberTexts[] = {"1013.25", "0.0",    "288.15",   "-1.5e2",   "50",
                                   "6371.23", "0.0001", "3.4e+38",  "1.25E-07", "-273.15",
                                   "12",      ".5",     "99999.99", "7.2",      "0.35"};

}  // namespace

void registerNumberComparisons() {
    registerComparisons({{"read/real",
                          [](benchmark::State& state) {
                              for (auto _ : state) {
                                  for (const char* text : numberTexts) {
                                      benchmark::DoNotOptimize(readReal(text));
                                  }
                              }
                          },
                          "strtod",
                          [](benchmark::State& state) {
                              for (auto _ : state) {
                                  for (const char* text : numberTexts) {
                                      char* end = nullptr;
                                      benchmark::DoNotOptimize(std::strtod(text, &end));
                                      benchmark::DoNotOptimize(end);
                                  }
                              }
                          }}});
}

}  // namespace tarvelin::bench
