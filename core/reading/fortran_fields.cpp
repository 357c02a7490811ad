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
// A field is short: a loop costs less than a call to memchr.
bool hasBlank(std::string_view text) {
    for (const char c : text) {
        if (c == ' ') {
            return true;
        }
    }
    return false;
}
char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
bool isLetterOrDigit(char c) {
    return isDigit(c) || (upper(c) >= 'A' && upper(c) <= 'Z');
}
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return upper(x) == upper(y); });
}

// The character at `offset` of a field as a message shows it: '.' or '\x09'.
std::string characterAt(std::string_view text, std::size_t offset, int firstColumn) {
    std::string shown = "'";
    shown += escapedText(text.substr(offset, 1));
    shown += "' in column ";
    shown += std::to_string(firstColumn + static_cast<int>(offset));
    return shown;
}

struct NumberText {
    // number: read; noDigits: a lone sign, a lone '.' or a bare exponent;
    // notANumber / infinity: "NaN", "Inf", "Infinity"; bad: cannot be read.
    enum class Status { number, noDigits, notANumber, infinity, bad };
    Status status = Status::bad;
    double real = 0.0;  // as Modtran's 4-byte real holds it
    std::int64_t integer = 0;
    bool hasPoint = false;
    bool nonZeroDigits = false;
    bool qExponent = false;            // 'Q' as the exponent letter
    std::optional<std::size_t> badAt;  // offset of what cannot be read, when one character is
    std::string why;                   // for bad
};

// An optional sign and digits. `text` holds no blanks; a lone sign is noDigits.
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
        n.status = NumberText::Status::noDigits;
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

// digits (no leading zeros, not empty) times 10^scale as the nearest 4-byte
// real: Infinity past the largest, a subnormal or 0 below the smallest.
double fourByteReal(const std::string& digits, long long scale) {
    const std::string scientific = digits + "e" + std::to_string(scale);
    const char* end = scientific.data() + scientific.size();
    float value = 0.0F;
    if (std::from_chars(scientific.data(), end, value).ec == std::errc::result_out_of_range) {
        // The value lies in [10^(magnitude-1), 10^magnitude): at least 1 overflows.
        const long long magnitude = scale + static_cast<long long>(digits.size());
        if (magnitude > 0) {
            value = std::numeric_limits<float>::infinity();
        } else {
            double wide = 0.0;
            const auto wideRead = std::from_chars(scientific.data(), end, wide);
            value = wideRead.ec == std::errc{} ? static_cast<float>(wide) : 0.0F;
        }
    }
    return value;
}

// The same for at most 7 digits as a number and a scale within -10..10, when
// it can be had without from_chars: a number below 2^24 and 10^10 are exact
// in a float, so one float multiplication or division rounds the value once,
// correctly, to what from_chars gives.
std::optional<double> quickFourByteReal(std::uint64_t number, int digits, long long scale) {
    constexpr float powersOfTen[] = {1e0F, 1e1F, 1e2F, 1e3F, 1e4F, 1e5F,
                                     1e6F, 1e7F, 1e8F, 1e9F, 1e10F};
    if (digits > 7 || scale < -10 || scale > 10) {
        return std::nullopt;
    }
    const auto exact = static_cast<float>(number);
    return scale < 0 ? exact / powersOfTen[-scale] : exact * powersOfTen[scale];
}

// F, E and D editing read no exponent beyond this in gfortran.
constexpr long long largestFormattedExponent = 9999;

// How a real is read: by an F, E or D edit descriptor with its implied
// decimals, or list-directed.
struct RealReading {
    bool formatted = true;
    int impliedDecimals = 0;
};

// "Inf", "Infinity", "NaN" and "NaN(...)" as list-directed input takes them.
std::optional<NumberText::Status> listInfNan(std::string_view word) {
    if (equalsIgnoringCase(word, "Inf") || equalsIgnoringCase(word, "Infinity")) {
        return NumberText::Status::infinity;
    }
    const bool parenthesised = word.size() > 4 && equalsIgnoringCase(word.substr(0, 4), "NaN(") &&
                               word.find(')') == word.size() - 1;
    if (equalsIgnoringCase(word, "NaN") || parenthesised) {
        return NumberText::Status::notANumber;
    }
    return std::nullopt;
}

