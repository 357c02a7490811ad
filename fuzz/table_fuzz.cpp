// Any bytes as a table of Modtran's results (tape7, or by content when the
// first byte is odd): see results_check.h.
#include "fuzz/results_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool byContent = size > 0 && (data[0] & 1) != 0;
    tarvelin::fuzz::checkResults(
        bytes, byContent ? std::nullopt : std::optional(tarvelin::ResultsKind::spectralTable));
    return 0;
}
