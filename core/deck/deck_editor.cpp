/*
 * Turns a field's name, such as 4.V1 or 2C1(2).WMOL(4), into the place where a template deck holds
 * that field, writes a value for it as the forms would, and splices the written texts back into
 * the template. DeckTemplate keeps the template's bytes, their reading by readDeck and the byte
 * span of each line; its field methods give a DeckField with the field's columns, width and the
 * forms' conversions for it. fieldText checks a value against that DeckField and refuses any text
 * that Modtran 4 would not read back as the same number. DeckEditor takes the DeckFields once, and
 * write then takes one text per field, in the same order.
 */
#include "core/deck/deck_editor.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <stdexcept>

#include "core/cards/field_layouts.h"
#include "core/reading/deck_cards.h"
#include "core/reading/deck_reader.h"
#include "core/reading/deck_report.h"
#include "core/reading/fortran_fields.h"
#include "core/reading/fortran_format.h"
#include "core/reading/shown_text.h"
#include "core/text/format.h"
#include "core/text/numbers.h"

namespace tarvelin {
namespace {

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
// parseFieldName upper-cases card names before this check, so only upper-case letters need to
// pass.
bool isNameCharacter(char c) {
    return isDigit(c) || (c >= 'A' && c <= 'Z') || c == '+';
}

// Appended to each refusal of a malformed name, so the message shows the form that is expected.
const char* const nameForm =
    ": write CARD.FIELD as tarvelin-check --list names them, as 4.V1, or 2C1(2).WMOL(4) "
    "for a card read once per level";

// "(1,2)" of a card's name: the numbers of its repetitions.
bool parseRepetition(std::string_view text, std::vector<std::int64_t>& numbers) {
    // Each comma-separated piece must be all digits, fully consumed and at least 1: "(1,2)" gives
    // {1, 2}, while "(0)", "(1,)", "(-1)" and a number too large for 64 bits fail. Numbers parsed
    // before a failure stay in `numbers`, so the caller must discard the vector when this returns
    // false.
    if (text.size() < 3 || text.front() != '(' || text.back() != ')') {
        return false;
    }
    text = text.substr(1, text.size() - 2);
    while (true) {
        const std::size_t comma = std::min(text.find(','), text.size());
        std::int64_t number = 0;
        const std::string_view digits = text.substr(0, comma);
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (digits.empty() || !isDigit(digits.front()) || error != std::errc{} ||
            end != digits.data() + digits.size() || number < 1) {
            return false;
        }
        numbers.push_back(number);
        if (comma == text.size()) {
            return true;
        }
        text = text.substr(comma + 1);
    }
}

// The numbers of "level 2 of 3", "surface 1 of 2, point 2 of 4", "region 2".
std::vector<std::int64_t> repetitionOf(const CardPlace& place) {
    // Each ", "-separated step gives the number after its first blank, and from_chars stops at the
    // next blank: "level 2 of 3" gives 2, and "surface 1 of 2, point 2 of 4" gives {1, 2}. A step
    // with no blank, or no digits after its blank, gives 0.
    std::vector<std::int64_t> numbers;
    std::string_view text = place.repeat;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(", "), text.size());
        const std::string_view step = text.substr(0, end);
        const std::size_t blank = step.find(' ');
        std::int64_t number = 0;
        if (blank != std::string_view::npos) {
            const std::string_view digits = step.substr(blank + 1);
            std::from_chars(digits.data(), digits.data() + digits.size(), number);
        }
        numbers.push_back(number);
        text = end == text.size() ? std::string_view() : text.substr(end + 2);
    }
    return numbers;
}

// "level", "surface and point": what a card is repeated for.
std::string repeatedFor(const CardPlace& place) {
    // Takes the first word of each step: "surface 1 of 2, point 2 of 4" gives "surface and point".
    std::string labels;
    std::string_view text = place.repeat;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(", "), text.size());
        const std::string_view step = text.substr(0, end);
        labels += (labels.empty() ? "" : " and ") + std::string(step.substr(0, step.find(' ')));
        text = end == text.size() ? std::string_view() : text.substr(end + 2);
    }
    return labels;
}

