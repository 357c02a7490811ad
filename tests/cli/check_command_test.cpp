// tarvelin-check as a user runs it: exit status, the three output forms,
// the default deck, usage errors, and the program itself.
#include "cli/check_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <streambuf>

#include "core/reading/shown_text.h"

#include "tests/common/fifo_guard.h"
#include "tests/common/json_syntax.h"
#include "tests/common/test_folder.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace tarvelin {
namespace {

// Full path of a test deck: the folder compiled in as TARVELIN_TEST_DECKS, a slash, the name and
// ".tp5". deck("brdf_surfaces") gives that folder + "/brdf_surfaces.tp5". Nothing checks that the
// file exists, so deck("no_such_deck") is a path that fails only when the command opens it.
std::string deck(const std::string& name) {
    return std::string(TARVELIN_TEST_DECKS) + "/" + name + ".tp5";
}

// One run of the command: the status it returned and all it wrote to each stream, kept apart so a
// test can tell verdicts on out from refusals on err.
struct CommandRun {
    int status;
    std::string out;
    std::string err;
};

// `input` stands for standard input (the deck "-").
CommandRun check(const std::vector<std::string>& arguments, std::FILE* input = nullptr) {
    // Both streams are captured in memory and the command runs in this process; only the last test
    // starts the built program through a shell.
    std::ostringstream out;
    std::ostringstream err;
    const int status = runCheckCommand(arguments, input, out, err);
    return {status, out.str(), err.str()};
}

// An open file for standard input, closed at the end of the scope.
struct CloseFile {
    // Deleter for the unique_ptr below: fclose runs when an OpenFile leaves scope or is assigned
    // another file. unique_ptr never calls it for a null pointer, so a failed open needs no check
    // here.
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using OpenFile = std::unique_ptr<std::FILE, CloseFile>;
// Binary mode keeps the deck's bytes as they are on every platform. On Windows _wfopen takes the
// path's wide form. A failed open gives an empty OpenFile, which the tests check with ASSERT_TRUE.
OpenFile openForReading(const std::filesystem::path& path) {
#ifdef _WIN32
    return OpenFile(_wfopen(path.c_str(), L"rb"));
#else
    return OpenFile(std::fopen(path.c_str(), "rb"));
#endif
}

// Output that can no longer be written, like a full disk.
class FailingOutput : public std::streambuf {
  protected:
    // Every write fails: overflow returns eof for a single character and xsputn accepts none of a
    // block. The ostream built on it therefore sets badbit at its first output, as a full disk
    // would.
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

// Status 0 when every deck is read through Card 5 with at most warnings, 1 when any deck has an
// error, 2 when a deck cannot be opened. The worst deck decides: in the last case, blank_logical's
// 1 gives way to the 2 of the missing deck.
TEST(CheckCommandTest, ExitStatusSaysWhetherEveryDeckIsReadThroughCard5) {
    struct Case {
        std::vector<std::string> decks;
        int status;
    };
    const Case cases[] = {
        {{"brdf_surfaces"}, 0},
        {{"implied_decimals", "repeat_further_cards"}, 0},  // warnings only
        {{"unreadable_field"}, 1},
        {{"end_of_file"}, 1},
        {{"unknown_brdf_model"}, 1},
        {{"brdf_surfaces", "blank_logical", "lamber_surfaces"}, 1},
        {{"blank_logical", "no_such_deck"}, 2},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments;
        for (const std::string& name : c.decks) {
            arguments.push_back(deck(name));
        }
        // The deck names are full paths from deck(), and the checker prints them as given, so each
        // can be searched for in the output.
        const CommandRun run = check(arguments);
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        // Every deck gets its verdict, the others after one that failed too.
        for (const std::string& name : c.decks) {
            // Output and error are searched together, since a deck that cannot be opened is named
            // on err while the verdicts of the others go to out.
            EXPECT_NE((run.out + run.err).find(deck(name)), std::string::npos) << name;
        }
    }
}

// Each problem is one line, file:line:column: severity: message, in the order of the deck. A last
// line gives the cards read and the count of warnings. Warnings alone leave status 0 and err
// empty.
TEST(CheckCommandTest, PrintsOneCompilerStyleLinePerProblemThenTheVerdict) {
    const std::string file = deck("ignored_text");
    const CommandRun run = check({file});
    EXPECT_EQ(run.status, 0);
    // The columns are 1-based columns of the deck line: 41 and 50 are single skipped columns,
    // 61-62 lie past the last column Card 1A reads.
    EXPECT_EQ(run.out,
              file +
                  ":2:41: warning: Card 1A, column 41: \"0\": skipped by 1X and ignored (often "
                  "the sign that an earlier field overflowed its width)\n" +
                  file +
                  ":2:50: warning: Card 1A, column 50: \"f\": skipped by 2X and ignored (often "
                  "the sign that an earlier field overflowed its width)\n" +
                  file +
                  ":2:61: warning: Card 1A, columns 61-62: \"00\": beyond column 60, the last "
                  "Card 1A reads on this line: ignored (often the sign that an earlier field "
                  "overflowed its width)\n" +
                  file +
                  ":5:59: warning: Card 4, columns 59-76: \"4000 to 25000 cm-1\": beyond column "
                  "57, the last Card 4 reads on this line: ignored (often the sign that an "
                  "earlier field overflowed its width)\n" +
                  file + ": Modtran 4 reads 6 cards, through Card 5 (4 warnings)\n");
    EXPECT_EQ(run.err, "");
}

// --list writes each card read as file:line: Card name: FIELD=value. Texts are quoted, numbers are
// not, and a repeated card says which repetition it is, such as surface 1 of 2. The usual summary
// line comes after the last card.
TEST(CheckCommandTest, ListsEveryCardWithItsLinesAndFields) {
    const std::string file = deck("lamber_surfaces");
    const CommandRun run = check({"--list", file});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find(file + ":1: Card 1: MODTRN=\"T\" SPEED=\"S\" MODEL=6 ITYPE=2 IEMSCT=0 "
                                  "IMULT=0 M1=1 M2=1 M3=1 M4=1 M5=1 M6=1 MDEF=1 IM=0 NOPRNT=0 "
                                  "TPTEMP=0 SURREF=\" LAMBER\"\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(file + ":6: Card 4A: NSURF=2 AATEMP=300\n" + file +
                           ":7: Card 4L1: SALBFL=\"DATA/spec_alb.dat\"\n" + file +
                           ":8: Card 4L2 (surface 1 of 2): CSALB=\"1\"\n" + file +
                           ":9: Card 4L2 (surface 2 of 2): CSALB=\"grass\"\n" + file +
                           ":10: Card 5: IRPT=0\n" + file +
                           ": Modtran 4 reads 10 cards, through Card 5\n"),
              std::string::npos)
        << run.out;

