#include "core/text/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "core/text/format.h"

namespace tarvelin {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// from_chars takes no '+'; a '+' followed by another sign must stay invalid.
std::string_view dropPlus(std::string_view text) {
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') {
        text.remove_prefix(1);
    }
    return text;
}

bool isDecimalReal(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) {
        return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        std::size_t exponentDigits = 0;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0) {
            return false;
        }
    }
    return i == text.size();
}

// Whether a text that isDecimalReal accepts is at least 1 in magnitude: for
// a value beyond the range of a double, an overflow rather than an underflow,
// however it is written ("1e-400", or "0." and 400 zeros and a 1).
bool atLeastOne(std::string_view text) {
    const std::size_t start = text.find_first_not_of("+-");
    const std::size_t mantissaEnd = std::min(text.find_first_of("eE"), text.size());
    const std::string_view mantissa = text.substr(start, mantissaEnd - start);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) {
        return false;  // zero
    }
    // The power of ten of the first non-zero digit: 2 for "123.", -3 for ".00123".
    const long long firstPower = first < point ? static_cast<long long>(point - first) - 1
                                               : -static_cast<long long>(first - point);
    long long exponent = 0;
    if (mantissaEnd < text.size()) {
        std::size_t at = mantissaEnd + 1;
        const bool negative = text[at] == '-';
        if (text[at] == '+' || text[at] == '-') {
            ++at;
        }
        for (; at < text.size(); ++at) {
            exponent = std::min(exponent * 10 + (text[at] - '0'), 1'000'000'000'000LL);
        }
        exponent = negative ? -exponent : exponent;
    }
    return firstPower + exponent >= 0;
}

}  // namespace

std::optional<float> readReal(std::string_view text) {
    text = trimBlanks(text);
    if (!isDecimalReal(text)) {
        return std::nullopt;
    }
    text = dropPlus(text);
    const char* end = text.data() + text.size();
    float value = 0.0F;
    auto result = std::from_chars(text.data(), end, value);
    if (result.ec == std::errc{} && result.ptr == end) {
        if (std::isinf(value)) {
            return std::nullopt;
        }
        return value;
    }
    if (result.ec != std::errc::result_out_of_range) {
        return std::nullopt;
    }
    // Out of range: an overflow is refused, an underflow keeps its tiny value.
    double wide = 0.0;
    auto wideResult = std::from_chars(text.data(), end, wide);
    if (wideResult.ec == std::errc::result_out_of_range) {
        // Beyond double as well: an overflow is refused, an underflow is 0.
        if (atLeastOne(text)) {
            return std::nullopt;
        }
        return text.front() == '-' ? -0.0F : 0.0F;
    }
    if (wideResult.ec != std::errc{} || std::fabs(wide) > std::numeric_limits<float>::max()) {
        return std::nullopt;
    }
    return static_cast<float>(wide);
}

std::optional<std::int32_t> readInteger(std::string_view text) {
    text = trimBlanks(text);
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        digits.remove_prefix(1);
    }
    if (digits.empty()) {
        return std::nullopt;
    }
    for (char c : digits) {
        if (!isDigit(c)) {
            return std::nullopt;
        }
    }
    text = dropPlus(text);
    const char* end = text.data() + text.size();
    std::int32_t value = 0;
    auto result = std::from_chars(text.data(), end, value);
    if (result.ec != std::errc{} || result.ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::string showInteger(std::int32_t value) {
    return std::to_string(value);
}

std::string showReal(float value) {
    return generalText(static_cast<double>(value), 6);
}

}  // namespace tarvelin