std::string nameOf(const std::string& card, const std::vector<std::int64_t>& repetition,
                   const std::string& field) {
    return FieldName{card, repetition, field}.text();
}

// Names joined with ", ", at most `most` of them.
std::string listed(const std::vector<std::string>& names, std::size_t most = 16) {
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < most; ++i) {
        text += (i == 0 ? "" : ", ") + names[i];
    }
    // Past `most` names, ", ..." shows that some were left out: 20 names with the default of 16
    // show 16 names and then ", ...".
    if (names.size() > most) {
        text += ", ...";
    }
    return text;
}

// The card's spec in the table (its usual or alternate form), if it has one.
const CardSpec* specOf(const std::vector<DeckEntry>& entries, const std::string& card,
                       bool alternate) {
    // Searches depth first through nested groups and returns the first spec whose name and form
    // both match; not-checked entries carry no spec and are skipped.
    for (const DeckEntry& entry : entries) {
        if (const auto* spec = std::get_if<CardSpec>(&entry.what)) {
            if (spec->name == card && spec->alternate == alternate) {
                return spec;
            }
        } else if (const auto* group = std::get_if<GroupSpec>(&entry.what)) {
            if (const CardSpec* found = specOf(group->entries, card, alternate)) {
                return found;
            }
        }
    }
    return nullptr;
}

// Unlike specOf, this also counts cards listed as not checked and ignores the alternate flag, so a
// card in either form counts as known.
bool isKnownCard(const std::vector<DeckEntry>& entries, const std::string& card) {
    for (const DeckEntry& entry : entries) {
        if (const auto* spec = std::get_if<CardSpec>(&entry.what)) {
            if (spec->name == card) {
                return true;
            }
        } else if (const auto* group = std::get_if<GroupSpec>(&entry.what)) {
            if (isKnownCard(group->entries, card)) {
                return true;
            }
        } else if (std::get<NotCheckedSpec>(entry.what).name == card) {
            return true;
        }
    }
    return false;
}

// Whether `field` is a field of the card: one of its own, or of its sets
// ('#' standing for a set's number).
bool specHasField(const CardSpec& spec, const std::string& field) {
    // A set field matches a pattern P#Q when its name starts with P, ends with Q and has only
    // digits between them: "P12Q" matches, while "PQ" and "P1xQ" do not.
    if (std::find(spec.fields.begin(), spec.fields.end(), field) != spec.fields.end()) {
        return true;
    }
    for (const std::string& pattern : spec.setFields) {
        const std::size_t mark = pattern.find('#');
        // The size test needs at least one character in place of '#', and it also keeps the suffix
        // compared below from overlapping the prefix.
        if (mark == std::string::npos || field.size() <= pattern.size() - 1 ||
            field.compare(0, mark, pattern, 0, mark) != 0) {
            continue;
        }
        const std::size_t tail = pattern.size() - mark - 1;
        if (field.compare(field.size() - tail, tail, pattern, mark + 1, tail) != 0) {
            continue;
        }
        const std::string_view digits =
            std::string_view(field).substr(mark, field.size() - tail - mark);
        if (!digits.empty() && std::all_of(digits.begin(), digits.end(), isDigit)) {
            return true;
        }
    }
    return false;
}

EditDescriptor editOf(const ReadField& field) {
    // The edit text is parsed as a one-item format list, and its first descriptor gives the
    // letter, width and decimals.
    return parseFortranFormat("(" + field.edit + ")").descriptors.at(0);
}

char conversionKind(const std::string& conversion) {
    return conversion.back();
}
bool isIntegerConversion(const std::string& c) {
    return conversionKind(c) == 'd';
}
bool isRealConversion(const std::string& c) {
    return conversionKind(c) == 'f' || conversionKind(c) == 'e' || conversionKind(c) == 'g';
}

// The width of "%10s" (0 for "%s").
std::size_t conversionWidth(const std::string& conversion) {
    // Digits are summed until a '.' appears: "%10.5f" gives 10, "%10s" gives 10 and "%s" gives 0.
    std::size_t width = 0;
    for (const char c : conversion) {
        if (isDigit(c)) {
            width = width * 10 + static_cast<std::size_t>(c - '0');
        } else if (c == '.') {
            break;
        }
    }
    return width;
}