    // Problems come right after the card they belong to.
    const std::string stopped = deck("blank_logical");
    // A card whose read stops is listed as "(read stopped)" and its error follows on the next
    // line, before anything later in the deck.
    EXPECT_NE(check({"--list", stopped})
                  .out.find(stopped + ":2: Card 1A: (read stopped)\n" + stopped +
                            ":2:1: error: Card 1A, DIS (L1, column 1): \" \": blank"),
              std::string::npos);
}

// With no deck named, tape5 in the current folder is checked. Enter::yes makes the new, empty test
// folder current, so the first check finds no tape5: status 2, nothing on out, and the system's
// ENOENT text on err.
TEST(CheckCommandTest, ChecksTape5InTheCurrentFolderByDefault) {
    test::TestFolder folder(test::TestFolder::Enter::yes);
    CommandRun run = check({});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("\"tape5\""), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(std::strerror(ENOENT)), std::string::npos) << run.err;

    // Once tape5 exists the same call reads it. rfind picks the last "tape5:" line, the verdict,
    // which names the deck just as "tape5".
    folder.write("tape5", test::TestFolder::readFile(deck("implied_decimals")));
    run = check({});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.substr(run.out.rfind("tape5:")),
              "tape5: Modtran 4 reads 6 cards, through Card 5 (1 warning)\n");
}

