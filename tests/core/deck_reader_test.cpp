// Reading decks the way Modtran 4 does: one hand-made deck per card
// condition and per problem kind, list-directed cards, and bad input.
#include "core/reading/deck_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <random>
#include <sstream>

#include "core/reading/deck_lines.h"
#include "core/reading/deck_report.h"
#include "tests/common/fifo_guard.h"
#include "tests/common/test_folder.h"
#include "tests/core/deck_reading_summary.h"
#include "tests/core/problem_text.h"

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
// mallinfo2 is a glibc call, and AddressSanitizer puts its own allocator in place of malloc, so
// the heap limits in the hundred-megabyte check are compiled only where this macro is set;
// elsewhere largestHeapGrowth stays 0 and is not checked.
#define TARVELIN_HEAP_MEASURED 1
#endif

namespace tarvelin {
namespace {

using test::problemText;

using test::cardsRead;
using test::listing;
using test::problemsFound;
using test::valueOf;

// Reads the whole deck file named `name` plus ".tp5" from the TARVELIN_TEST_DECKS folder;
// "brdf_surfaces", for example, becomes that folder's "/brdf_surfaces.tp5".
std::string fixture(const std::string& name) {
    return test::TestFolder::readFile(std::string(TARVELIN_TEST_DECKS) + "/" + name + ".tp5");
}

// Splits at '\n' with getline, so line ends are dropped and a final line without one still counts.
// A trailing "\n" adds no empty line, an empty deck gives no lines, and a '\r' stays inside its
// line.
std::vector<std::string> linesOf(const std::string& deck) {
    std::vector<std::string> lines;
    std::istringstream in(deck);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Joins lines again with a '\n' after each one, so the result always ends with a line end. A
// linesOf/deckOf round trip therefore adds a missing final line end and otherwise leaves the deck
// as it was.
std::string deckOf(const std::vector<std::string>& lines) {
    std::string deck;
    for (const std::string& line : lines) {
        deck += line + "\n";
    }
    return deck;
}

// One expected field value. `occurrence` counts from 1 among the cards of one name: 3 picks the
// third Card 4B3 read. `value` is written the way valueOf renders it: texts in quotes, and "(not
// set by this card)" for an item the card left alone.
struct FieldCheck {
    const char* card;
    int occurrence;
    const char* field;
    const char* value;
};

// `cards` is cardsRead's summary: "name:line" or "name:first-last" for a card spanning lines, "-"
// for a card that had no line, and "!" after the card where reading stopped. Each problem is
// written as "severity kind line:column card [field]".
struct FixtureCase {
    const char* deck;
    const char* cards;
    std::vector<std::string> problems;
    std::vector<FieldCheck> fields;
};

// Checks one fixture against its expected cards, problems and fields, and then against a verdict
// derived from the expected problems alone.
void expectReading(const FixtureCase& c) {
    SCOPED_TRACE(c.deck);
    const DeckReading reading = readDeck(fixture(c.deck));
    EXPECT_EQ(cardsRead(reading), c.cards);
    EXPECT_EQ(problemsFound(reading), c.problems) << listing(reading);
    for (const FieldCheck& f : c.fields) {
        EXPECT_EQ(valueOf(reading, f.card, f.field, f.occurrence), f.value)
            << f.card << " " << f.field;
    }
    // rfind(..., 0) == 0 tests for a prefix. A case counts as stopped only when its last expected
    // problem is an error; a deck with warnings alone must still read through Card 5 and leave
    // `stop` empty.
    const bool stopped = !c.problems.empty() && c.problems.back().rfind("error", 0) == 0;
    EXPECT_EQ(reading.verdict.readThroughCard5, !stopped);
    EXPECT_EQ(reading.verdict.stop.has_value(), stopped);
}

// Each fixture is built so that one optional card, or one alternate form, is read; the field
// checks show the values reached the named items.
TEST(DeckReaderTest, ReadsEachCardUnderItsCondition) {
    const FixtureCase cases[] = {
        {"follow_on_files",
         "1:1 1A:2 1A1:3 1A2:4 1A3:5 2:6 3:7 4:8 5:9",
         {},
         {{"1A", 1, "LBMNAM", "\"T\""},
          {"1A2", 1, "BMROOT", "\"DATA/BMP99_01.BIN\""},
          {"1A3", 1, "FILTNM", "\"/data/filter.flt\""}}},
        {"aerosol_profiles_2a_plus",
         "1:1 1A:2 2:3 2A+:4-5 2A:6 3:7 4:8 5:9",
         {},
         {{"2A+", 1, "ZAER21", "2"}, {"2A+", 1, "SCALE4", "0.01"}, {"2A", 1, "CEXT", "0.14"}}},
        {"cloud_alternate_2a",
         "1:1 1A:2 2:3 2Aalt:4 2B:5 2E1:6-8 2E2:9-10 3:11 4:12 5:13",
         {},
         {{"2A", 1, "NCRSPC", "2"},
          {"2B", 1, "ZINVSA", "2"},
          {"2E1", 1, "ZCLD(3)", "3"},
          {"2E2", 1, "ASYM6(2)", "0.8"}}},
        {"user_profile_2c",
         "1:1 1A:2 2:3 2C:4 2C1:5 2C2:6-7 2C2X:8-10 2C3:11 3:12 4:13 5:14",
         {},
         {{"2C1", 1, "P", "1013"},
          {"2C1", 1, "JCHARX", "\"A\""},
          {"2C2", 1, "WMOL(12)", "0"},
          {"2C2X", 1, "WMOLX(15)", "3e-05"},
          {"2C3", 1, "IHA1", "1"}}},
        {"user_aerosol_2d",
         "1:1 1A:2 2:3 2D:4 2D1:5 2D2:6-7 3:8 4:9 5:10",
         {},
         {{"2D1", 1, "TITLE", "\"my aerosol\""}, {"2D2", 1, "ASYM(4)", "0.4"}}},
        {"irradiance_alternate_3",
         "1:1 1A:2 2:3 3alt:4 4:5 5:6",
         {},
         {{"3", 1, "IDAY", "172"}, {"3", 1, "ISOURC", "1"}, {"3", 1, "ANGLEM", "30"}}},
        {"radiance_3a_3b",
         "1:1 1A:2 2:3 3:4 3A1:5 3A2:6 3B1:7 3B2:8-9 4:10 5:11",
         {},
         {{"3A2", 1, "PARM2", "-105.25"},
          {"3B2", 1, "ANGF(2)", "180"},
          {"3B2", 1, "F(4,2)", "0.2"}}},
        {"brdf_surfaces",
         "1:1 1A:2 2:3 3:4 4:5 4A:6 4B1:7 4B2:8 4B3:9 4B3:10-11 4B1:12 4B2:13 4B3:14 5:15",
         {},
         {{"4B2", 1, "SURFZN", "30"},
          {"4B3", 2, "PARAMS(4)", "0.4"},
          {"4B2", 2, "SURFAZ", "180"},
          {"4B3", 3, "PARAMS(3)", "0.1"},
          {"4B3", 3, "PARAMS(5)", "1"}}},
        {"lamber_surfaces",
         "1:1 1A:2 2:3 3:4 4:5 4A:6 4L1:7 4L2:8 4L2:9 5:10",
         {},
         {{"4L1", 1, "SALBFL", "\"DATA/spec_alb.dat\""}, {"4L2", 2, "CSALB", "\"grass\""}}},
    };
    // Each fixture is checked on its own; SCOPED_TRACE in expectReading names the deck on any
    // failure.
    for (const FixtureCase& c : cases) {
        expectReading(c);
    }
}

// One fixture for each kind of problem, checked for its line, column, card and field. "5:-!" in
// the end_of_file case means Card 5 had no line, and its error stands at 6:0, one line past the
// last one.
TEST(DeckReaderTest, ReportsEachKindOfProblemWhereItIs) {
    const FixtureCase cases[] = {
        {"unreadable_field", "1:1 1A:2 2:3 3:4 4:5!", {"error unreadable-field 5:1 4 V1"}, {}},
        {"blank_logical", "1:1 1A:2!", {"error blank-logical 2:1 1A DIS"}, {}},
        {"end_of_file", "1:1 1A:2 2:3 3:4 4:5 5:-!", {"error end-of-file 6:0 5"}, {}},
        {"unknown_brdf_model",
         "1:1 1A:2 2:3 3:4 4:5 4A:6 4B1:7 4B2:8",
         {"error unknown-brdf-model 7:1 4B1 CBRDF"},
         {}},
        {"phase_functions",
         "1:1 1A:2 2:3 3:4 3A1:5 3A2:6 3B1:7",
         {"error phase-functions-not-checked 7:6 3B1 NWLF"},
         {}},
        {"count_not_set",
         "1:1 1A:2 2:3 3:4 4:5 4A:6 4B1:7 4B2:8",
         {"error count-not-set 8:1 4B2 NWVSRF"},
         {{"4B2", 1, "NWVSRF", "(not set by this card)"}}},
        {"implied_decimals",
         "1:1 1A:2 2:3 3:4 4:5 5:6",
         {"warning implied-decimals 1:66 1 TPTEMP"},
         {{"1", 1, "TPTEMP", "0.288"}}},
        {"blanks_as_zeros",
         "1:1 1A:2 2:3 3:4 4:5 5:6",
         {"warning blanks-as-zeros 3:7 2 ISEASN"},
         {{"2", 1, "ISEASN", "1"}}},
        {"ignored_text",
         "1:1 1A:2 2:3 3:4 4:5 5:6",
         {"warning ignored-text 2:41 1A", "warning ignored-text 2:50 1A",
          "warning ignored-text 2:61 1A", "warning ignored-text 5:59 4"},
         {{"1A", 1, "H2OSTR", "\"0.95000000\""}, {"1A", 1, "O3STR", "\"00   1.000\""}}},
        {"compiler_dependent",
         "1:1 1A:2 2:3 3:4 4:5 5:6",
         {"warning compiler-dependent 4:1 3 H1"},
         {{"3", 1, "H1", "NaN"}}},
        {"lines_after_card_5", "1:1 1A:2 2:3 3:4 4:5 5:6", {"warning lines-after-card-5 7:0"}, {}},
        {"repeat_further_cards",
         "1:1 1A:2 2:3 3:4 4:5 5:6",
         {"warning further-cards-not-checked 6:1 5 IRPT"},
         {{"5", 1, "IRPT", "3"}}},
    };
    for (const FixtureCase& c : cases) {
        expectReading(c);
    }
}

// A problem line reads "file:line:column: severity: Card, field (edit, columns first-last): quoted
// text: message", and the verdict line sums up where Modtran 4 stops or how many cards it reads.
TEST(DeckReaderTest, ProblemLinesNameFileLineColumnCardFieldAndText) {
    DeckReading reading = readDeck(fixture("unreadable_field"));
    ASSERT_EQ(reading.problems.size(), 1U);
    EXPECT_EQ(problemLine("tape5", reading.problems[0]),
              "tape5:5:1: error: Card 4, V1 (F10.0, columns 1-10): \"      400O\": 'O' in column "
              "10: a real field takes only a sign, digits, a decimal point and an exponent");
    EXPECT_EQ(verdictLine("tape5", reading.verdict),
              "tape5: Modtran 4 stops at line 5, Card 4, V1, after 4 cards");

    reading = readDeck(fixture("end_of_file"));
    EXPECT_EQ(problemLine("tape5", reading.problems[0]),
              "tape5:6:1: error: Card 5: the file ends before this card: Modtran 4 stops with an "
              "end-of-file error");
    EXPECT_EQ(verdictLine("tape5", reading.verdict),
              "tape5: Modtran 4 stops at the end of the file (after line 5), where Card 5 is to "
              "be read, after 5 cards");

    reading = readDeck(fixture("implied_decimals"));
    EXPECT_EQ(problemLine("tape5", reading.problems[0]),
              "tape5:1:66: warning: Card 1, TPTEMP (F8.3, columns 66-73): \"     288\": no "
              "decimal point, so F8.3 reads it as 0.288 (3 implied decimals)");
    EXPECT_EQ(verdictLine("tape5", reading.verdict),
              "tape5: Modtran 4 reads 6 cards, through Card 5 (1 warning)");
}

// A BRDF deck through Card 4B1 ("Rahman": three parameters), then `rest`.
std::string rahmanDeckWith(const std::string& rest) {
    // The first five lines of this fixture hold Cards 1, 1A, 2, 3 and 4. The loop moves `end` past
    // the fifth '\n', so the fixture needs at least five line ends; otherwise find gives npos, and
    // npos + 1 wraps round to 0.
    std::string deck = fixture("brdf_surfaces");
    std::size_t end = 0;
    for (int line = 0; line < 5; ++line) {
        end = deck.find('\n', end) + 1;
    }
    return deck.substr(0, end) + "1  288.000\nRahman\n" + rest;
}

TEST(DeckReaderTest, ListDirectedCardsContinueRepeatAndEndAtASlash) {
    struct Case {
        const char* rest;  // Card 4B2 onwards
        const char* cards;
        std::vector<std::string> problems;
        std::vector<FieldCheck> fields;
    };
    const Case cases[] = {
        {"1 0 0\n0.5\n0.1 0.2 0.3\n    0\n",
         "4B2:8 4B3:9-10 5:11",
         {},
         {{"4B3", 1, "WVSURF", "0.5"}, {"4B3", 1, "PARAMS(3)", "0.3"}}},
        {"1 0 0\n\n0.5 0.1 0.2 0.3\n    0\n", "4B2:8 4B3:9-10 5:11", {}, {}},
        {"1, , 15\n0.5 0.1 0.2 0.3\n    0\n",
         "4B2:8 4B3:9 5:10",
         {},
         {{"4B2", 1, "SURFZN", "(not set by this card)"}, {"4B2", 1, "SURFAZ", "15"}}},
        {"2*1 /\n0.5 0.1 0.2 0.3\n    0\n",
         "4B2:8 4B3:9 5:10",
         {},
         {{"4B2", 1, "NWVSRF", "1"},
          {"4B2", 1, "SURFZN", "1"},
          {"4B2", 1, "SURFAZ", "(not set by this card)"}}},
        {"1 0 0\n0.5 3*0.2 9\n    0\n",
         "4B2:8 4B3:9 5:10",
         {"warning ignored-text 9:11 4B3"},
         {{"4B3", 1, "PARAMS(3)", "0.2"}}},
        {"1 0 0\n0.5 0.1 / 7\n    0\n",
         "4B2:8 4B3:9 5:10",
         {"warning ignored-text 9:11 4B3"},
         {{"4B3", 1, "PARAMS(1)", "0.1"}, {"4B3", 1, "PARAMS(2)", "(not set by this card)"}}},
        {"1 0 0\n0.5,0.1,0.2,0.3,\n    0\n", "4B2:8 4B3:9 5:10", {}, {}},
        {"1 0 0 /\n0.5 2*,0.3\n    0\n",
         "4B2:8 4B3:9 5:10",
         {},
         {{"4B3", 1, "PARAMS(2)", "(not set by this card)"}, {"4B3", 1, "PARAMS(3)", "0.3"}}},
        {"1 0 0 extra\n0.5 0.1 0.2 0.3\n    0\n",
         "4B2:8 4B3:9 5:10",
         {"warning ignored-text 8:7 4B2"},
         {}},
        {"3.0 0 0\n", "4B2:8!", {"error unreadable-field 8:1 4B2 NWVSRF"}, {}},
        {"0*1 0 0\n", "4B2:8!", {"error unreadable-field 8:1 4B2 NWVSRF"}, {}},
        // gfortran's largest repeat count, and one more.
        {"200000000*1\n0.5 0.1 0.2 0.3\n    0\n",
         "4B2:8 4B3:9 5:10",
         {},
         {{"4B2", 1, "SURFAZ", "1"}}},
        {"200000001*1\n", "4B2:8!", {"error unreadable-field 8:1 4B2 NWVSRF"}, {}},
        {"1 0 0\n0.5 0.1\n", "4B2:8 4B3:9!", {"error end-of-file 10:0 4B3 PARAMS(2)"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rest);
        const DeckReading reading = readDeck(rahmanDeckWith(c.rest));
        const std::string cards = cardsRead(reading);
        // Only the part of the summary from Card 4B2 on is compared. If "4B2" were missing, find
        // would give npos and substr would throw std::out_of_range.
        EXPECT_EQ(cards.substr(cards.find("4B2")), c.cards);
        EXPECT_EQ(problemsFound(reading), c.problems) << listing(reading);
        for (const FieldCheck& f : c.fields) {
            EXPECT_EQ(valueOf(reading, f.card, f.field, f.occurrence), f.value) << f.field;
        }
    }
}

// `deck` with the first `from` on line `line` (from 0) replaced by `to`.
std::string replacedOnLine(const std::string& deck, std::size_t line, const std::string& from,
                           const std::string& to) {
    // lines.at throws on a line past the end, and replace throws std::out_of_range when `from` is
    // not on that line. The result always ends with a line end.
    std::vector<std::string> lines = linesOf(deck);
    lines.at(line).replace(lines.at(line).find(from), from.size(), to);
    return deckOf(lines);
}

// Each pair swaps the letter case of a code, or pads it with blanks, and demands the same cards
// and problems as the unchanged fixture.
TEST(DeckReaderTest, CodesAreReadInEitherLetterCase) {
    struct Case {
        const char* deck;
        std::size_t line;
        const char* from;
        const char* to;
    };
    // Each changed deck reads as the fixture does: the same cards on the same lines.
    const Case cases[] = {
        {"aerosol_profiles_2a_plus", 2, "A+", "a+"},  // APLUS: Card 2A+ follows
        {"user_aerosol_2d", 2, "USS", "uss"},         // ARUSS: IREG(2) sets of Card 2D2
        {"user_aerosol_2d", 2, "USS", "uSs"},
        {"follow_on_files", 1, "t T t", "T t T"},  // LSUNFL, LBMNAM, LFLTNM
        {"brdf_surfaces", 0, "BRDF", "brdf"},      // SURREF
        {"lamber_surfaces", 0, "LAMBER", "lamber"},
        {"brdf_surfaces", 6, "Walthall", "WALTHALL"},  // CBRDF: four parameters
        {"brdf_surfaces", 6, "Walthall", "   walthall"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.deck) + ": " + c.to);
        // The unchanged fixture's reading is the reference, so the cases need no summaries of
        // their own.
        const DeckReading original = readDeck(fixture(c.deck));
        const DeckReading changed = readDeck(replacedOnLine(fixture(c.deck), c.line, c.from, c.to));
        EXPECT_EQ(cardsRead(changed), cardsRead(original)) << listing(changed);
        EXPECT_EQ(problemsFound(changed), problemsFound(original)) << listing(changed);
    }
}

// A case sets Card 2's ARUSS and Card 2D's IREG(2), and rebuilds Card 2D2 with three sets to a
// line.
TEST(DeckReaderTest, Card2D2TakesIregSetsOnlyForTheUssModelAndMoreThanOneSet) {
    struct Case {
        const char* aruss;  // Card 2, columns 11-13
        int ireg;           // IREG(2) on Card 2D
        std::size_t sets;   // sets of Card 2D2 that Modtran reads
    };
    // Read across the cases: "USS" in either case with IREG(2) above 1 gives IREG(2) sets; IREG(2)
    // = 1, a blank field or "US " gives 47.
    const Case cases[] = {
        {"USS", 4, 4}, {"USS", 2, 2}, {"USS", 1, 47}, {"uss", 2, 2}, {"   ", 4, 47}, {"US ", 4, 47},
    };
    const std::string threeSets =
        "  0.201.000000.100000.7000  0.550.900000.100000.6000  1.000.800000.100000.5000";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.aruss) + " " + std::to_string(c.ireg));
        std::vector<std::string> lines = linesOf(fixture("user_aerosol_2d"));
        // Line index 2 is Card 2; replacing 3 characters from index 10 writes columns 11-13.
        lines[2].replace(10, 3, c.aruss);
        // The second 5-column field, with IREG(2) right-aligned in its last column. That works
        // only for a one-digit count, which each case has.
        lines[3] = "    0" + std::string(4, ' ') + std::to_string(c.ireg) + "    0    0";
        // Three sets to a line, rounded up: 47 sets take (47 + 2) / 3 = 16 lines, 4 take 2 and 2
        // take 1. The last line may hold more sets than are read.
        const std::size_t setLines = (c.sets + 2) / 3;
        lines.erase(lines.begin() + 5, lines.begin() + 7);
        lines.insert(lines.begin() + 5, setLines, threeSets);
        const DeckReading reading = readDeck(deckOf(lines));
        const int card3 = 6 + static_cast<int>(setLines);
        // One line shows as "6" and more as a range, "6-21" for 16 lines, the way cardsRead writes
        // them.
        const std::string card2D2 = setLines == 1 ? "6" : "6-" + std::to_string(card3 - 1);
        EXPECT_EQ(cardsRead(reading),
                  "1:1 1A:2 2:3 2D:4 2D1:5 2D2:" + card2D2 + " 3:" + std::to_string(card3) +
                      " 4:" + std::to_string(card3 + 1) + " 5:" + std::to_string(card3 + 2))
            << listing(reading);
        ASSERT_NE(reading.find("2D2"), nullptr);
        // Four fields to a set, so 47 sets give 188 fields: no more are read than the count
        // allows.
        EXPECT_EQ(reading.find("2D2")->fields.size(), c.sets * 4);
    }
}

