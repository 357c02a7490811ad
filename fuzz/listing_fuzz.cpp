// Any bytes as a listing (tape6): each error and warning is its line's text,
// at its line, and says what it is; see results_check.h.
#include "fuzz/results_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tarvelin::fuzz::checkResults(std::string_view(reinterpret_cast<const char*>(data), size),
                                 tarvelin::ResultsKind::listing);
    return 0;
}