// Four decks in one --json run: one with odd bytes, one with a 2C user profile, one with an error
// and one missing. The output must still parse as a single document, and the missing deck makes
// the status 2.
TEST(CheckCommandTest, JsonIsOneValidDocumentWhateverTheDeckHolds) {
    test::TestFolder folder;
    std::string bytes = test::TestFolder::readFile(deck("lamber_surfaces"));
    bytes.replace(bytes.find("grass"), 5, "gr\xe4s\x01\"\\");
    const std::string odd = folder.write("odd.tp5", bytes);
    const CommandRun run = check(
        {"--json", deck("user_profile_2c"), odd, deck("count_not_set"), folder.file("missing")});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(test::JsonSyntax::problemIn(run.out), "") << run.out;
    // A field is an object with its name, its type, its Fortran edit descriptor, its line, its
    // first and last column, the raw text, and the value read from it.
    EXPECT_NE(run.out.find("{\"name\": \"WMOLX(15)\", \"type\": \"real\", \"edit\": \"E10.3\", "
                           "\"line\": 10, \"columns\": [11, 20], \"text\": \" 3.000e-05\", "
                           "\"value\": 3e-05}"),
              std::string::npos);
    EXPECT_NE(run.out.find("\"value\": \"gr\\ufffds\\u0001\\\"\\\\\"}"), std::string::npos);
    // A field under the list-directed edit "*" whose text is "/" is given with the value null.
    EXPECT_NE(run.out.find("{\"name\": \"SURFAZ\", \"type\": \"real\", \"edit\": \"*\", \"line\": "
                           "8, \"columns\": [1, 1], \"text\": \"/\", \"value\": null}"),
              std::string::npos);
    // A problem gives its severity and kind, the place, the card, whether it is an alternate card,
    // which repetition, and the field.
    EXPECT_NE(run.out.find("{\"severity\": \"error\", \"kind\": \"count-not-set\", \"line\": 8, "
                           "\"columns\": [1, 1], \"card\": \"4B2\", \"alternate\": false, "
                           "\"repeat\": \"surface 1 of 1\", \"field\": \"NWVSRF\""),
              std::string::npos);
    // The per-deck summary: read through Card 5, no further cards, and the count of cards read.
    EXPECT_NE(run.out.find("\"readThroughCard5\": true, \"furtherCards\": false, \"cardsRead\": "
                           "11"),
              std::string::npos);
    EXPECT_NE(run.out.find("\"error\": \"Cannot open the deck"), std::string::npos);
    EXPECT_NE(run.out.find("\"exitStatus\": 2"), std::string::npos);
    // Shown as the checker quotes names: a Windows path's backslashes escaped.
    EXPECT_NE(run.err.find(quotedText(folder.file("missing"))), std::string::npos) << run.err;
}

TEST(CheckCommandTest, CharactersThatWouldReorderOrHideTextAreShownEscaped) {
    test::TestFolder folder;
    std::string bytes = test::TestFolder::readFile(deck("lamber_surfaces"));
    // A right-to-left override and a zero-width space in a text field.
    bytes.replace(bytes.find("grass"), 5,
                  "gr\xe2\x80\xae"
                  "ass\xe2\x80\x8b");
    const std::string file = folder.write("odd.tp5", bytes);

    CommandRun run = check({"--list", file});
    EXPECT_NE(run.out.find(":9: Card 4L2 (surface 2 of 2): CSALB=\"gr\\u202Eass\\u200B\"\n"),
              std::string::npos)
        << run.out;
    // Both inserted characters' UTF-8 encodings begin with these two bytes, so no raw copy of
    // either may remain in the output.
    EXPECT_EQ(run.out.find("\xe2\x80"), std::string::npos) << run.out;

    run = check({"--json", file});
    EXPECT_NE(run.out.find("\"value\": \"gr\\u202Eass\\u200B\"}"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("\xe2\x80"), std::string::npos);
}

// The JSON document ends with the overall exitStatus, which is the worst of its decks (2 over 1
// over 0), not the status of the last deck read. The process returns the same number.
TEST(CheckCommandTest, JsonGivesTheWorstStatusOfItsDecksInTheDocumentAndTheExitStatus) {
    test::TestFolder folder;
    struct Case {
        std::vector<std::string> decks;
        int status;
    };
    const Case cases[] = {
        {{"brdf_surfaces", "implied_decimals"}, 0},
        {{"unreadable_field", "brdf_surfaces"}, 1},  // the worst, not the last
        {{"brdf_surfaces", "end_of_file", "lamber_surfaces"}, 1},
        {{"missing", "end_of_file", "brdf_surfaces"}, 2},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"--json"};
        for (const std::string& name : c.decks) {
            // "missing" is looked for in the empty test folder, so it cannot be opened and gives
            // 2. Every other name is a real test deck.
            arguments.push_back(name == "missing" ? folder.file(name) : deck(name));
        }
        const CommandRun run = check(arguments);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(test::JsonSyntax::problemIn(run.out), "") << run.out;
        // The document must end with the exitStatus, then the object's closing brace and a
        // newline.
        const std::string end = "\"exitStatus\": " + std::to_string(c.status) + "\n}\n";
        // min keeps the substr start in range when the output is shorter than the expected end, as
        // when nothing at all was written.
        EXPECT_EQ(run.out.substr(run.out.size() - std::min(run.out.size(), end.size())), end)
            << run.out;
    }
}

