// Reading and showing the numbers of form fields, independent of the locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvelin {

// What counts as a number in a field:
//  - blanks (spaces, tabs) around the number are allowed;
//  - an optional sign, then digits with an optional '.' decimal point (at
//    least one digit in all), then an optional exponent 'e' or 'E' with an
//    optional sign and at least one digit;
//  - '.' is the decimal point whatever the locale; ',' is never accepted;
//  - an empty text, "inf", "nan", hexadecimal and digit grouping are not
//    numbers;
//  - a value that does not fit is not a number: a real whose magnitude rounds
//    beyond the largest 32-bit float (it would become infinity); a real too
//    small for a 32-bit float becomes 0 or the nearest subnormal.
// Integers are an optional sign and digits only, within the signed 32-bit range.
std::optional<float> readReal(std::string_view text);
std::optional<std::int32_t> readInteger(std::string_view text);

// Integers in plain decimal; reals as "%g" with six significant digits.
std::string showInteger(std::int32_t value);
std::string showReal(float value);

}  // namespace tarvelin
