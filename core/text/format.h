// Deck line formatting: printf-style format strings, exact and locale-free.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace tarvelin {

// One value for a conversion. Floats are widened to double, as printf does.
class FormatArg {
  public:
    FormatArg(int v) : value_(v) {}
    FormatArg(char v) : value_(v) {}
    FormatArg(float v) : value_(static_cast<double>(v)) {}
    FormatArg(double v) : value_(v) {}
    FormatArg(std::string_view v) : value_(v) {}
    FormatArg(const char* v) : value_(std::string_view(v)) {}
    FormatArg(const std::string& v) : value_(std::string_view(v)) {}

    const std::variant<int, char, double, std::string_view>& value() const { return value_; }

  private:
    std::variant<int, char, double, std::string_view> value_;
};

// Formats like printf with the conversions %d %c %s %f %e %g and %% (optional
// '-' flag, width and precision), except that:
//  - a value exactly halfway between two results is rounded away from zero,
//  - an exponent always has a sign and at least three digits,
//  - the decimal point is always '.', whatever the locale.
// Widths are minimum widths; nothing is ever cut. A width or precision above
// 1000, a conversion that does not match its argument, or a missing argument
// throws std::invalid_argument.
std::string formatText(std::string_view format, std::initializer_list<FormatArg> args);
// The same, appended to `out`: many lines written into one buffer.
void appendFormatted(std::string& out, std::string_view format,
                     std::initializer_list<FormatArg> args);

// The digits of a real as "%.<precision>f" / "%.<precision>e" would give them
// (with the rules above), no padding.
std::string fixedText(double value, int precision);
std::string scientificText(double value, int precision);

// "%g" with the given number of significant digits: trailing zeros removed.
std::string generalText(double value, int significantDigits = 6);

}  // namespace tarvelin