// A lone "-" reads the FILE* passed in as standard input and is named <stdin>. "./-" is the file
// called "-" in the current folder. The two hold different decks, a clean one and one that stops
// early, so each verdict shows which bytes were read.
TEST(CheckCommandTest, ADashReadsStandardInputAndADashedPathTheFile) {
    test::TestFolder folder(test::TestFolder::Enter::yes);
    const std::string fine = test::TestFolder::readFile(deck("brdf_surfaces"));
    const std::string stopping = test::TestFolder::readFile(deck("end_of_file"));
    folder.write("input", fine);
    folder.write("-", stopping);

    OpenFile input = openForReading(folder.path() / "input");
    ASSERT_TRUE(input);
    // Status 1 comes from ./-, the deck that stops. The <stdin> verdict comes first in out, in the
    // order the arguments name the decks.
    CommandRun run = check({"-", "./-"}, input.get());
    EXPECT_EQ(run.status, 1) << run.err;
    // rfind with position 0 only matches at the start, so this checks that out begins with the
    // <stdin> verdict.
    EXPECT_EQ(run.out.rfind("<stdin>: Modtran 4 reads 14 cards, through Card 5\n", 0), 0U)
        << run.out;
    EXPECT_NE(run.out.find("\n./-: Modtran 4 stops at the end of the file"), std::string::npos)
        << run.out;

    // After "--" too, and under the same name in JSON.
    input = openForReading(folder.path() / "input");
    // The first check read this file to its end, so it is opened anew. Assigning to input closes
    // the old FILE through the deleter.
    run = check({"--json", "--", "-"}, input.get());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\"file\": \"<stdin>\""), std::string::npos) << run.out;

    // Standard input that cannot be read is named as the output names it.
    run = check({"-"}, nullptr);
    // A null input stands for a standard input that is not there. It is reported with EBADF's text
    // and status 2, naming the deck <stdin> as the verdicts do.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, std::string("tarvelin-check: Cannot read the deck \"<stdin>\": ") +
                           std::strerror(EBADF) + "\n");
#ifndef _WIN32  // a folder cannot be opened as a file there
    // fopen on a folder succeeds on POSIX systems and the first read then fails with EISDIR, which
    // the checker must report and not take as an empty deck.
    input = openForReading(folder.path());
    run = check({"-"}, input.get());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, std::string("tarvelin-check: Cannot read the deck \"<stdin>\": ") +
                           std::strerror(EISDIR) + "\n");
#endif
}

#ifndef _WIN32  // '"' cannot be in a name there
// The name holds a backslash, quotes and a byte that is not valid UTF-8. It is quoted in the
// message as quotedText quotes texts: the backslash doubled, the quotes escaped, and the byte as
// \xFF.
TEST(CheckCommandTest, ADeckNameIsQuotedInMessagesAsTextsAreInTheOutput) {
    test::TestFolder folder;
    const std::string missing = folder.file("a\\x41 \"b\"\xff");
    const CommandRun run = check({missing});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "tarvelin-check: Cannot open the deck " + quotedText(missing) + ": " +
                           std::strerror(ENOENT) + "\n");
    EXPECT_NE(run.err.find("a\\\\x41 \\\"b\\\"\\xFF\": "), std::string::npos) << run.err;
}
#endif

// Each output form with a clean first deck, then a second deck that is either clean or missing. A
// failed write always gives 2, and err stays empty even when the second deck is missing, which
// shows the check ended before opening it.
TEST(CheckCommandTest, OutputThatCannotBeWrittenIsAFailureAndEndsTheCheck) {
    test::TestFolder folder;
    for (const char* form : {"--list", "--json"}) {
        for (const std::string& second : {deck("brdf_surfaces"), folder.file("missing")}) {
            // Each case gets its own failing stream, since badbit, once set, would stay set on a
            // shared one.
            FailingOutput failing;
            std::ostream out(&failing);
            std::ostringstream err;
            const int status =
                runCheckCommand({form, deck("brdf_surfaces"), second}, nullptr, out, err);
            EXPECT_EQ(status, 2) << form << " " << second;
            // The deck after the failure is not read: nothing is said about it.
            EXPECT_EQ(err.str(), "") << form << " " << second;
        }
    }
}

