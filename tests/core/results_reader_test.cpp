// Reading what Modtran 4 writes: every cell of a table of every mode, cut by
// the columns of its format; the files that do not fit, stopped at with the
// line and columns; plot data; the listing's errors and warnings; the
// verdict on a run.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "core/results/results_reader.h"
#include "core/results/run_verdict.h"
#include "core/text/text_file.h"
#include "tests/common/test_folder.h"
#include "tests/core/results_fixtures.h"

namespace tarvelin {
namespace {

using test::ResultsFixture;
using test::TableBlock;
using test::TestFolder;

// The folder of the fixture files, from the build's TARVELIN_TEST_RESULTS. The first test below
// rewrites its files when TARVELIN_WRITE_FIXTURES is set, and every other test reads them back
// from here.
const std::filesystem::path fixtureFolder = TARVELIN_TEST_RESULTS;

// Keeps the table and plot fixtures whose expected problem matches `withProblem`, in the order
// resultsFixtures() gives them, and drops every listing. So fixtures(false) runs transmittance,
// thermal, solar_thermal, two_runs, …, and the tests that take [2] or [3] assert the name they
// expect.
std::vector<ResultsFixture> fixtures(bool withProblem) {
    std::vector<ResultsFixture> chosen;
    // The range-for keeps the returned vector alive for the whole loop, so each fixture can be
    // moved out of it.
    for (ResultsFixture& fixture : test::resultsFixtures()) {
        if (fixture.problem.has_value() == withProblem && fixture.kind != ResultsKind::listing) {
            chosen.push_back(std::move(fixture));
        }
    }
    return chosen;
}

// The value of a field's text as written, read by the standard library
// (a Fortran exponent without its letter given one).
double writtenValue(const std::string& text) {
    // Rebuilds the text so std::from_chars can read it. A sign that follows a digit is a Fortran
    // exponent written without its letter, so it gets an 'E' put before it.
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A sign at the start, after a blank, or after an 'E' is left as it is. So " 1.2345-100"
        // becomes " 1.2345E-100", while "-1.4151E-18" stays the same.
        const bool bareExponent =
            (text[i] == '-' || text[i] == '+') && i > 0 && text[i - 1] != 'E' && text[i - 1] != ' ';
        plain += bareExponent ? std::string("E") + text[i] : std::string(1, text[i]);
    }
    // from_chars does not skip leading blanks, so the reading starts at the first non-blank
    // character.
    const std::size_t first = plain.find_first_not_of(' ');
    double value = 0.0;
    std::from_chars(plain.data() + first, plain.data() + plain.size(), value);
    return value;
}

// Every block of `file` as the fixture wrote it, cell by cell.
void expectCells(const ResultsFile& file, const ResultsFixture& fixture, std::size_t rowsTaken) {
    // Every block must be there, even when the reading stopped early, because a stopped reading
    // keeps the blocks read so far.
    ASSERT_EQ(file.blocks.size(), fixture.blocks.size()) << fixture.name;
    for (std::size_t b = 0; b < fixture.blocks.size(); ++b) {
        const TableBlock& written = fixture.blocks[b];
        const ResultsBlock& read = file.blocks[b];
        SCOPED_TRACE(fixture.name + ", block " + std::to_string(b + 1));
        // With SIZE_MAX every written row is expected. With a count, only that many rows are
        // expected: asterisks.tp7 stops at row 3, so rows 0 to 2 are compared.
        const std::size_t rows = std::min(rowsTaken, written.lines.size());
        ASSERT_EQ(read.rows, static_cast<std::int64_t>(rows));
        // Plot blocks carry no mode, so only table blocks are checked for one.
        if (written.mode) {
            EXPECT_EQ(read.mode, written.mode);
        }
        // A reading stopped inside the block leaves it open.
        EXPECT_EQ(read.closed, written.closed && rows == written.lines.size());
        for (std::size_t row = 0; row < rows; ++row) {
            // `field` walks the written texts, while `column` walks the layout that was read.
            // Always-blank columns have no written text, so only the other columns advance
            // `field`.
            std::size_t field = 0;
            for (std::size_t column = 0; column < read.layout.columns.size(); ++column) {
                const LayoutColumn& layout = read.layout.columns[column];
                if (layout.alwaysBlank) {
                    EXPECT_FALSE(read.cell(column, row)) << layout.name;
                    continue;
                }
                const std::string& text = written.texts[row][field++];
                // An empty text is a field the writer left blank, such as THRML SCT with DISORT,
                // and it must read as no value.
                if (text.empty()) {
                    EXPECT_FALSE(read.cell(column, row)) << layout.name << ", row " << row;
                } else {
                    // The comparison is exact, so the reader has to give the same double that
                    // from_chars gives for the same digits.
                    EXPECT_EQ(read.cell(column, row), writtenValue(text))
                        << layout.name << ", row " << row << ": \"" << text << "\"";
                }
            }
            // If fields are left over, the layout that was read has fewer data columns than the
            // format that wrote the row.
            EXPECT_EQ(field, written.texts[row].size()) << "fields left unread";
        }
    }
}

TEST(ResultsFixtures, FilesAreWrittenFromTheFormats) {
    // With the variable set, each file is first rewritten from the fixture's text, so the
    // comparison below then passes. Without it, any file that has drifted from the writer fails.
    const bool write = std::getenv("TARVELIN_WRITE_FIXTURES") != nullptr;
    for (const ResultsFixture& fixture : test::resultsFixtures()) {
        const std::filesystem::path file = fixtureFolder / fixture.name;
        if (write) {
            // Binary mode keeps "\n" from becoming "\r\n" on platforms that translate line ends,
            // so the bytes match fixture.text.
            std::ofstream(file, std::ios::binary) << fixture.text;
        }
        EXPECT_EQ(TestFolder::readFile(file), fixture.text)
            << file << " differs from what the test writes: TARVELIN_WRITE_FIXTURES=1 "
            << "build/tests/core/results_tests --gtest_filter=ResultsFixtures.* writes it anew";
    }
}

TEST(ResultsReader, GivesEveryCellOfEveryMode) {
    for (const ResultsFixture& fixture : fixtures(false)) {
        const ResultsFile file = loadResultsFile(fixtureFolder / fixture.name);
        EXPECT_EQ(file.kind, fixture.kind) << fixture.name;
        EXPECT_TRUE(file.readable()) << fixture.name;
        // Only notes may appear. scan.7sc, for one, carries a note that it has no card echo.
        for (const ResultsProblem& problem : file.problems) {
            EXPECT_EQ(problem.kind, ResultsProblemKind::note)
                << fixture.name << ": " << problem.message;
        }
        expectCells(file, fixture, SIZE_MAX);
    }
}

TEST(ResultsReader, TouchingValuesAreTwoValues) {
    // Index 2 of the problem-free fixtures is solar_thermal.tp7. The ASSERT_EQ stops the test if
    // the order in resultsFixtures() changes.
    const ResultsFixture fixture = fixtures(false)[2];
    ASSERT_EQ(fixture.name, "solar_thermal.tp7");
    // These asserts prove the written rows really hold the cases under test: two values that touch
    // in rows 0 and 1, and a three-digit exponent with no 'E' in row 2.
    ASSERT_NE(fixture.blocks[0].lines[0].find("0.99549598-1.4151E-18"), std::string::npos);
    ASSERT_NE(fixture.blocks[0].lines[1].find("1.23E-05-4.56E-06"), std::string::npos);
    ASSERT_NE(fixture.blocks[0].lines[2].find("1.2345-100"), std::string::npos);
    const ResultsFile file = loadResults(fixture.text);
    const ResultsBlock& block = file.blocks.at(0);
    EXPECT_EQ(block.cell(block.columnNamed("TOT TRANS"), 0), 0.99549598);
    // The lookups with '_' and lower case hold columnNamed to find "PTH THRML" and "REF SOL"
    // however the name is cased or joined.
    EXPECT_EQ(block.cell(block.columnNamed("PTH_THRML"), 0), -1.4151e-18);
    EXPECT_EQ(block.cell(block.columnNamed("ref sol"), 1), 1.23e-5);
    EXPECT_EQ(block.cell(block.columnNamed("SOL@OBS"), 1), -4.56e-6);
    EXPECT_EQ(block.cell(block.columnNamed("DRCT RFLT"), 2), 1.2345e-100);
    // With DISORT, THRML SCT is blank.
    EXPECT_FALSE(block.cell(block.columnNamed("THRML SCT"), 0));
}

TEST(ResultsReader, NamesItsLayoutsColumnsAndUnits) {
    const std::string radiance = "W sr-1 cm-2 / cm-1";
    const std::string irradiance = "W cm-2 / cm-1";
    struct Case {
        std::string fixture;
        std::string layout;
        std::string column;
        std::string unit;
        int firstColumn;
        int lastColumn;
        std::string edit;
        bool alwaysBlank;
    };
    // Columns count from 1. An always-blank column has no edit descriptor. The cases expect 0 for
    // the first and last column of plot data's Y, and 0 for the last column of a layout read by
    // its header, BBODY_T[K]. The later layout's columns add up from its format: F9.2, F11.8,
    // 8E11.4, 2E9.2, F8.3 and F7.4 end at column 141, so E10.3 takes columns 142 to 151.
    const Case cases[] = {
        {"transmittance.tp7", "Modtran 4, IEMSCT 0", "FREQ", "cm-1", 1, 8, "F8.2", false},
        {"transmittance.tp7", "Modtran 4, IEMSCT 0", "COMBIN TRANS", "", 10, 15, "F6.4", false},
        {"transmittance.tp7", "Modtran 4, IEMSCT 0", "-LOG COMBIN", "", 87, 93, "F7.3", false},
        {"transmittance.tp7", "Modtran 4, IEMSCT 0", "CH4 TRANS", "", 109, 114, "F6.4", false},
        {"thermal.tp7", "Modtran 4, IEMSCT 1", "TOT TRANS", "", 9, 19, "E11.4", false},
        {"thermal.tp7", "Modtran 4, IEMSCT 1", "SOL SCAT", radiance, 53, 63, "", true},
        {"thermal.tp7", "Modtran 4, IEMSCT 1", "REF SOL", irradiance, 108, 116, "", true},
        {"thermal.tp7", "Modtran 4, IEMSCT 1", "SOL@OBS", irradiance, 117, 125, "", true},
        {"thermal.tp7", "Modtran 4, IEMSCT 1", "DEPTH", "", 126, 133, "F8.3", false},
        {"solar_thermal.tp7", "Modtran 4, IEMSCT 2", "TOTAL RAD", radiance, 97, 107, "E11.4",
         false},
        {"irradiance.tp7", "Modtran 4, IEMSCT 3", "SOL TR", irradiance, 17, 25, "E9.2", false},
        {"irradiance.tp7", "Modtran 4, IEMSCT 3", "COLUMN 96", "", 96, 105, "E10.3", false},
        {"later_version.tp7", "by the header (names joined with _)", "TOA_SUN", irradiance, 142,
         151, "", false},
        {"later_version.tp7", "by the header (names joined with _)", "BBODY_T[K]", "K", 152, 0, "",
         false},
        {"spectrum.plt", "two columns (x, y)", "Y", "", 0, 0, "", false},
    };
    for (const Case& c : cases) {
        const ResultsFile file = loadResultsFile(fixtureFolder / c.fixture);
        const ResultsBlock& block = file.blocks.at(0);
        EXPECT_EQ(block.layout.name, c.layout) << c.fixture;
        // columnNamed gives a negative index for a name it does not know. The ASSERT_GE keeps that
        // index away from the cast and the subscript below.
        const int at = block.columnNamed(c.column);
        ASSERT_GE(at, 0) << c.fixture << ": " << c.column;
        const LayoutColumn& column = block.layout.columns[static_cast<std::size_t>(at)];
        EXPECT_EQ(column.name, c.column);
        EXPECT_EQ(column.unit, c.unit) << c.column;
        EXPECT_EQ(column.firstColumn, c.firstColumn) << c.column;
        EXPECT_EQ(column.lastColumn, c.lastColumn) << c.column;
        EXPECT_EQ(column.edit, c.edit) << c.column;
        EXPECT_EQ(column.alwaysBlank, c.alwaysBlank) << c.column;
    }
    // IEMSCT 0 writes as many columns as its header names.
    EXPECT_EQ(loadResultsFile(fixtureFolder / "transmittance.tp7").blocks[0].layout.columns.size(),
              16U);
}

TEST(ResultsReader, StopsWhereAFileDoesNotFitAndKeepsTheRowsBefore) {
    // Each fixture here expects exactly one kind of problem. hasProblem is asserted first, so
    // find_if below cannot return end().
    for (const ResultsFixture& fixture : fixtures(true)) {
        SCOPED_TRACE(fixture.name);
        const ResultsFile file = loadResultsFile(fixtureFolder / fixture.name);
        const test::ExpectedProblem& expected = *fixture.problem;
        ASSERT_TRUE(file.hasProblem(expected.kind));
        const auto problem =
            std::find_if(file.problems.begin(), file.problems.end(),
                         [&](const ResultsProblem& p) { return p.kind == expected.kind; });
        EXPECT_EQ(problem->line, expected.line);
        EXPECT_EQ(problem->firstColumn, expected.firstColumn);
        EXPECT_EQ(problem->lastColumn, expected.lastColumn);
        EXPECT_NE(problem->message.find(expected.says), std::string::npos) << problem->message;
        // Only an unreadable problem makes the file unreadable. cut_short.tp7 is incomplete but
        // stays readable.
        EXPECT_EQ(file.readable(), expected.kind != ResultsProblemKind::unreadable);
        if (!fixture.blocks.empty() && expected.line > test::firstRowLine(fixture.blocks, 0)) {
            expectCells(file, fixture, static_cast<std::size_t>(fixture.rowsBeforeProblem));
        }
    }
}

TEST(ResultsReader, KnowsTheKindByNameAndByContent) {
    const std::pair<const char*, std::optional<ResultsKind>> names[] = {
        {"tape7", ResultsKind::spectralTable},
        {"run/TAPE7", ResultsKind::spectralTable},
        {"case1.tp7", ResultsKind::spectralTable},
        {"tape7.scn", ResultsKind::scanTable},
        {"case1.7SC", ResultsKind::scanTable},
        {"pltout", ResultsKind::plotData},
        {"case1.plt", ResultsKind::plotData},
        {"case1.psc", ResultsKind::plotData},
        {"tape6", ResultsKind::listing},
        {"case1.tp6", ResultsKind::listing},
        {"tape8", std::nullopt},
        {"tape7.txt", std::nullopt},
    };
    for (const auto& [name, kind] : names) {
        EXPECT_EQ(resultsKindByName(name), kind) << name;
    }
    // Reading by content cannot tell a scan table from a spectral table, because both have the
    // same layout. Only the name makes a file a scan table, so a scan fixture is expected to come
    // out as spectralTable.
    for (const ResultsFixture& fixture : test::resultsFixtures()) {
        const ResultsKind byContent =
            fixture.kind == ResultsKind::scanTable ? ResultsKind::spectralTable : fixture.kind;
        EXPECT_EQ(loadResults(fixture.text).kind, byContent) << fixture.name;
    }
    // A file under another name is read by what it holds.
    TestFolder folder;
    // A name like "results.txt" matches no known kind, so the kind comes from the content. It is
    // the five-row solar_thermal text, hence 5 points.
    const ResultsFile renamed =
        loadResultsFile(folder.write("results.txt", test::resultsFixtures()[2].text));
    EXPECT_EQ(renamed.kind, ResultsKind::spectralTable);
    EXPECT_EQ(renamed.points(), 5);
}

TEST(ResultsReader, ReadsTheSameWithCrLfAndFromAnOpenFile) {
    const ResultsFixture fixture = fixtures(false)[3];
    ASSERT_EQ(fixture.name, "two_runs.tp7");
    std::string crlf;
    // Every "\n" is doubled into "\r\n", and the cells must still match the fixture.
    for (const char c : fixture.text) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    expectCells(loadResults(crlf), fixture, SIZE_MAX);

    std::FILE* open = openTextFile(fixtureFolder / fixture.name, TextMode::read);
    ASSERT_NE(open, nullptr);
    ResultsFile file;
    ResultsCollector collector(file);
    // The name "<stdin>" gives no kind, so the kind is judged by content. The collector fills
    // `file` as the rows are read, and readResultsFile returns only how the reading ended.
    const ResultsReadEnd end = readResultsFile(open, "<stdin>", collector);
    std::fclose(open);
    EXPECT_EQ(end.kind, ResultsKind::spectralTable);  // by content: the name says nothing
    // 21 lines in all. The IEMSCT 2 block has 6 echo lines + 1 header + 4 rows + the -9999. line,
    // which is 12. The IEMSCT 1 block has 4 echo lines + 1 + 3 + 1, which is 9.
    EXPECT_EQ(end.lines, 21);
    expectCells(file, fixture, SIZE_MAX);
}

TEST(ResultsReader, ReadsTheEchoWithTheDeckReader) {
    const ResultsFile file = loadResultsFile(fixtureFolder / "two_runs.tp7");
    const ResultsBlock& solar = file.blocks.at(0);
    EXPECT_TRUE(solar.modeFromEcho);
    // IEMSCT 2 echoes Cards 1, 2, 3, 3A1, 3A2 and 4. So index 3 is 3A1 and index 5 is Card 4,
    // whose V1 was written as 1000.
    ASSERT_EQ(solar.echo.cards.size(), 6U);
    EXPECT_EQ(solar.echo.cards[3].place.card, "3A1");
    const CardRead& card4 = solar.echo.cards[5];
    EXPECT_EQ(card4.place.card, "4");
    EXPECT_EQ(card4.fields.at(0).name, "V1");
    EXPECT_EQ(std::get<double>(card4.fields.at(0).value), 1000.0);
    EXPECT_EQ(file.blocks.at(1).mode, RunMode::thermalRadiance);
    // The thermal block's echo has no 3A cards, so it holds four.
    EXPECT_EQ(file.blocks.at(1).echo.cards.size(), 4U);

    // Without Card 1 on top, the header and the first row tell the mode.
    std::string text = test::resultsFixtures()[2].text;
    text.replace(10, 5, "  xyz");  // IEMSCT
    const ResultsFile noCard1 = loadResults(text);
    ASSERT_EQ(noCard1.blocks.size(), 1U);
    EXPECT_EQ(noCard1.blocks[0].mode, RunMode::solarAndThermal);
    EXPECT_FALSE(noCard1.blocks[0].modeFromEcho);
    ASSERT_EQ(noCard1.problems.size(), 1U);
    EXPECT_EQ(noCard1.problems[0].kind, ResultsProblemKind::note);
    EXPECT_EQ(noCard1.problems[0].line, 1);
    const ResultsFile scan = loadResultsFile(fixtureFolder / "scan.7sc");
    EXPECT_EQ(scan.blocks.at(0).mode, RunMode::solarAndThermal);
    ASSERT_EQ(scan.problems.size(), 1U);
    EXPECT_NE(scan.problems[0].message.find("no card echo"), std::string::npos);
}

TEST(ResultsReader, SaysWhatIsMissing) {
    struct Case {
        const char* name;
        std::string text;
        std::string says;
    };
    // The zero-row block gives the echo, the header and " -9999.". The cases below cut this text
    // short at different points.
    const std::string echo = test::tableText({test::solarAndThermalBlock(1000.0, 0)});
    const Case cases[] = {
        {"empty", "", "the file is empty"},
        {"blank lines", "\n   \n", "only blank lines"},
        {"echo alone", echo.substr(0, echo.find("FREQ") - 5), "before its rows"},
        {"header, no rows", echo.substr(0, echo.find(" -9999.")), "before the closing -9999."},
    };
    for (const Case& c : cases) {
        // The kind is given outright, because the empty and blank texts hold nothing to judge a
        // kind from. Each cut must give exactly one incomplete problem.
        const ResultsFile file = loadResults(c.text, ResultsKind::spectralTable);
        ASSERT_EQ(file.problems.size(), 1U) << c.name;
        EXPECT_EQ(file.problems[0].kind, ResultsProblemKind::incomplete) << c.name;
        EXPECT_NE(file.problems[0].message.find(c.says), std::string::npos)
            << c.name << ": " << file.problems[0].message;
    }
    // A block closed with no rows is whole but holds nothing.
    EXPECT_EQ(loadResults(echo).blocks.at(0).rows, 0);
    EXPECT_TRUE(loadResults(echo).problems.empty());
}

TEST(FortranFormats, TakePositionsAndScaleFactors) {
    // "1PE11.4" is split into the scale factor 1P and the edit E11.4. P and T stay in the list as
    // descriptors that are not data, at indices 0 and 4 here.
    const FortranFormat format = parseFortranFormat("(0P,F8.2,1PE11.4,-1P,T96,E10.3)");
    std::string names;
    for (const EditDescriptor& edit : format.descriptors) {
        names += edit.name() + " ";
    }
    EXPECT_EQ(names, "0P F8.2 1P E11.4 -1P T96 E10.3 ");
    EXPECT_FALSE(format.descriptors[0].isData());
    EXPECT_FALSE(format.descriptors[4].isData());
    // Refused are a repeat count on T, T or P without a number, and a negative X or F. Each must
    // throw std::invalid_argument.
    for (const char* refused : {"(2T5)", "(T)", "(P)", "(-2X)", "(-F8.2)"}) {
        EXPECT_THROW(parseFortranFormat(refused), std::invalid_argument) << refused;
    }
}

TEST(FortranNumbers, ReadAsFortranWritesThem) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"0.99549598", 0.99549598},
        {"-1.4151E-18", -1.4151e-18},
        {" 1.2345-100", 1.2345e-100},
        {"1.2345+100", 1.2345e100},
        {"4.56D-06", 4.56e-6},
        {"  400.00", 400.0},
        {".5", 0.5},
        {"-0.", -0.0},
        {"+3", 3.0},
        {"1e5", 1e5},
        {"0.1", 0.1},
        {"123456789012345678901", 1.2345678901234568e20},
        {"1.0000E+00", 1.0},
        {"NaN", std::nullopt},
        {"-Infinity", -INFINITY},
        {"1.0 2.0", std::nullopt},
        {"********", std::nullopt},
        {"1.5E", std::nullopt},
        {"E5", std::nullopt},
        {"-", std::nullopt},
        {"1,5", std::nullopt},
        {"", std::nullopt},
        {"1.2.3", std::nullopt},
        {"0x1p3", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        const std::optional<double> read = readFortranNumber(text);
        // NaN never compares equal, so it is checked apart from the other cases. It must also not
        // be taken for a blank field by isBlank.
        if (std::string_view(text) == "NaN") {
            ASSERT_TRUE(read && std::isnan(*read));
            EXPECT_FALSE(isBlank(*read)) << "a NaN read is no blank field";
            continue;
        }
        EXPECT_EQ(read, expected) << "\"" << text << "\"";
        // 0.0 equals -0.0, so for "-0." the sign is checked apart from the value.
        if (read && *read == 0.0) {
            EXPECT_EQ(std::signbit(*read), std::signbit(*expected)) << text;
        }
    }
}