// In "1 0 15", NWVSRF is in column 1 and SURFAZ "15" in columns 5-6. In "0.5 3*0.25", each value
// from the repeat takes the columns of the whole "3*0.25" item, 5-10.
TEST(DeckReaderTest, ListDirectedValuesKeepTheirExactColumns) {
    const DeckReading reading = readDeck(rahmanDeckWith("1 0 15\n0.5 3*0.25\n    0\n"));
    struct Columns {
        const char* card;
        const char* field;
        int first;
        int last;
    };
    const Columns expected[] = {
        {"4B2", "NWVSRF", 1, 1},     {"4B2", "SURFAZ", 5, 6},     {"4B3", "WVSURF", 1, 3},
        {"4B3", "PARAMS(1)", 5, 10}, {"4B3", "PARAMS(3)", 5, 10},
    };
    for (const Columns& e : expected) {
        const CardRead* card = reading.find(e.card);
        ASSERT_NE(card, nullptr) << listing(reading);
        const auto field = std::find_if(card->fields.begin(), card->fields.end(),
                                        [&](const ReadField& f) { return f.name == e.field; });
        ASSERT_NE(field, card->fields.end()) << e.field;
        EXPECT_EQ(field->firstColumn, e.first) << e.field;
        EXPECT_EQ(field->lastColumn, e.last) << e.field;
    }
}

