// Which layout conversion writes which field: a line formatted with a layout
// holds, in each field's columns (as Modtran 4 reads the card), exactly what
// the deck editor writes there for the same value.
#include "core/cards/field_layouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "core/deck/deck_editor.h"
#include "core/reading/card_fields.h"
#include "core/reading/deck_cards.h"
#include "core/text/format.h"

namespace tarvelin {
namespace {

// The fields of the card's first line as Modtran 4 reads it, with their
// columns; a list-directed card's items in the order the line gives them.
std::vector<DeckField> fieldsOfFirstLine(const CardSpec& spec) {
    std::vector<DeckField> fields;
    if (spec.format.listDirected) {
        std::vector<std::string> names = spec.fields;
        for (int set = 1; set <= 6; ++set) {
            for (const std::string& pattern : spec.setFields) {
                std::string name = pattern;
                names.push_back(name.replace(name.find('#'), 1, std::to_string(set)));
            }
        }
        for (const std::string& name : names) {
            DeckField field;
            field.name = {spec.name, {}, name};
            field.place.card = spec.name;
            field.read.name = name;
            field.read.type = FieldType::real;
            field.read.edit = "*";
            field.conversions = fieldConversions(spec.name, name);
            fields.push_back(field);
        }
        return fields;
    }
    int column = 1;
    std::size_t next = 0;
    for (const EditDescriptor& edit : spec.format.descriptors) {
        if (edit.kind == EditDescriptor::Kind::nextRecord || next == spec.fields.size()) {
            break;
        }
        if (edit.isData()) {
            DeckField field;
            field.name = {spec.name, {}, spec.fields[next++]};
            field.place.card = spec.name;
            field.read.name = field.name.field;
            field.read.type = fieldTypeOf(edit.kind);
            field.read.edit = edit.name();
            field.read.line = 1;
            field.read.firstColumn = column;
            field.read.lastColumn = column + edit.width - 1;
            field.width = edit.width;
            field.conversions = fieldConversions(spec.name, field.name.field);
            fields.push_back(field);
        }
        column += edit.width;
    }
    return fields;
}

TEST(FieldLayouts, EachFieldIsWrittenAsItsLayoutWritesIt) {
    int checked = 0;
    for (const LayoutFields& entry : layoutFields()) {
        SCOPED_TRACE("Card " + std::string(entry.card) + " " + std::string(entry.layout));
        const CardSpec* spec = findCardSpec(entry.card);
        ASSERT_NE(spec, nullptr);
        const std::vector<std::string> conversions = layoutConversions(entry.layout);
        ASSERT_EQ(conversions.size(), entry.conversions.size());
        const std::vector<DeckField> fields = fieldsOfFirstLine(*spec);

        // The layout with a distinct value for each conversion, piece by piece.
        std::string line;
        std::vector<std::string> values;
        std::size_t at = 0;
        for (std::size_t i = 0; i < conversions.size(); ++i) {
            const std::size_t start = entry.layout.find(conversions[i], at);
            line += entry.layout.substr(at, start - at);
            at = start + conversions[i].size();
            const char kind = conversions[i].back();
            const int number = static_cast<int>(i) + 1;
            std::string value;
            if (kind == 'd') {
                value = std::to_string(number);
                line += formatText(conversions[i], {number});
            } else if (kind == 'c') {
                value = i % 2 == 0 ? "T" : "F";
                line += formatText(conversions[i], {value[0]});
            } else if (kind == 's') {
                value = "T" + std::to_string(number);
                const std::string_view padded = entry.conversions[i].padded;
                line += padded.empty() ? value : formatText(padded, {value});
            } else if (conversions[i].find(".0") != std::string::npos ||
                       conversions[i].find(".f") != std::string::npos) {
                // A value each conversion writes as it is: no decimals here.
                value = std::to_string(number);
                line += formatText(conversions[i], {static_cast<double>(number)});
            } else {
                value = std::to_string(number) + ".5";
                line += formatText(conversions[i], {number + 0.5});
            }
            values.push_back(value);
        }
        line += entry.layout.substr(at);
        line.pop_back();  // the line end

        for (std::size_t i = 0; i < conversions.size(); ++i) {
            const std::string_view name = entry.conversions[i].field;
            if (name.empty()) {
                continue;
            }
            SCOPED_TRACE(std::string(name) + " " + values[i]);
            const auto field = std::find_if(fields.begin(), fields.end(), [&](const DeckField& f) {
                return f.name.field == name;
            });
            ASSERT_NE(field, fields.end()) << "no such field on the card's first line";
            const FieldText written = fieldText(*field, values[i]);
            ASSERT_EQ(written.problem, "");
            if (field->listDirected()) {
                // The item as a list-directed read splits the line.
                std::vector<std::string> items;
                for (std::size_t from = line.find_first_not_of(' '); from != std::string::npos;) {
                    const std::size_t end = std::min(line.find(' ', from), line.size());
                    items.push_back(line.substr(from, end - from));
                    from = line.find_first_not_of(' ', end);
                }
                const auto item = static_cast<std::size_t>(field - fields.begin());
                ASSERT_LT(item, items.size());
                EXPECT_EQ(written.text, items[item]);
                ++checked;
                continue;
            }
            std::string columns = line.substr(static_cast<std::size_t>(field->read.firstColumn - 1),
                                              static_cast<std::size_t>(field->width));
            columns.resize(static_cast<std::size_t>(field->width), ' ');
            EXPECT_EQ(written.text, columns);
            ++checked;
        }
    }
    EXPECT_GT(checked, 80);
}

TEST(FieldLayouts, AFieldTakesTheConversionsOfItsCardsLayouts) {
    EXPECT_EQ(fieldConversions("4", "V1"), std::vector<std::string>{"%10.0f"});
    EXPECT_EQ(fieldConversions("1", "SURREF"), (std::vector<std::string>{"%s", "%7.2f", "%7d"}));
    EXPECT_EQ(fieldConversions("1A", "H2OSTR"), std::vector<std::string>{"%10s"});
    EXPECT_EQ(fieldConversions("4B3", "PARAMS(5)"), std::vector<std::string>{"%12.6f"});
    EXPECT_TRUE(fieldConversions("3", "PHI").empty());
    EXPECT_TRUE(fieldConversions("2A", "CTHIK").empty());
}

}  // namespace
}  // namespace tarvelin