TEST(ListingScan, FindsErrorsAndWarningsWithTheirLines) {
    const ResultsFile failed = loadResultsFile(fixtureFolder / "failed.tp6");
    EXPECT_EQ(failed.kind, ResultsKind::listing);
    // The errors are the RDBAND line and the missing-file line at 8 and 9. The lines that only
    // hold "ERRORS" as part of other words, at 5 and 7, are expected not to count.
    EXPECT_EQ(failed.listing.lines, 9);
    ASSERT_EQ(failed.listing.errorCount, 2);
    EXPECT_EQ(failed.listing.errors[0].line, 8);
    EXPECT_EQ(failed.listing.errors[0].text, "Error in RDBAND: the band model cannot be read");
    EXPECT_EQ(failed.listing.errors[1].line, 9);
    EXPECT_EQ(failed.listing.errors[1].text, "DATA/B2001_01.BIN does not exist.");
    ASSERT_EQ(failed.listing.warningCount, 2);
    EXPECT_EQ(failed.listing.warnings[0].line, 4);
    EXPECT_EQ(failed.listing.warnings[1].line, 6);
    EXPECT_FALSE(failed.listing.ended());

    const ResultsFile clean = loadResultsFile(fixtureFolder / "clean.tp6");
    EXPECT_EQ(clean.listing.errorCount, 0);
    EXPECT_EQ(clean.listing.warningCount, 1);
    EXPECT_TRUE(clean.listing.ended());
}