// Each case adds " x" at the end of one line of a card that spans lines; the trailing comments
// tell how the format reached that line and how it left it.
TEST(DeckReaderTest, TextBeyondTheFormatIsWarnedAboutOnEveryLineOfACard) {
    struct Case {
        const char* deck;
        std::size_t line;  // from 0; gets " x" at its end
        const char* problem;
    };
    const Case cases[] = {
        {"aerosol_profiles_2a_plus", 3, "warning ignored-text 4:82 2A+"},  // left by reversion
        {"user_profile_2c", 5, "warning ignored-text 6:82 2C2"},           // left by '/'
        {"user_profile_2c", 8,
         "warning ignored-text 9:52 2C2X"},  // reached by '/', left by reversion
        {"user_profile_2c", 9, "warning ignored-text 10:22 2C2X"},  // reached by reversion
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.deck) + " " + std::to_string(c.line));
        std::vector<std::string> lines = linesOf(fixture(c.deck));
        // The fixture line grows by two columns, so the warning's column is the one after the
        // line's old end.
        lines[c.line] += " x";
        const DeckReading reading = readDeck(deckOf(lines));
        EXPECT_EQ(problemsFound(reading), std::vector<std::string>{c.problem}) << listing(reading);
        EXPECT_TRUE(reading.verdict.readThroughCard5);
    }
}

