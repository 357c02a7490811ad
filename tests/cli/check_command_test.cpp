// tarvelin-check as a user runs it: exit status, the three output forms,
// the default deck, usage errors, and the program itself.
#include "cli/check_command.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "tests/common/fifo_guard.h"
#include "tests/common/json_syntax.h"
#include "tests/common/test_folder.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace tarvelin {
namespace {

std::string deck(const std::string& name) {
    return std::string(TARVELIN_TEST_DECKS) + "/" + name + ".tp5";
}

struct CommandRun {
    int status;
    std::string out;
    std::string err;
};

CommandRun check(const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = runCheckCommand(arguments, out, err);
    return {status, out.str(), err.str()};
}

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
        const CommandRun run = check(arguments);
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        // Every deck gets its verdict, the others after one that failed too.
        for (const std::string& name : c.decks) {
            EXPECT_NE((run.out + run.err).find(deck(name)), std::string::npos) << name;
        }
    }
}

TEST(CheckCommandTest, PrintsOneCompilerStyleLinePerProblemThenTheVerdict) {
    const std::string file = deck("ignored_text");
    const CommandRun run = check({file});
    EXPECT_EQ(run.status, 0);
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
    EXPECT_NE(check({"--list", stopped})
                  .out.find(stopped + ":2: Card 1A: (read stopped)\n" + stopped +
                            ":2:1: error: Card 1A, DIS (L1, column 1): \" \": blank"),
              std::string::npos);
}

TEST(CheckCommandTest, ChecksTape5InTheCurrentFolderByDefault) {
    test::TestFolder folder(test::TestFolder::Enter::yes);
    CommandRun run = check({});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("\"tape5\""), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(std::strerror(ENOENT)), std::string::npos) << run.err;

    folder.write("tape5", test::TestFolder::readFile(deck("implied_decimals")));
    run = check({});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.substr(run.out.rfind("tape5:")),
              "tape5: Modtran 4 reads 6 cards, through Card 5 (1 warning)\n");
}

TEST(CheckCommandTest, JsonIsOneValidDocumentWhateverTheDeckHolds) {
    test::TestFolder folder;
    std::string bytes = test::TestFolder::readFile(deck("lamber_surfaces"));
    bytes.replace(bytes.find("grass"), 5, "gr\xe4s\x01\"\\");
    const std::string odd = folder.write("odd.tp5", bytes);
    const CommandRun run = check(
        {"--json", deck("user_profile_2c"), odd, deck("count_not_set"), folder.file("missing")});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(test::JsonSyntax::problemIn(run.out), "") << run.out;
    EXPECT_NE(run.out.find("{\"name\": \"WMOLX(15)\", \"type\": \"real\", \"edit\": \"E10.3\", "
                           "\"line\": 10, \"columns\": [11, 20], \"text\": \" 3.000e-05\", "
                           "\"value\": 3e-05}"),
              std::string::npos);
    EXPECT_NE(run.out.find("\"value\": \"gr\\ufffds\\u0001\\\"\\\\\"}"), std::string::npos);
    EXPECT_NE(run.out.find("{\"name\": \"SURFAZ\", \"type\": \"real\", \"edit\": \"*\", \"line\": "
                           "8, \"columns\": [1, 1], \"text\": \"/\", \"value\": null}"),
              std::string::npos);
    EXPECT_NE(run.out.find("{\"severity\": \"error\", \"kind\": \"count-not-set\", \"line\": 8, "
                           "\"columns\": [1, 1], \"card\": \"4B2\", \"alternate\": false, "
                           "\"repeat\": \"surface 1 of 1\", \"field\": \"NWVSRF\""),
              std::string::npos);
    EXPECT_NE(run.out.find("\"readThroughCard5\": true, \"furtherCards\": false, \"cardsRead\": "
                           "11"),
              std::string::npos);
    EXPECT_NE(run.out.find("\"error\": \"Cannot open the deck"), std::string::npos);
    EXPECT_NE(run.out.find("\"exitStatus\": 2"), std::string::npos);
    EXPECT_NE(run.err.find(folder.file("missing")), std::string::npos) << run.err;
}

TEST(CheckCommandTest, UsageErrorsExitWithStatus2) {
    CommandRun run = check({"--verbose"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("unknown option \"--verbose\""), std::string::npos);
    EXPECT_NE(run.err.find("Usage: tarvelin-check"), std::string::npos);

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
    EXPECT_FALSE(pipe.blockedReader());
}

TEST(CheckCommandTest, TheProgramReturnsItsStatusToTheShell) {
    test::TestFolder folder;
    struct Case {
        std::string arguments;
        int status;
    };
    const Case cases[] = {{deck("brdf_surfaces"), 0}, {deck("end_of_file"), 1}, {"--bad", 2}};
    for (const Case& c : cases) {
        const std::string command = std::string(TARVELIN_CHECK_PROGRAM) + " " + c.arguments +
                                    " > " + folder.file("out") + " 2> " + folder.file("err");
        const int result = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(result)) << command;
        EXPECT_EQ(WEXITSTATUS(result), c.status) << command;
    }
    EXPECT_NE(folder.read("err").find("Usage:"), std::string::npos);
}
#endif

}  // namespace
}  // namespace tarvelin
