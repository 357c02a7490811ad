// Any bytes as plot data (pltout, .plt, .psc): see results_check.h.
#include "fuzz/results_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tarvelin::fuzz::checkResults(std::string_view(reinterpret_cast<const char*>(data), size),
                                 tarvelin::ResultsKind::plotData);
    return 0;
}
