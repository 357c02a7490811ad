// Setting fields of a template deck by name: the whole deck written is the
// template with only the named fields' columns changed, values that do not
// fit are refused, and names that are not fields of the deck are told apart.
#include "core/deck/deck_editor.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "core/cards/card3_record.h"
#include "core/cards/card4_record.h"

namespace tarvelin {
namespace {

std::string deckBytes(const std::string& name) {
    std::ifstream file(std::string(TARVELIN_TEST_DECKS) + "/" + name + ".tp5", std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// `bytes` with its lines (from 1) replaced.
std::string withLines(const std::string& bytes, const std::map<int, std::string>& lines) {
    std::string out;
    int number = 1;
    for (std::size_t at = 0; at < bytes.size(); ++number) {
        const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
        const auto found = lines.find(number);
        out += found == lines.end() ? bytes.substr(at, end - at) : found->second;
        out += end < bytes.size() ? "\n" : "";
        at = end + 1;
    }
    return out;
}

struct Setting {
    std::string field;
    std::string value;
};

// The template with the settings made, or the first problem.
std::string edited(const DeckTemplate& deck, const std::vector<Setting>& settings) {
    std::vector<DeckField> fields;
    std::vector<std::string> texts;
    for (const Setting& setting : settings) {
        auto found = deck.field(setting.field);
        if (const auto* why = std::get_if<std::string>(&found)) {
            return "no field: " + *why;
        }
        fields.push_back(std::get<DeckField>(found));
        const FieldText text = fieldText(fields.back(), setting.value);
        if (!text.problem.empty()) {
            return "refused: " + fields.back().description() + ": " + text.problem;
        }
        texts.push_back(text.text);
    }
    std::string out;
    DeckEditor(deck, fields).write(texts, out);
    return out;
}

TEST(DeckEditor, OnlyTheNamedFieldsColumnsChange) {
    struct Case {
        std::string deck;  // in tests/decks, or the deck's bytes when it holds a line end
        std::vector<Setting> settings;
        std::map<int, std::string> lines;  // the lines that change, as they become
    };
    const Case cases[] = {
        // Card 4 and Card 2 as their forms write them: %10.0f, %10.5f.
        {"brdf_surfaces",
         {{"4.V1", "5000"}, {"2.vis", "0.1"}, {"3.H1", "12.5"}},
         {{3, "    2    0    0    0    0    0   0.10000   0.00000   0.00000   0.00000   0.00000"},
          {4, "    12.500     0.000    45.000     0.000     0.000  6371.230    0              0"},
          {5, "      5000     25000         5        20rw        w4aa"}}},
        // Card 1's surface as a value (%7.2f) or a text; Card 1A's right-aligned scale.
        {"brdf_surfaces",
         {{"1.SURREF", "0.3"}, {"1A.H2OSTR", "g2.5"}, {"1.MODEL", "2"}},
         {{1, "TS  2    2    0    0    1    1    1    1    1    1    1    0    0   0.000   0.30"},
          {2, "ff  2f   0 330.00000      g2.5   1.00000 f f f f       0.000"}}},
        // A list-directed item: the last of its line takes any width; one
        // before a ',' takes the blanks up to it.
        {"brdf_surfaces",
         {{"4B3(1,1).PARAMS(4)", "0.5"}, {"4B2(2).NWVSRF", "1"}, {"4B1(2).CBRDF", "hapke"}},
         {{9, "0.55 0.1 0.2 0.3 0.500000"},
          {12, "hapke  "},  // the columns of "ross-li" stay the field's
          {13, " 1,45.0,180.0"}}},
        // A field of a card no form writes: by its edit descriptor (F8.3).
        {"cloud_alternate_2a", {{"2A.CTHIK", "1.5"}}, {}},
        // CR LF line ends and the text after the columns stay.
        {"\r\n", {{"4.FWHM", "7"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deck + " " + c.settings.front().field);
        if (c.deck == "\r\n") {
            std::string bytes = deckBytes("brdf_surfaces");
            std::string crlf;
            for (const char ch : bytes) {
                crlf += ch == '\n' ? "\r\n" : std::string(1, ch);
            }
            std::string expected = crlf;
            const std::string old = "        20rw";
            expected.replace(expected.find(old), old.size(), "         7rw");
            EXPECT_EQ(edited(DeckTemplate(crlf), c.settings), expected);
            continue;
        }
        const std::string bytes = deckBytes(c.deck);
        if (c.lines.empty()) {
            // CTHIK: columns 1-8 of line 4.
            const std::string expected = edited(DeckTemplate(bytes), c.settings);
            ASSERT_EQ(expected.size(), bytes.size()) << expected;
            std::size_t line4 = 0;
            for (int i = 0; i < 3; ++i) {
                line4 = bytes.find('\n', line4) + 1;
            }
            EXPECT_EQ(expected.substr(line4, 8), "   1.500");
            EXPECT_EQ(expected.substr(0, line4) + bytes.substr(line4 + 8),
                      bytes.substr(0, line4) + expected.substr(line4 + 8));
            continue;
        }
        EXPECT_EQ(edited(DeckTemplate(bytes), c.settings), withLines(bytes, c.lines));
    }
}

// A deck whose Cards 3 and 4 the forms wrote: setting fields gives the lines
// the forms write for the records holding those values.
TEST(DeckEditor, FieldsSetAsTheFormsWriteThem) {
    const std::string bytes = deckBytes("brdf_surfaces");
    std::size_t card3 = 0;
    for (int i = 0; i < 3; ++i) {
        card3 = bytes.find('\n', card3) + 1;
    }
    const auto deckOf = [&](const Card3Record& three, const Card4Record& four) {
        return bytes.substr(0, card3) + card3Line(three) + card4Line(four) + "    0\n";
    };
    Card3Record three;
    three.observerAltitude = 100.0F;
    three.zenithAngle = 45.0F;
    three.earthRadius = 6371.23F;
    Card4Record four;
    four.startValue = 4000.0F;
    four.endValue = 25000.0F;
    four.increment = 5.0F;
    four.fwhm = 20.0F;
    const DeckTemplate deck(deckOf(three, four));
    three.observerAltitude = 12.125F;
    three.zenithAngle = 0.5F;
    four.startValue = 1234.0F;
    four.fwhm = 7.0F;
    EXPECT_EQ(
        edited(deck, {{"3.H1", "12.125"}, {"3.ANGLE", "0.5"}, {"4.V1", "1234"}, {"4.FWHM", "7"}}),
        deckOf(three, four));
}

// The line end stays at the end of the line lengthened, CR LF too.
TEST(DeckEditor, AFieldBeyondAShortLineIsReachedWithBlanks) {
    for (const std::string lineEnd : {"\n", "\r\n"}) {
        std::string bytes;
        for (const char c : deckBytes("brdf_surfaces")) {
            bytes += c == '\n' ? lineEnd : std::string(1, c);
        }
        std::string shortened = bytes;
        const std::string flags = "rw        w4aa";
        shortened.erase(shortened.find(flags), flags.size());
        std::string expected = bytes;
        expected.replace(expected.find(flags), flags.size(), " w");
        EXPECT_EQ(edited(DeckTemplate(shortened), {{"4.XFLAG", "w"}}), expected)
            << (lineEnd.size() == 2 ? "CR LF" : "LF");
    }
}

TEST(DeckEditor, ValuesThatDoNotFitAreRefusedWithTheirPlace) {
    struct Case {
        Setting setting;
        std::string problem;
    };
    const Case cases[] = {
        {{"4.V1", "12345678901"},
         "refused: Card 4, V1 (F10.0) at line 5, columns 1-10: \"12345678901\" is written "
         "\"12345678848\" (11 columns): wider than the field's 10"},
        {{"1.MODEL", "1000"},
         "refused: Card 1, MODEL (I3) at line 1, columns 3-5: \"1000\" (4 columns): wider than "
         "the field's 3"},
        {{"1.MODEL", "2.5"},
         "refused: Card 1, MODEL (I3) at line 1, columns 3-5: \"2.5\" is not an integer (MODEL "
         "takes a sign and digits)"},
        {{"2.VIS", "fog"},
         "refused: Card 2, VIS (F10.5) at line 3, columns 31-40: \"fog\" is not a number that a "
         "4-byte real holds"},
        {{"1A.DIS", "yes"},
         "refused: Card 1A, DIS (L1) at line 2, column 1: \"yes\" is not T or F (DIS is a "
         "logical)"},
        {{"4B2(1).SURFZN", "45"},
         "refused: Card 4B2 (surface 1 of 2), SURFZN (list-directed) at line 8, columns 3-5: "
         "\"45\" is written \"45.00\" (5 columns): more than the 3 before the next value"},
        // Values that the field would hold as other numbers.
        {{"4.DV", "0.25"},
         "refused: Card 4, DV (F10.0) at line 5, columns 21-30: \"0.25\" is written \"0\", which "
         "Modtran 4 reads as 0"},
        {{"2.VIS", "23.123456"},
         "refused: Card 2, VIS (F10.5) at line 3, columns 31-40: \"23.123456\" is written "
         "\"23.12346\", which Modtran 4 reads as 23.12346"},
        {{"4B1(1).CBRDF", "x\ty"},
         "refused: Card 4B1 (surface 1 of 2), CBRDF (A80) at line 7, columns 1-80: \"x\\x09y\" "
         "holds a control character, which no line of a deck can"},
        {{"1A.H2OSTR", "1\r"},
         "refused: Card 1A, H2OSTR (A10) at line 2, columns 21-30: \"1\\x0D\" holds a control "
         "character, which no line of a deck can"},
    };
    const DeckTemplate deck(deckBytes("brdf_surfaces"));
    for (const Case& c : cases) {
        EXPECT_EQ(edited(deck, {c.setting}), c.problem);
    }
}

TEST(DeckEditor, NamesThatAreNotFieldsOfTheDeckAreToldApart) {
    struct Case {
        std::string name;
        std::string why;
    };
    const Case cases[] = {
        {"V1",
         "\"V1\" is not a field's name: write CARD.FIELD as tarvelin-check --list names "
         "them, as 4.V1, or 2C1(2).WMOL(4) for a card read once per level"},
        {"4.V9",
         "Card 4 has no field V9; its fields are V1, V2, DV, FWHM, YFLAG, XFLAG, DLIMIT, "
         "FLAGS"},
        {"9.X", "there is no Card 9 in a Modtran 4 deck"},
        {"3A1.IPARM", "the template has no Card 3A1: Modtran 4 does not read one in it"},
        {"4B3.WVSURF",
         "Card 4B3 is read once per surface and point: name one, as "
         "4B3(1,1).WVSURF"},
        {"4B3(3,1).WVSURF",
         "the template has no 4B3(3,1).WVSURF: it has 4B3(1,1).WVSURF, "
         "4B3(1,2).WVSURF, 4B3(2,1).WVSURF"},
        {"4(1).V1", "Card 4 is read once: write 4.V1"},
    };
    const DeckTemplate deck(deckBytes("brdf_surfaces"));
    for (const Case& c : cases) {
        const auto found = deck.field(c.name);
        ASSERT_TRUE(std::holds_alternative<std::string>(found)) << c.name;
        EXPECT_EQ(std::get<std::string>(found), c.why);
    }
}

}  // namespace
}  // namespace tarvelin