// A real: sign, digits with an optional '.', an optional exponent (E, D, Q,
// or a bare signed exponent as in "1.013+03"). Without a '.', formatted
// input places one by its implied decimals. `text` holds no blanks; Inf and
// NaN of formatted input are read before (readInfNan).
NumberText parseReal(std::string_view text, RealReading reading) {
    NumberText n;
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        ++i;
    }
    if (!reading.formatted) {
        if (const auto status = listInfNan(text.substr(i))) {
            n.status = *status;
            n.real = *status == NumberText::Status::infinity
                         ? std::numeric_limits<double>::infinity()
                         : std::numeric_limits<double>::quiet_NaN();
            n.real = negative ? -n.real : n.real;
            return n;
        }
    }
    // The significant digits (leading zeros dropped): how many, and the
    // first of them as a number.
    const std::size_t mantissaStart = i;
    int significant = 0;
    std::uint64_t leading = 0;
    int digitsAfterPoint = 0;
    bool anyDigit = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (isDigit(c)) {
            anyDigit = true;
            if (significant > 0 || c != '0') {
                if (significant < 19) {
                    leading = leading * 10 + static_cast<std::uint64_t>(c - '0');
                }
                ++significant;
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
    const std::size_t mantissaEnd = i;
    long long exponent = 0;
    std::size_t exponentAt = 0;
    if (i < text.size()) {
        const char c = upper(text[i]);
        if (c != 'E' && c != 'D' && c != 'Q' && c != '+' && c != '-') {
            n.badAt = i;
            n.why = "a real field takes only a sign, digits, a decimal point and an exponent";
            return n;
        }
        exponentAt = i;
        n.qExponent = c == 'Q';
        if (c == 'E' || c == 'D' || c == 'Q') {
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
            exponent = std::min(exponent * 10 + (text[i] - '0'), 1'000'000'000'000LL);
        }
        exponent = exponentNegative ? -exponent : exponent;
    }
    if (reading.formatted) {
        const long long written = exponent - (n.hasPoint ? 0 : reading.impliedDecimals);
        if (written > largestFormattedExponent || written < -largestFormattedExponent) {
            n.badAt = exponentAt;
            n.why =
                "an exponent of " + std::to_string(written) +
                (n.hasPoint || reading.impliedDecimals == 0 ? "" : " (with the implied decimals)") +
                ", beyond gfortran's limit of 9999";
            return n;
        }
    }
    if (!anyDigit) {
        n.status = NumberText::Status::noDigits;
        return n;
    }
    n.status = NumberText::Status::number;
    n.nonZeroDigits = significant > 0;
    if (significant > 0) {
        const long long scale =
            exponent - (n.hasPoint ? digitsAfterPoint : reading.impliedDecimals);
        if (const auto quick = quickFourByteReal(leading, significant, scale)) {
            n.real = *quick;
        } else {
            std::string digits;
            for (std::size_t at = mantissaStart; at < mantissaEnd; ++at) {
                if (isDigit(text[at]) && (!digits.empty() || text[at] != '0')) {
                    digits += text[at];
                }
            }
            n.real = fourByteReal(digits, scale);
        }
    }
    n.real = negative ? -n.real : n.real;
    return n;
}

bool startsInfOrNaN(char c) {
    return upper(c) == 'I' || upper(c) == 'N';
}

// Inf, Infinity, NaN or NaN(letters and digits) in an F, E or D field, as
// gfortran reads them: `word` is the field from the first letter on. Where
// blanks are null, a blank ends the word; where they count as zeros, it is a
// '0' in it.
NumberText readInfNan(std::string_view word, bool negative, bool blanksAreZeros) {
    NumberText n;
    n.badAt = 0;
    n.why = "not a number, nor Inf, Infinity or NaN";
    std::string name;  // lower case, up to the first blank or '('
    bool ended = false;
    int parentheses = 0;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        if (c == ' ' && blanksAreZeros) {
            c = '0';
        }
        if (c == ' ') {
            if (parentheses == 1) {
                return n;
            }
            ended = true;
        } else if (c == '(') {
            ++parentheses;
            ended = true;
        } else if (c == ')') {
            if (parentheses++ != 1) {
                return n;
            }
        } else if (!isLetterOrDigit(c)) {
            return n;
        } else if (!ended) {
            name += lower(c);
        }
    }
    const bool infinity = name == "inf" || name == "infinity";
    if ((parentheses != 0 && parentheses != 2) || (infinity && parentheses != 0) ||
        (!infinity && name != "nan")) {
        return n;
    }
    n.badAt.reset();
    n.why.clear();
    n.status = infinity ? NumberText::Status::infinity : NumberText::Status::notANumber;
    n.real = infinity ? std::numeric_limits<double>::infinity()
                      : std::numeric_limits<double>::quiet_NaN();
    n.real = negative ? -n.real : n.real;
    return n;
}