std::string trimmed(std::string_view text) {
    // Strips blanks and tabs at both ends; a text holding only those gives an empty string.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// A refusal has empty text, so callers test `problem` and not the text.
FieldText refused(std::string problem) {
    return {{}, std::move(problem)};
}

// Ew.d (and Dw.d): d decimals when the value then fits with a blank before
// it, else fewer (one at least, so that the implied decimals never apply),
// else with no blank before it.
std::string scientificFitting(float value, int width, int decimals) {
    // With 0 decimals only one count is tried, and a decimal point is then put in before the
    // exponent.
    const int fewest = decimals > 0 ? 1 : 0;
    // The first pass keeps one column for a leading blank, and the second allows the full width.
    // With width 10 and 4 decimals, the order is 4, 3, 2 and 1 decimals in 9 columns, then 4 down
    // to 1 in 10.
    for (const int room : {width - 1, width}) {
        for (int shown = decimals; shown >= fewest; --shown) {
            std::string text = scientificText(value, shown);
            if (decimals == 0) {
                text.insert(text.find('e'), ".");  // a decimal point all the same
            }
            if (static_cast<int>(text.size()) <= room) {
                return text;
            }
        }
    }
    return scientificText(value, fewest);  // too wide: refused by the caller
}

// The text of a number for the field (without padding), or a problem.
FieldText numberText(const DeckField& field, const std::string& shown, std::string_view value,
                     const std::string& conversion) {
    // When the forms have a conversion, it decides between integer and real; otherwise the field's
    // read type decides. The text comes back without padding to the field's width, which fieldText
    // adds later.
    const bool integerField = conversion.empty() ? field.read.type == FieldType::integer
                                                 : isIntegerConversion(conversion);
    if (integerField) {
        const auto integer = readInteger(value);
        if (!integer) {
            return refused(shown + " is not an integer (" + field.read.name +
                           " takes a sign and digits)");
        }
        return {conversion.empty() ? std::to_string(*integer) : formatText(conversion, {*integer}),
                {}};
    }
    const auto real = readReal(value);
    if (!real) {
        return refused(shown + " is not a number that a 4-byte real holds");
    }
    if (!conversion.empty()) {
        return {formatText(conversion, {*real}), {}};
    }
    // List-directed reading has no fixed decimals, so the shortest text that to_chars gives for
    // the value, which reads back as the same value, is used.
    if (field.listDirected()) {
        char digits[64];
        const auto end = std::to_chars(digits, digits + sizeof digits, *real).ptr;
        return {std::string(digits, end), {}};
    }
    // A formatted field with an F descriptor gets exactly its decimals; any other letter is
    // written in exponent form fitted to the descriptor's width.
    const EditDescriptor edit = editOf(field.read);
    if (edit.letter == 'F') {
        return {fixedText(*real, edit.decimals), {}};
    }
    return {scientificFitting(*real, edit.width, edit.decimals), {}};
}

// The number Modtran 4 reads from `text` written in the field, if it reads
// one: by the field's edit descriptor, or for a text field that a form
// writes numbers in, as the program reads a number.
std::optional<double> numberReadBack(const DeckField& field, const std::string& text) {
    // A numeric field is read through the same readers used for the deck, starting at the field's
    // first column, so the edit descriptor's rules apply just as they do there. A read error, or a
    // value that is neither an integer nor a real, gives no number.
    if (field.read.type == FieldType::integer || field.read.type == FieldType::real) {
        const FieldRead read =
            field.listDirected()
                ? readListValue(field.read.type, text, field.read.firstColumn)
                : readFormattedField(editOf(field.read), text, field.read.firstColumn);
        if (read.error) {
            return std::nullopt;
        }
        if (const auto* integer = std::get_if<std::int64_t>(&read.value)) {
            return static_cast<double>(*integer);
        }
        if (const auto* real = std::get_if<double>(&read.value)) {
            return *real;
        }
        return std::nullopt;
    }
    // A text field is read as a plain integer first and then as a real, after blanks and tabs are
    // trimmed.
    const std::string number = trimmed(text);
    if (const auto integer = readInteger(number)) {
        return *integer;
    }
    if (const auto real = readReal(number)) {
        return *real;
    }
    return std::nullopt;
}

bool hasControlCharacter(std::string_view text) {
    // Tab and DEL count as control characters here; bytes above 0x7F are not refused.
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// Which of the forms' conversions takes the value: for a field written as a
// text, a number or a curve (Card 1's SURREF), the one the value reads as.
std::string conversionFor(const DeckField& field, std::string_view value) {
    // A single conversion is used whatever the value looks like; fieldText then checks the value
    // against it.
    if (field.conversions.size() == 1) {
        return field.conversions.front();
    }
    const auto pick = [&](bool (*kind)(const std::string&)) {
        const auto found = std::find_if(field.conversions.begin(), field.conversions.end(), kind);
        return found == field.conversions.end() ? std::string() : *found;
    };
    // With several conversions, a value that reads as an integer takes the first 'd' conversion.
    // Failing that, a value that reads as a real takes the first f, e or g conversion, and
    // anything else takes the first text conversion. When the preferred kind is missing, the next
    // test runs, so a value that reads as both an integer and a real falls to the real conversion
    // when there is no 'd'.
    if (readInteger(value)) {
        if (std::string c = pick(isIntegerConversion); !c.empty()) {
            return c;
        }
    }
    if (readReal(value)) {
        if (std::string c = pick(isRealConversion); !c.empty()) {
            return c;
        }
    }
    // An empty result means no conversion fits, and fieldText then writes the field by its read
    // type.
    return pick(
        [](const std::string& c) { return !isIntegerConversion(c) && !isRealConversion(c); });
}

// The text written when Modtran 4 reads it as the number asked for (as a
// 4-byte real holds it); a value the field would hold as another number
// (0.1 in a field of no decimals) is refused.
FieldText readsAsAsked(const DeckField& field, const std::string& shown,
                       std::optional<double> asked, std::string text) {
    // Values that are not numbers get no read-back check.
    if (!asked) {
        return {std::move(text), {}};
    }
    // The comparison is exact: the written text must read back as the very value asked for, so any
    // rounding by the conversion or the edit descriptor leads to a refusal.
    const std::optional<double> read = numberReadBack(field, text);
    if (read && *read == *asked) {
        return {std::move(text), {}};
    }
    const std::string written = shown + " is written " + quotedText(trimmed(text));
    return refused(read ? written + ", which Modtran 4 reads as " + shownValue(FieldValue{*read})
                        : written + ", which Modtran 4 does not read as a number");
}

}  // namespace

// Repetition numbers go in parentheses after the card: card "2C1", repetition {2} and field
// "WMOL(4)" give "2C1(2).WMOL(4)", and an empty repetition gives "4.V1".
std::string FieldName::text() const {
    std::string name = card;
    if (!repetition.empty()) {
        name += '(';
        for (std::size_t i = 0; i < repetition.size(); ++i) {
            if (i > 0) {
                name += ',';
            }
            name += std::to_string(repetition[i]);
        }
        name += ')';
    }
    return name + "." + field;
}

namespace {

void addFieldNames(const std::vector<DeckEntry>& entries, const std::vector<std::int64_t>& firsts,
                   std::vector<std::string>& names) {
    // Each name is kept once, in the order it is first met.
    const auto add = [&names](std::string name) {
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(std::move(name));
        }
    };
    for (const DeckEntry& entry : entries) {
        if (const auto* spec = std::get_if<CardSpec>(&entry.what)) {
            for (const std::string& field : spec->fields) {
                add(nameOf(spec->name, firsts, field));
            }
            // A set field is listed as its first set, with '#' replaced by 1; the pattern is taken
            // by value, so the spec itself stays unchanged.
            for (std::string field : spec->setFields) {
                add(nameOf(spec->name, firsts, field.replace(field.find('#'), 1, "1")));
            }
        } else if (const auto* group = std::get_if<GroupSpec>(&entry.what)) {
            // Each nested group adds one repetition level, named by its first repetition, so a
            // card two groups deep is listed as CARD(1,1).FIELD.
            std::vector<std::int64_t> inner = firsts;
            inner.push_back(1);
            addFieldNames(group->entries, inner, names);
        }
    }
}

}  // namespace

