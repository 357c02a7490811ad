// The layout matcher that checks decks written through the forms (the
// keyboard monkey): every card line fits its own layout, lines a formatter
// could not have written with it do not, and a deck's lines come in the
// order of the cards.
#include "core/cards/deck_layouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "core/cards/albedo_file_record.h"
#include "core/cards/brdf_point_record.h"
#include "core/cards/card1_record.h"
#include "core/cards/card1a_record.h"
#include "core/cards/card2_record.h"
#include "core/cards/card2c_record.h"
#include "core/cards/card3_record.h"
#include "core/cards/card4_record.h"
#include "core/cards/card5_record.h"
#include "core/cards/surface_record.h"
#include "core/reading/deck_cards.h"
#include "tests/common/layout_match.h"
#include "tests/core/deck_fit.h"

namespace tarvelin {
namespace {

using test::LayoutMatch;

struct LineCase {
    std::string_view layout;
    std::string line;
};

TEST(DeckLayouts, EveryCardLineFitsItsLayout) {
    Card1Record brdf;
    brdf.surfaceChoice = surfaceBrdf;
    brdf.brdfOrLamber = brdfSurfaceText;
    Card1Record curve;
    curve.surfaceChoice = surfaceIce;
    curve.boundaryTemperature = -1e20F;  // wider than its field
    Card1ARecord card1A;
    card1A.solarFileFlag = card1A.solarFlag = card1A.bandModelFlag = 't';
    ProfileLevel level{{0.0F, 1013.25F, 288.15F, 50.0F, -3.4e38F, 1e-40F}, "ABH666666666666"};
    SurfaceRecord surface;
    surface.brdfModel = "Ross-Li";
    BrdfPointRecord point;
    point.wavelength = 0.55F;
    const LineCase cases[] = {
        {layouts::card1Text, card1Line(brdf)},
        {layouts::card1Value, card1Line({})},
        {layouts::card1Curve, card1Line(curve)},
        {layouts::card1A, card1ALine(card1A)},
        {layouts::card1A1, card1AFollowOnLines(card1A).at(0)},
        {layouts::card1A2, card1AFollowOnLines(card1A).at(1)},
        {layouts::card1A3, filterFileLine("C:\\filters\\f 1.flt")},
        {layouts::card2, card2Line({})},
        {layouts::card2C, card2CLine({})},
        {layouts::card2C1, card2C1Line(level)},
        {layouts::card3, card3Line({})},
        {layouts::card3A1, card3A1Line({})},
        {layouts::card3A2, card3A2Line({})},
        {layouts::card4, card4Line({})},
        {layouts::card4A, card4ALine(surface)},
        {layouts::card4B1, card4B1Line(surface)},
        {layouts::card4B2, card4B2Line(surface)},
        {layouts::card4B3RossLi, card4B3Line("Ross-Li", point)},
        {layouts::card4B3ThreeParameters, card4B3Line("Rahman", point)},
        {layouts::card4B3FourParameters, card4B3Line("Hapke", point)},
        {layouts::card4L1, card4L1Line({"albedo.dat", "1"})},
        {layouts::card4L2, card4L2Line({"albedo.dat", ""})},
        {layouts::card5, card5Line({})},
    };
    for (const LineCase& c : cases) {
        EXPECT_TRUE(LayoutMatch::matches(c.layout, c.line)) << c.layout << " | " << c.line;
    }
    EXPECT_EQ(std::size(cases), deckLayouts().size());
}

TEST(DeckLayouts, LinesNoFormatterWritesAreRefused) {
    const LineCase cases[] = {
        {layouts::card5, "    0"},                 // no line end: a cut line
        {layouts::card5, "    0\n    1\n"},        // two lines
        {layouts::card5, "  0.5\n"},               // not an integer
        {layouts::card5, "   00\n"},               // a leading zero
        {layouts::card5, "   0\n"},                // narrower than its width
        {layouts::card5, " 3000000000\n"},         // beyond 32 bits
        {layouts::card4B2, " 2 0.00 0.0\n"},       // a decimal missing
        {layouts::card4B2, " 20.00 0.00 0.00\n"},  // a field too many
        {layouts::card3A1, "    1    2  172    0x\n"},
        {layouts::card2C1,
         "     0.000 1.01e+03 2.88e+002 5.00e+001 0.00e+000 0.00e+000ABH6\n"},  // two-digit
                                                                                // exponent
        {layouts::card2C1, "     0.000 1.01e+003 2.88e+002 5.00e+001 0.00e+000\n"},
        {layouts::card4, "         0         0         1         1tw       w2aa\n"},
        {layouts::card1Value,
         "TS  6    2    0    0    1    1    1    1    1    1    1    0    0   0.000   0.0\n"},
        {layouts::card1A, "ff  2f   0 330.0000   1.00000   1.00000 f f f f       0.000\n"},
        {layouts::card1A2, "DATA/BMP99_02.BIN\n"},
    };
    for (const LineCase& c : cases) {
        EXPECT_FALSE(LayoutMatch::matches(c.layout, c.line)) << c.layout << " | " << c.line;
    }
}

TEST(DeckLayouts, ADeckFitsOnlyWithItsLinesInCardOrder) {
    const std::string card1 =
        "TS  7    2    0    0    1    1    1    1    1    1    1    0    0   0.000   BRDF\n";
    const std::string card1A = "ff  2f   0 330.00000   1.00000   1.00000 f f f f       0.000\n";
    const std::string card2 =
        "    2    0    0    0    0    0   0.00000   0.00000   0.00000   0.00000   0.00000\n";
    const std::string card2C = "    2    0    0my profile\n";
    const std::string level =
        "     0.000 1.01e+003 2.88e+002 5.00e+001 0.00e+000 0.00e+000ABH666666666666\n";
    const std::string card3 =
        "     0.000     0.000     0.000     0.000     0.000     0.000    0              0\n";
    const std::string card4 = "         0         0         1         1tw        w2aa\n";
    const std::string card4A = "1    0.000\n";
    const std::string card4B2 = " 1 0.00 0.00\n";
    const std::string point =
        "     0.550     0.10000    0.200000    0.300000    2.000000    1.000000\n";
    const std::string card5 = "    0\n";
    const struct {
        std::string deck;
        bool fits;
    } cases[] = {
        {"", true},
        {card1, true},  // a run that stopped after Card 1
        {card1 + card1A + card2 + card2C + level + level + card3 + card4 + card4A + "Ross-Li\n" +
             card4B2 + point + card5,
         true},
        {card1 + card1A + "C:\\filters\\my filter.flt\n" + card2 + card5, true},
        {card1 + card1A + card2 + card3 + card5.substr(0, 5), false},   // the last line cut
        {card1A + card1 + card2, false},                                // not Card 1 first
        {card1 + card2 + card1A, false},                                // out of order
        {card1 + card1A + card2 + card3 + "Ross-Li\n" + card5, false},  // a text after Card 3
        {card1 + card1A + card2 + card3 + card3, false},                // Card 3 twice
        {card1 + card1A + card2 + card3 + card4 + card5 + card5, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(test::deckProblem(c.deck).empty(), c.fits) << c.deck;
    }
}

// The cards in the order Modtran 4 reads them, repeated groups spread out.
void appendCardNames(const std::vector<DeckEntry>& entries, std::vector<std::string>& names) {
    for (const DeckEntry& entry : entries) {
        if (const auto* card = std::get_if<CardSpec>(&entry.what)) {
            names.push_back(card->name);
        } else if (const auto* group = std::get_if<GroupSpec>(&entry.what)) {
            appendCardNames(group->entries, names);
        } else {
            names.push_back(std::get<NotCheckedSpec>(entry.what).name);
        }
    }
}

// The writer's order of cards (the layouts the run and the monkey's check
// follow) and the reader's table must agree: each card Tarvelin writes stands
// where Modtran 4 reads it.
TEST(DeckLayouts, ListTheCardsInTheOrderTheReaderReadsThem) {
    std::vector<std::string> readOrder;
    appendCardNames(modtran4Cards(), readOrder);
    auto next = readOrder.begin();
    for (const DeckLayout& layout : deckLayouts()) {
        if (next != readOrder.begin() && *(next - 1) == layout.card) {
            continue;  // another layout of the card just found
        }
        next = std::find(next, readOrder.end(), std::string(layout.card));
        ASSERT_NE(next, readOrder.end()) << "Card " << layout.card << " out of the reader's order";
        ++next;
    }
}

}  // namespace
}  // namespace tarvelin
