// Every card's deck lines, byte for byte.
#include <gtest/gtest.h>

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

namespace tarvelin {
namespace {

const std::string defaultCard1Head =
    "TS  6    2    0    0    1    1    1    1    1    1    1    0    0";

Card1Choices withSurface(int surfaceChoice, int brdfOrLamber = -1) {
    Card1Choices choices;
    choices.surfaceChoice = surfaceChoice;
    choices.brdfOrLamber = brdfOrLamber;
    return choices;
}

TEST(Card1Line, PicksItsLayoutAndCodesFromTheMainWindowChoices) {
    Card1Choices brdf300 = withSurface(surfaceBrdf, 0);
    brdf300.boundaryTemperature = 300.0F;
    Card1Choices warm = {};
    warm.boundaryTemperature = 288.15F;
    Card1Choices other = {};
    other.modtran = 1;
    other.speed = 1;
    other.atmosphericProfile = 7;
    other.atmosphericPath = 2;
    other.executionMode = 2;
    other.scatteringMode = 1;
    other.im = 1;
    other.tape6Output = 1;
    other.albedoValue = 0.125F;
    Card1Choices typed = {};
    typed.modtran = -1;
    typed.speed = -1;
    typed.atmosphericPath = -1;

    const std::pair<Card1Choices, std::string> cases[] = {
        {Card1Choices{}, defaultCard1Head + "   0.000   0.00\n"},
        {brdf300, defaultCard1Head + " 300.000   BRDF\n"},
        {withSurface(surfaceBrdf, -1), defaultCard1Head + "   0.000 LAMBER\n"},
        {withSurface(surfaceBrdf, 1), defaultCard1Head + "   0.000 LAMBER\n"},
        {withSurface(surfaceIce), defaultCard1Head + "   0.000    -31\n"},
        {withSurface(1), defaultCard1Head + "   0.000     -1\n"},
        {withSurface(2), defaultCard1Head + "   0.000     -2\n"},
        {withSurface(surfaceBurntGrass), defaultCard1Head + "   0.000    -10\n"},
        {warm, defaultCard1Head + " 288.150   0.00\n"},
        {other,
         "KM  7    3    2    1    1    1    1    1    1    1    1    1    1   0.000   0.13\n"},
        {typed,
         "TM  6    0    0    0    1    1    1    1    1    1    1    0    0   0.000   0.00\n"},
    };
    for (const auto& [choices, expected] : cases) {
        const std::string line = card1Line(card1RecordFrom(choices));
        EXPECT_EQ(line, expected);
    }
    EXPECT_EQ(card1Line(card1RecordFrom(Card1Choices{})).size(), 81u);  // 80 columns and '\n'
}

TEST(Card1Line, MapsTape6OutputAndYieldsTheSurfaceText) {
    const std::pair<int, int> tape6[] = {{0, 0}, {1, 1}, {2, -1}, {3, -2}, {-1, -1}};
    for (const auto& [index, code] : tape6) {
        Card1Choices choices;
        choices.tape6Output = index;
        EXPECT_EQ(card1RecordFrom(choices).tape6Output, code) << index;
    }
    EXPECT_EQ(card1RecordFrom(withSurface(surfaceBrdf, 0)).surfaceText, "   BRDF");
    EXPECT_EQ(card1RecordFrom(withSurface(surfaceBrdf, -1)).surfaceText, " LAMBER");
    EXPECT_EQ(card1RecordFrom(withSurface(surfaceIce)).surfaceText, "");
    EXPECT_EQ(card1RecordFrom(Card1Choices{}).surfaceText, "");
}

TEST(Card1ALine, WritesFlagsPaddedTextsAndFollowOnLines) {
    Card1AChoices full;
    full.disort = 1;
    full.streams = 2;
    full.solarIrradiance = 1;
    full.solarSmoothing = 20;
    full.co2 = 1;
    full.waterVapourText = "0.95";
    full.solarFile = 1;
    full.bandModel = 1;
    full.solarConstantFactor = 1.02F;
    const Card1ARecord fullRecord = card1ARecordFrom(full);
    EXPECT_EQ(card1ALine(fullRecord),
              "tf  8t  20 365.00000      0.95   1.00000 t t f f       1.020\n");
    EXPECT_EQ(card1AFollowOnLines(fullRecord),
              (std::vector<std::string>{"1\n", "DATA/BMP99_01.BIN\n"}));

    const Card1ARecord initial = card1ARecordFrom(Card1AChoices{});
    EXPECT_EQ(card1ALine(initial),
              "ff  2f   0 330.00000   1.00000   1.00000 f f f f       0.000\n");
    EXPECT_TRUE(card1AFollowOnLines(initial).empty());

    Card1AChoices solarFileAt5cm;
    solarFileAt5cm.solarFile = 1;
    const Card1ARecord forced = card1ARecordFrom(solarFileAt5cm);
    EXPECT_EQ(forced.solarFileFlag, 'f');
    EXPECT_TRUE(card1AFollowOnLines(forced).empty());

    Card1AChoices longText;
    longText.waterVapourText = "123456789012";
    EXPECT_EQ(card1ALine(card1ARecordFrom(longText)),
              "ff  2f   0 330.00000123456789012   1.00000 f f f f       0.000\n");

    const std::pair<int, int> streamCounts[] = {{0, 2}, {1, 4}, {2, 8}, {3, 16}, {-1, 2}};
    for (const auto& [index, count] : streamCounts) {
        Card1AChoices streams;
        streams.streams = index;
        EXPECT_EQ(card1ARecordFrom(streams).streams, count) << index;
    }
    EXPECT_EQ(filterFileLine("/data/filter.flt"), "/data/filter.flt\n");
    EXPECT_EQ(filterFileLine(""), "\n");
}

TEST(Card1ALine, PadsScaleTextsByBytes) {
    EXPECT_EQ(padScaleText(""), "   1.00000");
    EXPECT_EQ(padScaleText("0.95"), "      0.95");
    EXPECT_EQ(padScaleText("1234567890"), "1234567890");
    EXPECT_EQ(padScaleText("12345678901"), "12345678901");
    EXPECT_EQ(padScaleText("\xE6\xB0\xB4g"), "      \xE6\xB0\xB4g");  // 4 bytes of UTF-8
}

TEST(Card2Line, WritesAerosolCodesAndFiveReals) {
    EXPECT_EQ(card2Line(Card2Record{}),
              "    2    0    0    0    0    0   0.00000   0.00000   0.00000   0.00000   0.00000\n");
    const Card2Record navy{3, 1, 0, 1, 1, 23.0F, 5.0F, 7.5F, 0.25F};
    EXPECT_EQ(card2Line(navy),
              "    3    1    0    1    0    1  23.00000   5.00000   7.50000   0.00000   0.25000\n");
}

TEST(Card2Line, KeepsWindFieldsOnlyForNavyAndDesertAerosols) {
    for (int index = -1; index <= 10; ++index) {
        const WindFieldsEnabled enabled = windFieldsFor(index);
        EXPECT_EQ(enabled.windSpeed, index == 3 || index == 10) << index;
        EXPECT_EQ(enabled.windSpeed24h, index == 3) << index;
    }
}

TEST(Card2CLine, WritesTheCountTitleAndLevels) {
    Card2CRecord record;
    record.levelCount = 3;
    record.profileTitle = "my profile";
    EXPECT_EQ(card2CLine(record), "    3    0    0my profile\n");
    record.profileTitle.clear();
    EXPECT_EQ(card2CLine(record), "    3    0    0\n");
    const ProfileLevel level{{0.0F, 1010.0F, 288.0F, 50.0F, 0.0F, 0.0F}, "ABH666666666666"};
    EXPECT_EQ(card2C1Line(level),
              "     0.000 1.01e+003 2.88e+002 5.00e+001 0.00e+000 0.00e+000ABH666666666666\n");
}

TEST(Card3Lines, WriteGeometryAndObserver) {
    EXPECT_EQ(card3Line(Card3Record{}),
              "     0.000     0.000     0.000     0.000     0.000     0.000    0              0\n");
    Card3Record slant;
    slant.observerAltitude = 100.0F;
    slant.zenithAngle = 45.0F;
    slant.earthRadius = 6371.23F;
    EXPECT_EQ(card3Line(slant),
              "   100.000     0.000    45.000     0.000     0.000  6371.230    0              0\n");

    Card3ARecord observer{172, 40.0F, -105.25F, 90.0F, 18.5F};
    EXPECT_EQ(card3A1Line(observer), "    1    2  172    0\n");
    EXPECT_EQ(card3A2Line(observer),
              "    40.000  -105.250     0.000     0.000    18.500    90.000     0.000     0.000\n");
}

TEST(Card3Lines, DisableFieldsByPathType) {
    const std::pair<int, Card3DisabledFields> cases[] = {
        {0, {false, false, false}},
        {1, {true, true, false}},
        {2, {false, false, false}},
        {3, {true, false, true}},
    };
    for (const auto& [pathType, expected] : cases) {
        const auto disabled = card3DisabledFieldsFor(pathType);
        EXPECT_EQ(disabled.targetAltitude, expected.targetAltitude) << pathType;
        EXPECT_EQ(disabled.zenithAngle, expected.zenithAngle) << pathType;
        EXPECT_EQ(disabled.range, expected.range) << pathType;
    }
}

TEST(Card4Line, RoundsItsRealsToWholeNumbers) {
    EXPECT_EQ(card4Line(card4RecordFrom(Card4Choices{})),
              "         0         0         1         1tw        w2aa\n");
    Card4Choices gaussian{2, 1, 0, 4000.0F, 25000.0F, 5.0F, 20.0F};
    EXPECT_EQ(card4Line(card4RecordFrom(gaussian)),
              "      4000     25000         5        20rw        w4aa\n");
    Card4Choices ties{0, -1, 1, 0.4F, 2.5F, 0.5F, 1.5F};
    EXPECT_EQ(card4Line(card4RecordFrom(ties)),
              "         0         3         1         2rm        m2aa\n");
    Card4Choices typed{-1, 0, -1, 0.0F, 0.0F, 1.0F, 1.0F};
    const Card4Record typedRecord = card4RecordFrom(typed);
    EXPECT_EQ(typedRecord.xFlag, 'w');
    EXPECT_EQ(typedRecord.slitCode, 1);
    EXPECT_EQ(card4RecordFrom(Card4Choices{0, 0, 2}).xFlag, 'n');
}

TEST(SurfaceLines, WriteCard4AAndTheBrdfModelAndGrid) {
    const SurfaceRecord rossLi = surfaceRecordFrom({0, 8, 288.0F, 3});
    EXPECT_EQ(card4ALine(rossLi), "1  288.000\n");
    EXPECT_EQ(card4B1Line(rossLi), "Ross-Li\n");
    EXPECT_EQ(card4B2Line(rossLi), " 3 0.00 0.00\n");
    const SurfaceRecord lamber = surfaceRecordFrom({1, -1, 0.0F, 0});
    EXPECT_EQ(lamber.brdfModel, "");
    EXPECT_EQ(card4ALine(lamber), "2    0.000\n");
    EXPECT_EQ(card4B2Line(lamber), " 0 0.00 0.00\n");
}

TEST(BrdfPointLine, TakesTheLayoutOfItsModel) {
    const BrdfPointRecord rossLi{0.1F, 0.05F, 0.02F, 9.0F, 0.55F};
    EXPECT_EQ(card4B3Line("Ross-Li", rossLi),
              "     0.550     0.10000    0.050000    0.020000    2.000000    1.000000\n");
    const BrdfPointRecord rahman{0.2F, -0.3F, 0.8F, 9.0F, 0.65F};
    EXPECT_EQ(card4B3Line("Rahman", rahman), "     0.650     0.20000   -0.300000    0.800000\n");
    EXPECT_EQ(card4B3Line("Roujean", rahman), "     0.650     0.20000   -0.300000    0.800000\n");
    const BrdfPointRecord hapke{0.3F, 0.1F, 0.2F, 0.4F, 0.86F};
    const std::string fourParameters =
        "     0.860     0.30000    0.100000    0.200000    0.400000\n";
    EXPECT_EQ(card4B3Line("Hapke", hapke), fourParameters);
    EXPECT_EQ(card4B3Line("", hapke), fourParameters);
    EXPECT_EQ(card4B3Line("ross-li", hapke), fourParameters);  // names compare exactly
    EXPECT_FALSE(brdfModelUsesFourthParameter("Roujean"));
    EXPECT_TRUE(brdfModelUsesFourthParameter("Walthall"));
}

TEST(AlbedoAndCard5Lines, WriteTextsAndRepeatCodes) {
    const AlbedoFileRecord albedo{"5", "C:\\albedo\\spec_alb.dat"};
    EXPECT_EQ(card4L1Line(albedo) + card4L2Line(albedo), "C:\\albedo\\spec_alb.dat\n5\n");
    EXPECT_EQ(card4L1Line({}) + card4L2Line({}), "\n\n");
    const std::pair<int, std::string> card5[] = {
        {0, "    0\n"}, {1, "    1\n"}, {2, "    3\n"}, {3, "    4\n"}, {-1, "   -1\n"}};
    for (const auto& [index, line] : card5) {
        EXPECT_EQ(card5Line(card5RecordFrom(index)), line) << index;
    }
}

}  // namespace
}  // namespace tarvelin