// The names come from the card table, not from a template, so a listed name can still be missing
// from a given deck.
std::vector<std::string> knownFieldNames() {
    std::vector<std::string> names;
    addFieldNames(modtran4Cards(), {}, names);
    return names;
}

bool parseFieldName(std::string_view text, FieldName& name, std::string& why) {
    std::string upperText(text);
    // Card and field are both upper-cased, so "2c1(2).wmol(4)" parses to card "2C1", repetition
    // {2} and field "WMOL(4)".
    std::transform(upperText.begin(), upperText.end(), upperText.begin(), upper);
    const std::size_t dot = upperText.find('.');
    const std::string_view whole(upperText);
    const std::string_view cardPart = whole.substr(0, std::min(dot, whole.size()));
    // A '(' in the card part starts its repetition, which parseRepetition requires to end with the
    // card part's last character.
    const std::size_t open = std::min(cardPart.find('('), cardPart.size());
    FieldName parsed;
    parsed.card = std::string(cardPart.substr(0, open));
    // A card name starts with a digit and holds only digits, upper-case letters and '+'.
    const bool cardNamed = !parsed.card.empty() && isDigit(parsed.card.front()) &&
                           std::all_of(parsed.card.begin(), parsed.card.end(), isNameCharacter);
    // The name is refused when it has no '.', nothing after the '.', a bad card name or a
    // malformed repetition; `name` is left untouched in that case.
    if (dot == std::string::npos || dot + 1 == whole.size() || !cardNamed ||
        (open < cardPart.size() && !parseRepetition(cardPart.substr(open), parsed.repetition))) {
        why = quotedText(text) + " is not a field's name" + nameForm;
        return false;
    }
    // Everything after the first '.' is the field name and is not checked here;
    // DeckTemplate::field matches it against the card's fields.
    parsed.field = std::string(whole.substr(dot + 1));
    name = std::move(parsed);
    return true;
}

