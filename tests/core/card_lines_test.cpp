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

// Sets only the surface choice and the BRDF/LAMBER list's code. With the default noChoice, the
// code is the one for no chosen item, which the cases show writes LAMBER under surfaceBrdf.
Card1Record withSurface(int surfaceChoice, int brdfOrLamber = noChoice) {
    Card1Record record;
    record.surfaceChoice = surfaceChoice;
    record.brdfOrLamber = card1Lists().brdfOrLamber.codeAt(brdfOrLamber);
    return record;
}

TEST(Card1Line, PicksItsLayoutAndCodesFromTheMainWindowChoices) {
    const Card1Lists& lists = card1Lists();
    // BRDF item 0 with 300 K writes " 300.000   BRDF" in the last 15 columns.
    Card1Record brdf300 = withSurface(surfaceBrdf, 0);
    brdf300.boundaryTemperature = 300.0F;
    Card1Record warm;
    warm.boundaryTemperature = 288.15F;
    Card1Record other;
    other.modelMode = lists.modtran.codeAt(1);
    other.speed = lists.speed.codeAt(1);
    other.atmosphereModel = lists.atmosphericProfile.codeAt(7);
    other.pathType = lists.atmosphericPath.codeAt(2);
    other.executionMode = lists.executionMode.codeAt(2);
    other.scatteringMode = lists.scatteringMode.codeAt(1);
    other.im = lists.im.codeAt(1);
    other.tape6Output = lists.tape6Output.codeAt(1);
    other.albedoValue = 0.125F;
    Card1Record typed;
    // noChoice codes differ from the initial items: speed becomes 'M' instead of 'S', and the path
    // becomes 0 instead of 2.
    typed.modelMode = lists.modtran.codeAt(noChoice);
    typed.speed = lists.speed.codeAt(noChoice);
    typed.pathType = lists.atmosphericPath.codeAt(noChoice);

    // Only surfaceBrdf writes text, as BRDF for item 0 and LAMBER for noChoice or item 1. Other
    // surface choices write a negative code (1 gives -1, 2 gives -2), and a default record writes
    // its albedo 0.00.
    const std::pair<Card1Record, std::string> cases[] = {
        {Card1Record{}, defaultCard1Head + "   0.000   0.00\n"},
        {brdf300, defaultCard1Head + " 300.000   BRDF\n"},
        {withSurface(surfaceBrdf, noChoice), defaultCard1Head + "   0.000 LAMBER\n"},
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
    for (const auto& [record, expected] : cases) {
        EXPECT_EQ(card1Line(record), expected);
    }
    EXPECT_EQ(card1Line(Card1Record{}).size(), 81u);  // 80 columns and '\n'
}

TEST(Card1Line, MapsTape6OutputAndYieldsTheSurfaceText) {
    // Positions 2 and 3 give -1 and -2; noChoice falls back to -1, the same as position 2.
    const std::pair<int, int> tape6[] = {{0, 0}, {1, 1}, {2, -1}, {3, -2}, {noChoice, -1}};
    for (const auto& [index, code] : tape6) {
        EXPECT_EQ(card1Lists().tape6Output.codeAt(index), code) << index;
    }
    // surfaceText is non-empty only for the BRDF choice. An empty result leaves the surface field
    // to the numeric form.
    EXPECT_EQ(surfaceText(withSurface(surfaceBrdf, 0)), "   BRDF");
    EXPECT_EQ(surfaceText(withSurface(surfaceBrdf, noChoice)), " LAMBER");
    EXPECT_EQ(surfaceText(withSurface(surfaceIce)), "");
    EXPECT_EQ(surfaceText(Card1Record{}), "");
}

TEST(Card1ALine, WritesFlagsPaddedTextsAndFollowOnLines) {
    const Card1ALists& lists = card1ALists();
    Card1ARecord full;
    full.disortFlag = lists.disort.codeAt(1);
    full.streams = lists.streams.codeAt(2);
    full.solarFlag = lists.solarIrradiance.codeAt(1);
    full.solarSmoothing = 20;
    full.co2MixingRatio = lists.co2.codeAt(1);
    full.waterVapourText = "0.95";
    full.solarFileFlag = lists.solarFile.codeAt(1);
    full.bandModelFlag = lists.bandModel.codeAt(1);
    full.solarConstantFactor = 1.02F;
    // The flags, stream count 8, smoothing 20, CO2 365 and right-aligned "0.95" fill fixed
    // columns. The factor 1.02 ends the line as "1.020".
    EXPECT_EQ(card1ALine(full), "tf  8t  20 365.00000      0.95   1.00000 t t f f       1.020\n");
    EXPECT_EQ(card1AFollowOnLines(full), (std::vector<std::string>{"1\n", "DATA/BMP99_01.BIN\n"}));

    // Defaults write every flag 'f', 2 streams and CO2 330. Empty scale texts are written as
    // "1.00000".
    const Card1ARecord initial;
    EXPECT_EQ(card1ALine(initial),
              "ff  2f   0 330.00000   1.00000   1.00000 f f f f       0.000\n");
    EXPECT_TRUE(card1AFollowOnLines(initial).empty());

    // Setting the solar file item alone still writes 'f' and adds no follow-on lines. The 't' and
    // the two lines for `full` therefore depend on its other fields too.
    Card1ARecord solarFileAt5cm;
    solarFileAt5cm.solarFileFlag = lists.solarFile.codeAt(1);
    EXPECT_EQ(solarFileFlagWritten(solarFileAt5cm), 'f');
    EXPECT_EQ(card1ALine(solarFileAt5cm),
              "ff  2f   0 330.00000   1.00000   1.00000 f f f f       0.000\n");
    EXPECT_TRUE(card1AFollowOnLines(solarFileAt5cm).empty());

    Card1ARecord longText;
    // A 12-byte text is not cut to its 10 columns: it pushes the later fields two columns right.
    longText.waterVapourText = "123456789012";
    EXPECT_EQ(card1ALine(longText),
              "ff  2f   0 330.00000123456789012   1.00000 f f f f       0.000\n");

    // Positions 0 to 3 give 2, 4, 8 and 16 streams; noChoice gives 2.
    const std::pair<int, int> streamCounts[] = {{0, 2}, {1, 4}, {2, 8}, {3, 16}, {noChoice, 2}};
    for (const auto& [index, count] : streamCounts) {
        EXPECT_EQ(lists.streams.codeAt(index), count) << index;
    }
    EXPECT_EQ(lists.co2.codeAt(0), 330.0F);
    EXPECT_EQ(lists.co2.codeAt(noChoice), 365.0F);
    // The path is written as given; an empty path still yields a line of its own.
    EXPECT_EQ(filterFileLine("/data/filter.flt"), "/data/filter.flt\n");
    EXPECT_EQ(filterFileLine(""), "\n");
}

TEST(Card1ALine, PadsScaleTextsByBytes) {
    // Shorter texts are right-aligned in 10 columns, texts of 10 or more bytes stay as they are,
    // and an empty text becomes the default 1.00000.
    EXPECT_EQ(padScaleText(""), "   1.00000");
    EXPECT_EQ(padScaleText("0.95"), "      0.95");
    EXPECT_EQ(padScaleText("1234567890"), "1234567890");
    EXPECT_EQ(padScaleText("12345678901"), "12345678901");
    // Width counts bytes, not characters: 4 bytes get 6 blanks.
    EXPECT_EQ(padScaleText("\xE6\xB0\xB4g"), "      \xE6\xB0\xB4g");  // 4 bytes of UTF-8
}

TEST(Card2Line, WritesAerosolCodesAndFiveReals) {
    EXPECT_EQ(card2Line(Card2Record{}),
              "    2    0    0    0    0    0   0.00000   0.00000   0.00000   0.00000   0.00000\n");
    // The nine aggregate values fill integer columns 1-4 and 6 and real columns 1-3 and 5. The
    // fifth integer and fourth real come out 0 in both cases.
    const Card2Record navy{3, 1, 0, 1, 1, 23.0F, 5.0F, 7.5F, 0.25F};
    EXPECT_EQ(card2Line(navy),
              "    3    1    0    1    0    1  23.00000   5.00000   7.50000   0.00000   0.25000\n");
}

TEST(Card2Line, KeepsWindFieldsOnlyForNavyAndDesertAerosols) {
    // Position 3 keeps both wind fields; position 10 keeps only the current wind speed; every
    // other position, noChoice included, keeps neither.
    for (int index = noChoice; index <= 10; ++index) {
        const WindFieldsUsable usable = windFieldsFor(card2Lists().aerosol.codeAt(index));
        EXPECT_EQ(usable.windSpeed, index == 3 || index == 10) << index;
        EXPECT_EQ(usable.windSpeed24h, index == 3) << index;
    }
}

TEST(Card2CLine, WritesTheCountTitleAndLevels) {
    Card2CRecord record;
    record.levelCount = 3;
    record.profileTitle = "my profile";
    // The title follows the three 5-column integers with no padding. An empty title ends the line
    // after 15 columns.
    EXPECT_EQ(card2CLine(record), "    3    0    0my profile\n");
    record.profileTitle.clear();
    EXPECT_EQ(card2CLine(record), "    3    0    0\n");
    const ProfileLevel level{{0.0F, 1010.0F, 288.0F, 50.0F, 0.0F, 0.0F}, "ABH666666666666"};
    // The altitude is written %10.3f and the other five values in 10-column exponent form to three
    // significant digits, e.g. 1010 as 1.01e+003. The 15-byte unit text follows unpadded.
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
    // The altitude fills the first 10 columns, the zenith angle the third and the earth radius the
    // sixth, each with three decimals.
    EXPECT_EQ(card3Line(slant),
              "   100.000     0.000    45.000     0.000     0.000  6371.230    0              0\n");

    Card3ARecord observer{172, 40.0F, -105.25F, 90.0F, 18.5F};
    // The day 172 is the third integer; the first two come out 1 and 2 for this record.
    EXPECT_EQ(card3A1Line(observer), "    1    2  172    0\n");
    // The record's fourth value (90) lands in the sixth column and its fifth (18.5) in the fifth,
    // so aggregate order is not column order.
    EXPECT_EQ(card3A2Line(observer),
              "    40.000  -105.250     0.000     0.000    18.500    90.000     0.000     0.000\n");
}

TEST(Card3Lines, LeaveFieldsUsableByPathType) {
    const std::pair<int, Card3FieldsUsable> cases[] = {
        {0, {true, true, true}},
        {1, {false, false, true}},
        {2, {true, true, true}},
        {3, {false, true, false}},
    };
    // Path types 0 and 2 keep all three fields, 1 keeps only the range, and 3 keeps only the
    // zenith angle.
    for (const auto& [pathType, expected] : cases) {
        const auto usable = card3FieldsFor(pathType);
        EXPECT_EQ(usable.targetAltitude, expected.targetAltitude) << pathType;
        EXPECT_EQ(usable.zenithAngle, expected.zenithAngle) << pathType;
        EXPECT_EQ(usable.range, expected.range) << pathType;
    }
}

// The Card 4 form's list positions and stored values, in that order.
Card4Record card4With(int slit, int yFlag, int xFlag, float start, float end, float increment,
                      float fwhm) {
    // List positions go through codeAt; the four reals are stored as passed.
    const Card4Lists& lists = card4Lists();
    return {start,
            end,
            increment,
            fwhm,
            lists.yFlag.codeAt(yFlag),
            lists.xFlag.codeAt(xFlag),
            lists.slit.codeAt(slit)};
}

TEST(Card4Line, RoundsItsRealsToWholeNumbers) {
    // After the four integers come the Y flag, the X flag, eight blanks, the X flag again, the
    // slit code and "aa".
    EXPECT_EQ(card4Line(Card4Record{}), "         0         0         1         1tw        w2aa\n");
    EXPECT_EQ(card4Line(card4With(2, 1, 0, 4000.0F, 25000.0F, 5.0F, 20.0F)),
              "      4000     25000         5        20rw        w4aa\n");
    // Halves round away from zero: 0.5 gives 1, 1.5 gives 2 and 2.5 gives 3. The Y flag's noChoice
    // gives 'r', like position 1.
    EXPECT_EQ(card4Line(card4With(0, noChoice, 1, 0.4F, 2.5F, 0.5F, 1.5F)),
              "         0         3         1         2rm        m2aa\n");
    const Card4Record typed = card4With(noChoice, 0, noChoice, 0.0F, 0.0F, 1.0F, 1.0F);
    EXPECT_EQ(typed.xFlag, 'w');
    EXPECT_EQ(typed.slitCode, 1);
    EXPECT_EQ(card4Lists().xFlag.codeAt(2), 'n');
}

TEST(SurfaceLines, WriteCard4AAndTheBrdfModelAndGrid) {
    const SurfaceLists& lists = surfaceLists();
    // nsurf position 0 writes 1 and position 1 writes 2. The temperature takes the nine columns
    // after it, and brdfModel position 8 is "Ross-Li".
    const SurfaceRecord rossLi{lists.nsurf.codeAt(0), 288.0F, lists.brdfModel.codeAt(8), 3};
    EXPECT_EQ(card4ALine(rossLi), "1  288.000\n");
    EXPECT_EQ(card4B1Line(rossLi), "Ross-Li\n");
    EXPECT_EQ(card4B2Line(rossLi), " 3 0.00 0.00\n");
    const SurfaceRecord lamber{lists.nsurf.codeAt(1), 0.0F, lists.brdfModel.codeAt(noChoice), 0};
    // An unchosen model is the empty name, which card4B3Line treats like Hapke.
    EXPECT_EQ(lamber.brdfModel, "");
    EXPECT_EQ(card4ALine(lamber), "2    0.000\n");
    EXPECT_EQ(card4B2Line(lamber), " 0 0.00 0.00\n");
}

TEST(BrdfPointLine, TakesTheLayoutOfItsModel) {
    const BrdfPointRecord rossLi{0.1F, 0.05F, 0.02F, 9.0F, 0.55F};
    // The last member (0.55) is written first. Ross-Li writes three parameters and then fixed 2.0
    // and 1.0, ignoring the fourth value 9.0.
    EXPECT_EQ(card4B3Line("Ross-Li", rossLi),
              "     0.550     0.10000    0.050000    0.020000    2.000000    1.000000\n");
    const BrdfPointRecord rahman{0.2F, -0.3F, 0.8F, 9.0F, 0.65F};
    // Rahman and Roujean write three parameters. Any other name, including empty or differently
    // cased, gets all four.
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
    // The second member, the path, goes on the first line; the first member, "5", goes on the
    // second.
    EXPECT_EQ(card4L1Line(albedo) + card4L2Line(albedo), "C:\\albedo\\spec_alb.dat\n5\n");
    EXPECT_EQ(card4L1Line({}) + card4L2Line({}), "\n\n");
    const std::pair<int, std::string> card5[] = {
        {0, "    0\n"}, {1, "    1\n"}, {2, "    3\n"}, {3, "    4\n"}, {noChoice, "   -1\n"}};
    for (const auto& [index, line] : card5) {
        EXPECT_EQ(card5Line({repeatChoices().codeAt(index)}), line) << index;
    }
}

// A record as it is default-constructed is its form as it opens: each list's
// initial item stands for the record's code.
TEST(ChoiceTables, GiveTheRecordsTheirFormsInitialCodes) {
    // A change to a record's default member initializer must be matched by the list's initial
    // item, or these checks fail.
    const Card1Lists& c1 = card1Lists();
    const Card1Record card1;
    EXPECT_EQ(c1.modtran.initialCode(), card1.modelMode);
    EXPECT_EQ(c1.speed.initialCode(), card1.speed);
    EXPECT_EQ(c1.atmosphericProfile.initialCode(), card1.atmosphereModel);
    EXPECT_EQ(c1.atmosphericPath.initialCode(), card1.pathType);
    EXPECT_EQ(c1.executionMode.initialCode(), card1.executionMode);
    EXPECT_EQ(c1.scatteringMode.initialCode(), card1.scatteringMode);
    EXPECT_EQ(c1.im.initialCode(), card1.im);
    EXPECT_EQ(c1.tape6Output.initialCode(), card1.tape6Output);
    EXPECT_EQ(c1.brdfOrLamber.initialCode(), card1.brdfOrLamber);

    const Card1ALists& c1a = card1ALists();
    const Card1ARecord card1A;
    EXPECT_EQ(c1a.disort.initialCode(), card1A.disortFlag);
    EXPECT_EQ(c1a.azimuth.initialCode(), card1A.azimuthFlag);
    EXPECT_EQ(c1a.streams.initialCode(), card1A.streams);
    EXPECT_EQ(c1a.solarIrradiance.initialCode(), card1A.solarFlag);
    EXPECT_EQ(c1a.co2.initialCode(), card1A.co2MixingRatio);
    EXPECT_EQ(c1a.solarFile.initialCode(), card1A.solarFileFlag);
    EXPECT_EQ(c1a.bandModel.initialCode(), card1A.bandModelFlag);
    EXPECT_EQ(c1a.filter.initialCode(), card1A.filterFlag);
    EXPECT_EQ(c1a.humidity.initialCode(), card1A.humidityFlag);

    const Card2Lists& c2 = card2Lists();
    const Card2Record card2;
    EXPECT_EQ(c2.aerosol.initialCode(), card2.aerosolModel);
    EXPECT_EQ(c2.season.initialCode(), card2.season);
    EXPECT_EQ(c2.background.initialCode(), card2.stratosphere);
    EXPECT_EQ(c2.airMass.initialCode(), card2.navyAirMass);
    EXPECT_EQ(c2.vsa.initialCode(), card2.vsa);

    EXPECT_EQ(componentModelChoices().initialCode(), Card2CRecord{}.componentModel);
    const Card4Record card4;
    EXPECT_EQ(card4Lists().slit.initialCode(), card4.slitCode);
    EXPECT_EQ(card4Lists().yFlag.initialCode(), card4.yFlag);
    EXPECT_EQ(card4Lists().xFlag.initialCode(), card4.xFlag);
    const SurfaceRecord surface;
    EXPECT_EQ(surfaceLists().nsurf.initialCode(), surface.surfaceCount);
    EXPECT_EQ(surfaceLists().brdfModel.initialCode(), surface.brdfModel);
    EXPECT_EQ(repeatChoices().initialCode(), Card5Record{}.repeatCode);
}

// Opening a deck asks the tables the other way: which item shows a code.
TEST(ChoiceTables, FindTheItemOfACodeOrLeaveItToTypedText) {
    EXPECT_EQ(card1Lists().tape6Output.indexOf(-2), 3);
    EXPECT_EQ(card1Lists().atmosphericPath.indexOf(3), 2);
    // noChoice also yields 'M', but the lookup returns the listed item.
    EXPECT_EQ(card1Lists().speed.indexOf('M'), 1);          // the item, before typed text
    EXPECT_EQ(card4Lists().slit.indexOf(1), std::nullopt);  // only typed text writes it
    // Code 1 is accepted for display though no item holds it; 9 is neither listed nor shown.
    EXPECT_TRUE(card4Lists().slit.isShown(1));
    EXPECT_FALSE(card4Lists().slit.isShown(9));
    EXPECT_EQ(surfaceLists().brdfModel.indexOf("Hapke"), 4);
    // Model names are looked up case-sensitively.
    EXPECT_EQ(surfaceLists().brdfModel.indexOf("hapke"), std::nullopt);
    EXPECT_EQ(card1ALists().co2.indexOf(365.0F), 1);
}

}  // namespace
}  // namespace tarvelin
