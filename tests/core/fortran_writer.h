// Rows written as a Fortran WRITE writes them with a format: F and E
// editing (E under a scale factor of 0 or 1, the exponent's letter dropped
// beyond two digits), nX, Tn; a value left out is written as blanks of its
// field's width. The tests' result files are written with it from the
// formats Modtran 4 uses, independent of the reader.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/reading/fortran_format.h"

namespace tarvelin::test {

// "%.{decimals}f" or "%.{decimals}e" without the locale.
inline std::string writtenNumber(double value, std::chars_format form, int decimals) {
    char text[400];
    const auto written = std::to_chars(text, text + sizeof text, value, form, decimals);
    return std::string(text, written.ptr);
}

inline std::string fortranF(double value, int width, int decimals) {
    std::string text = writtenNumber(value, std::chars_format::fixed, decimals);
    if (static_cast<int>(text.size()) > width) {
        // "0.5" becomes ".5" where only that fits.
        const std::size_t zero = text[0] == '-' ? 1 : 0;
        if (text.compare(zero, 2, "0.") == 0) {
            text.erase(zero, 1);
        }
    }
    return text;
}

inline std::string fortranE(double value, int decimals, int scale) {
    if (scale != 0 && scale != 1) {
        throw std::invalid_argument("only 0P and 1P are written");
    }
    // d.ddd...e+x with the digits a scale of 1 shows: 1 before the point.
    const int significant = scale == 1 ? decimals + 1 : decimals;
    const std::string scientific =
        writtenNumber(value, std::chars_format::scientific, significant - 1);
    const std::size_t e = scientific.find('e');
    const bool negative = scientific[0] == '-';
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < e; ++i) {
        if (scientific[i] != '.') {
            digits += scientific[i];
        }
    }
    int exponent = std::atoi(scientific.c_str() + e + 1);
    std::string mantissa;
    if (value == 0.0) {
        exponent = 0;
    } else if (scale == 0) {
        exponent += 1;  // 0.ddd: the digits all after the point
    }
    if (scale == 1) {
        mantissa = digits.substr(0, 1) + "." + digits.substr(1);
    } else {
        mantissa = "0." + digits;
    }
    std::string exponentText;
    const int magnitude = std::abs(exponent);
    if (magnitude <= 99) {
        exponentText = std::string("E") + (exponent < 0 ? '-' : '+') + (magnitude < 10 ? "0" : "") +
                       std::to_string(magnitude);
    } else {
        exponentText = std::string(exponent < 0 ? "-" : "+") + std::to_string(magnitude);
    }
    return (negative ? "-" : "") + mantissa + exponentText;
}

// `written`, when given, receives each value's text as written (empty for
// one left out).
inline std::string fortranRow(std::string_view formatText,
                              const std::vector<std::optional<double>>& values,
                              std::vector<std::string>* written = nullptr) {
    const FortranFormat format = parseFortranFormat(formatText);
    std::string row;
    std::size_t writtenEnd = 0;  // nX and Tn alone write nothing at the record's end
    std::size_t next = 0;
    int scale = 0;
    for (const EditDescriptor& edit : format.descriptors) {
        switch (edit.kind) {
            case EditDescriptor::Kind::scale:
                scale = edit.width;
                continue;
            case EditDescriptor::Kind::skip:
                row.append(static_cast<std::size_t>(edit.width), ' ');
                continue;
            case EditDescriptor::Kind::position:
                row.resize(static_cast<std::size_t>(edit.width - 1), ' ');
                continue;
            case EditDescriptor::Kind::real:
                break;
            default:
                throw std::invalid_argument("only F and E are written");
        }
        if (next == values.size()) {
            break;  // the list is done: the record ends before this field
        }
        const std::optional<double> value = values[next++];
        std::string text;
        if (value) {
            text = edit.letter == 'F' ? fortranF(*value, edit.width, edit.decimals)
                                      : fortranE(*value, edit.decimals, scale);
        }
        if (static_cast<int>(text.size()) > edit.width) {
            text = std::string(static_cast<std::size_t>(edit.width), '*');
        }
        if (written) {
            written->push_back(text);
        }
        row.append(static_cast<std::size_t>(edit.width) - text.size(), ' ');
        row += text;
        writtenEnd = row.size();
    }
    row.resize(writtenEnd);
    return row;
}

}  // namespace tarvelin::test
