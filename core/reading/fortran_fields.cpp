#include "core/reading/fortran_fields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/reading/shown_text.h"

namespace tarvelin {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return upper(x) == upper(y); });
}

// The character at `offset` of a field as a message shows it: '.' or '\x09'.
std::string characterAt(std::string_view text, std::size_t offset, int firstColumn) {
    return "'" + escapedText(text.substr(offset, 1)) + "' in column " +
           std::to_string(firstColumn + static_cast<int>(offset));
}

struct NumberText {
    // number: read; noDigits: a lone sign, a lone '.' or a bare exponent;
    // notANumber / infinity: "NaN", "Inf", "Infinity"; bad: cannot be read.
    enum class Status { number, noDigits, notANumber, infinity, bad };
    Status status = Status::bad;
    double real = 0.0;
    std::int64_t integer = 0;
    bool hasPoint = false;
    bool nonZeroDigits = false;
    std::optional<std::size_t> badAt;  // offset of what cannot be read, when one character is
    std::string why;                   // for bad
};

// An optional sign and digits. `text` holds no blanks.
NumberText parseInteger(std::string_view text) {
    NumberText n;
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        ++i;
    }
    std::int64_t value = 0;
    const std::size_t firstDigit = i;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) {
            n.why = "too large for Modtran's 4-byte integers";
            return n;
        }
    }
    if (i < text.size()) {
        n.badAt = i;
        n.why = text[i] == '.' ? "an integer field takes no decimal point"
                               : "an integer field takes only a sign and digits";
        return n;
    }
    if (i == firstDigit) {
        n.badAt = 0;
        n.why = "a sign with no digits";
        return n;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<std::int32_t>::max()) {
        n.why = "too large for Modtran's 4-byte integers";
        return n;
    }
    n.status = NumberText::Status::number;
    n.integer = value;
    n.nonZeroDigits = value != 0;
    return n;
}

// A real as F and E editing read it: sign, digits with an optional '.', an
// optional exponent (E, D, or a bare signed exponent as in "1.013+03").
// Without a '.', `impliedDecimals` places one. `text` holds no blanks.
NumberText parseReal(std::string_view text, int impliedDecimals) {
    NumberText n;
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        ++i;
    }
    const std::string_view rest = text.substr(i);
    if (equalsIgnoringCase(rest, "NaN")) {
        n.status = NumberText::Status::notANumber;
        n.real = std::numeric_limits<double>::quiet_NaN();
        return n;
    }
    if (equalsIgnoringCase(rest, "Inf") || equalsIgnoringCase(rest, "Infinity")) {
        n.status = NumberText::Status::infinity;
        n.real = negative ? -std::numeric_limits<double>::infinity()
                          : std::numeric_limits<double>::infinity();
        return n;
    }
    std::string digits;  // significant digits, leading zeros dropped
    int digitsAfterPoint = 0;
    bool anyDigit = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (isDigit(c)) {
            anyDigit = true;
            if (!digits.empty() || c != '0') {
                digits += c;
            }
            if (n.hasPoint) {
                ++digitsAfterPoint;
            }
        } else if (c == '.') {
            if (n.hasPoint) {
                n.badAt = i;
                n.why = "a second decimal point";
                return n;
            }
            n.hasPoint = true;
        } else {
            break;
        }
    }
    long long exponent = 0;
    if (i < text.size()) {
        const char c = upper(text[i]);
        if (c != 'E' && c != 'D' && c != '+' && c != '-') {
            n.badAt = i;
            n.why = "a real field takes only a sign, digits, a decimal point and an exponent";
            return n;
        }
        const std::size_t exponentAt = i;
        if (c == 'E' || c == 'D') {
            ++i;
        }
        bool exponentNegative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            exponentNegative = text[i] == '-';
            ++i;
        }
        if (i == text.size()) {
            n.badAt = exponentAt;
            n.why = "an exponent with no digits";
            return n;
        }
        for (; i < text.size(); ++i) {
            if (!isDigit(text[i])) {
                n.badAt = i;
                n.why = "the exponent takes only digits";
                return n;
            }
            exponent = std::min(exponent * 10 + (text[i] - '0'), 1000000LL);
        }
        exponent = exponentNegative ? -exponent : exponent;
    }
    if (!anyDigit) {
        n.status = NumberText::Status::noDigits;
        return n;
    }
    n.status = NumberText::Status::number;
    n.nonZeroDigits = !digits.empty();
    if (digits.empty()) {
        n.real = 0.0;
        return n;
    }
    const long long scale = exponent - (n.hasPoint ? digitsAfterPoint : impliedDecimals);
    const std::string scientific = digits + "e" + std::to_string(scale);
    double value = 0.0;
    const auto result =
        std::from_chars(scientific.data(), scientific.data() + scientific.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Past the range of a double: infinite when large, 0 when tiny.
        const long long magnitude = scale + static_cast<long long>(digits.size());
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    n.real = negative ? -value : value;
    return n;
}

