/*
 * Checks that reals and integers are read from text and shown as text with fixed rules that do not
 * follow the process locale. Reals are read with a point and an optional exponent. Values too
 * small for a float become zero and keep their sign, and values too large for a float are refused.
 * Integers must fit a signed 32-bit int. What showReal writes must read back with readReal.
 */
#include "core/text/numbers.h"

#include "core/text/format.h"

#include <gtest/gtest.h>

#include "tests/common/german_locale.h"

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace tarvelin {
namespace {

// Each pair holds a text and the float readReal must give for it. "1e-50" is below the smallest
// float, so it reads as zero rather than being refused. EXPECT_EQ counts -0.0 and 0.0 as equal, so
// the sign of zero is checked only by the printed deck texts below.
TEST(Numbers, ReadsRealsWrittenWithAPointAndOptionalExponent) {
    const std::pair<const char*, float> accepted[] = {
        {"0", 0.0F},         {"288.15", 288.15F},
        {"  -1.5\t", -1.5F}, {"+2", 2.0F},
        {".5", 0.5F},        {"5.", 5.0F},
        {"1e3", 1000.0F},    {"2.5E-2", 0.025F},
        {"1e+2", 100.0F},    {"3.4028234e38", std::numeric_limits<float>::max()},
        {"1e-50", 0.0F},     {"-0", -0.0F},
    };
    for (const auto& [text, value] : accepted) {
        const auto read = readReal(text);
        ASSERT_TRUE(read.has_value()) << text;
        EXPECT_EQ(*read, value) << text;
    }
    // Too small even for a double, however written: the sign survives into the deck.
    const std::string zeros(335, '0');
    const std::pair<std::string, const char*> deckTexts[] = {
        {"-1e-400", "    -0.000"},
        {"1e-400", "     0.000"},
        {"-1e-50", "    -0.000"},
        {"0." + zeros + "18446744073709551615", "     0.000"},
        {"000." + zeros + "18446744073709551615", "     0.000"},
        {"-." + zeros + "1", "    -0.000"},
        {"0." + zeros + "1e10", "     0.000"},
        {"1" + zeros + "e-700", "     0.000"},
    };
    for (const auto& [text, deckText] : deckTexts) {
        const auto read = readReal(text);
        ASSERT_TRUE(read.has_value()) << text;
        // Printing with "%10.3f" shows the sign of zero, so a negative text must come out as "
        // -0.000", ten characters wide.
        EXPECT_EQ(formatText("%10.3f", {*read}), deckText) << text;
    }
}

// "1e39" and "3.5e38" are just beyond the largest float, so they are refused, not clipped. A
// comma, a hexadecimal prefix, "inf", "nan" and trailing text are each refused.
TEST(Numbers, RefusesTextsThatAreNotRealsOrDoNotFit) {
    for (const char* text : {"",    "   ", "-",     "+",     ".",     "1e",     "1e+", "1,5",
                             "5,",  ",5",  "1.5.2", "abc",   "1 2",   "inf",    "nan", "0x10",
                             "--1", "+-1", "1e39",  "-1e39", "1e400", "3.5e38", "12a"}) {
        EXPECT_FALSE(readReal(text).has_value()) << '"' << text << '"';
    }
    // Beyond a double however written, from a point and zeros as from an exponent.
    const std::string zeros(400, '0');
    for (const std::string& text : {"1" + zeros, "-1" + zeros + ".5", "0." + zeros + "1e800",
                                    std::string("0.0001e400"), "." + zeros + "1e710"}) {
        EXPECT_FALSE(readReal(text).has_value()) << '"' << text << '"';
    }
}

// Leading and trailing blanks are allowed, but any text with a point, an exponent, a comma or more
// than the int range is refused.
TEST(Numbers, ReadsOnlySigned32BitIntegers) {
    EXPECT_EQ(readInteger(" 42 "), 42);
    EXPECT_EQ(readInteger("-7"), -7);
    EXPECT_EQ(readInteger("+7"), 7);
    EXPECT_EQ(readInteger("2147483647"), 2147483647);
    // Written as a difference because the literal 2147483648 does not fit an int, so -2147483648
    // would not have type int.
    EXPECT_EQ(readInteger("-2147483648"), -2147483647 - 1);
    for (const char* text : {"", "-", "1.0", "1e2", "2147483648", "-2147483649", "99999999999",
                             "1,000", "0x1", "+-1", "seven"}) {
        EXPECT_FALSE(readInteger(text).has_value()) << '"' << text << '"';
    }
}

// Reals are shown with at most six significant digits and no trailing zeros. Large values switch
// to an exponent, and these expectations take that exponent as three digits, as in "1e+020".
TEST(Numbers, ShowsIntegersPlainAndRealsWithSixSignificantDigits) {
    EXPECT_EQ(showInteger(-12), "-12");
    EXPECT_EQ(showReal(0.0F), "0");
    EXPECT_EQ(showReal(1.0F), "1");
    EXPECT_EQ(showReal(23.5F), "23.5");
    EXPECT_EQ(showReal(288.15F), "288.15");
    EXPECT_EQ(showReal(6371.23F), "6371.23");
    EXPECT_EQ(showReal(1e20F), "1e+020");
    EXPECT_EQ(showReal(std::numeric_limits<float>::max()), "3.40282e+038");
    // What is shown reads back as a number, so showing then storing never fails.
    for (float value : {0.1F, -105.25F, 1e-30F, 3.4e38F, 123456.7F}) {
        // These values include ones that show with an exponent, so the exponent form must read
        // back as well.
        EXPECT_TRUE(readReal(showReal(value)).has_value()) << value;
    }
}

// Copied into a std::string because the text setlocale returns may be overwritten by the next
// setlocale call, which would lose the locale to restore.
TEST(Numbers, IgnoreTheProcessLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!test::useGermanLocale()) {
        GTEST_SKIP() << "no German locale is installed";
    }
    // Only EXPECT checks sit between switching and restoring the locale, so a failure does not
    // return early and the process locale is still put back for later tests.
    EXPECT_EQ(readReal("1.5"), 1.5F);
    EXPECT_FALSE(readReal("1,5").has_value());
    EXPECT_EQ(showReal(1.5F), "1.5");
    std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
}  // namespace tarvelin
