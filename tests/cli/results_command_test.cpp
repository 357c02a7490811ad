// tarvelin-results as a user runs it on files from outside: exit status, the
// summary, CSV and JSON with their columns, standard input, the run in the
// current folder, usage errors, and the program itself.
#include "cli/results_command.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

#include "core/reading/shown_text.h"
#include "core/results/results_reader.h"
#include "tests/common/json_syntax.h"
#include "tests/common/test_folder.h"
#include "tests/core/results_fixtures.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace tarvelin {
namespace {

using test::TestFolder;

std::string fixture(const std::string& name) {
    return std::string(TARVELIN_TEST_RESULTS) + "/" + name;
}

struct CommandRun {
    int status;
    std::string out;
    std::string err;
};

// Runs the command in this process with string streams in place of standard output and error, so
// each test sees the exit status and both texts. Input defaults to null, which the dash test shows
// is reported as a bad file descriptor.
CommandRun results(const std::vector<std::string>& arguments, std::FILE* input = nullptr) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = runResultsCommand(arguments, input, out, err);
    return {status, out.str(), err.str()};
}

// Deleter for the handle below. std::unique_ptr calls it only for a non-null pointer, so a failed
// fopen is never passed to fclose.
struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using OpenFile = std::unique_ptr<std::FILE, CloseFile>;
// Gives an empty handle when fopen fails, which callers check with ASSERT_TRUE before passing it
// on.
OpenFile openForReading(const std::string& path) {
    return OpenFile(std::fopen(path.c_str(), "rb"));
}

// Splits on newlines the way std::getline does, so a final newline adds no empty last line;
// "a,b\nc\n" gives two lines, "a,b" and "c".
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        lines.push_back(line);
    }
    return lines;
}

// The CSV a fixture's table gives: each field's text as written, without
// its blanks, a Fortran exponent without its letter given one.
std::vector<std::string> expectedCsv(const test::ResultsFixture& written) {
    // The fixture's own text is loaded to get each block's layout: its column names and which
    // columns are always blank. The field texts still come from the fixture's table.
    const ResultsFile file = loadResults(written.text);
    // With more than one block, every line gains a leading block column, so one file's rows stay
    // apart from the next.
    const bool several = written.blocks.size() > 1;
    std::vector<std::string> lines;
    std::string header = several ? "block" : "";
    // Header names are taken from the first block's layout only.
    for (const LayoutColumn& column : file.blocks.at(0).layout.columns) {
        header += (header.empty() ? "" : ",") + joinedName(column.name);
    }
    lines.push_back(header);
    for (std::size_t b = 0; b < written.blocks.size(); ++b) {
        const test::TableBlock& block = written.blocks[b];
        const RowLayout& layout = file.blocks.at(b).layout;
        for (const auto& texts : block.texts) {
            // Blocks are numbered from 1, so rows of the second block start with "2".
            std::string line = several ? std::to_string(b + 1) : "";
            // Counts only the written fields. A column that is always blank takes no text from the
            // row, so it and the column index drift apart after the first blank column.
            std::size_t field = 0;
            for (std::size_t c = 0; c < layout.columns.size(); ++c) {
                // Each column adds a comma, except the first when there is no block column. A
                // single-block row of three columns with the middle one always blank gives "a,,c".
                line += (c == 0 && !several) ? "" : ",";
                if (layout.columns[c].alwaysBlank) {
                    continue;
                }
                std::string text = texts[field++];
                // When the field is all spaces, find_first_not_of gives npos and the erase empties
                // the string, so the field comes out empty.
                text.erase(0, text.find_first_not_of(' '));
                if (text == "1.2345-100") {
                    text = "1.2345E-100";
                }
                line += text;
            }
            lines.push_back(line);
        }
    }
    return lines;
}

// Status 0 is a whole run, 1 a run that failed or was cut short, and 2 a file that cannot be read
// or opened. In every mixed case here the higher status wins: solar_thermal with failed gives 1,
// wrong_header with cut_short gives 2.
TEST(ResultsCommand, ExitStatusSaysWhetherTheRunIsWhole) {
    struct Case {
        std::vector<std::string> files;
        int status;
    };
    const Case cases[] = {
        {{"solar_thermal.tp7"}, 0},
        {{"two_runs.tp7", "clean.tp6", "spectrum.plt", "scan.7sc"}, 0},
        {{"failed.tp6"}, 1},
        {{"cut_short.tp7"}, 1},
        {{"solar_thermal.tp7", "failed.tp6"}, 1},
        {{"asterisks.tp7"}, 2},
        {{"wrong_header.tp7", "cut_short.tp7"}, 2},
        {{"no_such_file"}, 2},
    };
    for (const Case& c : cases) {
        std::vector<std::string> paths;
        for (const std::string& file : c.files) {
            paths.push_back(fixture(file));
        }
        // Every case runs once as a plain summary and once with --json, and the status must not
        // change with the form. The empty string stands for no flag, which `*form` tests.
        for (const char* form : {"", "--json"}) {
            std::vector<std::string> arguments = paths;
            if (*form) {
                arguments.insert(arguments.begin(), form);
            }
            EXPECT_EQ(results(arguments).status, c.status) << c.files[0] << " " << form;
        }
    }
}

