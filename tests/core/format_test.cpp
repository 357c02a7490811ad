#include "core/text/format.h"

#include <gtest/gtest.h>

#include "tests/common/german_locale.h"

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/common/exact_decimal.h"

namespace tarvelin {
namespace {

using test::oracleFixed;
using test::oracleGeneral;
using test::oracleScientific;

struct FormatCase {
    const char* format;
    double value;
    const char* expected;
};

TEST(Format, RealConversionsRoundTiesAwayFromZeroWithThreeDigitExponents) {
    const FormatCase cases[] = {
        {"%10.0f", 0.5, "         1"},
        {"%10.0f", 2.5, "         3"},
        {"%10.0f", -2.5, "        -3"},
        {"%10.0f", 1.5, "         2"},
        {"%10.0f", 0.4, "         0"},
        {"%10.f", 0.0, "         0"},
        {"%.2f", 0.125, "0.13"},
        {"%.2f", 0.375, "0.38"},
        {"%.2f", -0.125, "-0.13"},
        {"%.1f", 0.25, "0.3"},
        {"%.0f", 99.5, "100"},
        {"%.3f", 0.0005, "0.001"},  // not a tie: the double lies above 0.0005
        {"%.2f", 1.005, "1.00"},    // not a tie: the double lies below 1.005
        {"%8.3f", static_cast<double>(288.15F), " 288.150"},
        {"%10.5f", static_cast<double>(330.0F), " 330.00000"},
        {"%.2e", 1.125, "1.13e+000"},
        {"%10.2e", 1013.25, " 1.01e+003"},
        {"%10.2e", 0.0, " 0.00e+000"},
        {"%10.2e", -0.0, "-0.00e+000"},
        {"%10.3f", -0.0, "    -0.000"},
        {"%.1e", 99.5, "1.0e+002"},  // tie that carries into a new exponent
        {"%.2e", 9.9951171875, "1.00e+001"},
        {"%.0e", 2.5, "3e+000"},
        {"%.2e", 1.5e-5, "1.50e-005"},
        {"%.3e", 1e300, "1.000e+300"},
        {"%.2e", 4.9406564584124654e-324, "4.94e-324"},
        {"%.1f", 3.4028234663852886e38, "340282346638528859811704183484516925440.0"},
        {"%10.3f", 123456789.0, "123456789.000"},  // wider than its field: written whole
        {"%e", 1.0, "1.000000e+000"},
        {"%f", 1.0, "1.000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatText(c.format, {c.value}), c.expected) << c.format << " " << c.value;
    }
}

TEST(Format, GeneralStyleShowsSixSignificantDigits) {
    const FormatCase cases[] = {
        {"%g", 0.0, "0"},
        {"%g", 1.0, "1"},
        {"%g", 23.5, "23.5"},
        {"%g", 100000.0, "100000"},
        {"%g", 1000000.0, "1e+006"},
        {"%g", 0.0001, "0.0001"},
        {"%g", 0.00001, "1e-005"},
        {"%g", 1234565.0, "1.23457e+006"},  // tie away from zero
        {"%g", 2.5, "2.5"},
        {"%g", 0.1234565, "0.123456"},  // not a tie: below
        {"%g", 999999.5, "1e+006"},
        {"%g", -0.0, "-0"},
        {"%g", static_cast<double>(1.02F), "1.02"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatText(c.format, {c.value}), c.expected) << c.value;
    }
}

TEST(Format, IntegersCharactersTextsAndLiteralsKeepMinimumWidths) {
    EXPECT_EQ(formatText("%5d|%3d|%d|%-4d|", {42, -1234, 7, 5}), "   42|-1234|7|5   |");
    EXPECT_EQ(formatText("%c%c%s", {'T', 'S', "   BRDF"}), "TS   BRDF");
    EXPECT_EQ(formatText("%5s|%s\n", {"ab", ""}), "   ab|\n");
    EXPECT_EQ(formatText("100%% %daa\n", {2}), "100% 2aa\n");
    EXPECT_EQ(formatText("%d", {-2147483647 - 1}), "-2147483648");
}

TEST(Format, RefusesArgumentsThatDoNotMatchTheConversions) {
    EXPECT_THROW(formatText("%d", {1.5}), std::invalid_argument);
    EXPECT_THROW(formatText("%f", {1}), std::invalid_argument);
    EXPECT_THROW(formatText("%d%d", {1}), std::invalid_argument);
    EXPECT_THROW(formatText("%d", {1, 2}), std::invalid_argument);
    EXPECT_THROW(formatText("%x", {1}), std::invalid_argument);
    EXPECT_THROW(formatText("%5.2s", {"abc"}), std::invalid_argument);
    // Beyond any line's needs, and beyond an int: refused, never wrapped.
    EXPECT_THROW(formatText("%1001d", {1}), std::invalid_argument);
    EXPECT_THROW(formatText("%.99999999999f", {1.0}), std::invalid_argument);
    EXPECT_THROW(formatText("%9090209020d", {1}), std::invalid_argument);
}

TEST(Format, IgnoresTheProcessLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!test::useGermanLocale()) {
        GTEST_SKIP() << "no German locale is installed";
    }
    EXPECT_EQ(formatText("%10.3f%10.2e%g", {288.15, 1013.25, 23.5}), "   288.150 1.01e+00323.5");
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(Format, MatchesExactDecimalRoundingOverManyFloats) {
    std::mt19937 random(20261213);
    std::vector<float> sample;
    // Any bit pattern: every exponent, subnormals included.
    std::uniform_int_distribution<std::uint32_t> bits(0, 0x7F7FFFFFu);
    for (int i = 0; i < 4000; ++i) {
        sample.push_back(std::bit_cast<float>(bits(random)));
    }
    // Short binary fractions: exact ties at every precision, and carries.
    std::uniform_int_distribution<int> mantissa(0, 1 << 20);
    std::uniform_int_distribution<int> shift(0, 20);
    for (int i = 0; i < 12000; ++i) {
        sample.push_back(std::ldexp(static_cast<float>(mantissa(random)), -shift(random)));
    }
    for (float tie : {0.5F, 1.5F, 2.5F, 9.5F, 99.5F, 0.125F, 0.375F, 9.875F, 999.5F, 0.0625F}) {
        sample.push_back(tie);
    }
    int checked = 0;
    for (float f : sample) {
        for (double value : {static_cast<double>(f), -static_cast<double>(f)}) {
            for (int precision = 0; precision <= 7; ++precision) {
                ASSERT_EQ(fixedText(value, precision), oracleFixed(value, precision))
                    << "%." << precision << "f of " << value;
                ASSERT_EQ(scientificText(value, precision), oracleScientific(value, precision))
                    << "%." << precision << "e of " << value;
                ASSERT_EQ(generalText(value, precision + 1), oracleGeneral(value, precision + 1))
                    << "%." << precision + 1 << "g of " << value;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 200000);
}

}  // namespace
}  // namespace tarvelin