// Unknown options and conflicting forms give 2 with the usage text on err. --help writes to out
// and gives 0.
TEST(CheckCommandTest, UsageErrorsExitWithStatus2) {
    CommandRun run = check({"--verbose"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("unknown option \"--verbose\""), std::string::npos);
    EXPECT_NE(run.err.find("Usage: tarvelin-check"), std::string::npos);

    // --list and --json together are refused before any deck is read, so nothing at all reaches
    // out.
    run = check({"--list", "--json", deck("brdf_surfaces")});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");

    run = check({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("Exit status: 0"), std::string::npos);

    // After "--", a name starting with '-' is a deck.
    run = check({"--", "-deck"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("\"-deck\""), std::string::npos) << run.err;
}

#ifndef _WIN32
// A FIFO and a device are refused by their file type, in both forms. Opening a FIFO that has no
// writer would block, and reading /dev/zero never reaches an end, so the test would hang if either
// were read.
TEST(CheckCommandTest, ANamedPipeOrADeviceIsRefusedWithoutWaitingOnIt) {
    test::TestFolder folder;
    test::FifoGuard pipe(folder.path() / "tape5");
    for (const bool json : {false, true}) {
        const CommandRun run = json ? check({"--json", pipe.path().string(), "/dev/zero"})
                                    : check({pipe.path().string(), "/dev/zero"});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("\"" + pipe.path().string() +
                               "\": it is a named pipe, not a regular file"),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("\"/dev/zero\": it is a device, not a regular file"),
                  std::string::npos)
            << run.err;
    }
    pipe.done();
    // After the run the FIFO must have had no reader left waiting on it, which shows it was never
    // opened for reading.
    EXPECT_FALSE(pipe.blockedReader());
}

// Runs the built program through the shell, so real redirections apply. "<&-" closes standard
// input (EBADF), and /dev/full fails every write with ENOSPC, which gives 2 even for a clean deck
// or --help.
TEST(CheckCommandTest, TheProgramReturnsItsStatusToTheShell) {
    test::TestFolder folder;
    const std::string out = folder.file("out");
    struct Case {
        std::string arguments;  // with the redirections of standard input and output
        int status;
        std::string err;  // its start
    };
    const Case cases[] = {
        {deck("brdf_surfaces") + " > " + out, 0, ""},
        {deck("end_of_file") + " > " + out, 1, ""},
        {"--bad > " + out, 2, "tarvelin-check: unknown option \"--bad\"\nUsage:"},
        {"- < " + deck("end_of_file") + " > " + out, 1, ""},
        {"- <&- > /dev/null", 2,
         std::string("tarvelin-check: Cannot read the deck \"<stdin>\": ") + std::strerror(EBADF) +
             "\n"},
        // Output that does not arrive is no verdict, whatever the deck.
        {deck("brdf_surfaces") + " > /dev/full", 2,
         std::string("tarvelin-check: Cannot write to standard output: ") + std::strerror(ENOSPC) +
             "\n"},
        {"--json " + deck("end_of_file") + " > /dev/full", 2, "tarvelin-check: Cannot write"},
        {"--help > /dev/full", 2, "tarvelin-check: Cannot write"},
    };
    // Each run's stderr goes to the file err, replaced each time. When an expected start is given,
    // only that many bytes are compared.
    for (const Case& c : cases) {
        const std::string command =
            std::string(TARVELIN_CHECK_PROGRAM) + " " + c.arguments + " 2> " + folder.file("err");
        const int result = std::system(command.c_str());
        // WIFEXITED is false when the shell or the program ended by a signal. Only after an exit
        // is WEXITSTATUS the program's status.
        ASSERT_TRUE(WIFEXITED(result)) << command;
        EXPECT_EQ(WEXITSTATUS(result), c.status) << command;
        const std::string err = folder.read("err");
        EXPECT_EQ(c.err.empty() ? err : err.substr(0, c.err.size()), c.err) << command;
    }
    // The cases after the one of standard input write nowhere else.
    EXPECT_NE(folder.read("out").find("<stdin>: Modtran 4 stops at the end of the file"),
              std::string::npos)
        << folder.read("out");
}
#endif

}  // namespace
}  // namespace tarvelin
