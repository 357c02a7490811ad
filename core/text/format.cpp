#include "core/text/format.h"

#include <charconv>
#include <cmath>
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

std::string pad(std::string text, int width, bool leftJustify) {
    if (static_cast<int>(text.size()) < width) {
        const std::size_t fill = static_cast<std::size_t>(width) - text.size();
        if (leftJustify) {
            text.append(fill, ' ');
        } else {
            text.insert(0, fill, ' ');
        }
    }
    return text;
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
    checkPrecision(precision);
    if (!std::isfinite(value)) {
        return nonFiniteText(value);
    }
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

std::string scientificText(double value, int precision) {
    checkPrecision(precision);
    if (!std::isfinite(value)) {
        return nonFiniteText(value);
    }
    auto [digits, exponent] = scientificDigits(std::fabs(value), precision);
    std::string text(1, digits[0]);
    if (precision > 0) {
        text += '.';
        text.append(digits, 1, std::string::npos);
    }
    text += exponentText(exponent);
    return std::signbit(value) ? "-" + text : text;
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

std::string formatText(std::string_view format, std::initializer_list<FormatArg> args) {
    std::string out;
    const FormatArg* next = args.begin();
    auto take = [&]() -> const FormatArg* { return next == args.end() ? nullptr : next++; };

    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%') {
            out += c;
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
        int width = 0;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
            width = width * 10 + (format[i++] - '0');
        }
        int precision = -1;
        if (i < format.size() && format[i] == '.') {
            precision = 0;
            ++i;
            while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
                precision = precision * 10 + (format[i++] - '0');
            }
        }
        if (i >= format.size()) {
            throw std::invalid_argument("format ends inside a conversion");
        }
        const char conversion = format[i];
        const FormatArg* arg = take();
        std::string field;
        switch (conversion) {
            case 'd':
            case 'c':
            case 's':
                if (precision >= 0) {
                    throw std::invalid_argument("precision given for %d, %c or %s");
                }
                if (conversion == 'd') {
                    field = std::to_string(argumentAs<int>(arg, conversion));
                } else if (conversion == 'c') {
                    field = std::string(1, argumentAs<char>(arg, conversion));
                } else {
                    field = std::string(argumentAs<std::string_view>(arg, conversion));
                }
                break;
            case 'f':
                field =
                    fixedText(argumentAs<double>(arg, conversion), precision < 0 ? 6 : precision);
                break;
            case 'e':
                field = scientificText(argumentAs<double>(arg, conversion),
                                       precision < 0 ? 6 : precision);
                break;
            case 'g':
                field =
                    generalText(argumentAs<double>(arg, conversion), precision < 0 ? 6 : precision);
                break;
            default:
                throw std::invalid_argument(std::string("unsupported conversion %") + conversion);
        }
        out += pad(std::move(field), width, leftJustify);
    }
    if (next != args.end()) {
        throw std::invalid_argument("more arguments than conversions");
    }
    return out;
}

}  // namespace tarvelin
