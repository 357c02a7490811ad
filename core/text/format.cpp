#include "core/text/format.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <system_error>

namespace tarvelin {
namespace {

// A double's exact decimal expansion has at most 1074 fractional digits and
// at most 767 significant digits, so these precisions print it exactly.
constexpr int exactFixedDigits = 1074;
constexpr int exactSignificantDigits = 1100;
constexpr int maxPrecision = 1000;

void checkPrecision(int precision) {
    if (precision < 0 || precision > maxPrecision) {
        throw std::invalid_argument("precision out of range");
    }
}

// Adds one unit in the last place of a string of decimal digits.
// Returns true when the carry ran off the front (all nines).
bool incrementDigits(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return false;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
    return true;
}

std::string nonFiniteText(double value) {
    if (std::isnan(value)) {
        return std::signbit(value) ? "-nan" : "nan";
    }
    return std::signbit(value) ? "-inf" : "inf";
}

std::string exponentText(int exponent) {
    std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
    if (digits.size() < 3) {
        digits.insert(0, 3 - digits.size(), '0');
    }
    return (exponent < 0 ? "e-" : "e+") + digits;
}

// Mantissa digits (first digit before the point) and decimal exponent of
// |value| rounded half away from zero to `precision` digits after the point.
std::pair<std::string, int> scientificDigits(double magnitude, int precision) {
    char buffer[exactSignificantDigits + 32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                std::chars_format::scientific, exactSignificantDigits);
    if (result.ec != std::errc{}) {
        throw std::runtime_error("scientific conversion failed");
    }
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t ePos = text.find('e');
    std::string exact;
    exact += text[0];
    exact.append(text.substr(2, ePos - 2));
    int exponent = 0;
    std::string_view exponentPart = text.substr(ePos + 1);
    if (exponentPart.front() == '+') {
        exponentPart.remove_prefix(1);
    }
    std::from_chars(exponentPart.data(), exponentPart.data() + exponentPart.size(), exponent);

    const std::size_t keep = static_cast<std::size_t>(precision) + 1;
    std::string digits = exact.substr(0, keep);
    if (exact[keep] >= '5' && incrementDigits(digits)) {
        digits.pop_back();  // 9.99 became 10.00: one digit too many
        ++exponent;
    }
    if (magnitude == 0.0) {
        exponent = 0;
    }
    return {digits, exponent};
}

std::string stripTrailingZeros(std::string mantissa) {
    if (mantissa.find('.') == std::string::npos) {
        return mantissa;
    }
    while (mantissa.back() == '0') {
        mantissa.pop_back();
    }
    if (mantissa.back() == '.') {
        mantissa.pop_back();
    }
    return mantissa;
}

// The exact decimal expansion rounded by hand: slow, used for exact ties.
std::string exactFixedText(double value, int precision) {
    char buffer[exactFixedDigits + 400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                std::chars_format::fixed, exactFixedDigits);
    if (result.ec != std::errc{}) {
        throw std::runtime_error("fixed conversion failed");
    }
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t dot = text.find('.');
    std::string_view fraction = text.substr(dot + 1);

    std::string digits(text.substr(0, dot));
    digits.append(fraction.substr(0, static_cast<std::size_t>(precision)));
    if (fraction[static_cast<std::size_t>(precision)] >= '5') {
        incrementDigits(digits);
    }
    if (precision > 0) {
        digits.insert(digits.size() - static_cast<std::size_t>(precision), 1, '.');
    }
    return std::signbit(value) ? "-" + digits : digits;
}

std::string exactScientificText(double value, int precision) {
    auto [digits, exponent] = scientificDigits(std::fabs(value), precision);
    std::string text(1, digits[0]);
    if (precision > 0) {
        text += '.';
        text.append(digits, 1, std::string::npos);
    }
    text += exponentText(exponent);
    return std::signbit(value) ? "-" + text : text;
}

// `magnitude` (> 0) is m * 2^k with m odd; returns k. Its exact decimal
// expansion then ends -k digits after the point, in a 5, when k < 0.
int lowestBitExponent(double magnitude) {
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent);
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    return exponent - 53 + std::countr_zero(mantissa);
}

// Longest text of a real: 309 integer digits, a point and maxPrecision
// decimals, a sign; or a mantissa of maxPrecision digits and an exponent.
constexpr std::size_t realTextSize = 320 + maxPrecision;

// std::to_chars rounds exactly, but a tie to even. A tie lies exactly halfway,
// so the value has exactly one digit more than is kept and that digit is a 5;
// only then do the exact digits have to be rounded here.
std::size_t writeFixed(char* text, double value, int precision) {
    const double magnitude = std::fabs(value);
    if (magnitude != 0.0 && lowestBitExponent(magnitude) == -(precision + 1)) {
        const std::string exact = exactFixedText(value, precision);
        exact.copy(text, exact.size());
        return exact.size();
    }
    char* out = text;
    if (std::signbit(value)) {
        *out++ = '-';
    }
    const auto result =
        std::to_chars(out, text + realTextSize, magnitude, std::chars_format::fixed, precision);
    if (result.ec != std::errc{}) {
        throw std::runtime_error("fixed conversion failed");
    }
    return static_cast<std::size_t>(result.ptr - text);
}

std::size_t writeScientific(char* text, double value, int precision) {
    const double magnitude = std::fabs(value);
    char* out = text;
    if (std::signbit(value)) {
        *out++ = '-';
    }
    const auto result = std::to_chars(out, text + realTextSize, magnitude,
                                      std::chars_format::scientific, precision);
    if (result.ec != std::errc{}) {
        throw std::runtime_error("scientific conversion failed");
    }
    char* e = result.ptr;
    while (*--e != 'e') {
    }
    int exponent = 0;
    std::from_chars(e[1] == '+' ? e + 2 : e + 1, result.ptr, exponent);
    if (magnitude != 0.0) {
        // A tie has exactly precision + 2 significant digits, the last a 5 in
        // the place of 10^k (k from lowestBitExponent), so its exponent is
        // precision + 1 + k; the exponent printed is one more after a carry.
        const int tieExponent = precision + 1 + lowestBitExponent(magnitude);
        if (exponent == tieExponent || exponent == tieExponent + 1) {
            const std::string exact = exactScientificText(value, precision);
            exact.copy(text, exact.size());
            return exact.size();
        }
    }
    const std::string exponentPart = exponentText(exponent);
    exponentPart.copy(e, exponentPart.size());
    return static_cast<std::size_t>(e - text) + exponentPart.size();
}

// "%.<precision>f" or "%.<precision>e" (`conversion`) of `value`.
std::size_t writeReal(char* text, char conversion, double value, int precision) {
    checkPrecision(precision);
    if (!std::isfinite(value)) {
        const std::string special = nonFiniteText(value);
        special.copy(text, special.size());
        return special.size();
    }
    return conversion == 'f' ? writeFixed(text, value, precision)
                             : writeScientific(text, value, precision);
}

// Appends `text` padded to `width`.
void appendPadded(std::string& out, std::string_view text, int width, bool leftJustify) {
    const std::size_t fill =
        static_cast<int>(text.size()) < width ? static_cast<std::size_t>(width) - text.size() : 0;
    if (!leftJustify) {
        out.append(fill, ' ');
    }
    out.append(text);
    if (leftJustify) {
        out.append(fill, ' ');
    }
}

// A width or precision; one beyond any line's needs is refused as soon as
// it is read, before it could overflow.
int readCount(std::string_view format, std::size_t& i) {
    int count = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
        count = count * 10 + (format[i++] - '0');
        if (count > maxPrecision) {
            throw std::invalid_argument("width or precision out of range");
        }
    }
    return count;
}

