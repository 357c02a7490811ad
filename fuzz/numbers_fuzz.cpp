// Any bytes as the text of a form field. Whatever is accepted as a real is
// the value the C library's strtof gives for it (an independent reading),
// and shown again and read back it keeps its value to the six significant
// digits shown, its sign, and the same text; integers come back exactly.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "core/text/format.h"
#include "core/text/numbers.h"
#include "fuzz/fuzz_check.h"

namespace tarvelin::fuzz {
namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A text made only of what a decimal real may hold.
bool hasOnlyRealCharacters(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789.eE+-") == std::string_view::npos;
}

// The reading of the C library (the process keeps the "C" locale): the
// float it gives when it takes the whole text and the result is finite.
bool strtofReads(std::string_view text, float& value) {
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    value = std::strtof(copy.c_str(), &end);
    return end == copy.c_str() + copy.size() && std::isfinite(value);
}

bool sameFloat(float a, float b) {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

// The larger of the gaps to a float's neighbours (the largest float has
// only one finite neighbour).
double floatStepAround(float value) {
    double step = 0.0;
    for (const float towards :
         {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}) {
        const float next = std::nextafter(value, towards);
        if (std::isfinite(next)) {
            step =
                std::max(step, std::fabs(static_cast<double>(next) - static_cast<double>(value)));
        }
    }
    return step;
}
void checkReal(std::string_view text) {
    const auto read = readReal(text);
    const std::string_view core = trimmed(text);
    float reference = 0.0F;
    const bool referenceReads = hasOnlyRealCharacters(core) && strtofReads(core, reference);
    require(read.has_value() == referenceReads,
            shown(text) +
                (read ? " is read but strtof refuses it" : " is refused but strtof reads it"));
    if (!read) {
        return;
    }
    const float value = *read;
    require(sameFloat(value, reference), shown(text) + " is read as " + scientificText(value, 9) +
                                             ", strtof gives " + scientificText(reference, 9));

    const std::string shownText = showReal(value);
    const auto again = readReal(shownText);
    require(again.has_value(), shown(text) + " is shown as " + shown(shownText) + ", not a number");
    require(showReal(*again) == shownText,
            shown(shownText) + " read back is shown as " + showReal(*again));
    require(std::signbit(*again) == std::signbit(value), shown(shownText) + " loses its sign");
    // Six significant digits: off by at most half a unit of the sixth digit,
    // plus half a float step where the shown text is read back as a float
    // ("1000.005" is shown as 1000.01, which a float holds as 1000.01001),
    // plus the rounding of a subnormal.
    const double error = std::fabs(static_cast<double>(*again) - static_cast<double>(value));
    const double floatStep = floatStepAround(*again);
    const double bound = 5.0000001e-6 * std::fabs(static_cast<double>(value)) + 0.5 * floatStep +
                         static_cast<double>(std::numeric_limits<float>::denorm_min());
    require(error <= bound, shown(text) + " (" + scientificText(value, 9) + ") is shown as " +
                                shownText + ", which reads as " + scientificText(*again, 9));
}

void checkInteger(std::string_view text) {
    const auto read = readInteger(text);
    if (!read) {
        return;
    }
    const auto again = readInteger(showInteger(*read));
    require(again == read, shown(text) + " does not come back from " + showInteger(*read));
    // An integer field's text is a number for a real field too.
    require(readReal(text).has_value(), shown(text) + " is an integer but not a real");
}

}  // namespace
}  // namespace tarvelin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    tarvelin::fuzz::checkReal(text);
    tarvelin::fuzz::checkInteger(text);
    return 0;
}