std::string DeckField::description() const {
    // A list-directed field spans the columns its value was read from, and a formatted one spans
    // its full width: first column 11 with width 10 gives "columns 11-20".
    const int last = listDirected() ? read.lastColumn : read.firstColumn + width - 1;
    std::string columns = read.firstColumn == last ? "column " + std::to_string(last)
                                                   : "columns " + std::to_string(read.firstColumn) +
                                                         "-" + std::to_string(last);
    return cardTitle(place) + ", " + read.name + " (" +
           (listDirected() ? std::string("list-directed") : read.edit) + ") at line " +
           std::to_string(read.line) + ", " + columns;
}

FieldText fieldText(const DeckField& field, std::string_view value) {
    const std::string shown = quotedText(value);
    // A field with no conversions from the forms falls back on its read type for every choice
    // below; alternate forms and fields not written alone have none.
    const std::string conversion =
        field.conversions.empty() ? std::string() : conversionFor(field, value);
    const bool numeric =
        conversion.empty()
            ? field.read.type == FieldType::integer || field.read.type == FieldType::real
            : isIntegerConversion(conversion) || isRealConversion(conversion);
    std::string text;
    // The value as Modtran 4 is to hold it: a 4-byte real, or an integer.
    std::optional<double> asked;
    if (numeric) {
        FieldText number = numberText(field, shown, value, conversion);
        if (!number.problem.empty()) {
            return number;
        }
        // Padding from the conversion is trimmed for a list-directed field, because its width
        // check below counts only the value's own characters.
        text = field.listDirected() ? trimmed(number.text) : number.text;
        const auto integer = readInteger(value);
        const bool integerField = conversion.empty() ? field.read.type == FieldType::integer
                                                     : isIntegerConversion(conversion);
        // numberText has already read the value with the same reader, so the dereference holds.
        // The number asked for is the value as readInteger or readReal gives it, not the decimal
        // text that was typed.
        asked =
            integerField ? static_cast<double>(*integer) : static_cast<double>(*readReal(value));
    } else if (field.read.type == FieldType::logical) {
        // Only a single T or F, in either case, is accepted, and it is written as typed.
        const char c = value.size() == 1 ? upper(value.front()) : ' ';
        if (c != 'T' && c != 'F') {
            return refused(shown + " is not T or F (" + field.read.name + " is a logical)");
        }
        text = std::string(value);
    } else {
        if (hasControlCharacter(value)) {
            return refused(shown + " holds a control character, which no line of a deck can");
        }
        // A "%c" conversion takes exactly one character.
        if (!conversion.empty() && conversionKind(conversion) == 'c' && value.size() != 1) {
            return refused(shown + " is not one character (" + field.read.name + " takes one)");
        }
        text = std::string(value);
        // A width conversion such as "%10s" right-aligns the text: "ABC" becomes seven blanks
        // followed by "ABC".
        const std::size_t aligned = conversion.empty() ? 0 : conversionWidth(conversion);
        if (text.size() < aligned) {
            text.insert(0, aligned - text.size(), ' ');  // the form's right-aligned text
        }
    }
    if (field.listDirected()) {
        // A width of 0 marks the last value on its line, where text of any length fits.
        if (field.width > 0 && text.size() > static_cast<std::size_t>(field.width)) {
            return refused(shown + " is written " + quotedText(text) + " (" +
                           std::to_string(text.size()) + " columns): more than the " +
                           std::to_string(field.width) + " before the next value");
        }
        return readsAsAsked(field, shown, asked, std::move(text));
    }
    const auto width = static_cast<std::size_t>(field.width);
    if (text.size() > width) {
        // The written text is shown only when it differs from the typed value, as it does after
        // padding or reformatting.
        const std::string written = text == value ? "" : " is written " + quotedText(text);
        return refused(shown + written + " (" + std::to_string(text.size()) +
                       (text.size() == 1 ? " column" : " columns") + "): wider than the field's " +
                       std::to_string(width));
    }
    // In a formatted field, numbers are right-aligned and text is left-aligned, filling exactly
    // the field's width: "300" in width 10 gets seven leading blanks.
    if (numeric) {
        text.insert(0, width - text.size(), ' ');
    } else {
        text.append(width - text.size(), ' ');
    }
    return readsAsAsked(field, shown, asked, std::move(text));
}

