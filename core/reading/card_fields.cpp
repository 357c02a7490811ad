/*
 * Turns a card's lines into named fields. The card's format picks one of two reads: a Fortran
 * formatted read that walks the edit descriptors column by column, or a list-directed read that
 * splits values at blanks, commas and slashes. Both reads take their names from fieldNames. Both
 * stop once every name has a field or the lines run out, so the result can be shorter than the
 * names. Each field keeps its line, columns and raw text, and it has a value only when that text
 * could be read.
 */
#include "core/reading/card_fields.h"

#include <string>

#include "core/reading/fortran_fields.h"

namespace tarvelin {
namespace {

// The card's own fields come first, then every set field once for each set in set order. The first
// '#' of a set field name becomes the set number, so two sets of "VX(#) EXTC(#)" give VX(1)
// EXTC(1) VX(2) EXTC(2). A set count of 0 or less lists only the own fields.
std::vector<std::string> fieldNames(const CardSpec& spec, std::int64_t sets) {
    std::vector<std::string> names = spec.fields;
    for (std::int64_t set = 1; set <= sets; ++set) {
        for (std::string name : spec.setFields) {
            if (const auto mark = name.find('#'); mark != std::string::npos) {
                name.replace(mark, 1, std::to_string(set));
            }
            names.push_back(std::move(name));
        }
    }
    return names;
}

// Columns are 1-based and inclusive. A start past the line's end gives an empty view, and a span
// that runs past the end is cut short: for "abc", columns 2 to 5 give "bc".
std::string_view columnsOf(std::string_view line, int first, int last) {
    const auto from = static_cast<std::size_t>(first - 1);
    if (from >= line.size()) {
        return {};
    }
    return line.substr(from, static_cast<std::size_t>(last - first + 1));
}

std::vector<ReadField> readFormatted(const FortranFormat& format,
                                     const std::vector<std::string>& names,
                                     const std::vector<std::string_view>& lines, int firstLine) {
    std::vector<ReadField> fields;
    std::size_t line = 0;
    std::size_t at = 0;
    std::size_t item = 0;
    int column = 1;
    const auto& descriptors = format.descriptors;
    // `line` indexes `lines`, `at` indexes the descriptors and `item` indexes the names; a slash
    // or a reversion that moves past the last line ends the loop with the remaining names unread.
    while (item < names.size() && line < lines.size()) {
        if (at == descriptors.size()) {
            // Format reversion: a new line, from the last group.
            ++line;
            at = format.reversionStart;
            column = 1;
            continue;
        }
        const EditDescriptor& edit = descriptors[at++];
        if (edit.kind == EditDescriptor::Kind::nextRecord) {
            ++line;
            column = 1;
        } else if (edit.kind == EditDescriptor::Kind::skip) {
            // An X edit moves the column without reading or using up a name.
            column += edit.width;
        } else {
            const std::string_view text = columnsOf(lines[line], column, column + edit.width - 1);
            const FieldRead read = readFormattedField(edit, text, column);
            ReadField field;
            field.name = names[item++];
            field.type = fieldTypeOf(edit.kind);
            field.edit = edit.name();
            field.line = firstLine + static_cast<int>(line);
            field.firstColumn = column;
            // The column moves on by what readFormattedField reports as consumed, not by the
            // descriptor's width, and the field's columns and text cover only those characters.
            field.lastColumn = column + static_cast<int>(read.consumed) - 1;
            field.text = std::string(text.substr(0, read.consumed));
            if (!read.error) {
                field.value = read.value;
            }
            fields.push_back(std::move(field));
            column += static_cast<int>(read.consumed);
        }
    }
    return fields;
}

// These characters end a list-directed token; a blank or tab between tokens is otherwise only
// skipped.
bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == '/';
}

std::vector<ReadField> readListDirected(const std::vector<std::string>& names,
                                        const std::vector<std::string_view>& lines, int firstLine) {
    std::vector<ReadField> fields;
    auto add = [&](std::string_view token, int line, int column) {
        ReadField field;
        field.name = names[fields.size()];
        field.type = implicitType(field.name);
        field.edit = "*";
        field.line = line;
        field.firstColumn = column;
        field.lastColumn = column + static_cast<int>(token.size()) - 1;
        field.text = std::string(token);
        if (!token.empty()) {
            const FieldRead read = readListValue(field.type, token, column);
            if (!read.error) {
                field.value = read.value;
            }
        }
        fields.push_back(std::move(field));
    };
    // Records whether the last item was a value, so that a comma right after a value only
    // separates. A comma with nothing before it, whether leading or doubled as in "1,,2", stands
    // for an empty field. The flag carries across lines.
    bool afterValue = false;
    for (std::size_t l = 0; l < lines.size() && fields.size() < names.size(); ++l) {
        const std::string_view text = lines[l];
        const int line = firstLine + static_cast<int>(l);
        std::size_t i = 0;
        while (i < text.size() && fields.size() < names.size()) {
            const char c = text[i];
            if (c == ' ' || c == '\t') {
                ++i;
            } else if (c == ',') {
                if (!afterValue) {
                    add({}, line, static_cast<int>(i) + 1);
                }
                afterValue = false;
                ++i;
            } else if (c == '/') {
                // A slash ends the read: each remaining name gets an empty field at the slash's
                // column, which also ends both loops.
                while (fields.size() < names.size()) {
                    add({}, line, static_cast<int>(i) + 1);
                }
            } else {
                std::size_t end = i;
                while (end < text.size() && !isSeparator(text[end])) {
                    ++end;
                }
                std::string_view token = text.substr(i, end - i);
                std::int64_t repeat = 1;
                const int column = static_cast<int>(i) + 1;
                // A count "r*" repeats the value r times: "3*1.5" gives three fields of 1.5, and
                // "2*" gives two empty ones. A non-digit, a zero count, or a digit that comes
                // after the count has reached the number of names leaves the token whole and read
                // once. With 5 names, "10*1" repeats for the names left, but "100*1" is a single
                // token.
                if (const auto star = token.find('*'); star != std::string_view::npos) {
                    repeat = 0;
                    for (const char digit : token.substr(0, star)) {
                        repeat = digit >= '0' && digit <= '9' &&
                                         repeat < static_cast<std::int64_t>(names.size())
                                     ? repeat * 10 + (digit - '0')
                                     : -1;
                        if (repeat < 0) {
                            break;
                        }
                    }
                    token = repeat > 0 ? token.substr(star + 1) : token;
                    repeat = repeat > 0 ? repeat : 1;
                }
                // Each copy of a repeated value records the same column and text.
                for (std::int64_t r = 0; r < repeat && fields.size() < names.size(); ++r) {
                    add(token, line, column);
                }
                afterValue = true;
                i = end;
            }
        }
    }
    return fields;
}

}  // namespace

std::vector<ReadField> readCardFields(const CardSpec& spec, std::int64_t sets,
                                      const std::vector<std::string_view>& lines, int firstLine) {
    const std::vector<std::string> names = fieldNames(spec, sets);
    return spec.format.listDirected ? readListDirected(names, lines, firstLine)
                                    : readFormatted(spec.format, names, lines, firstLine);
}

// Integer, real and logical edits give their field types; every other kind gives text.
FieldType fieldTypeOf(EditDescriptor::Kind kind) {
    switch (kind) {
        case EditDescriptor::Kind::integer:
            return FieldType::integer;
        case EditDescriptor::Kind::real:
            return FieldType::real;
        case EditDescriptor::Kind::logical:
            return FieldType::logical;
        default:
            return FieldType::text;
    }
}

}  // namespace tarvelin
