// What later cards of a deck see of the fields read before them: the latest
// value of each name, wherever it was read, and for an item a list-directed
// card leaves unchanged the value before it, with its place.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "core/reading/deck_cards.h"

namespace tarvelin {
namespace {

const CardSpec* specIn(const std::vector<DeckEntry>& entries, const std::string& name,
                       bool alternate) {
    for (const DeckEntry& entry : entries) {
        if (const auto* spec = std::get_if<CardSpec>(&entry.what)) {
            if (spec->name == name && spec->alternate == alternate) {
                return spec;
            }
        } else if (const auto* group = std::get_if<GroupSpec>(&entry.what)) {
            if (const CardSpec* found = specIn(group->entries, name, alternate)) {
                return found;
            }
        }
    }
    return nullptr;
}

const CardSpec& spec(const std::string& name, bool alternate = false) {
    const CardSpec* found = specIn(modtran4Cards(), name, alternate);
    EXPECT_NE(found, nullptr) << name;
    return *found;
}

// A card of `spec` read whole, its fields holding `values` in order (an
// empty FieldValue: left unchanged).
CardRead cardOf(const CardSpec& spec, const std::string& repeat,
                const std::vector<FieldValue>& values) {
    CardRead card;
    card.place = {spec.name, spec.alternate, repeat};
    card.complete = true;
    for (std::size_t i = 0; i < spec.fields.size(); ++i) {
        ReadField field;
        field.name = spec.fields[i];
        field.value = i < values.size() ? values[i] : FieldValue{std::int64_t{0}};
        card.fields.push_back(field);
    }
    return card;
}

TEST(DeckValuesTest, AnItemLeftUnchangedKeepsTheValueBeforeItWithItsPlace) {
    DeckValues values;
    CardRead first = cardOf(spec("4B2"), "surface 1 of 2", {std::int64_t{2}, 30.0, 0.0});
    values.keepCard(spec("4B2"), first);
    CardRead second = cardOf(spec("4B2"), "surface 2 of 2", {{}, 45.0, {}});
    values.keepCard(spec("4B2"), second);

    EXPECT_EQ(values.integer("NWVSRF"), 2);
    ASSERT_NE(values.find("NWVSRF"), nullptr);
    EXPECT_EQ(values.find("NWVSRF")->place.repeat, "surface 1 of 2");
    EXPECT_EQ(std::get<double>(values.find("SURFZN")->field.value), 45.0);
    EXPECT_EQ(values.find("SURFZN")->place.repeat, "surface 2 of 2");
    EXPECT_EQ(values.find("SURFAZ")->place.repeat, "surface 1 of 2");

    // Still so once the first card's storage is handed back and filled anew.
    CardRead third = cardOf(spec("4B2"), "surface 3 of 3", {{}, {}, 90.0});
    values.keepCard(spec("4B2"), third);
    EXPECT_EQ(values.integer("NWVSRF"), 2);
    EXPECT_EQ(values.find("SURFZN")->place.repeat, "surface 2 of 2");
    EXPECT_EQ(std::get<double>(values.find("SURFAZ")->field.value), 90.0);
}

TEST(DeckValuesTest, TheLatestCardToReadANameGivesItsValue) {
    // IDAY is read by Card 3A1 and by Card 3 in its alternate form.
    DeckValues values;
    CardRead card3A1 = cardOf(
        spec("3A1"), "", {std::int64_t{1}, std::int64_t{1}, std::int64_t{172}, std::int64_t{0}});
    values.keepCard(spec("3A1"), card3A1);
    EXPECT_EQ(values.integer("IDAY"), 172);
    EXPECT_EQ(values.integer("IPH"), 1);

    CardRead card3 =
        cardOf(spec("3", true), "", {100.0, 0.0, 45.0, std::int64_t{91}, 6371.23, std::int64_t{0}});
    values.keepCard(spec("3", true), card3);
    EXPECT_EQ(values.integer("IDAY"), 91);
    EXPECT_TRUE(values.find("IDAY")->place.alternate);

    CardRead again = cardOf(spec("3A1"), "",
                            {std::int64_t{1}, std::int64_t{0}, std::int64_t{5}, std::int64_t{0}});
    values.keepCard(spec("3A1"), again);
    EXPECT_EQ(values.integer("IDAY"), 5);
    EXPECT_EQ(values.integer("IPH"), 0);
    EXPECT_FALSE(values.find("IDAY")->place.alternate);

    // A value kept on its own is the latest too, until a card reads the name again.
    ReadField alone;
    alone.name = "IDAY";
    alone.value = std::int64_t{300};
    values.keep({"3A1", false, ""}, alone);
    EXPECT_EQ(values.integer("IDAY"), 300);
    CardRead last = cardOf(spec("3A1"), "",
                           {std::int64_t{1}, std::int64_t{0}, std::int64_t{172}, std::int64_t{0}});
    values.keepCard(spec("3A1"), last);
    EXPECT_EQ(values.integer("IDAY"), 172);
    // What the card is left holding is an earlier card's storage.
    EXPECT_EQ(std::get<std::int64_t>(last.fields.at(2).value), 5);
}

TEST(DeckValuesTest, NamesAndCardsOutsideTheTableAreKeptToo) {
    DeckValues values;
    ReadField field;
    field.name = "NOT-A-FIELD";
    field.value = std::string("x");
    values.keep({"9Z", false, ""}, field);
    EXPECT_FALSE(values.textIs("not-a-field", "X"));  // names keep their letter case
    EXPECT_TRUE(values.textIs("NOT-A-FIELD", "X"));
    values.markRead("9Z");
    values.markRead("2C");
    EXPECT_TRUE(values.wasRead("9Z"));
    EXPECT_TRUE(values.wasRead("2C"));
    EXPECT_FALSE(values.wasRead("3B1"));
    EXPECT_FALSE(values.integer("ML").has_value());
}

}  // namespace
}  // namespace tarvelin