DeckTemplate::DeckTemplate(std::string bytes) : bytes_(std::move(bytes)) {
    // The reading is taken from the member bytes_, not from the argument, which has already been
    // moved from.
    reading_ = readDeck(std::string_view(bytes_));
    // Each line's span leaves out its '\n' and any single '\r' just before it, so "A\r\nB" gives
    // spans 0-1 and 3-4. The last line needs no newline, a final newline adds no empty line, and
    // an empty template has no lines at all. Line n of the reading is lines_[n - 1].
    for (std::size_t at = 0; at < bytes_.size();) {
        const std::size_t newline = std::min(bytes_.find('\n', at), bytes_.size());
        std::size_t end = newline;
        if (end > at && bytes_[end - 1] == '\r') {
            --end;  // CR LF, or a CR that ends the file
        }
        lines_.push_back({at, end});
        at = newline + 1;
    }
}

std::variant<DeckField, std::string> DeckTemplate::field(std::string_view text) const {
    FieldName name;
    std::string why;
    if (!parseFieldName(text, name, why)) {
        return why;
    }
    std::vector<const CardRead*> cards;
    for (const CardRead& card : reading_.cards) {
        // Only reads with a first line above 0 are candidates.
        if (card.place.card == name.card && card.firstLine > 0) {
            cards.push_back(&card);
        }
    }
    const std::string card = "Card " + name.card;
    if (cards.empty()) {
        // Three cases are told apart: a card that Modtran 4 does not have, a reading that stopped
        // before the card, and a card that the template never leads Modtran 4 to read.
        if (!isKnownCard(modtran4Cards(), name.card)) {
            return "there is no " + card + " in a Modtran 4 deck";
        }
        if (reading_.verdict.stop) {
            return "the template has no " + card + " that Modtran 4 reads: it stops at line " +
                   std::to_string(reading_.verdict.stop->line) + " before one";
        }
        return "the template has no " + card + ": Modtran 4 does not read one in it";
    }
    const CardRead* found = nullptr;
    std::vector<std::string> held;
    // The repetition must match exactly, including its length; each read that does not match is
    // kept as a suggestion.
    for (const CardRead* read : cards) {
        const std::vector<std::int64_t> repetition = repetitionOf(read->place);
        if (repetition == name.repetition) {
            found = read;
            break;
        }
        held.push_back(nameOf(name.card, repetition, name.field));
    }
    if (!found) {
        // The first read stands for all of them. If it is not repeated, the name should have no
        // repetition; if the name gave none, the first held name is offered; otherwise up to six
        // held names are listed.
        const CardPlace& first = cards.front()->place;
        if (first.repeat.empty()) {
            return card + " is read once: write " + nameOf(name.card, {}, name.field);
        }
        if (name.repetition.empty()) {
            return card + " is read once per " + repeatedFor(first) + ": name one, as " +
                   held.front();
        }
        return "the template has no " + nameOf(name.card, name.repetition, name.field) +
               ": it has " + listed(held, 6);
    }
    const auto readField =
        std::find_if(found->fields.begin(), found->fields.end(),
                     [&](const ReadField& field) { return field.name == name.field; });
    if (readField == found->fields.end()) {
        const std::string title = cardTitle(found->place);
        std::vector<std::string> names;
        for (const ReadField& field : found->fields) {
            names.push_back(field.name);
        }
        const CardSpec* spec = specOf(modtran4Cards(), found->place.card, found->place.alternate);
        if (spec && specHasField(*spec, name.field)) {
            // The card's spec has the field but this read lacks it, so either Modtran 4 stopped
            // inside the card before reaching it, or this read of the card does not hold it.
            if (!found->complete) {
                return "Modtran 4 stops in the template's " + title + " before its " + name.field +
                       " (line " + std::to_string(found->lastLine) + ")";
            }
            return "the template's " + title + " holds no " + name.field + ": its fields are " +
                   listed(names);
        }
        // Otherwise the name is not a field of the card at all. When a spec exists, its own fields
        // and set patterns, with '#' still in them, are listed instead of the read's fields.
        const std::string form =
            found->place.alternate ? " in its alternate form, as Modtran 4 reads it here," : "";
        if (spec) {
            names = spec->fields;
            for (const std::string& pattern : spec->setFields) {
                names.push_back(pattern);
            }
        }
        return card + form + " has no field " + name.field + "; its fields are " + listed(names);
    }
    return field(*found, *readField);
}