template <class T>
const T& argumentAs(const FormatArg* arg, char conversion) {
    const T* value = arg ? std::get_if<T>(&arg->value()) : nullptr;
    if (!value) {
        throw std::invalid_argument(std::string("argument does not match %") + conversion);
    }
    return *value;
}

}  // namespace

std::string fixedText(double value, int precision) {
    char text[realTextSize];
    return std::string(text, writeReal(text, 'f', value, precision));
}

std::string scientificText(double value, int precision) {
    char text[realTextSize];
    return std::string(text, writeReal(text, 'e', value, precision));
}

std::string generalText(double value, int significantDigits) {
    const int digits = significantDigits < 1 ? 1 : significantDigits;
    checkPrecision(digits);
    if (!std::isfinite(value)) {
        return nonFiniteText(value);
    }
    // The style depends on the exponent after rounding to `digits` digits.
    const int exponent = scientificDigits(std::fabs(value), digits - 1).second;
    if (exponent >= -4 && exponent < digits) {
        return stripTrailingZeros(fixedText(value, digits - 1 - exponent));
    }
    std::string text = scientificText(value, digits - 1);
    const std::size_t ePos = text.find('e');
    return stripTrailingZeros(text.substr(0, ePos)) + text.substr(ePos);
}

void appendFormatted(std::string& out, std::string_view format,
                     std::initializer_list<FormatArg> args) {
    const FormatArg* next = args.begin();
    auto take = [&]() -> const FormatArg* { return next == args.end() ? nullptr : next++; };

    for (std::size_t i = 0; i < format.size(); ++i) {
        const std::size_t literalEnd = std::min(format.find('%', i), format.size());
        if (literalEnd > i) {
            out.append(format.substr(i, literalEnd - i));
            i = literalEnd - 1;
            continue;
        }
        if (++i >= format.size()) {
            throw std::invalid_argument("format ends in '%'");
        }
        if (format[i] == '%') {
            out += '%';
            continue;
        }
        bool leftJustify = false;
        if (format[i] == '-') {
            leftJustify = true;
            ++i;
        }
        const int width = readCount(format, i);
        int precision = -1;
        if (i < format.size() && format[i] == '.') {
            precision = readCount(format, ++i);
        }
        if (i >= format.size()) {
            throw std::invalid_argument("format ends inside a conversion");
        }
        const char conversion = format[i];
        const FormatArg* arg = take();
        char text[realTextSize];
        std::size_t length = 0;
        switch (conversion) {
            case 'd':
            case 'c':
            case 's':
                if (precision >= 0) {
                    throw std::invalid_argument("precision given for %d, %c or %s");
                }
                if (conversion == 'd') {
                    length = static_cast<std::size_t>(
                        std::to_chars(text, text + sizeof text, argumentAs<int>(arg, conversion))
                            .ptr -
                        text);
                } else if (conversion == 'c') {
                    text[length++] = argumentAs<char>(arg, conversion);
                } else {
                    appendPadded(out, argumentAs<std::string_view>(arg, conversion), width,
                                 leftJustify);
                    continue;
                }
                break;
            case 'f':
            case 'e':
                length = writeReal(text, conversion, argumentAs<double>(arg, conversion),
                                   precision < 0 ? 6 : precision);
                break;
            case 'g':
                appendPadded(
                    out,
                    generalText(argumentAs<double>(arg, conversion), precision < 0 ? 6 : precision),
                    width, leftJustify);
                continue;
            default:
                throw std::invalid_argument(std::string("unsupported conversion %") + conversion);
        }
        appendPadded(out, std::string_view(text, length), width, leftJustify);
    }
    if (next != args.end()) {
        throw std::invalid_argument("more arguments than conversions");
    }
}

std::string formatText(std::string_view format, std::initializer_list<FormatArg> args) {
    std::string out;
    appendFormatted(out, format, args);
    return out;
}

}  // namespace tarvelin
