// An independent, exact and slow reference for the formatter's reals: a
// double is m * 2^e, so its decimal expansion is m * 2^e (e >= 0) or m * 5^-e
// shifted -e places (e < 0), done in decimal string arithmetic and rounded by
// hand, halfway cases away from zero, with three-digit exponents.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace tarvelin::test {

// digits * factor, in place; factor below 2^32 so that no step overflows.
inline void multiplySmall(std::string& digits, std::uint64_t factor) {
    std::uint64_t carry = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        const std::uint64_t product = static_cast<std::uint64_t>(*it - '0') * factor + carry;
        *it = static_cast<char>('0' + product % 10);
        carry = product / 10;
    }
    while (carry) {
        digits.insert(digits.begin(), static_cast<char>('0' + carry % 10));
        carry /= 10;
    }
}

struct ExactDecimal {
    std::string digits;  // all digits, no leading zeros except "0"
    int fractionDigits;  // how many of them stand after the point
};

inline ExactDecimal exactDecimal(double magnitude) {
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent);  // magnitude = f * 2^exponent
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    exponent -= 53;
    ExactDecimal result{std::to_string(mantissa), 0};
    // Powers in steps as large as one multiplication takes: 2^31, 5^13.
    for (; exponent > 0; exponent -= std::min(exponent, 31)) {
        multiplySmall(result.digits, std::uint64_t{1} << std::min(exponent, 31));
    }
    for (; exponent < 0; exponent += std::min(-exponent, 13)) {
        const int step = std::min(-exponent, 13);
        std::uint64_t power = 1;
        for (int i = 0; i < step; ++i) {
            power *= 5;
        }
        multiplySmall(result.digits, power);
        result.fractionDigits += step;
    }
    return result;
}

inline std::string roundUpDigits(std::string digits) {
    int i = static_cast<int>(digits.size()) - 1;
    while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') {
        digits[static_cast<std::size_t>(i--)] = '0';
    }
    if (i < 0) {
        return "1" + digits;
    }
    ++digits[static_cast<std::size_t>(i)];
    return digits;
}

// As printf writes infinities and NaNs.
inline std::string oracleNonFinite(double value) {
    return std::string(std::signbit(value) ? "-" : "") + (std::isnan(value) ? "nan" : "inf");
}

inline std::string oracleFixed(double value, int precision) {
    if (!std::isfinite(value)) {
        return oracleNonFinite(value);
    }
    ExactDecimal exact = exactDecimal(std::fabs(value));
    // Make room for at least one integer digit and precision + 1 fraction digits.
    if (exact.fractionDigits < precision + 1) {
        exact.digits.append(static_cast<std::size_t>(precision + 1 - exact.fractionDigits), '0');
        exact.fractionDigits = precision + 1;
    }
    if (static_cast<int>(exact.digits.size()) <= exact.fractionDigits) {
        exact.digits.insert(
            0, static_cast<std::size_t>(exact.fractionDigits + 1) - exact.digits.size(), '0');
    }
    const std::size_t keep = exact.digits.size() - static_cast<std::size_t>(exact.fractionDigits) +
                             static_cast<std::size_t>(precision);
    std::string kept = exact.digits.substr(0, keep);
    if (exact.digits[keep] >= '5') {
        kept = roundUpDigits(kept);
    }
    kept.erase(0, std::min(kept.find_first_not_of('0'),
                           kept.size() - static_cast<std::size_t>(precision) - 1));
    if (precision > 0) {
        kept.insert(kept.size() - static_cast<std::size_t>(precision), ".");
    }
    return (std::signbit(value) ? "-" : "") + kept;
}

// The decimal exponent "%.<precision>e" writes, after rounding.
struct ScientificParts {
    std::string mantissa;  // precision + 1 digits
    int exponent;
};

inline ScientificParts oracleScientificParts(double magnitude, int precision) {
    ExactDecimal exact = exactDecimal(magnitude);
    const std::size_t first = exact.digits.find_first_not_of('0');
    std::string significant = first == std::string::npos ? "0" : exact.digits.substr(first);
    int exponent = first == std::string::npos
                       ? 0
                       : static_cast<int>(exact.digits.size() - first) - 1 - exact.fractionDigits;
    significant.append(static_cast<std::size_t>(precision) + 2, '0');
    std::string kept = significant.substr(0, static_cast<std::size_t>(precision) + 1);
    if (significant[static_cast<std::size_t>(precision) + 1] >= '5') {
        kept = roundUpDigits(kept);
        if (kept.size() > static_cast<std::size_t>(precision) + 1) {
            kept.pop_back();
            ++exponent;
        }
    }
    return {kept, exponent};
}

inline std::string oracleScientific(double value, int precision) {
    if (!std::isfinite(value)) {
        return oracleNonFinite(value);
    }
    const auto [kept, exponent] = oracleScientificParts(std::fabs(value), precision);
    std::string text = kept.substr(0, 1);
    if (precision > 0) {
        text += "." + kept.substr(1);
    }
    std::string exponentDigits = std::to_string(std::abs(exponent));
    exponentDigits.insert(0, exponentDigits.size() < 3 ? 3 - exponentDigits.size() : 0, '0');
    return (std::signbit(value) ? "-" : "") + text + (exponent < 0 ? "e-" : "e+") + exponentDigits;
}

// "%.<precision>g" as the C standard defines it: P significant digits (1 for
// a precision of 0); fixed when the exponent X of "%.<P-1>e" has P > X >= -4,
// else scientific; then trailing zeros and a bare point removed.
inline std::string oracleGeneral(double value, int precision) {
    if (!std::isfinite(value)) {
        return oracleNonFinite(value);
    }
    const int p = precision == 0 ? 1 : precision;
    const int x = oracleScientificParts(std::fabs(value), p - 1).exponent;
    std::string text =
        p > x && x >= -4 ? oracleFixed(value, p - 1 - x) : oracleScientific(value, p - 1);
    const std::size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    const std::string exponentPart = e == std::string::npos ? "" : text.substr(e);
    if (mantissa.find('.') != std::string::npos) {
        mantissa.erase(mantissa.find_last_not_of('0') + 1);
        if (mantissa.back() == '.') {
            mantissa.pop_back();
        }
    }
    return mantissa + exponentPart;
}

// `text` padded with blanks to `width`, on the left or (leftJustify) the right.
inline std::string oraclePadded(std::string text, int width, bool leftJustify) {
    const std::size_t size = static_cast<std::size_t>(std::max(width, 0));
    if (text.size() < size) {
        text.insert(leftJustify ? text.size() : 0, size - text.size(), ' ');
    }
    return text;
}

}  // namespace tarvelin::test
