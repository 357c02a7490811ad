// Showing what a deck holds: any bytes stay valid text, and the JSON report.
#include "core/reading/deck_report.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/reading/deck_reader.h"
#include "core/reading/shown_text.h"
#include "tests/common/json_syntax.h"

namespace tarvelin {
namespace {

TEST(DeckReportTest, AnyBytesAreShownAsValidText) {
    struct Case {
        std::string bytes;
        const char* quoted;  // text output, in quotes
        const char* json;    // a JSON string
    };
    const Case cases[] = {
        {"BRDF", "\"BRDF\"", "\"BRDF\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\"", "\"a\\\"b\\\\c\""},
        {"Gräs 雪 😀", "\"Gräs 雪 😀\"", "\"Gräs 雪 😀\""},
        {std::string("\0\t\r\x7f", 4), "\"\\x00\\x09\\x0D\\x7F\"",
         "\"\\u0000\\u0009\\u000D\\u007F\""},
        {"gr\xe4s", "\"gr\\xE4s\"", "\"gr\\ufffds\""},                         // Latin-1
        {"\xc3", "\"\\xC3\"", "\"\\ufffd\""},                                  // cut off
        {"\xc0\xaf", "\"\\xC0\\xAF\"", "\"\\ufffd\\ufffd\""},                  // overlong
        {"\xed\xa0\x80", "\"\\xED\\xA0\\x80\"", "\"\\ufffd\\ufffd\\ufffd\""},  // surrogate
        {"\xf4\x90\x80\x80", "\"\\xF4\\x90\\x80\\x80\"", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},
        // Valid UTF-8 that hides or reorders what follows is escaped by character.
        {"abc\xe2\x80\xaeok", "\"abc\\u202Eok\"", "\"abc\\u202Eok\""},  // right-to-left override
        {"\xe2\x81\xa6x\xe2\x81\xa9", "\"\\u2066x\\u2069\"", "\"\\u2066x\\u2069\""},  // an isolate
        {"\xef\xbb\xbfx\xe2\x80\x8b\xc2\xad", "\"\\uFEFFx\\u200B\\u00AD\"",
         "\"\\uFEFFx\\u200B\\u00AD\""},  // byte order mark, zero-width space, soft hyphen
        {"\xc2\x85\xc2\x9f\xc2\xa0", "\"\\u0085\\u009F\xc2\xa0\"",
         "\"\\u0085\\u009F\xc2\xa0\""},  // C1 controls; the no-break space stays
        {"\xe2\x80\xa7\xe2\x80\xa8\xe2\x80\xa9\xe2\x80\xaf",
         "\"\xe2\x80\xa7\\u2028\\u2029\xe2\x80\xaf\"",
         "\"\xe2\x80\xa7\\u2028\\u2029\xe2\x80\xaf\""},  // line and paragraph separators only
        {"\xf3\xa0\x80\x81", "\"\\U000E0001\"", "\"\\uDB40\\uDC01\""},  // a tag, beyond U+FFFF
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quotedText(c.bytes), c.quoted);
        EXPECT_EQ(jsonString(c.bytes), c.json);
    }
    EXPECT_EQ(printableText("/data/\"x\"\xff"), "/data/\"x\"\\xFF");
    EXPECT_EQ(printableText("a\xe2\x80\xae.tp5"), "a\\u202E.tp5");
}

TEST(DeckReportTest, AFileNameShownBareCanBeToldFromItsEscapes) {
    const DeckReading reading = readDeck(
        "TS  6    2    0    0    1    1    1    1    1    1    1    0    0     288   0.00\n");
    ASSERT_FALSE(reading.cards.empty());
    ASSERT_FALSE(reading.problems.empty());
    // A backslash that could start an escape is doubled, so the text \xFF
    // differs from the byte; a Windows name keeps its single backslashes.
    struct Case {
        std::string name;
        const char* shown;
    };
    const Case cases[] = {
        {"decks\\xFF", "decks\\\\xFF"},
        {"C:\\decks\\tape5", "C:\\decks\\tape5"},
        {"a\\\\b\\u", "a\\\\\\b\\\\u"},
        {"decks\xff", "decks\\xFF"},
        {"a \"deck\"\xe2\x80\xae", "a \"deck\"\\u202E"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(printableName(c.name), c.shown);
        const std::string shown = std::string(c.shown) + ":";
        EXPECT_EQ(verdictLine(c.name, reading.verdict).rfind(shown + " ", 0), 0U) << c.shown;
        EXPECT_EQ(cardLine(c.name, reading.cards.front()).rfind(shown + "1: Card 1:", 0), 0U);
        EXPECT_EQ(problemLine(c.name, reading.problems.front()).rfind(shown + "1:66: ", 0), 0U);
    }
}

// The JSON report of one deck, listing at most `problemLimit` problems.
std::string jsonReportOf(const std::string& deck, std::size_t problemLimit, DeckVerdict& verdict) {
    std::ostringstream out;
    JsonReport report(out, problemLimit);
    report.beginDeck("tape5");
    verdict = readDeck(deck, report);
    report.endDeck(verdict, "");
    report.end(0);
    return out.str();
}

TEST(DeckReportTest, JsonKeepsAtMostItsLimitOfProblems) {
    const std::string deck =
        "TS  6    2    0    0    1    1    1    1    1    1    1    0    0     288   0.00\n"
        "ff  2f   0 330.00000   1.00000   1.00000 f f f f       0.000\n"
        "    2    0    0    0    0    0   0.00000   0.00000   0.00000   0.00000   0.00000\n"
        "     0.000     0.000         1         2     0.000     0.000    0              0\n"
        "         0         0         1         1tw        w2aa\n"
        "    0\n";
    DeckVerdict verdict;
    const std::string json = jsonReportOf(deck, 2, verdict);
    EXPECT_EQ(verdict.warnings, 3);
    EXPECT_EQ(test::JsonSyntax::problemIn(json), "") << json;
    EXPECT_NE(json.find("\"problemsNotListed\": 1"), std::string::npos) << json;
    EXPECT_NE(json.find("\"field\": \"ANGLE\""), std::string::npos);
    EXPECT_EQ(json.find("\"field\": \"RANGE\""), std::string::npos);
}

TEST(DeckReportTest, RealsAreListedAsModtransFourByteRealsHoldThem) {
    // Card 3: H1 too large for 4 bytes, H2 0.1, ANGLE below the smallest 4-byte real.
    const std::string deck =
        "TS  6    2    0    0    1    1    1    1    1    1    1    0    0   0.000   0.00\n"
        "ff  2f   0 330.00000   1.00000   1.00000 f f f f       0.000\n"
        "    2    0    0    0    0    0   0.00000   0.00000   0.00000   0.00000   0.00000\n"
        "    1.5e99       0.1   -1.e-50     0.000     0.000     0.000    0              0\n"
        "         0         0         1         1rw        w2aa\n"
        "    0\n";
    DeckVerdict verdict;
    const std::string json = jsonReportOf(deck, 10, verdict);
    EXPECT_EQ(test::JsonSyntax::problemIn(json), "") << json;
    for (const char* value : {"\"name\": \"H1\", \"type\": \"real\", \"edit\": \"F10.3\", "
                              "\"line\": 4, \"columns\": [1, 10], \"text\": \"    1.5e99\", "
                              "\"value\": \"Infinity\"}",
                              "\"text\": \"       0.1\", \"value\": 0.1}",
                              "\"text\": \"   -1.e-50\", \"value\": -0}"}) {
        EXPECT_NE(json.find(value), std::string::npos) << value << "\n" << json;
    }

    DeckReading reading;
    DeckCollector collector(reading);
    readDeck(deck, collector);
    const std::string card3 = cardLine("tape5", *reading.find("3"));
    EXPECT_EQ(card3.substr(0, card3.find(" BETA")),
              "tape5:4: Card 3: H1=Infinity H2=0.1 ANGLE=-0 RANGE=0");
}

}  // namespace
}  // namespace tarvelin