// The text after Card 5's IRPT is cut to an excerpt of DeckLines::excerptLength characters. The
// cases show that only non-blank text beyond it marks the message "(and more)"; blanks and tabs
// there do not.
TEST(DeckReaderTest, AndMoreMarksOnlyIgnoredTextBeyondTheExcerpt) {
    struct Case {
        std::string after;  // after Card 5's IRPT
        bool more;
    };
    const std::string excerpt(DeckLines::excerptLength, 'x');
    const Case cases[] = {
        {" " + excerpt, false},         {" " + excerpt + "     ", false},
        {" " + excerpt + "\t ", false}, {" " + excerpt + "y", true},
        {" " + excerpt + "  y", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE('"' + c.after + '"');
        std::vector<std::string> lines = linesOf(fixture("implied_decimals"));
        // Line index 5 is Card 5, five columns wide. The blank added at column 6 is passed over,
        // so the ignored text is reported from column 7, where the excerpt starts.
        lines[5] += c.after;
        const DeckReading reading = readDeck(deckOf(lines));
        ASSERT_EQ(problemsFound(reading).back(), "warning ignored-text 6:7 5") << listing(reading);
        // The problem's text is the excerpt alone: nothing that follows it is kept, not even
        // blanks.
        EXPECT_EQ(reading.problems.back().text, excerpt);
        // rfind(..., 0) == 0 tests whether the message begins with "(and more)".
        EXPECT_EQ(reading.problems.back().message.rfind("(and more)", 0) == 0, c.more)
            << reading.problems.back().message;
    }
}

TEST(DeckReaderTest, FormatReversionTakesAsManyLinesAsItsItems) {
    // Card 2D2 without the USS model: 47 sets, three to a line.
    std::vector<std::string> lines = linesOf(fixture("implied_decimals"));
    // This Card 2 leads the reader on to Cards 2D, 2D1 and 2D2 after it, as the expected summary
    // shows.
    lines[2] = "    2    0    0    0   11    0   0.00000   0.00000   0.00000   0.00000   0.00000";
    // The Card 2D and Card 2D1 lines that go before the sets.
    std::vector<std::string> added = {"    1    0    0    0", " 1.500e+00my aerosol"};
    // Sixteen lines of three sets hold 48 sets, one more than the 47 that are read.
    for (int line = 0; line < 16; ++line) {
        // F6.2, 2F7.5, F6.4: each set takes 26 columns.
        added.push_back(
            "  0.20 1.0000 0.10000.7000  0.55 0.9000 0.10000.6000  1.00 0.8000 0.10000.5000");
    }
    lines.insert(lines.begin() + 3, added.begin(), added.end());
    DeckReading reading = readDeck(deckOf(lines));
    EXPECT_EQ(cardsRead(reading), "1:1 1A:2 2:3 2D:4 2D1:5 2D2:6-21 3:22 4:23 5:24")
        << listing(reading);
    EXPECT_EQ(reading.find("2D2")->fields.size(), 47U * 4U);
    // The last line holds three sets, of which two are read.
    EXPECT_EQ(problemsFound(reading),
              (std::vector<std::string>{"warning implied-decimals 1:66 1 TPTEMP",
                                        "warning ignored-text 21:55 2D2"}));

    // The file ends inside a card that spans lines.
    lines = linesOf(fixture("aerosol_profiles_2a_plus"));
    // Keeps Cards 1, 1A and 2 and the first line of Card 2A+, which spans two lines in the
    // fixture.
    lines.resize(4);
    reading = readDeck(deckOf(lines));
    EXPECT_EQ(cardsRead(reading), "1:1 1A:2 2:3 2A+:4!") << listing(reading);
    EXPECT_EQ(problemsFound(reading),
              (std::vector<std::string>{"error end-of-file 5:0 2A+ ZAER31"}));
    // The six items of the one line that is left stay in the reading, even though the card is
    // unfinished.
    EXPECT_EQ(reading.find("2A+")->fields.size(), 6U);
    // The problem carries the edit descriptor of the item it names.
    EXPECT_EQ(reading.problems.at(0).edit, "F9.0");
}

TEST(DeckReaderTest, AFormattedReadWithNoItemsStillTakesALine) {
    // NANGLS = 0: Card 3B2 is read with an empty list, which uses up one line.
    std::vector<std::string> lines = linesOf(fixture("radiance_3a_3b"));
    // Line index 6 is Card 3B1, now with NANGLS = 0.
    lines[6] = "    0    0";
    // Drops the second of Card 3B2's two lines. The first line is still taken by the empty read,
    // and what it holds is reported as ignored text.
    lines.erase(lines.begin() + 8);
    const DeckReading reading = readDeck(deckOf(lines));
    EXPECT_EQ(cardsRead(reading), "1:1 1A:2 2:3 3:4 3A1:5 3A2:6 3B1:7 3B2:8 4:9 5:10")
        << listing(reading);
    EXPECT_EQ(problemsFound(reading), (std::vector<std::string>{"warning ignored-text 8:6 3B2"}));
}

TEST(DeckReaderTest, ACountOfManySetsNamesOnlyTheItemsTheLinesHold) {
    // NANGLS = 99999 on a short deck: the names of half a million items were
    // once made before the first was read (a third of a second for 580 bytes
    // under the sanitizers). The items read still carry their set's number.
    std::vector<std::string> lines = linesOf(fixture("radiance_3a_3b"));
    // NANGLS becomes 99999 while only two lines of Card 3B2 remain to read.
    lines[6] = "99999    0";
    lines.resize(9);  // the file ends after two lines of Card 3B2
    const DeckReading reading = readDeck(deckOf(lines));
    EXPECT_EQ(cardsRead(reading), "1:1 1A:2 2:3 3:4 3A1:5 3A2:6 3B1:7 3B2:8-9!")
        << listing(reading);
    // Sixteen items of five a set: the 17th is the second of set 4.
    EXPECT_EQ(problemsFound(reading),
              (std::vector<std::string>{"error end-of-file 10:0 3B2 F(1,4)"}));
    // Values read before the end keep their set's numbers: the second set's angle and the fourth
    // value of its second set.
    EXPECT_EQ(valueOf(reading, "3B2", "ANGF(2)"), "180");
    EXPECT_EQ(valueOf(reading, "3B2", "F(4,2)"), "0.2");
    EXPECT_EQ(valueOf(reading, "3B2", "ANGF(4)"), "0");
}

TEST(DeckReaderTest, StopsAtTheFirstError) {
    std::vector<std::string> lines = linesOf(fixture("implied_decimals"));
    // The second character of Card 1 falls in SPEED, a text field, so any character there reads as
    // it stands.
    lines[0][1] = '?';               // SPEED is a text: read as it stands
    // Columns 12-14 of Card 1A fall in CO2MX; the error points at column 11, where the field
    // starts.
    lines[1].replace(11, 3, "3x0");  // Card 1A, CO2MX: Modtran stops here
    // This change would be a problem on Card 3, but reading stops at Card 1A, so it must not be
    // reported.
    lines[3].replace(23, 2, "4y");   // Card 3: never reached
    const DeckReading reading = readDeck(deckOf(lines));
    EXPECT_EQ(cardsRead(reading), "1:1 1A:2!");
    EXPECT_EQ(problemsFound(reading),
              (std::vector<std::string>{"warning implied-decimals 1:66 1 TPTEMP",
                                        "error unreadable-field 2:11 1A CO2MX"}));
    EXPECT_EQ(valueOf(reading, "1", "SPEED"), "\"?\"");
}

TEST(DeckReaderTest, LineEndsAndAMissingFinalLineEndReadTheSame) {
    // The LF-only fixture; its listing below is the reference each variant must match.
    const std::string lf = fixture("brdf_surfaces");
    std::string crlf;
    for (const char c : lf) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    const std::string expected = listing(readDeck(lf));
    EXPECT_EQ(listing(readDeck(crlf)), expected);
    // The deck with its final '\n' cut off must read the same.
    EXPECT_EQ(listing(readDeck(lf.substr(0, lf.size() - 1))), expected);
    // Cutting the last '\n' from the CRLF deck leaves a lone '\r' at the end, which must read as a
    // plain line end.
    EXPECT_EQ(listing(readDeck(crlf.substr(0, crlf.size() - 1))),
              expected);  // a lone CR at the end
    // CRLF line ends cause no error: the deck still reads through Card 5.
    EXPECT_TRUE(readDeck(crlf).verdict.readThroughCard5);
}

TEST(DeckReaderTest, ACarriageReturnWithoutALineFeedIsReadAsGfortranReadsIt) {
    struct Case {
        std::size_t line;    // from 0
        std::size_t offset;  // where the line gets `put`
        const char* cards;
        std::vector<std::string> problems;
        std::string put = "\r";
    };
    const std::string tptemp = "warning implied-decimals 1:66 1 TPTEMP";
    // Where a card reads, gfortran ends the line there: the check stops.
    // Beyond the format it is ignored text.
    const Case cases[] = {
        {3, 14, "1:1 1A:2 2:3 3:4!", {tptemp, "error carriage-return 4:11 3 H2"}},
        {3, 67, "1:1 1A:2 2:3 3:4!", {tptemp, "error carriage-return 4:66 3"}},  // in 5X
        {0, 74, "1:1!", {tptemp, "error carriage-return 1:74 1 SURREF"}},
        {5, 7, "1:1 1A:2 2:3 3:4 4:5 5:6", {tptemp, "warning ignored-text 6:8 5"}, "\rx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + ":" + std::to_string(c.offset));
        std::vector<std::string> lines = linesOf(fixture("implied_decimals"));
        // Pads the line with blanks so `offset` may lie past its end: offset 74 on Card 1 puts the
        // '\r' in SURREF's columns.
        lines[c.line].resize(std::max(lines[c.line].size(), c.offset + c.put.size()), ' ');
        // Writes `put` over the characters at `offset`. The last case writes "\rx" after Card 5,
        // where it is ignored text and no error.
        lines[c.line].replace(c.offset, c.put.size(), c.put);
        const DeckReading reading = readDeck(deckOf(lines));
        EXPECT_EQ(cardsRead(reading), c.cards) << listing(reading);
        EXPECT_EQ(problemsFound(reading), c.problems) << listing(reading);
    }

    // A ',' ends LENN early: the CR after it falls in the columns 5X skips.
    std::vector<std::string> lines = linesOf(fixture("implied_decimals"));
    // Columns 61-65 become "  0,\r": the comma ends LENN at column 64, and the '\r' falls in
    // column 65.
    lines[3].replace(60, 5, "  0,\r");
    DeckReading reading = readDeck(deckOf(lines));
    EXPECT_EQ(problemsFound(reading),
              (std::vector<std::string>{tptemp, "warning compiler-dependent 4:61 3 LENN",
                                        "error carriage-return 4:65 3"}));

    lines = linesOf(fixture("implied_decimals"));
    // Column 15 is the last of H2 (columns 11-15); the message shows the byte as \x0D.
    lines[3][14] = '\r';
    reading = readDeck(deckOf(lines));
    EXPECT_EQ(problemLine("tape5", reading.problems.at(1)),
              "tape5:4:11: error: Card 3, H2 (F10.3, columns 11-15): \"    \\x0D\": a carriage "
              "return without a line feed in column 15: gfortran ends the line there, reads the "
              "rest of this card's line as blanks and what follows the carriage return as the "
              "next line; not checked further");
    EXPECT_EQ(verdictLine("tape5", reading.verdict),
              "tape5: checked through line 4 (3 cards); the rest is not checked: a carriage "
              "return without a line feed on line 4 ends that line early for gfortran (1 "
              "warning)");

    // Between list-directed values it separates them.
    reading = readDeck(rahmanDeckWith("1 0 0\n0.5\r0.1 0.2 0.3\n    0\n"));
    const std::string cards = cardsRead(reading);
    EXPECT_EQ(cards.substr(cards.find("4B2")), "4B2:8 4B3:9 5:10") << listing(reading);
    EXPECT_EQ(problemsFound(reading),
              (std::vector<std::string>{"warning compiler-dependent 9:4 4B3"}));
    EXPECT_EQ(valueOf(reading, "4B3", "PARAMS(1)"), "0.1");
}

TEST(DeckReaderTest, EmptyAndBinaryInputGetAClearResult) {
    // An empty deck: Card 1 has no line ("1:-") and reading stops there.
    DeckReading reading = readDeck(std::string());
    EXPECT_EQ(cardsRead(reading), "1:-!");
    EXPECT_EQ(problemsFound(reading), (std::vector<std::string>{"error end-of-file 1:0 1"}));
    EXPECT_EQ(verdictLine("tape5", reading.verdict),
              "tape5: Modtran 4 stops at the end of the file (the file is empty), where Card 1 is "
              "to be read, after 0 cards");

    std::string binary;
    // 37 is odd, so it has no factor in common with 256, and (i * 37) % 256 runs through all 256
    // byte values once in each 256 steps; the 4096 bytes hold each value 16 times.
    for (int i = 0; i < 4096; ++i) {
        binary += static_cast<char>((i * 37) % 256);
    }
    reading = readDeck(binary);
    ASSERT_TRUE(reading.verdict.stop.has_value());
    EXPECT_FALSE(reading.verdict.readThroughCard5);
    // Whatever bytes a field held, the listing shows them as printable escapes.
    for (const char c : listing(reading)) {
        // As an unsigned value, only control bytes below 0x20 other than '\n' fail this check;
        // bytes from 0x80 up pass it.
        EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n') << int(c);
    }
}

TEST(DeckReaderTest, NonUtf8TextIsShownEscaped) {
    // 0xE4 and 0xFF make the text invalid UTF-8. They must show as \xE4 and \xFF, in upper-case
    // hex, in the second Card 4L2's CSALB.
    std::string deck = fixture("lamber_surfaces");
    deck.replace(deck.find("grass"), 5, "gr\xe4s\xff");
    const DeckReading reading = readDeck(deck);
    EXPECT_TRUE(reading.verdict.readThroughCard5);
    EXPECT_EQ(valueOf(reading, "4L2", "CSALB", 2), "\"gr\\xE4s\\xFF\"");
    // Valid UTF-8 shows as it stands.
    std::string utf8 = fixture("lamber_surfaces");
    utf8.replace(utf8.find("grass"), 5, "Gräs");
    EXPECT_EQ(valueOf(readDeck(utf8), "4L2", "CSALB", 2), "\"Gräs\"");
}

// The reader keeps each field's storage from card to card: a later card's
// text never keeps a character of an earlier one's, where it is shorter or
// differs only in its last character.
TEST(DeckReaderTest, ATextFieldOfACardRepeatedHoldsItsOwnTextAlone) {
    struct Case {
        const char* what;
        std::string deck;
        const char* card;
        const char* field;
        std::vector<const char*> values;  // one for each card read in turn
    };
    std::vector<std::string> profile = linesOf(fixture("user_profile_2c"));
    // Line index 3 is Card 2C; the count 4 asks for four levels.
    profile[3] = "    4    0    0my profile";
    const std::string level =
        "     0.000 1.013e+03 2.881e+02 5.000e+01 3.300e+02 3.000e-02ABH66666666666 A";
    std::string lastDigit = level;
    // Replaces the last three characters "6 A" with "5 B", so JCHAR(14) and JCHARX each differ in
    // their last character.
    lastDigit.replace(lastDigit.size() - 3, 3, "5 B");
    profile.erase(profile.begin() + 4, profile.begin() + 11);
    // The reader's storage may alternate between two cards: each level
    // differs from the one before it and from the one before that. The
    // last ends after its second JCHAR.
    profile.insert(profile.begin() + 4, {level, level, lastDigit, level.substr(0, 62)});
    const std::string levels = deckOf(profile);

    std::vector<std::string> surfaces = linesOf(fixture("lamber_surfaces"));
    // Line index 5 is Card 4A; '4' in its first column makes the reader take four Card 4L2 lines
    // in place of two.
    surfaces[5][0] = '4';
    // Removes the fixture's two Card 4L2 lines before the four new ones go in.
    surfaces.erase(surfaces.begin() + 7, surfaces.begin() + 9);
    // "gras" is shorter than the "grass" before it and "grasy" differs from it only in its last
    // character, the two cases the comment above names.
    surfaces.insert(surfaces.begin() + 7, {"grass", "grass", "gras", "grasy"});
    const std::string curves = deckOf(surfaces);

    const Case cases[] = {
        {"levels", levels, "2C1", "JCHAR(14)", {"\"6\"", "\"6\"", "\"5\"", "\"\""}},
        {"levels", levels, "2C1", "JCHARX", {"\"A\"", "\"A\"", "\"B\"", "\"\""}},
        {"levels", levels, "2C1", "JCHAR(2)", {"\"B\"", "\"B\"", "\"B\"", "\"B\""}},
        {"levels", levels, "2C1", "JCHAR(3)", {"\"H\"", "\"H\"", "\"H\"", "\"\""}},
        {"albedo curves",
         curves,
         "4L2",
         "CSALB",
         {"\"grass\"", "\"grass\"", "\"gras\"", "\"grasy\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + c.field);
        const DeckReading reading = readDeck(c.deck);
        ASSERT_TRUE(reading.verdict.readThroughCard5) << listing(reading);
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            // Occurrences count from 1, while `values` is indexed from 0.
            const int occurrence = static_cast<int>(i) + 1;
            EXPECT_EQ(valueOf(reading, c.card, c.field, occurrence), c.values[i]) << occurrence;
            const CardRead* card = reading.find(c.card, occurrence);
            ASSERT_NE(card, nullptr);
            for (const ReadField& f : card->fields) {
                // Its columns as they stand in the line.
                const std::string line = linesOf(c.deck).at(static_cast<std::size_t>(f.line - 1));
                // A field past the end of its line, as in the cut last level, starts at
                // line.size(), so substr gives "" and the field's text must be empty as well.
                const std::size_t first =
                    std::min(static_cast<std::size_t>(f.firstColumn - 1), line.size());
                EXPECT_EQ(f.text, line.substr(first, f.text.size())) << occurrence << " " << f.name;
            }
        }
    }
}

TEST(DeckReaderTest, ALongLineIsReadOnlyAsFarAsItsCardNeeds) {
    std::string deck = fixture("implied_decimals");
    // Card 1 was 80 columns; 9920 more put its line end after column 10 000.
    deck.insert(deck.find('\n'), std::string(9920, 'x'));  // Card 1 is now 10 000 columns
    const DeckReading reading = readDeck(deck);
    EXPECT_TRUE(reading.verdict.readThroughCard5);
    // Problem 0 is the fixture's implied-decimals warning, so the ignored text is problem 1.
    const Problem& ignored = reading.problems.at(1);
    EXPECT_EQ(ignored.kind, ProblemKind::ignoredText);
    EXPECT_EQ(ignored.firstColumn, 81);
    EXPECT_EQ(ignored.lastColumn, 10000);
    // Only the first 40 characters are kept, however long the ignored text is.
    EXPECT_EQ(ignored.text, std::string(40, 'x'));  // an excerpt only
    EXPECT_NE(ignored.message.find("(and more)"), std::string::npos);
}

// A deck whose Card 1 line, or what follows Card 5, is `size` bytes long,
// made up as it is read (nothing held in memory).
class GeneratedDeck : public std::streambuf {
  public:
    // `size` bytes of `filler` between head and tail, with a line end as
    // every 81st byte when `lines` is set.
    GeneratedDeck(std::string head, char filler, std::size_t size, bool lines, std::string tail)
        : head_(std::move(head)),
          tail_(std::move(tail)),
          filler_(filler),
          lines_(lines),
          left_(size) {}

    // The most the heap in use rose above its first measurement, sampled each time the buffer is
    // refilled; it stays 0 where TARVELIN_HEAP_MEASURED is not defined.
    std::size_t largestHeapGrowth = 0;

  protected:
    // Fills the buffer with up to 64 KiB: first the rest of `head_`, then filler bytes while
    // `left_` lasts, then `tail_`; it returns eof only once all three are used up.
    int_type underflow() override {
        measureHeap();
        std::size_t count = 0;
        auto put = [&](char c) { buffer_[count++] = c; };
        while (count < buffer_.size() &&
               (at_ < head_.size() || left_ > 0 || tailAt_ < tail_.size())) {
            if (at_ < head_.size()) {
                put(head_[at_++]);
            } else if (left_ > 0) {
                // `left_` counts down, so a '\n' comes each time the count still to write is a
                // multiple of 81. With 104 857 600 bytes, 22 fillers come first, then a '\n' every
                // 81 bytes, and the last 80 fillers have no line end.
                put(lines_ && left_ % 81 == 0 ? '\n' : filler_);
                --left_;
            } else {
                put(tail_[tailAt_++]);
            }
        }
        if (count == 0) {
            return traits_type::eof();
        }
        // Hands the stream the `count` bytes written, and returns the first without moving past
        // it, as underflow must.
        setg(buffer_.data(), buffer_.data(), buffer_.data() + count);
        return traits_type::to_int_type(buffer_[0]);
    }

  private:
    void measureHeap() {
#ifdef TARVELIN_HEAP_MEASURED
        // uordblks is the number of bytes glibc has in allocated chunks.
        const std::size_t inUse = mallinfo2().uordblks;
        // The first refill sets the baseline, so the deck's own head and tail strings and earlier
        // allocations are not counted.
        if (baseline_ == 0) {
            baseline_ = inUse;
        }
        // Usage below the baseline counts as no growth; subtracting would wrap round in an
        // unsigned type.
        largestHeapGrowth = std::max(largestHeapGrowth, inUse > baseline_ ? inUse - baseline_ : 0);
#endif
    }

    std::string head_;
    std::string tail_;
    char filler_;
    bool lines_;
    std::size_t left_;
    std::size_t at_ = 0;
    std::size_t tailAt_ = 0;
    std::size_t baseline_ = 0;
    // 1 << 16 = 65 536 bytes: the stream itself never holds more of the deck than this at once.
    std::array<char, 1 << 16> buffer_{};
};

TEST(DeckReaderTest, HundredMegabytesAreReadInBoundedMemory) {
    // 100 << 20 = 104 857 600 bytes.
    constexpr std::size_t hundredMegabytes = 100U << 20;
    const std::string deck = fixture("implied_decimals");
    const std::size_t card1End = deck.find('\n');

    // Card 1 followed by 100 MB on the same line.
    GeneratedDeck longLine(deck.substr(0, card1End), '7', hundredMegabytes, false,
                           deck.substr(card1End));
    DeckReading reading;
    DeckCollector collector(reading);
    // The collector fills `reading` as cards are read; the verdict comes back separately and is
    // stored in it by hand.
    reading.verdict = readDeck(longLine, collector);
    EXPECT_TRUE(reading.verdict.readThroughCard5);
    EXPECT_EQ(problemsFound(reading).at(1), "warning ignored-text 1:81 1");
    // Card 1 is 80 columns, so the ignored text runs from column 81 to 80 + 104 857 600, a count
    // that still fits in an int.
    EXPECT_EQ(reading.problems.at(1).lastColumn, static_cast<int>(80 + hundredMegabytes));

    // 100 MB of lines after Card 5: counted, not kept.
    GeneratedDeck linesAfter(deck, 'y', hundredMegabytes, true, "");
    reading = DeckReading{};
    reading.verdict = readDeck(linesAfter, collector);
    // The 6 fixture lines, then 104 857 600 / 81 = 1 294 538 line ends from the filler, then the
    // last 80 fillers as one unended line.
    EXPECT_EQ(reading.verdict.linesInFile, 6 + static_cast<int>(hundredMegabytes / 81) + 1);
    EXPECT_EQ(problemsFound(reading).back(), "warning lines-after-card-5 7:0");
#ifdef TARVELIN_HEAP_MEASURED
    // Reading 100 MB must never raise the heap by 1 MiB or more.
    EXPECT_LT(longLine.largestHeapGrowth, 1U << 20);
    EXPECT_LT(linesAfter.largestHeapGrowth, 1U << 20);
#endif
}

TEST(DeckReaderTest, FilesThatCannotBeReadAreNamedWithTheReason) {
    test::TestFolder folder;
    DeckReading reading;
    DeckCollector collector(reading);
    // A path in an empty folder, so opening it fails with ENOENT.
    const auto missing = folder.path() / "no-tape5";
    DeckFileResult result = readDeckFile(missing, collector);
    // The problem names the path and the system's text for the error, taken here from strerror.
    EXPECT_NE(problemText(result.problem).find(missing.string()), std::string::npos)
        << problemText(result.problem);
    EXPECT_NE(problemText(result.problem).find(std::strerror(ENOENT)), std::string::npos)
        << problemText(result.problem);

    // Opening the folder itself as a deck must report EISDIR.
    result = readDeckFile(folder.path(), collector);
    EXPECT_NE(problemText(result.problem).find(std::strerror(EISDIR)), std::string::npos)
        << problemText(result.problem);
    // Neither failed open may add a card.
    EXPECT_TRUE(reading.cards.empty());

    result = readDeckFile(folder.write("tape5", fixture("brdf_surfaces")), collector);
    EXPECT_TRUE(problemText(result.problem).empty()) << problemText(result.problem);
    EXPECT_TRUE(result.verdict.readThroughCard5);
    // brdf_surfaces reads 14 cards: 1, 1A, 2, 3, 4, 4A, then 4B1, 4B2 and 4B3 with 4B3 twice, a
    // second 4B1, 4B2 and 4B3, and 5.
    EXPECT_EQ(reading.cards.size(), 14U);
}

#ifndef _WIN32
TEST(DeckReaderTest, OnlyARegularFileIsOpenedSoNothingWaitsForInput) {
    test::TestFolder folder;
    // A named pipe with no writer; opening it to read would wait for one.
    test::FifoGuard pipe(folder.path() / "tape5");
    const std::pair<std::filesystem::path, const char*> cases[] = {
        {pipe.path(), "it is a named pipe, not a regular file"},
        {"/dev/zero", "it is a device, not a regular file"},
    };
    for (const auto& [path, reason] : cases) {
        DeckReading reading;
        DeckCollector collector(reading);
        const DeckFileResult result = readDeckFile(path, collector);
        // The reason comes from the kind of file alone, so neither path is read at all.
        EXPECT_EQ(problemText(result.problem),
                  "Cannot read the deck \"" + path.string() + "\": " + reason);
        EXPECT_TRUE(reading.cards.empty());
        // A refused file adds no cards and no problems to the reading.
        EXPECT_TRUE(reading.problems.empty());
    }
    pipe.done();
    EXPECT_FALSE(pipe.blockedReader());
}
#endif

TEST(DeckReaderTest, TheProgressFollowsTheReadingAndCanStopIt) {
    test::TestFolder folder;
    // Card 4B3 points over several blocks of the file.
    const std::vector<std::string> lines = linesOf(fixture("brdf_surfaces"));
    // 20000 lines of "0.55 0.1 0.2 0.3\n", 17 bytes each, give 340 000 bytes of points.
    const std::size_t pointCount = 20000;
    std::string points = deckOf({lines.begin(), lines.begin() + 5});
    // Card 4A, Card 4B1 with "Rahman", and Card 4B2 with NWVSRF = 20000, so Card 4B3 is read 20000
    // times.
    points += "1  288.000\nRahman\n" + std::to_string(pointCount) + " 0 0\n";
    for (std::size_t i = 0; i < pointCount; ++i) {
        points += "0.55 0.1 0.2 0.3\n";
    }
    points += "    0\n";
    const std::string file = folder.write("tape5", points);
    // More than 4 × 65 536 bytes, enough for the four progress calls demanded below.
    ASSERT_GT(points.size(), 4U << 16);

    // Read whole: told of every block, up to the file's size.
    std::vector<std::uintmax_t> told;
    DeckReading whole;
    DeckCollector wholeCollector(whole);
    DeckFileResult result =
        readDeckFile(file, wholeCollector, [&](std::uintmax_t bytesRead, std::uintmax_t size) {
            // Each call passes the file's full size along with the bytes read so far.
            EXPECT_EQ(size, points.size());
            told.push_back(bytesRead);
            // Returning true lets the reading go on.
            return true;
        });
    EXPECT_FALSE(result.stopped);
    EXPECT_TRUE(result.verdict.readThroughCard5) << listing(whole);
    ASSERT_GE(told.size(), 4U);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    // The last call reports the whole file read.
    EXPECT_EQ(told.back(), points.size());

    // Stopped after the first block: what was read before is passed on as
    // read, and the end of the input that the stop makes is no problem.
    DeckReading part;
    DeckCollector partCollector(part);
    int calls = 0;
    result = readDeckFile(file, partCollector,
                          [&](std::uintmax_t, std::uintmax_t) { return ++calls < 2; });
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(result.stopped);
    EXPECT_TRUE(problemText(result.problem).empty()) << problemText(result.problem);
    // A stopped reading gives no verdict: the count of cards stays 0 and no stop is set.
    EXPECT_EQ(result.verdict.cardsRead, 0) << "no verdict";
    EXPECT_FALSE(result.verdict.stop.has_value());
    EXPECT_TRUE(part.problems.empty()) << listing(part);
    // More than 1000 cards were passed on before the stop, but fewer than in the whole reading.
    ASSERT_GT(part.cards.size(), 1000U);
    ASSERT_LT(part.cards.size(), whole.cards.size());
    for (std::size_t i = 0; i < part.cards.size(); ++i) {
        EXPECT_TRUE(part.cards[i].complete) << i;
        // Each card passed on before the stop is complete and ends on the same line as in the
        // whole reading, so a stop never passes on half a card.
        EXPECT_EQ(part.cards[i].lastLine, whole.cards[i].lastLine) << i;
    }
}

TEST(DeckReaderTest, MangledDecksNeverBreakTheReading) {
    // Decks with random bytes changed: the reading always ends, and its
    // result holds together.
    std::mt19937 random(20240611);
    // Bytes the reader gives meaning to: blanks, digits, decimal points, separators, repeat marks,
    // signs, exponent and logical letters, line ends, a tab and 0xFF.
    const std::string bytes = " 0123456789.,/*+-eEdDtTfF\r\n\t\xff";
    for (const char* name : {"brdf_surfaces", "user_profile_2c", "cloud_alternate_2a"}) {
        const std::string original = fixture(name);
        for (int round = 0; round < 300; ++round) {
            std::string deck = original;
            for (int change = 0; change < 4; ++change) {
                // Overwrites four bytes picked at random; the same place may be picked twice.
                deck[random() % deck.size()] = bytes[random() % bytes.size()];
            }
            const DeckReading reading = readDeck(deck);
            int lastLine = 0;
            for (const CardRead& card : reading.cards) {
                // A card with no line of its own, like a Card 5 past the end of the file, has
                // firstLine 0 and is passed over.
                if (card.firstLine != 0) {  // each card starts on a line of its own
                    // Each card must start after the last line of the card before it.
                    EXPECT_GT(card.firstLine, lastLine);
                    lastLine = card.lastLine;
                }
            }
            const bool anyError =
                std::any_of(reading.problems.begin(), reading.problems.end(),
                            [](const Problem& p) { return p.severity == Severity::error; });
            // An error must be present exactly when the deck is not read through Card 5.
            EXPECT_EQ(anyError, !reading.verdict.readThroughCard5) << listing(reading);
        }
    }
}

}  // namespace
}  // namespace tarvelin