// An I, F, E or D field that is not all blank, read where blanks are null
// (ignored) or count as zeros; badAt is an offset in `field`.
NumberText readNumber(FieldType type, std::string_view field, int decimals, bool blanksAreZeros) {
    const std::size_t first = field.find_first_not_of(' ');
    if (type == FieldType::real) {
        // Blanks after the sign are skipped in either mode.
        std::size_t word = first;
        if (field[word] == '+' || field[word] == '-') {
            word = field.find_first_not_of(' ', word + 1);
        }
        if (word != std::string_view::npos && field.size() - word >= 3 &&
            startsInfOrNaN(field[word])) {
            NumberText n = readInfNan(field.substr(word), field[first] == '-', blanksAreZeros);
            if (n.badAt) {
                n.badAt = *n.badAt + word;
            }
            return n;
        }
    }
    // The field without its blanks (or with zeros for them): the field's own
    // text when it holds none after the first character that is not one.
    std::string compacted;
    std::string_view compact = field.substr(first);
    if (hasBlank(compact)) {
        for (std::size_t i = first; i < field.size(); ++i) {
            if (field[i] != ' ' || blanksAreZeros) {
                compacted += field[i] == ' ' ? '0' : field[i];
            }
        }
        compact = compacted;
    }
    NumberText n = type == FieldType::integer ? parseInteger(compact)
                                              : parseReal(compact, RealReading{true, decimals});
    if (n.badAt) {
        // Back from the compact text to the field: the blanks left out count.
        std::size_t kept = 0;
        for (std::size_t i = first; i < field.size(); ++i) {
            if (field[i] != ' ' || blanksAreZeros) {
                if (kept++ == *n.badAt) {
                    n.badAt = i;
                    break;
                }
            }
        }
    }
    // gfortran reads a sign followed by blanks as 0, but not a sign that
    // ends the field's text.
    if (type == FieldType::integer && n.status == NumberText::Status::noDigits &&
        first + 1 == field.size()) {
        n.status = NumberText::Status::bad;
    }
    return n;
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
    const auto note = [&](const std::string& what) {
        read.warnings.push_back(
            {ProblemKind::compilerDependent, what + "; older compilers stop with a read error"});
    };
    if (n.status == Status::noDigits) {
        note("no digits: gfortran reads 0");
    } else if (n.status == Status::notANumber) {
        note("gfortran reads NaN");
    } else if (n.status == Status::infinity) {
        note("gfortran reads " + shownValue(n.real));
    } else if (type == FieldType::real && std::isinf(n.real)) {
        note("too large for Modtran's 4-byte reals: gfortran reads " + shownValue(n.real));
    }
    if (n.qExponent) {
        note("'Q' as the exponent letter: gfortran reads it as 'E'");
    }
}