TEST(RunVerdict, NeedsRowsTheClosingLineAndNoErrorInTheListing) {
    const auto fixtureText = [](const std::string& name) {
        return TestFolder::readFile(fixtureFolder / name);
    };
    struct Case {
        const char* name;
        std::string table;    // tape7
        std::string listing;  // tape6; none when empty
        bool succeeded;
        std::string summary;
        std::string errorFile;
        std::int64_t errorLine;
    };
    const Case cases[] = {
        {"whole", fixtureText("two_runs.tp7"), fixtureText("clean.tp6"), true,
         "2 blocks, 7 points, each closed by -9999.", "", 0},
        {"no listing", fixtureText("solar_thermal.tp7"), "", true,
         "1 block, 5 points, closed by -9999.", "", 0},
        {"errors in the listing", fixtureText("solar_thermal.tp7"), fixtureText("failed.tp6"),
         false, "2 errors in tape6, the first at line 8: Error in RDBAND", "tape6", 8},
        {"cut short", fixtureText("cut_short.tp7"), fixtureText("clean.tp6"), false,
         "before the closing -9999.", "tape7", 11},
        {"a row that does not fit", fixtureText("asterisks.tp7"), "", false, "asterisks", "tape7",
         11},
        {"echo alone", test::cardEcho(RunMode::transmittance)[0] + "\n", "", false,
         "before its rows", "tape7", 1},
        {"no tape7", "", "", false, "Cannot open", "tape7", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        // In the "no tape7" case no tape7 is written, so the folder has none to open.
        if (std::string_view(c.name) != "no tape7") {
            folder.write("tape7", c.table);
        }
        if (!c.listing.empty()) {
            folder.write("tape6", c.listing);
        }
        const RunVerdict verdict = judgeRunFolder(folder.path());
        EXPECT_EQ(verdict.succeeded, c.succeeded);
        EXPECT_NE(verdict.summary.find(c.summary), std::string::npos) << verdict.summary;
        // A failed run must name its first error, and a run that succeeded must not.
        EXPECT_EQ(verdict.firstError.has_value(), !c.succeeded);
        if (verdict.firstError) {
            EXPECT_EQ(verdict.firstError->file.filename(), c.errorFile);
            EXPECT_EQ(verdict.firstError->line, c.errorLine);
        }
    }
}

TEST(RunVerdict, FindsTheFilesModrootInNames) {
    TestFolder folder;
    // Without modroot.in, the files take the names tape7, tape7.scn and so on.
    EXPECT_EQ(findRunFiles(folder.path()).table, folder.path() / "tape7");
    EXPECT_EQ(findRunFiles(folder.path()).scanTable, folder.path() / "tape7.scn");
    // The root is the first non-blank line of modroot.in, trimmed of blanks. So "\n  case12   \n"
    // gives case12, and every run file is named from it.
    folder.write("modroot.in", "\n  case12   \n");
    const RunFiles files = findRunFiles(folder.path());
    EXPECT_EQ(files.root, "case12");
    EXPECT_EQ(files.listing, folder.path() / "case12.tp6");
    EXPECT_EQ(files.table, folder.path() / "case12.tp7");
    EXPECT_EQ(files.scanTable, folder.path() / "case12.7sc");
    EXPECT_EQ(files.plotData, folder.path() / "case12.plt");
    EXPECT_EQ(files.scanPlotData, folder.path() / "case12.psc");
    folder.write("case12.tp7", TestFolder::readFile(fixtureFolder / "solar_thermal.tp7"));
    // Once case12.tp7 holds a whole table, judging the folder reads it under that name.
    EXPECT_TRUE(judgeRunFolder(folder.path()).succeeded);
}

TEST(ResultsReader, RefusesWhatIsNotARegularFileAndStopsWhenAsked) {
    TestFolder folder;
    const ResultsFile missing = loadResultsFile(folder.path() / "tape7");
    ASSERT_TRUE(missing.fileProblem);
    // A file that is missing gives a file problem and no kind.
    EXPECT_EQ(missing.fileProblem->what, "Cannot open");
    EXPECT_FALSE(missing.kind);
    const ResultsFile directory = loadResultsFile(folder.path());
    ASSERT_TRUE(directory.fileProblem);
    EXPECT_FALSE(directory.readable());

    std::string large;
    // 400 blocks of 20 rows give 8000 points if the whole file is read.
    for (int block = 0; block < 400; ++block) {
        large += test::tableText({test::solarAndThermalBlock(1000.0, 20)});
    }
    const std::string path = folder.write("tape7", large);
    int calls = 0;
    const ResultsFile stopped =
        loadResultsFile(path, std::nullopt, [&](std::uintmax_t read, std::uintmax_t size) {
            EXPECT_EQ(size, large.size());
            EXPECT_LE(read, size);
            return ++calls < 2;
        });
    EXPECT_TRUE(stopped.stopped);
    EXPECT_FALSE(stopped.readable());
    // Fewer than the 8000 points are read, and a stopped file is not readable.
    EXPECT_LT(stopped.points(), 8000);
}

}  // namespace
}  // namespace tarvelin