std::variant<DeckField, std::string> DeckTemplate::field(const CardRead& card,
                                                         const ReadField& read) const {
    const ReadField* readField = &read;
    const CardRead* found = &card;
    DeckField field;
    field.name = {card.place.card, repetitionOf(card.place), read.name};
    field.place = card.place;
    field.read = read;
    if (field.listDirected()) {
        // A list-directed item with no value keeps the earlier value, so these columns hold
        // nothing to replace.
        if (std::holds_alternative<std::monostate>(readField->value)) {
            return field.description() + ": the template leaves " + readField->name +
                   " unchanged here (" + quotedText(readField->text) +
                   "): write a value for it there first";
        }
        // A '*' marks a repeat count, one text that stands for several values, which a single
        // field cannot replace.
        if (readField->text.find('*') != std::string::npos) {
            return field.description() + ": " + quotedText(readField->text) +
                   " stands for several items: write them one by one in the template first";
        }
        // The room up to the next value: the blanks after it but one.
        const Line& line = lines_.at(static_cast<std::size_t>(readField->line - 1));
        // lastColumn is 1-based, so as a 0-based offset it points just past the value; the scan
        // then skips the blanks and tabs after it.
        std::size_t at = line.start + static_cast<std::size_t>(readField->lastColumn);
        while (at < line.end && (bytes_[at] == ' ' || bytes_[at] == '\t')) {
            ++at;
        }
        const std::size_t start = line.start + static_cast<std::size_t>(readField->firstColumn - 1);
        if (at == line.end) {
            field.width = 0;  // the last value of its line: room up to any length
        } else {
            // Before a ',' or '/' every blank may go; before a value one stays.
            const bool separator = bytes_[at] == ',' || bytes_[at] == '/';
            // Example: "300" in columns 1-3 followed by "   400" gives at = start + 6 and a room
            // of 5, which keeps one blank before 400. Followed by "  ,", the comma is at start + 5
            // and the room is 5. The room is never less than the size of the value already there.
            const std::size_t room =
                std::max(at - start - (separator ? 0 : 1), readField->text.size());
            field.width = static_cast<int>(room);
        }
    } else {
        const EditDescriptor edit = editOf(*readField);
        field.width = edit.width;
        // The read stopped at a ',' short of the descriptor's width; a full-width text written
        // here would cover that comma and the columns after it.
        if (readField->lastColumn < readField->firstColumn + edit.width - 1) {
            return field.description() + ": " + quotedText(readField->text) +
                   " ends at a ',', which moves the fields after it: mend the template first";
        }
    }
    // Alternate forms get no conversions, so fieldText writes them by their read type.
    if (!found->place.alternate) {
        field.conversions = fieldConversions(found->place.card, readField->name);
    }
    return field;
}

