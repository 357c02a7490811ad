#include "core/deck/deck_sweep.h"

#include <algorithm>
#include <limits>

namespace tarvelin {
namespace {

// Whole numbers up to this keep every sum and product of a range in 64 bits.
constexpr std::int64_t largestWhole = 999'999'999'999'999'999;  // 18 digits
// Exponents beyond this are beyond any field's number.
constexpr int largestExponent = 400;

struct Decimal {
    std::int64_t whole = 0;
    int exponent = 0;
};

// "text" with its quotes (built step by step: GCC 12 warns wrongly about a
// C string added to a temporary string).
std::string quoted(std::string_view text) {
    std::string shown = "\"";
    shown += text;
    shown += '"';
    return shown;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// [+-]digits[.digits][e[+-]digits], at least one digit before the exponent.
bool parseDecimal(std::string_view text, Decimal& decimal, std::string& why) {
    std::size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        ++i;
    }
    std::int64_t whole = 0;
    int digits = 0;
    int afterPoint = 0;
    bool point = false;
    bool anyDigit = false;
    for (; i < text.size(); ++i) {
        if (isDigit(text[i])) {
            anyDigit = true;
            afterPoint += point ? 1 : 0;
            if (whole != 0 || text[i] != '0') {
                if (++digits > 18) {
                    why = quoted(text) + " has more than 18 digits";
                    return false;
                }
            }
            whole = whole * 10 + (text[i] - '0');
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    long exponent = 0;
    if (anyDigit && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        const bool exponentNegative = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
            ++i;
        }
        const std::size_t start = i;
        for (; i < text.size() && isDigit(text[i]); ++i) {
            exponent = std::min(exponent * 10 + (text[i] - '0'), 100000L);
        }
        anyDigit = i > start;
        exponent = exponentNegative ? -exponent : exponent;
    }
    if (!anyDigit || i != text.size()) {
        why = quoted(text) + " is not a number";
        return false;
    }
    exponent -= afterPoint;
    if (exponent > largestExponent || exponent < -largestExponent) {
        why = quoted(text) + " is beyond the numbers a field holds";
        return false;
    }
    decimal = {negative ? -whole : whole, static_cast<int>(exponent)};
    return true;
}

// `value` times 10^places, when it stays within largestWhole.
bool scaled(std::int64_t& value, int places) {
    for (int i = 0; i < places; ++i) {
        if (value > largestWhole / 10 || value < -largestWhole / 10) {
            return false;
        }
        value *= 10;
    }
    return true;
}

std::string decimalText(std::int64_t whole, int exponent) {
    if (whole == 0) {
        return "0";
    }
    std::string digits = std::to_string(whole < 0 ? -whole : whole);
    if (exponent >= 0) {
        digits.append(static_cast<std::size_t>(exponent), '0');
    } else {
        const auto places = static_cast<std::size_t>(-exponent);
        if (digits.size() <= places) {
            digits = std::string(places - digits.size() + 1, '0') + digits;
        }
        std::string fraction = digits.substr(digits.size() - places);
        fraction.erase(fraction.find_last_not_of('0') + 1);  // all of it when only zeros
        digits.resize(digits.size() - places);
        if (!fraction.empty()) {
            digits += "." + fraction;
        }
    }
    return (whole < 0 ? "-" : "") + digits;
}

}  // namespace

bool SweepValues::parse(std::string_view text, std::string& why) {
    *this = SweepValues{};
    if (text.find(',') != std::string_view::npos || text.find(':') == std::string_view::npos) {
        for (std::size_t at = 0;;) {
            const std::size_t comma = std::min(text.find(',', at), text.size());
            list_.emplace_back(text.substr(at, comma - at));
            if (comma == text.size()) {
                return true;
            }
            at = comma + 1;
        }
    }
    const std::size_t first = text.find(':');
    const std::size_t second = text.find(':', first + 1);
    if (second == std::string_view::npos || text.find(':', second + 1) != std::string_view::npos) {
        why = quoted(text) + " is not FROM:TO:STEP (nor a list V1,V2,...)";
        return false;
    }
    Decimal from;
    Decimal to;
    Decimal step;
    if (!parseDecimal(text.substr(0, first), from, why) ||
        !parseDecimal(text.substr(first + 1, second - first - 1), to, why) ||
        !parseDecimal(text.substr(second + 1), step, why)) {
        return false;
    }
    const int exponent = std::min({from.exponent, to.exponent, step.exponent});
    if (!scaled(from.whole, from.exponent - exponent) ||
        !scaled(to.whole, to.exponent - exponent) ||
        !scaled(step.whole, step.exponent - exponent)) {
        why = quoted(text) + " needs more than 18 digits for its values";
        return false;
    }
    if (step.whole == 0) {
        why = quoted(text) + " has a step of 0";
        return false;
    }
    const std::int64_t span = to.whole - from.whole;
    if (span != 0 && (span < 0) != (step.whole < 0)) {
        why = quoted(text) + ": the step leads away from " +
              std::string(text.substr(first + 1, second - first - 1));
        return false;
    }
    isRange_ = true;
    from_ = from.whole;
    step_ = step.whole;
    exponent_ = exponent;
    count_ = static_cast<std::uint64_t>(span / step.whole) + 1;
    return true;
}

std::string SweepValues::value(std::uint64_t i) const {
    if (!isRange_) {
        return list_.at(static_cast<std::size_t>(i));
    }
    return decimalText(from_ + static_cast<std::int64_t>(i) * step_, exponent_);
}

bool SweepValues::wholeNumbers() const {
    if (!isRange_) {
        return false;
    }
    if (exponent_ >= 0) {
        return true;
    }
    if (-exponent_ > 18) {
        return false;  // a step below 10^-18 times a whole number below 10^18
    }
    std::int64_t unit = 1;
    for (int i = 0; i < -exponent_; ++i) {
        unit *= 10;
    }
    return from_ % unit == 0 && step_ % unit == 0;
}

DeckRange partOf(std::uint64_t total, std::uint64_t part, std::uint64_t parts) {
    const std::uint64_t size = total / parts;
    const std::uint64_t larger = total % parts;  // the first parts take one more
    const auto start = [&](std::uint64_t p) { return p * size + std::min(p, larger); };
    return {start(part - 1), start(part)};
}

}  // namespace tarvelin