TEST(ResultsCommand, SaysWhatEachFileHolds) {
    const CommandRun run = results({fixture("two_runs.tp7"), fixture("failed.tp6")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
    const std::string table = fixture("two_runs.tp7");
    const std::string listing = fixture("failed.tp6");
    // Each part is searched for on its own. Their order in the output and the text between them,
    // such as the rest of a column list, are not checked.
    const std::string expected[] = {
        table +
            ": spectral table, 2 blocks, 7 points; whole\n"
            "  block 1, lines 1-12: IEMSCT 2, solar and thermal radiance (from the card echo)\n"
            "    layout: Modtran 4, IEMSCT 2 (0P,F8.2,F11.8,1P,8E11.4,2E9.2,0P,F8.3)\n"
            "    4 points, FREQ 1000 to 1030 cm-1 (9.70874 to 10 um), closed by -9999. at line 12\n"
            "    columns: FREQ [cm-1], TOT_TRANS, PTH_THRML [W sr-1 cm-2 / cm-1], THRML_SCT [W "
            "sr-1 "
            "cm-2 / cm-1] (every field blank), SURF_EMIS",
        "  block 2, lines 13-21: IEMSCT 1, thermal radiance (from the card echo)\n",
        ", SOL_SCAT [W sr-1 cm-2 / cm-1] (blank in this layout), ",
        ", REF_SOL [W cm-2 / cm-1] (blank in this layout), ",
        listing + ": listing, 9 lines, 2 errors, 2 warnings\n" + listing +
            ":4: warning: WARNING:  THE H2O COLUMN EXCEEDS THE TROPICAL MODEL'S\n" + listing +
            ":6: warning: Warning from DISORT: the single scattering albedo is near 1\n" + listing +
            ":8: error: Error in RDBAND: the band model cannot be read\n" + listing +
            ":9: error: DATA/B2001_01.BIN does not exist.\n"
            "The run failed: 2 errors in failed.tp6, the first at line 8: Error in RDBAND: the "
            "band "
            "model cannot be read\n",
    };
    for (const std::string& part : expected) {
        EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n---\n" << run.out;
    }
    // Each problem in the form compilers use, under its file.
    const CommandRun stopped = results({fixture("text_in_number.tp7")});
    // The position 9:97 is the field's line and its first column, matching "columns 97-107" in the
    // message.
    EXPECT_NE(stopped.out.find(fixture("text_in_number.tp7") + ":9:97: error: TOTAL RAD (E11.4, "
                                                               "columns 97-107): \" 7.89l2E-06\""),
              std::string::npos)
        << stopped.out;
    EXPECT_NE(stopped.out.find("1 block, 1 point; unreadable"), std::string::npos) << stopped.out;
}

// Fixtures with a problem and listings are skipped, because only whole tables are expected to give
// CSV with status 0.
TEST(ResultsCommand, CsvGivesEveryFieldAsWrittenUnderTheHeadersNames) {
    for (const test::ResultsFixture& written : test::resultsFixtures()) {
        if (written.problem || written.kind == ResultsKind::listing) {
            continue;
        }
        const CommandRun run = results({"--csv", fixture(written.name)});
        EXPECT_EQ(run.status, 0) << written.name << ": " << run.err;
        EXPECT_EQ(linesOf(run.out), expectedCsv(written)) << written.name;
    }
}

TEST(ResultsCommand, ColumnsAndWavelengthChooseWhatIsWritten) {
    // Names match regardless of case and with blanks after a comma trimmed. They come out in the
    // order given, and --wavelength adds WAVELENGTH_UM at the end. In the two rows checked, 10000
    // divided by the wavenumber gives it: 1000 gives 10, and 1040 gives 9.6153846.
    CommandRun run = results(
        {"--csv", "--columns", "tot_trans, FREQ", "--wavelength", fixture("solar_thermal.tp7")});
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines = linesOf(run.out);
    // The header and five rows.
    ASSERT_EQ(lines.size(), 6U);
    EXPECT_EQ(lines[0], "TOT_TRANS,FREQ,WAVELENGTH_UM");
    EXPECT_EQ(lines[1], "0.99549598,1000.00,10");
    EXPECT_EQ(lines[5], "0.99055774,1040.00,9.6153846");

    // The same choice in JSON, a blank field null.
    run = results({"--json", "--columns=THRML_SCT,FREQ", fixture("solar_thermal.tp7")});
    EXPECT_EQ(test::JsonSyntax::problemIn(run.out), "") << run.out;
    EXPECT_NE(run.out.find("[null, 1000.00]"), std::string::npos) << run.out;

    // An unknown name stops the run before any output and lists the file's real columns on the
    // error stream.
    run = results({"--csv", "--columns", "FREQ,TOTL_RAD", fixture("solar_thermal.tp7")});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("no column \"TOTL_RAD\" in \"" + fixture("solar_thermal.tp7") +
                           "\"; its columns: FREQ, TOT_TRANS, PTH_THRML"),
              std::string::npos)
        << run.err;
    // Asking for wavelength on a file without a wavenumber column is an error, not a column left
    // out.
    run = results({"--csv", "--wavelength", fixture("spectrum.plt")});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("has no wavenumber column"), std::string::npos) << run.err;
}