DeckEditor::DeckEditor(const DeckTemplate& deck, std::vector<DeckField> fields)
    : deck_(deck), fields_(std::move(fields)) {
    // Each field is checked to lie on a template line and is then grouped by line. lines_ stays
    // sorted by line index, so write can copy the template in one forward pass.
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const ReadField& read = fields_[i].read;
        const auto line = static_cast<std::size_t>(read.line - 1);
        if (read.line < 1 || line >= deck_.lines().size()) {
            throw std::invalid_argument("a field outside the template's lines");
        }
        // Finds the first group at or after this line: inserting there keeps the order, and an
        // existing group for the same line is reused.
        auto at = std::find_if(lines_.begin(), lines_.end(),
                               [&](const LineEdits& edits) { return edits.line >= line; });
        if (at == lines_.end() || at->line != line) {
            at = lines_.insert(at, LineEdits{line, {}});
        }
        // An edit holds the field's index into the texts, its 0-based first column and the span
        // the old value took up. Edits on one line keep the order in which the fields were given.
        at->edits.push_back({i, static_cast<std::size_t>(read.firstColumn - 1),
                             static_cast<std::size_t>(read.lastColumn - read.firstColumn + 1)});
    }
}

void DeckEditor::write(const std::vector<std::string>& texts, std::string& out) const {
    // texts[i] is written where fields_[i] was read.
    if (texts.size() != fields_.size()) {
        throw std::invalid_argument("one text for each field is needed");
    }
    const std::string& bytes = deck_.bytes();
    std::size_t copied = 0;
    // Bytes between edited lines, line endings included, are copied unchanged. Only edited lines
    // are rebuilt, in line_, a buffer reused across lines and calls.
    for (const LineEdits& line : lines_) {
        const DeckTemplate::Line& at = deck_.lines()[line.line];
        out.append(bytes, copied, at.start - copied);
        line_.assign(bytes, at.start, at.end - at.start);
        const std::size_t length = line_.size();
        for (const Edit& edit : line.edits) {
            const std::string& text = texts[edit.field];
            // A list-directed value blanks what is left of the one it replaces.
            const std::size_t width = std::max(text.size(), edit.width);
            // A text that reaches past the line's end first extends the line with blanks.
            if (line_.size() < edit.column + width) {
                line_.resize(edit.column + width, ' ');
            }
            // The replacement swaps text.size() characters for as many new ones, so the line's
            // length changes only through the resize above.
            line_.replace(edit.column, text.size(), text);
            std::fill(line_.begin() + static_cast<std::ptrdiff_t>(edit.column + text.size()),
                      line_.begin() + static_cast<std::ptrdiff_t>(edit.column + width), ' ');
        }
        // What the line gained past its end holds no trailing blanks.
        std::size_t end = line_.size();
        // Blanks within the template line's own length are kept: "A" with "7" at column 5 and
        // width 3 becomes "A    7".
        while (end > length && line_[end - 1] == ' ') {
            --end;
        }
        out.append(line_, 0, end);
        // The line's ending is not consumed here, so the next copy carries it over.
        copied = at.end;
    }
    // write appends to `out` without clearing it, and the template after the last edited line is
    // copied unchanged.
    out.append(bytes, copied, std::string::npos);
}

}  // namespace tarvelin
