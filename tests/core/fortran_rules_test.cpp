// The Fortran input rules Modtran 4 reads its deck with: field texts and
// what they read as, and the format texts of the cards.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/reading/fortran_fields.h"
#include "core/reading/fortran_format.h"

namespace tarvelin {
namespace {

// Parses a lone edit descriptor as the one-item format "(edit)" and takes its first unrolled
// descriptor, so each field is read with exactly what a card's format would give it; a text the
// parser refuses throws std::invalid_argument here.
EditDescriptor descriptor(const std::string& edit) {
    return parseFortranFormat("(" + edit + ")").descriptors.at(0);
}

// "0.288 [implied-decimals]" or "error unreadable-field": the value as shown,
// then the warnings; or the error that stops Modtran.
std::string outcome(const FieldRead& read) {
    // An error stands alone: its kind's name is returned without the value or any warnings, so an
    // expected text never mixes the two.
    if (read.error) {
        return std::string("error ") + problemKindName(*read.error);
    }
    std::string text = shownValue(read.value);
    // Warnings are appended in the order the reader recorded them: "1 2 3 4   " under F10.3 gives
    // "1.234 [implied-decimals] [blanks-as-zeros]".
    for (const FieldNote& note : read.warnings) {
        text += std::string(" [") + problemKindName(note.kind) + "]";
    }
    return text;
}

TEST(FortranRulesTest, FieldTextsReadAsFortranFormattedInputDoes) {
    struct Case {
        const char* edit;
        std::string text;  // the field's columns as they stand (shorter: the line ends there)
        const char* reads;
    };
    // Blanks-as-zeros is warned of only where BLANK='ZERO' would read other digits: "-1   " would
    // be -10000 and "1 2  " would be 10200, but the short line "1" has no blank columns to count.
    // Implied decimals divide a mantissa without a point by ten to the decimals: "     288" under
    // F8.3 is 288/1000 = 0.288, and "       1E3" is 0.001 × 10^3 = 1. A bare sign starts an
    // exponent, so "1.013+03" is 1013.
    const Case cases[] = {
        // Integers: blanks are ignored (BLANK='NULL'), a blank field is 0.
        {"I5", "    5", "5"},
        {"I5", "  -12", "-12"},
        {"I5", "+  12", "12"},
        {"I5", "     ", "0"},
        {"I3", "", "0"},
        {"I5", "1", "1"},  // the padding of a short line is not zeros in either mode
        {"I5", "-1   ", "-1 [blanks-as-zeros]"},
        {"I5", "1 2  ", "12 [blanks-as-zeros]"},
        {"I3", "2.5", "error unreadable-field"},
        {"I5", "  1e3", "error unreadable-field"},
        {"I5", "    -", "error unreadable-field"},
        {"I5", "  \t 3", "error unreadable-field"},
        {"I5", "12,34", "12 [compiler-dependent]"},
        // A sign and blanks: 0 for gfortran, but not a sign that ends the field's text.
        {"I5", "-    ", "0 [compiler-dependent]"},
        {"I5", "  +  ", "0 [compiler-dependent]"},
        {"I5", "-", "error unreadable-field"},
        // Modtran's integers are 4 bytes.
        {"I11", " 2147483647", "2147483647"},
        {"I11", " 2147483648", "error unreadable-field"},
        {"I11", "-2147483648", "-2147483648"},
        {"I11", "-2147483649", "error unreadable-field"},
        // Reals: implied decimals without a point, exponents with E, D or a bare sign.
        {"F8.3", "     288", "0.288 [implied-decimals]"},
        {"F10.3", "         1", "0.001 [implied-decimals]"},
        {"F10.3", "         0", "0"},
        {"F10.3", "    1.    ", "1"},
        {"F10.0", "      4000", "4000"},
        {"F10.3", "      -0.5", "-0.5"},
        {"F10.0", "  1.013+03", "1013"},
        {"F10.3", "1.013+03  ", "1013 [blanks-as-zeros]"},
        {"E10.3", " 1.01e+003", "1010"},
        {"E10.3", "  1.50D-02", "0.015"},
        {"E10.3", "   1.5E1  ", "15 [blanks-as-zeros]"},
        {"F10.3", "       1E3", "1 [implied-decimals]"},
        {"F10.3", "1 2 3 4   ", "1.234 [implied-decimals] [blanks-as-zeros]"},
        {"F10.3", "    1.0E  ", "error unreadable-field"},
        {"F10.3", "    1.2.3 ", "error unreadable-field"},
        {"F10.3", "      12a ", "error unreadable-field"},
        {"F10.3", "1.5-3.0   ", "error unreadable-field"},
        // Where compilers differ: gfortran's value, with a warning.
        {"F10.3", "       NaN", "NaN [compiler-dependent]"},
        {"F10.3", "      -Inf", "-Infinity [compiler-dependent]"},
        {"F10.3", "  infinity", "Infinity [compiler-dependent]"},
        {"F10.3", "     -    ", "0 [compiler-dependent]"},
        {"F10.3", "     .    ", "0 [compiler-dependent]"},
        {"F10.3", "       E5 ", "0 [compiler-dependent]"},
        {"F10.3", "    5,6   ", "0.005 [compiler-dependent] [implied-decimals]"},
        {"F10.3", "     1.5Q2", "150 [compiler-dependent]"},
        {"F10.3", "  NaN(7fc)", "NaN [compiler-dependent]"},
        {"F10.3", "     - Inf", "-Infinity [compiler-dependent]"},
        {"F10.3", "      in f", "error unreadable-field"},
        {"F10.3", "  NaN(7 c)", "error unreadable-field"},
        {"F10.3", "  Inf(7fc)", "error unreadable-field"},
        // The value of Modtran's 4-byte reals: Infinity past the largest, 0 below the smallest.
        {"F10.3", "    1.5e99", "Infinity [compiler-dependent]"},
        {"F10.3", "   -1.5e99", "-Infinity [compiler-dependent]"},
        {"E15.7", " 3.40282356E+38", "3.4028235e+38"},
        {"E15.7", " 3.40282357E+38", "Infinity [compiler-dependent]"},
        {"E10.3", "   1.0E-40", "1e-40"},
        {"E10.3", "  -1.0E-50", "-0"},
        {"F10.3", "    1e999.", "error unreadable-field"},
        {"F10.3", "  1.e999  ", "Infinity [compiler-dependent] [blanks-as-zeros]"},
        // gfortran reads no exponent beyond 9999, implied decimals included.
        {"F10.3", "  1.0E9999", "Infinity [compiler-dependent]"},
        {"F10.3", " 1.0E10000", "error unreadable-field"},
        {"F10.3", "  1.E-9999", "0"},
        {"F10.3", "   1E-9997", "error unreadable-field"},
        {"F10.5", "2.3E1     ", "23 [blanks-as-zeros]"},
        {"F10.3", "Inf       ", "Infinity [compiler-dependent] [blanks-as-zeros]"},
        // Logicals: one column, T or F in either case.
        {"L1", "T", "T"},
        {"L1", "t", "T"},
        {"L1", "F", "F"},
        {"L1", "f", "F"},
        {"L1", ".", "error unreadable-field"},
        {"L1", "x", "error unreadable-field"},
        {"L1", " ", "error blank-logical"},
        {"L1", "", "error blank-logical"},
        // Texts: the columns as they stand, trailing blanks aside.
        {"A7", "   BRDF", "\"   BRDF\""},
        {"A10", "abc   ", "\"abc\""},
        {"A3", "\xff\x01\"", "\"\\xFF\\x01\\\"\""},
    };
    for (const Case& c : cases) {
        // The third argument is the column of the field's first character; here every field starts
        // in column 1, and the streamed edit and text identify a failing case.
        const FieldRead read = readFormattedField(descriptor(c.edit), c.text, 1);
        EXPECT_EQ(outcome(read), c.reads) << c.edit << " \"" << c.text << "\"";
    }
}

// The column in a message counts from the field's start: '.' is the second character of a field
// that starts in column 7, so it is in column 8; 't' is the first character of a field that starts
// in column 41.
TEST(FortranRulesTest, ErrorsNameTheCharacterAndItsColumn) {
    const FieldRead decimal = readFormattedField(descriptor("I4"), "0.00", 7);
    EXPECT_EQ(decimal.errorMessage, "'.' in column 8: an integer field takes no decimal point");
    const FieldRead letter = readFormattedField(descriptor("F10.3"), "tw        ", 41);
    EXPECT_EQ(letter.errorMessage,
              "'t' in column 41: a real field takes only a sign, digits, a decimal point and "
              "an exponent");
}

// Checks the text of the error, or else of the last warning. In "2.3E1     " under F10.5, the
// trailing blanks read as zeros would turn the exponent 1 into 100000. In "   1E-9997" under
// F10.3, the exponent -9997 less the 3 implied decimals is -10000. Both are past 9999.
TEST(FortranRulesTest, MessagesSayWhatGfortranDoes) {
    struct Case {
        const char* edit;
        const char* text;
        const char* message;  // of the error, or else of the last warning
    };
    const Case cases[] = {
        {"F10.5", "2.3E1     ",
         "reads as 23, but where blanks count as zeros (BLANK='ZERO') it cannot be read (an "
         "exponent of 100000, beyond gfortran's limit of 9999): gfortran stops with a read error"},
        {"F10.3", "   1E-9997",
         "'E' in column 5: an exponent of -10000 (with the implied decimals), beyond gfortran's "
         "limit of 9999"},
        {"F10.3", "  -1.0E99 ",
         "too large for Modtran's 4-byte reals: gfortran reads -Infinity; older compilers stop "
         "with a read error"},
        {"F10.3", "     1.5Q2",
         "'Q' as the exponent letter: gfortran reads it as 'E'; older compilers stop with a read "
         "error"},
        {"I5", "-    ", "no digits: gfortran reads 0; older compilers stop with a read error"},
    };
    for (const Case& c : cases) {
        const FieldRead read = readFormattedField(descriptor(c.edit), c.text, 1);
        // Asserted first so that warnings.back() is never taken on an empty vector.
        ASSERT_TRUE(read.error || !read.warnings.empty()) << c.text;
        EXPECT_EQ(read.error ? read.errorMessage : read.warnings.back().message, c.message)
            << c.text;
    }
}

// consumed counts the characters the field took: "12" and the ',' make 3, so the next field reads
// from the '3'. A line that ends early still counts the full width of 5, keeping later fields at
// their columns.
TEST(FortranRulesTest, ACommaEndsANumericFieldEarly) {
    const FieldRead read = readFormattedField(descriptor("I5"), "12,34", 1);
    EXPECT_EQ(read.consumed, 3U);  // the next field starts after the ','
    const FieldRead plain = readFormattedField(descriptor("I5"), "12", 1);
    EXPECT_EQ(plain.consumed, 5U);  // a short line still takes the whole width
}

// List-directed tokens come already split and have no width. With no exponent limit, "1e99999"
// still reads, as Infinity past the largest 4-byte real. Fractions far below the smallest 4-byte
// real read as 0, keeping their sign.
TEST(FortranRulesTest, ListDirectedValuesReadAsTheirItemsType) {
    struct Case {
        FieldType type;
        std::string token;
        const char* reads;
    };
    const Case cases[] = {
        {FieldType::integer, "3", "3"},
        {FieldType::integer, "-2", "-2"},
        {FieldType::integer, "3.0", "error unreadable-field"},
        {FieldType::integer, "99999999999", "error unreadable-field"},
        {FieldType::real, "3", "3"},  // no implied decimals here
        {FieldType::real, "1.5e3", "1500"},
        {FieldType::real, "1.5+3", "1500"},
        {FieldType::real, "-.25", "-0.25"},
        {FieldType::real, ".", "error unreadable-field"},
        {FieldType::real, "-", "error unreadable-field"},
        {FieldType::real, "abc", "error unreadable-field"},
        {FieldType::real, "nan", "NaN [compiler-dependent]"},
        // gfortran's extensions, with a warning.
        {FieldType::real, "1.0q0", "1 [compiler-dependent]"},
        {FieldType::real, "2.5Q-1", "0.25 [compiler-dependent]"},
        {FieldType::real, "NaN(0x7fc)", "NaN [compiler-dependent]"},
        {FieldType::real, "-Infinity", "-Infinity [compiler-dependent]"},
        {FieldType::real, "nan(", "error unreadable-field"},
        {FieldType::real, "nan()x", "error unreadable-field"},
        {FieldType::real, "infinit", "error unreadable-field"},
        // 4-byte values; list-directed input has no limit on the exponent.
        {FieldType::real, "1e39", "Infinity [compiler-dependent]"},
        {FieldType::real, "1e99999", "Infinity [compiler-dependent]"},
        {FieldType::real, "1e-99999", "0"},
        {FieldType::real, "-1e-50", "-0"},
        {FieldType::real, "0." + std::string(335, '0') + "18446744073709551615", "0"},
        {FieldType::real, "-000." + std::string(400, '0') + "1", "-0"},
        {FieldType::integer, "2147483647", "2147483647"},
        {FieldType::integer, "2147483648", "error unreadable-field"},
        {FieldType::integer, "-2147483648", "-2147483648"},
        {FieldType::integer, "-2147483649", "error unreadable-field"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outcome(readListValue(c.type, c.token, 1)), c.reads) << c.token;
    }
}

// Joins the descriptor names with single spaces; the first name gets none because names is still
// empty then.
std::string descriptorNames(const FortranFormat& format) {
    std::string names;
    for (const EditDescriptor& d : format.descriptors) {
        names += (names.empty() ? "" : " ") + d.name();
    }
    return names;
}

// reversionStart is the index in the unrolled list where reading starts again once the list
// outlasts the format: the first descriptor of the last top-level group. In
// "(2(2L1),I3,(1X,A1),2X)" the unrolled L1 L1 L1 L1 I3 put (1X,A1) at index 5. In
// "(I5,2(1X,D9.2))" the group follows I5, at index 1. With no inner group, or one group around
// everything, it is 0.
TEST(FortranRulesTest, FormatsUnrollRepeatsAndRevertToTheirLastGroup) {
    struct Case {
        const char* format;
        const char* descriptors;
        std::size_t reversion;
    };
    const Case cases[] = {
        {"(I1,F9.0)", "I1 F9.0", 0},
        {"(A2, I3)", "A2 I3", 0},
        {"(3I5,A65)", "I5 I5 I5 A65", 0},
        {"(8E10.3,/E10.3)", "E10.3 E10.3 E10.3 E10.3 E10.3 E10.3 E10.3 E10.3 / E10.3", 0},
        {"(2(2L1),I3,(1X,A1),2X)", "L1 L1 L1 L1 I3 1X A1 2X", 5},
        {"(2L1,I3,L1,I4,F10.5,2A10,4(1X,A1),2X,F10.3)",
         "L1 L1 I3 L1 I4 F10.5 A10 A10 1X A1 1X A1 1X A1 1X A1 2X F10.3", 8},
        {"((3(1X,F9.0),20X,3(1X,F9.0)))", "1X F9.0 1X F9.0 1X F9.0 20X 1X F9.0 1X F9.0 1X F9.0", 0},
        {"(I5,2(1X,D9.2))", "I5 1X D9.2 1X D9.2", 1},
        {"(2/,I5)", "/ / I5", 0},
    };
    // Repeat counts are unrolled in place, so "3I5" gives three I5 and "2/" gives two '/'.
    for (const Case& c : cases) {
        const FortranFormat format = parseFortranFormat(c.format);
        EXPECT_FALSE(format.listDirected);
        EXPECT_EQ(descriptorNames(format), c.descriptors) << c.format;
        EXPECT_EQ(format.reversionStart, c.reversion) << c.format;
    }
    // "*" has no parentheses and marks list-directed input rather than a list of descriptors.
    EXPECT_TRUE(parseFortranFormat("*").listDirected);
}

// Each text is refused with std::invalid_argument. The cases are: no parentheses or an unclosed
// one, and I, F or A without the width or decimals the parser needs. They also include an unknown
// letter, a zero repeat, X without its count and an empty group. The rest are text after the
// closing parenthesis, a leading comma, and nested repeats of 99999 each.
TEST(FortranRulesTest, RefusesFormatTextsItCannotRead) {
    for (const char* bad : {"", "(", "I5", "(I5", "(I)", "(F10)", "(F10.)", "(Q5)", "(0I5)", "(X)",
                            "()", "(I5)x", "(,I5)", "(A)", "(99999(99999I5))"}) {
        EXPECT_THROW(parseFortranFormat(bad), std::invalid_argument) << bad;
    }
}

}  // namespace
}  // namespace tarvelin