NumberText parseNumber(FieldType type, std::string_view text, int impliedDecimals) {
    return type == FieldType::integer ? parseInteger(text) : parseReal(text, impliedDecimals);
}

FieldValue valueOf(FieldType type, const NumberText& n) {
    if (type == FieldType::integer) {
        return n.integer;
    }
    return n.real;
}

bool sameValue(FieldType type, const NumberText& a, const NumberText& b) {
    if (type == FieldType::integer) {
        return a.integer == b.integer;
    }
    return a.real == b.real || (std::isnan(a.real) && std::isnan(b.real));
}

void noteCompilerDifferences(FieldRead& read, const NumberText& n, FieldType type) {
    using Status = NumberText::Status;
    const char* stop = "; older compilers stop with a read error";
    if (n.status == Status::noDigits) {
        read.warnings.push_back(
            {ProblemKind::compilerDependent, std::string("no digits: gfortran reads 0") + stop});
    } else if (n.status == Status::notANumber) {
        read.warnings.push_back(
            {ProblemKind::compilerDependent, std::string("gfortran reads NaN") + stop});
    } else if (n.status == Status::infinity) {
        read.warnings.push_back(
            {ProblemKind::compilerDependent, "gfortran reads " + shownValue(n.real) + stop});
    } else if (type == FieldType::real && std::fabs(n.real) > std::numeric_limits<float>::max()) {
        read.warnings.push_back(
            {ProblemKind::compilerDependent, std::string("too large for Modtran's 4-byte reals: "
                                                         "gfortran reads Infinity") +
                                                 stop});
    }
}

// Maps an offset in the text with its blanks removed back to the field.
std::size_t offsetInField(std::string_view field, std::size_t compactOffset) {
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != ' ' && compactOffset-- == 0) {
            return i;
        }
    }
    return field.empty() ? 0 : field.size() - 1;
}

