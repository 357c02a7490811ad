// A form's lines read as the cards it writes, as the forms show them while
// the user types: each card with its own format, the follow-on cards only
// where their condition holds, values of earlier cards where a card needs
// them, and the verdict in the checker's words.
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/cards/brdf_point_record.h"
#include "core/cards/card1a_record.h"
#include "core/cards/card3_record.h"
#include "core/cards/card4_record.h"
#include "core/cards/surface_record.h"
#include "core/reading/deck_cards.h"
#include "core/reading/deck_reader.h"
#include "core/reading/deck_report.h"
#include "tests/core/deck_reading_summary.h"

namespace tarvelin {
namespace {

using test::cardsRead;
using test::listing;
using test::problemsFound;
using test::valueOf;

EarlierValue brdfModelNamed(const std::string& model) {
    ReadField field;
    field.name = "CBRDF";
    field.edit = "A80";
    field.value = model;
    return {CardPlace{"4B1", false, {}}, field};
}

// The Card 1A lines of a record, with their follow-on lines.
std::string card1AWithFollowOns(const Card1ARecord& record) {
    std::string lines = card1ALine(record);
    for (const std::string& line : card1AFollowOnLines(record)) {
        lines += line;
    }
    return lines;
}

const std::vector<CardToRead> card1ACards = {{"1A"}, {"1A1", true}, {"1A2", true}};

TEST(CardLinesReading, ReadsEachCardOfAFormWithItsFormatAndSaysWhatItComesTo) {
    Card1ARecord solarFile;
    solarFile.solarFlag = solarFile.solarFileFlag = solarFile.bandModelFlag = 't';
    // Two columns too many: the flags move right, LSUNFL reads a digit of the
    // ozone text, the solar-file line is read as Card 1A2 and the band-model
    // line is left over.
    Card1ARecord overflowing = solarFile;
    overflowing.waterVapourText = "0.9512345678";
    Card3Record range;
    range.range = 12.5F;
    SurfaceRecord surface;
    surface.brdfModel = "Ross-Li";
    surface.gridPoints = 3;
    surface.groundTemperature = 288.0F;
    const BrdfPointRecord point{0.1F, 0.05F, 0.02F, 0.0F, 0.55F};

    struct Case {
        const char* what;
        std::string lines;
        std::vector<CardToRead> cards;
        std::vector<EarlierValue> earlier;
        const char* read;
        std::vector<std::string> problems;
        const char* verdict;
    };
    const Case cases[] = {
        {"Card 4 as it opens",
         card4Line(Card4Record{}),
         {{"4"}},
         {},
         "4:1",
         {},
         "Modtran 4 reads Card 4"},
        {"Card 1A alone",
         card1AWithFollowOns(Card1ARecord{}),
         card1ACards,
         {},
         "1A:1",
         {},
         "Modtran 4 reads Card 1A"},
        {"Card 1A with both follow-on lines",
         card1AWithFollowOns(solarFile),
         card1ACards,
         {},
         "1A:1 1A1:2 1A2:3",
         {},
         "Modtran 4 reads Card 1A, Card 1A1 and Card 1A2"},
        {"a water vapour text too wide",
         card1AWithFollowOns(overflowing),
         card1ACards,
         {},
         "1A:1 1A2:2",
         {"warning ignored-text 1:41 1A", "warning ignored-text 1:50 1A",
          "warning ignored-text 1:61 1A", "warning ignored-text 3:0"},
         "Modtran 4 reads Card 1A and Card 1A2 (4 warnings)"},
        {"Card 3 with a range", card3Line(range), {{"3"}}, {}, "3:1", {}, "Modtran 4 reads Card 3"},
        {"a letter in Card 3's BETA",
         "     0.000     0.000     0.000     0.000tw\n",
         {{"3"}},
         {},
         "3:1!",
         {"error unreadable-field 1:41 3 BETA"},
         "Modtran 4 stops at line 1, Card 3, BETA"},
        {"Card 3A2 missing",
         card3A1Line(Card3ARecord{}),
         {{"3A1"}, {"3A2"}},
         {},
         "3A1:1 3A2:-!",
         {"error end-of-file 2:0 3A2"},
         "the lines end before Card 3A2"},
        {"the surface cards",
         card4ALine(surface) + card4B1Line(surface) + card4B2Line(surface),
         {{"4A"}, {"4B1"}, {"4B2"}},
         {},
         "4A:1 4B1:2 4B2:3",
         {},
         "Modtran 4 reads Card 4A, Card 4B1 and Card 4B2"},
        {"a Ross-Li point",
         card4B3Line("Ross-Li", point),
         {{"4B3"}},
         {brdfModelNamed("Ross-Li")},
         "4B3:1",
         {},
         "Modtran 4 reads Card 4B3"},
        {"a Rahman point read as Ross-Li",
         card4B3Line("Rahman", point),
         {{"4B3"}},
         {brdfModelNamed("Ross-Li")},
         "4B3:1!",
         {"error end-of-file 2:0 4B3 PARAMS(4)"},
         "the lines end before Card 4B3, PARAMS(4)"},
        {"a model whose values are not known",
         card4B3Line("Walthall(a)", point),
         {{"4B3"}},
         {brdfModelNamed("Walthall(a)")},
         "",
         {"error unknown-brdf-model 0:0 4B1 CBRDF"},
         "not checked further: Card 4B3 depends on the BRDF model, which is not known here"},
        {"a further set of cards",
         "    1\n",
         {{"5"}},
         {},
         "5:1",
         {"warning further-cards-not-checked 1:1 5 IRPT"},
         "Modtran 4 reads Card 5 (1 warning)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DeckReading reading = readCardLines(c.lines, c.cards, c.earlier);
        EXPECT_EQ(cardsRead(reading), c.read);
        EXPECT_EQ(problemsFound(reading), c.problems) << listing(reading);
        EXPECT_EQ(cardLinesVerdict(reading), c.verdict);
    }
}

TEST(CardLinesReading, ReadsTheValuesAndProblemsTheWholeDeckReadsThere) {
    // Card 4 with an initial value too wide for its field, alone and in a deck.
    Card4Record wide;
    wide.startValue = 12345678901.0F;
    const std::string card4 = card4Line(wide);
    const DeckReading alone = readCardLines(card4, {{"4"}});
    const std::string deck =
        "TS  6    2    0    0    1    1    1    1    1    1    1    0    0   0.000   0.00\n"
        "ff  2f   0 330.00000   1.00000   1.00000 f f f f       0.000\n"
        "    2    0    0    0    0    0   0.00000   0.00000   0.00000   0.00000   0.00000\n"
        "     0.000     0.000     0.000     0.000     0.000     0.000    0              0\n" +
        card4 + "    0\n";
    const DeckReading whole = readDeck(deck);
    ASSERT_NE(whole.find("4"), nullptr) << listing(whole);
    const CardRead& inDeck = *whole.find("4");
    ASSERT_EQ(alone.cards.size(), 1U);
    ASSERT_EQ(alone.cards[0].fields.size(), inDeck.fields.size());
    for (std::size_t i = 0; i < inDeck.fields.size(); ++i) {
        EXPECT_EQ(shownValue(alone.cards[0].fields[i].value), shownValue(inDeck.fields[i].value))
            << inDeck.fields[i].name;
    }
    EXPECT_EQ(valueOf(alone, "4", "V1"), "1234567936");  // ten of its eleven digits
    std::vector<std::string> aloneProblems;
    for (const Problem& problem : alone.problems) {
        aloneProblems.push_back(problemText(problem));
    }
    std::vector<std::string> deckProblems;
    for (const Problem& problem : whole.problems) {
        if (problem.card && problem.card->card == "4") {
            deckProblems.push_back(problemText(problem));
        }
    }
    EXPECT_FALSE(aloneProblems.empty());
    EXPECT_EQ(aloneProblems, deckProblems);
    EXPECT_EQ(verdictText(whole.verdict), "Modtran 4 reads 6 cards, through Card 5 (2 warnings)");
    EXPECT_EQ(verdictLine("tape5", whole.verdict), "tape5: " + verdictText(whole.verdict));
}

TEST(CardLinesReading, ACardTheTableDoesNotHoldIsRefused) {
    EXPECT_THROW(readCardLines("x\n", {{"9Z"}}), std::invalid_argument);
    EXPECT_EQ(findCardSpec("3")->alternate, false);
    EXPECT_EQ(findCardSpec("4B3")->fields, std::vector<std::string>{"WVSURF"});
    EXPECT_EQ(findCardSpec("9Z"), nullptr);
}

}  // namespace
}  // namespace tarvelin