TEST(ResultsCommand, JsonIsOneValidDocumentWhateverTheFilesHold) {
    // Every fixture, listings and broken tables included, and then a missing file, all go into one
    // run. The missing file makes the status 2, which closes the document.
    std::vector<std::string> arguments = {"--json"};
    for (const test::ResultsFixture& written : test::resultsFixtures()) {
        arguments.push_back(fixture(written.name));
    }
    arguments.push_back(fixture("no_such_file"));
    const CommandRun run = results(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(test::JsonSyntax::problemIn(run.out), "") << run.out;
    EXPECT_NE(run.out.find("\n  ], \"status\": 2}\n"), std::string::npos);
    // Numbers as written, made JSON where Fortran drops the exponent's letter.
    EXPECT_NE(run.out.find(", 1.2345E-100, "), std::string::npos);
    // The unreadable field keeps the same line and first column as the compiler-style message, now
    // as JSON keys.
    EXPECT_NE(run.out.find("\"kind\": \"unreadable\", \"line\": 9, \"firstColumn\": 97"),
              std::string::npos);
    EXPECT_NE(
        run.err.find("Cannot open \"" + fixture("no_such_file") + "\": " + std::strerror(ENOENT)),
        std::string::npos)
        << run.err;
}

TEST(ResultsCommand, AnOutputFileIsWrittenWholeOrNotAtAll) {
    TestFolder folder;
    const std::string csv = folder.file("table.csv");
    CommandRun run = results({"--csv", "-o", csv, fixture("two_runs.tp7")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    // The file must hold exactly what standard output gives for the same run, after the helper's
    // conversion of line ends.
    EXPECT_EQ(TestFolder::readFile(csv),
              test::nativeLineEnds(results({"--csv", fixture("two_runs.tp7")}).out));

    // A table cut short is what Modtran wrote: it is written, and the run failed.
    run = results({"--csv", "--output=" + csv, fixture("cut_short.tp7")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(linesOf(TestFolder::readFile(csv)).size(), 4U);

    // Rows up to one that does not fit are not: the earlier file stays.
    run = results({"--csv", "-o", csv, fixture("shifted_row.tp7")});
    EXPECT_EQ(run.status, 2);
    // The file still has the four lines from the cut-short run, so the failed run left the earlier
    // output in place.
    EXPECT_EQ(linesOf(TestFolder::readFile(csv)).size(), 4U);
    EXPECT_NE(run.err.find("nothing written to \"" + csv + "\""), std::string::npos) << run.err;

    // The folder "missing" does not exist, so the file cannot be created, and that is reported
    // with status 2.
    run = results({"--json", "-o", folder.file("missing/out.json"), fixture("two_runs.tp7")});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("cannot write \"" + folder.file("missing/out.json") + "\""),
              std::string::npos)
        << run.err;
}

TEST(ResultsCommand, ADashReadsStandardInputByItsContent) {
    OpenFile input = openForReading(fixture("two_runs.tp7"));
    ASSERT_TRUE(input);
    // The input is read for its content: a table on standard input gives the same CSV as naming
    // the file.
    CommandRun run = results({"--csv", "-"}, input.get());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, results({"--csv", fixture("two_runs.tp7")}).out);

    input = openForReading(fixture("failed.tp6"));
    run = results({"-"}, input.get());
    EXPECT_EQ(run.status, 1);
    // Problems found on standard input are placed under the name "<stdin>".
    EXPECT_NE(run.out.find("<stdin>:8: error: Error in RDBAND"), std::string::npos) << run.out;

    run = results({"-"}, nullptr);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, std::string("tarvelin-results: Cannot read \"<stdin>\": ") +
                           std::strerror(EBADF) + "\n");
}

TEST(ResultsCommand, WithNoFileReadsTheRunInTheCurrentFolder) {
    // Enter::yes makes the folder the current one, so the runs without file names look only inside
    // it.
    TestFolder folder(TestFolder::Enter::yes);
    CommandRun run = results({});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("Cannot open \"tape7\""), std::string::npos) << run.err;

    // Without modroot.in, tape7 is the file read.
    folder.write("tape7", TestFolder::readFile(fixture("cut_short.tp7")));
    run = results({});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("The run failed: the file ends at line 11"), std::string::npos)
        << run.out;

    // Once modroot.in names case12, the run reads case12.tp7 and case12.tp6, and tape7 is no
    // longer used. The rfind at position 0 checks that the summary starts with case12.tp7.
    folder.write("modroot.in", "case12\n");
    folder.write("case12.tp7", TestFolder::readFile(fixture("solar_thermal.tp7")));
    folder.write("case12.tp6", TestFolder::readFile(fixture("clean.tp6")));
    run = results({});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("case12.tp7: spectral table, 1 block, 5 points; whole\n", 0), 0U)
        << run.out;
    EXPECT_NE(run.out.find("\ncase12.tp6: listing, 5 lines, 0 errors, 1 warning\n"),
              std::string::npos);
    EXPECT_NE(run.out.find("\nThe run succeeded: 1 block, 5 points, closed by -9999.\n"),
              std::string::npos);
    // --csv without file names also takes the current folder's table.
    EXPECT_EQ(results({"--csv"}).status, 0);
}

