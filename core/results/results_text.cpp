#include "core/results/results_text.h"

#include <charconv>
#include <cmath>

#include "core/reading/shown_text.h"

namespace tarvelin {

std::string csvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c == '"' ? "\"\"" : std::string(1, c);
    }
    return quoted + "\"";
}

std::string exportedNumber(std::string_view written) {
    std::string text;
    text.reserve(written.size() + 1);
    for (std::size_t i = 0; i < written.size(); ++i) {
        const char c = written[i];
        const char before = i > 0 ? written[i - 1] : ' ';
        if (c == 'D' || c == 'd') {
            text += 'E';
        } else if ((c == '+' || c == '-') && ((before >= '0' && before <= '9') || before == '.')) {
            text += 'E';
            text += c;
        } else {
            text += c;
        }
    }
    return text;
}

namespace {

// JSON's number: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool isJsonNumber(std::string_view text) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
        }
        return i - start;
    };
    if (i < text.size() && text[i] == '-') {
        ++i;
    }
    const std::size_t start = i;
    const std::size_t whole = digits();
    if (whole == 0 || (whole > 1 && text[start] == '0')) {
        return false;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (digits() == 0) {
            return false;
        }
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        if (digits() == 0) {
            return false;
        }
    }
    return i == text.size();
}

}  // namespace

std::string jsonNumber(std::string_view written, double value) {
    if (isBlank(value)) {
        return "null";
    }
    if (std::isnan(value)) {
        return "\"NaN\"";
    }
    if (std::isinf(value)) {
        return value < 0 ? "\"-Infinity\"" : "\"Infinity\"";
    }
    const std::string text = exportedNumber(written);
    return isJsonNumber(text) ? text : exactNumber(value);
}

std::string shortNumber(double value, int digits) {
    char text[64];
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
    return std::string(text, end.ptr);
}

std::string exactNumber(double value) {
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end.ptr);
}

std::optional<double> micrometres(double wavenumber) {
    if (!(wavenumber > 0.0) || std::isinf(wavenumber)) {
        return std::nullopt;
    }
    return 1e4 / wavenumber;
}

std::string problemLine(const std::string& file, const ResultsProblem& problem) {
    std::string line = printableName(file) + ":";
    if (problem.line > 0) {
        line += std::to_string(problem.line) + ":";
        if (problem.firstColumn > 0) {
            line += std::to_string(problem.firstColumn) + ":";
        }
    }
    line += problem.kind == ResultsProblemKind::note ? " note: " : " error: ";
    return line + printableText(problem.message);
}

std::string listingLine(const std::string& file, Severity severity, const ListingMessage& message) {
    return printableName(file) + ":" + std::to_string(message.line) + ": " +
           (severity == Severity::error ? "error: " : "warning: ") + printableText(message.text);
}

}  // namespace tarvelin