FieldRead readNumericField(const EditDescriptor& edit, std::string_view text, int firstColumn) {
    const FieldType type =
        edit.kind == EditDescriptor::Kind::integer ? FieldType::integer : FieldType::real;
    FieldRead read;
    read.consumed = static_cast<std::size_t>(edit.width);
    std::string_view field = text;
    if (const std::size_t comma = text.find(','); comma != std::string_view::npos) {
        field = text.substr(0, comma);
        read.consumed = comma + 1;
        read.warnings.push_back(
            {ProblemKind::compilerDependent,
             characterAt(text, comma, firstColumn) +
                 " ends the field early in gfortran, and the fields after it start "
                 "after the ','; older compilers stop with a read error"});
    }
    std::string compact;  // BLANK='NULL': blanks are ignored
    std::string zeroed;   // BLANK='ZERO': blanks after the first non-blank are zeros
    for (const char c : field) {
        if (c != ' ') {
            compact += c;
            zeroed += c;
        } else if (!zeroed.empty()) {
            zeroed += '0';
        }
    }
    if (compact.empty()) {
        read.value = type == FieldType::integer ? FieldValue{std::int64_t{0}} : FieldValue{0.0};
        return read;
    }
    const int decimals = type == FieldType::real ? edit.decimals : 0;
    const NumberText n = parseNumber(type, compact, decimals);
    if (n.status == NumberText::Status::bad) {
        read.error = ProblemKind::unreadableField;
        read.errorMessage = n.why;
        if (n.badAt) {
            read.errorMessage =
                characterAt(field, offsetInField(field, *n.badAt), firstColumn) + ": " + n.why;
        }
        return read;
    }
    read.value = valueOf(type, n);
    noteCompilerDifferences(read, n, type);
    if (n.status == NumberText::Status::number && type == FieldType::real && !n.hasPoint &&
        decimals > 0 && n.nonZeroDigits) {
        read.warnings.push_back(
            {ProblemKind::impliedDecimals, "no decimal point, so " + edit.name() + " reads it as " +
                                               shownValue(read.value) + " (" +
                                               std::to_string(decimals) + " implied decimals)"});
    }
    if (zeroed != compact) {
        const NumberText z = parseNumber(type, zeroed, decimals);
        if (z.status == NumberText::Status::bad) {
            read.warnings.push_back(
                {ProblemKind::blanksAsZeros, "reads as " + shownValue(read.value) +
                                                 ", but cannot be read where blanks count as zeros "
                                                 "(BLANK='ZERO')"});
        } else if (!sameValue(type, n, z)) {
            read.warnings.push_back(
                {ProblemKind::blanksAsZeros, "reads as " + shownValue(read.value) + ", but as " +
                                                 shownValue(valueOf(type, z)) +
                                                 " where blanks count as zeros (BLANK='ZERO')"});
        }
    }
    return read;
}

FieldRead readLogicalField(const EditDescriptor& edit, std::string_view text, int firstColumn) {
    FieldRead read;
    read.consumed = static_cast<std::size_t>(edit.width);
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos) {
        read.error = ProblemKind::blankLogical;
        read.errorMessage =
            "blank: a logical field needs T or F (gfortran stops; some compilers read F)";
        return read;
    }
    if (text[i] == '.' && i + 1 < text.size()) {
        ++i;
    }
    const char c = upper(text[i]);
    if (c != 'T' && c != 'F') {
        read.error = ProblemKind::unreadableField;
        read.errorMessage = characterAt(text, i, firstColumn) + ": a logical field takes T or F";
        return read;
    }
    read.value = c == 'T';
    return read;
}

}  // namespace

FieldRead readFormattedField(const EditDescriptor& edit, std::string_view text, int firstColumn) {
    switch (edit.kind) {
        case EditDescriptor::Kind::integer:
        case EditDescriptor::Kind::real:
            return readNumericField(edit, text, firstColumn);
        case EditDescriptor::Kind::logical:
            return readLogicalField(edit, text, firstColumn);
        default: {
            FieldRead read;
            read.consumed = static_cast<std::size_t>(edit.width);
            // Fortran pads a text to its variable's length: trailing blanks say nothing.
            const auto end = text.find_last_not_of(' ');
            read.value = std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
            return read;
        }
    }
}

FieldRead readListValue(FieldType type, std::string_view token, int firstColumn) {
    FieldRead read;
    read.consumed = token.size();
    const NumberText n = parseNumber(type, token, 0);
    if (n.status == NumberText::Status::bad || n.status == NumberText::Status::noDigits) {
        read.error = ProblemKind::unreadableField;
        const std::string why =
            n.status == NumberText::Status::noDigits ? "a value with no digits" : n.why;
        read.errorMessage = n.badAt && n.status == NumberText::Status::bad
                                ? characterAt(token, *n.badAt, firstColumn) + ": " + why
                                : why;
        return read;
    }
    read.value = valueOf(type, n);
    noteCompilerDifferences(read, n, type);
    return read;
}

}  // namespace tarvelin