TEST(ResultsCommand, UsageErrorsExitWithStatus2) {
    // The usages are: an unknown option, two output forms at once, CSV of two files, CSV of a
    // listing, -o with no form, --columns with no value, and --columns naming nothing. Each must
    // print usage on the error stream and nothing on output.
    const std::vector<std::string> usages[] = {
        {"--verbose"},
        {"--csv", "--json", fixture("two_runs.tp7")},
        {"--csv", fixture("two_runs.tp7"), fixture("thermal.tp7")},
        {"--csv", fixture("failed.tp6")},
        {"-o", "x.csv", fixture("two_runs.tp7")},
        {"--csv", "--columns"},
        {"--csv", "--columns", " , ", fixture("two_runs.tp7")},
    };
    for (const auto& arguments : usages) {
        const CommandRun run = results(arguments);
        EXPECT_EQ(run.status, 2) << arguments[0];
        EXPECT_EQ(run.out, "") << arguments[0];
        EXPECT_NE(run.err.find("Usage: tarvelin-results"), std::string::npos) << run.err;
    }
    // --help is not an error: it succeeds and prints to standard output.
    const CommandRun help = results({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Exit status: 0"), std::string::npos);
}

#ifndef _WIN32
// Runs the built program through the shell, so redirections and the real exit code are tested. The
// error stream is caught in a file for each case.
TEST(ResultsCommand, TheProgramReturnsItsStatusToTheShell) {
    TestFolder folder;
    const std::string out = folder.file("out");
    struct Case {
        std::string arguments;
        int status;
        std::string err;  // its start
    };
    const Case cases[] = {
        {fixture("solar_thermal.tp7") + " > " + out, 0, ""},
        {"- < " + fixture("cut_short.tp7") + " > " + out, 1, ""},
        {"--csv " + fixture("asterisks.tp7") + " > /dev/null", 2,
         fixture("asterisks.tp7") + ":11:126:"},
        {fixture("solar_thermal.tp7") + " > /dev/full", 2,
         std::string("tarvelin-results: Cannot write to standard output: ") +
             std::strerror(ENOSPC)},
    };
    for (const Case& c : cases) {
        const std::string command =
            std::string(TARVELIN_RESULTS_PROGRAM) + " " + c.arguments + " 2> " + folder.file("err");
        const int result = std::system(command.c_str());
        // A crash or signal would fail here, before its status is read.
        ASSERT_TRUE(WIFEXITED(result)) << command;
        EXPECT_EQ(WEXITSTATUS(result), c.status) << command;
        const std::string err = folder.read("err");
        // An empty expected text means the error stream must be empty; any other text need only
        // start it. The /dev/full case shows a failed write to standard output gives status 2.
        EXPECT_EQ(c.err.empty() ? err : err.substr(0, c.err.size()), c.err) << command;
    }
}
#endif

}  // namespace
}  // namespace tarvelin
