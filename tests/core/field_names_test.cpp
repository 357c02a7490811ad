// The field names tarvelin-deck lists for shell completion: each one a name
// the editor takes, and every field of the first of its card's repetitions
// (and of its sets) in the test decks among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "core/deck/deck_editor.h"
#include "core/reading/deck_cards.h"

namespace tarvelin {
namespace {

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Whether `field` is one of the card's own fields or of its first set.
bool isOwnOrOfFirstSet(const CardSpec& spec, const std::string& field) {
    if (contains(spec.fields, field)) {
        return true;
    }
    return std::any_of(spec.setFields.begin(), spec.setFields.end(), [&](std::string pattern) {
        return pattern.replace(pattern.find('#'), 1, "1") == field;
    });
}

TEST(KnownFieldNames, AreTheFieldsOfEachCardsFirstRepetition) {
    const std::vector<std::string> names = knownFieldNames();
    for (const std::string& name : names) {
        FieldName parsed;
        std::string why;
        ASSERT_TRUE(parseFieldName(name, parsed, why)) << name << ": " << why;
        EXPECT_EQ(parsed.text(), name);
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
    }
    for (const char* name :
         {"1.MODTRN", "1A.SOLCON", "2C1(1).WMOL(1)", "2C2(1).WMOL(12)", "2D2(1).VX(1)", "3.IDAY",
          "3B2.F(4,1)", "4.V1", "4B3(1,1).PARAMS(1)", "4L2(1).CSALB", "5.IRPT"}) {
        EXPECT_TRUE(contains(names, name)) << name;
    }
    for (const char* name : {"2C1(2).ZM", "3B2.ANGF(2)", "4B3(1,2).WVSURF", "3C1.NWLF"}) {
        EXPECT_FALSE(contains(names, name)) << name;
    }

    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TARVELIN_TEST_DECKS)) {
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        const DeckTemplate deck(bytes.str());
        for (const CardRead& card : deck.reading().cards) {
            const CardSpec* spec = findCardSpec(card.place.card, card.place.alternate);
            for (const ReadField& read : card.fields) {
                const auto field = deck.field(card, read);
                const auto* found = std::get_if<DeckField>(&field);
                if (spec == nullptr || found == nullptr || !isOwnOrOfFirstSet(*spec, read.name) ||
                    std::any_of(found->name.repetition.begin(), found->name.repetition.end(),
                                [](std::int64_t n) { return n != 1; })) {
                    continue;
                }
                const std::string name = found->name.text();
                SCOPED_TRACE(entry.path().filename().string() + ": " + name);
                EXPECT_TRUE(contains(names, name));
                EXPECT_TRUE(std::holds_alternative<DeckField>(deck.field(name)));
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 300);
}

}  // namespace
}  // namespace tarvelin