// The value of a field as most decks write them (blanks, then a number of
// a few digits with a decimal point or exponent that leaves nothing to warn
// about), read in one pass; nothing when the full reading is needed. What
// it gives is what the full reading gives.
std::optional<FieldValue> plainNumber(FieldType type, std::string_view text, int decimals) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        ++i;
    }
    std::uint64_t number = 0;
    int significant = 0;
    int digits = 0;
    int afterPoint = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (isDigit(c)) {
            ++digits;
            afterPoint += point ? 1 : 0;
            if ((significant > 0 || c != '0') && ++significant <= 9) {
                number = number * 10 + static_cast<std::uint64_t>(c - '0');
            }
        } else if (c == '.' && !point && type == FieldType::real) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0 || significant > 9) {
        return std::nullopt;
    }
    if (type == FieldType::integer) {
        if (i != text.size()) {
            return std::nullopt;
        }
        const auto value = static_cast<std::int64_t>(number);
        return FieldValue{negative ? -value : value};
    }
    int exponent = 0;
    if (i < text.size()) {
        const char letter = upper(text[i]);
        if (letter != 'E' && letter != 'D') {
            return std::nullopt;
        }
        ++i;
        const bool exponentNegative = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
            ++i;
        }
        const std::size_t exponentStart = i;
        for (; i < text.size() && isDigit(text[i]) && i - exponentStart < 3; ++i) {
            exponent = exponent * 10 + (text[i] - '0');
        }
        if (i == exponentStart || i != text.size()) {
            return std::nullopt;
        }
        exponent = exponentNegative ? -exponent : exponent;
    }
    if (!point && decimals > 0 && significant > 0) {
        return std::nullopt;  // the implied decimals apply: a warning
    }
    double value = 0.0;
    if (significant > 0) {
        const auto quick =
            quickFourByteReal(number, significant, exponent - (point ? afterPoint : decimals));
        if (!quick) {
            return std::nullopt;
        }
        value = *quick;
    }
    return FieldValue{negative ? -value : value};
}

FieldRead readNumericField(const EditDescriptor& edit, std::string_view text, int firstColumn) {
    const FieldType type =
        edit.kind == EditDescriptor::Kind::integer ? FieldType::integer : FieldType::real;
    FieldRead read;
    read.consumed = static_cast<std::size_t>(edit.width);
    if (auto plain = plainNumber(type, text, type == FieldType::real ? edit.decimals : 0)) {
        read.value = std::move(*plain);
        return read;
    }
    std::string_view field = text;
    std::size_t comma = 0;  // a short field: a loop rather than a call
    while (comma < text.size() && text[comma] != ',') {
        ++comma;
    }
    if (comma < text.size()) {
        field = text.substr(0, comma);
        read.consumed = comma + 1;
        read.warnings.push_back(
            {ProblemKind::compilerDependent,
             characterAt(text, comma, firstColumn) +
                 " ends the field early in gfortran, and the fields after it start "
                 "after the ','; older compilers stop with a read error"});
    }
    if (field.find_first_not_of(' ') == std::string_view::npos) {
        read.value = type == FieldType::integer ? FieldValue{std::int64_t{0}} : FieldValue{0.0};
        return read;
    }
    const int decimals = type == FieldType::real ? edit.decimals : 0;
    const NumberText n = readNumber(type, field, decimals, false);
    if (n.status == NumberText::Status::bad) {
        read.error = ProblemKind::unreadableField;
        read.errorMessage = n.why;
        if (n.badAt) {
            read.errorMessage = characterAt(field, *n.badAt, firstColumn) + ": " + n.why;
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
    // Blanks count as zeros only after the first character that is not one.
    if (!hasBlank(field.substr(field.find_first_not_of(' ')))) {
        return read;
    }
    const NumberText z = readNumber(type, field, decimals, true);
    const std::string zeros = "where blanks count as zeros (BLANK='ZERO')";
    if (z.status == NumberText::Status::bad) {
        read.warnings.push_back(
            {ProblemKind::blanksAsZeros, "reads as " + shownValue(read.value) + ", but " + zeros +
                                             " it cannot be read (" + z.why +
                                             "): gfortran stops with a read error"});
    } else if (!sameValue(type, n, z)) {
        read.warnings.push_back(
            {ProblemKind::blanksAsZeros, "reads as " + shownValue(read.value) + ", but as " +
                                             shownValue(valueOf(type, z)) + " " + zeros});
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
    const NumberText n =
        type == FieldType::integer ? parseInteger(token) : parseReal(token, RealReading{false, 0});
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
