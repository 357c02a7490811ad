// tarvelin-deck as a user runs it: one deck, a sweep, a table, their
// manifest, shards, exit status, bad input, and Ctrl+C on a long run.
#include "cli/deck_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "core/reading/shown_text.h"
#include "tests/common/test_folder.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

std::string deck(const std::string& name) {
    return std::string(TARVELIN_TEST_DECKS) + "/" + name + ".tp5";
}

struct CommandRun {
    int status;
    std::string out;
    std::string err;
};

CommandRun deckCommand(const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    DeckCommandContext context;
    context.out = &out;
    context.err = &err;
    const int status = runDeckCommand(arguments, context);
    return {status, out.str(), err.str()};
}

// The files of a folder, by name, with their bytes.
std::map<std::string, std::string> filesOf(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files[entry.path().filename().string()] = test::TestFolder::readFile(entry.path());
    }
    return files;
}

// `bytes` with its line `number` (from 1) replaced.
std::string withLine(std::string bytes, int number, const std::string& line) {
    std::size_t start = 0;
    for (int i = 1; i < number; ++i) {
        start = bytes.find('\n', start) + 1;
    }
    return bytes.replace(start, bytes.find('\n', start) - start, line);
}

const std::string card4 = "      4000     25000         5        20rw        w4aa";

TEST(DeckCommand, OneDeckGoesToStandardOutputOrItsFile) {
    const std::string brdf = test::TestFolder::readFile(deck("brdf_surfaces"));
    const CommandRun toOut = deckCommand({deck("brdf_surfaces"), "--set", "4.V1=5000"});
    EXPECT_EQ(toOut.status, deckExitWritten) << toOut.err;
    EXPECT_EQ(toOut.out, withLine(brdf, 5, "      5000" + card4.substr(10)));
    EXPECT_EQ(toOut.err, "");

    // The template "-" from standard input.
    std::FILE* input = std::tmpfile();
    ASSERT_NE(input, nullptr);
    std::fwrite(brdf.data(), 1, brdf.size(), input);
    std::rewind(input);
    std::ostringstream out1;
    std::ostringstream err1;
    DeckCommandContext context;
    context.input = input;
    context.out = &out1;
    context.err = &err1;
    EXPECT_EQ(runDeckCommand({"-", "--set", "4.V1=5000", "-o", "-"}, context), deckExitWritten);
    EXPECT_EQ(out1.str(), toOut.out);
    std::fclose(input);

    test::TestFolder folder;
    const std::string out = folder.file("run.tp5");
    EXPECT_EQ(deckCommand({deck("brdf_surfaces"), "--set=4.FWHM=7", "-o", out}).status, 0);
    EXPECT_EQ(folder.read("run.tp5"),
              withLine(brdf, 5, card4.substr(0, 30) + "         7rw        w4aa"));
    const CommandRun again = deckCommand({deck("brdf_surfaces"), "--set", "4.FWHM=8", "-o", out});
    EXPECT_EQ(again.status, deckExitTrouble);
    EXPECT_EQ(again.err, "tarvelin-deck: " + quotedText(out) + " exists: --force replaces it\n");
    EXPECT_EQ(
        deckCommand({deck("brdf_surfaces"), "--set", "4.FWHM=8", "-o", out, "--force"}).status, 0);
    EXPECT_EQ(folder.read("run.tp5"),
              withLine(brdf, 5, card4.substr(0, 30) + "         8rw        w4aa"));
}

TEST(DeckCommand, ADeckModtranWouldStopOnOrMisreadIsReported) {
    // IEMSCT 2 makes Modtran read Cards 3A1 and 3A2, which the template lacks.
    const CommandRun stops = deckCommand({deck("brdf_surfaces"), "--set", "1.IEMSCT=2"});
    EXPECT_EQ(stops.status, deckExitProblems);
    EXPECT_NE(stops.err.find("<stdout>:7:1: error: Card 4, V1"), std::string::npos) << stops.err;
    // A template with warnings only: a problem with --strict alone.
    const CommandRun warned = deckCommand({deck("implied_decimals"), "--set", "5.IRPT=0"});
    EXPECT_EQ(warned.status, deckExitWritten);
    EXPECT_NE(warned.err.find("warning"), std::string::npos);
    EXPECT_EQ(deckCommand({deck("implied_decimals"), "--set", "5.IRPT=0", "--strict"}).status,
              deckExitProblems);
}

TEST(DeckCommand, BadInputIsRefusedWithWhatIsWrong) {
    test::TestFolder folder;
    const std::string brdf = deck("brdf_surfaces");
    const std::string table = folder.write("t.csv", "4.V1,2.VIS\n4000,5\n4000\n");
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
    };
    const Case cases[] = {
        {{brdf}, "set a field with --set, or give --sweep or --table"},
        {{"--set", "4.V1=1"}, "name a template deck"},
        {{brdf, "--bad"}, "unknown option \"--bad\"\nTry tarvelin-deck --help."},
        {{brdf, "--set"}, "--set needs a value"},
        {{brdf, "--set", "4.V1"}, "--set \"4.V1\": write CARD.FIELD=VALUE"},
        {{brdf, "--set", "4.V9=1"},
         "--set 4.V9=1: Card 4 has no field V9; its fields are V1, V2, DV, FWHM, YFLAG, XFLAG, "
         "DLIMIT, FLAGS"},
        {{brdf, "--set", "3A1.IPARM=1"},
         "--set 3A1.IPARM=1: the template has no Card 3A1: Modtran 4 does not read one in it"},
        {{brdf, "--set", "4.V1=1", "--set", "4.v1=2"}, "--set 4.v1=2: 4.V1 is set twice"},
        {{brdf, "--set", "2.VIS=123456789"},
         "--set 2.VIS=123456789: Card 2, VIS (F10.5) at line 3, columns 31-40: \"123456789\" is "
         "written \"123456792.00000\" (15 columns): wider than the field's 10"},
        {{brdf, "--sweep", "4.V1=1000:2000:100"},
         "--sweep writes many decks: name their folder with --out-dir"},
        {{brdf, "--sweep", "4.V1=0:1e10:1e9", "--out-dir", folder.file("d")},
         "--sweep 4.V1=0:1e10:1e9 (value 10000000000): Card 4, V1 (F10.0) at line 5, columns "
         "1-10: \"10000000000\" (11 columns): wider than the field's 10"},
        {{brdf, "--sweep", "4.V1=1:2:0", "--out-dir", folder.file("d")},
         "--sweep 4.V1=1:2:0: \"1:2:0\" has a step of 0"},
        {{brdf, "--sweep", "4.V1=1:2:1", "--out-dir", folder.file("d"), "--shard", "3/2"},
         "--shard \"3/2\": write K/N, the K-th of N parts, 1 <= K <= N"},
        {{brdf, "--sweep", "4.V1=1:2:1", "--out-dir", folder.file("d"), "--name", "{4.V2}"},
         "--name \"{4.V2}\": {4.V2} is neither {n} nor a swept field"},
        {{brdf, "--table", table, "--out-dir", folder.file("d")},
         "--table " + table + ", row 2: 1 values for 2 fields"},
        {{deck("no_such_deck"), "--set", "4.V1=1"},
         "cannot read the template \"" + deck("no_such_deck") + "\": No such file or directory"},
        {{brdf, "--sweep", "4.V1=1:2:1", "--out-dir", table},
         "cannot make the folder " + quotedText(table) + ": a file has its name"},
    };
    for (const Case& c : cases) {
        const CommandRun run = deckCommand(c.arguments);
        EXPECT_EQ(run.status, deckExitTrouble) << c.err;
        EXPECT_EQ(run.err, "tarvelin-deck: " + c.err + "\n");
    }
    EXPECT_FALSE(fs::exists(folder.file("d")));  // nothing written for a refused value
}

TEST(DeckCommand, ASweepWritesEveryCombinationAndItsManifest) {
    test::TestFolder folder;
    const std::string brdf = test::TestFolder::readFile(deck("brdf_surfaces"));
    const CommandRun run = deckCommand({deck("brdf_surfaces"), "--sweep", "4.V1=4000:6000:1000",
                                        "--sweep", "2.VIS=0.1,0.2", "--set", "4.FWHM=7",
                                        "--out-dir", folder.file("out"), "--quiet"});
    EXPECT_EQ(run.status, deckExitWritten) << run.err;
    const auto files = filesOf(folder.path() / "out");
    ASSERT_EQ(files.size(), 7u);
    EXPECT_EQ(files.at("manifest.csv"),
              "file,4.V1,2.VIS,verdict,summary\n"
              "deck-1.tp5,4000,0.1,clean,\"Modtran 4 reads 14 cards, through Card 5\"\n"
              "deck-2.tp5,4000,0.2,clean,\"Modtran 4 reads 14 cards, through Card 5\"\n"
              "deck-3.tp5,5000,0.1,clean,\"Modtran 4 reads 14 cards, through Card 5\"\n"
              "deck-4.tp5,5000,0.2,clean,\"Modtran 4 reads 14 cards, through Card 5\"\n"
              "deck-5.tp5,6000,0.1,clean,\"Modtran 4 reads 14 cards, through Card 5\"\n"
              "deck-6.tp5,6000,0.2,clean,\"Modtran 4 reads 14 cards, through Card 5\"\n");
    const std::string card2 =
        "    2    0    0    0    0    0   0.20000   0.00000   0.00000   0.00000   0.00000";
    EXPECT_EQ(files.at("deck-4.tp5"),
              withLine(withLine(brdf, 3, card2), 5,
                       "      5000     25000         5         7rw        w4aa"));
    // Run again: nothing replaced without --force.
    const CommandRun again = deckCommand(
        {deck("brdf_surfaces"), "--sweep", "4.V1=4000:6000:1000", "--out-dir", folder.file("out")});
    EXPECT_EQ(again.status, deckExitTrouble);
    EXPECT_EQ(filesOf(folder.path() / "out"), files);
}

TEST(DeckCommand, ATableWritesADeckPerRowNamedByItsValues) {
    test::TestFolder folder;
    // The second row names a BRDF model the check does not know.
    const std::string table =
        folder.write("p.csv", "4.V1, 4B1(2).CBRDF\r\n4000,ROSS-LI\r\n\r\n\"5000\",\"a,b\"\r\n");
    const CommandRun run = deckCommand({deck("brdf_surfaces"), "--table", table, "--out-dir",
                                        folder.file("out"), "--name", "v{4.v1}.tp5", "--quiet"});
    EXPECT_EQ(run.status, deckExitProblems) << run.err;
    const auto files = filesOf(folder.path() / "out");
    EXPECT_EQ(files.at("manifest.csv"),
              "file,4.V1,4B1(2).CBRDF,verdict,summary\n"
              "v4000.tp5,4000,ROSS-LI,clean,\"Modtran 4 reads 14 cards, through Card 5\"\n"
              "v5000.tp5,5000,\"a,b\",error,\"checked through line 13 (12 cards); the rest is "
              "not checked: Card 4B3 depends on the BRDF model on line 12, which is not known "
              "here\"\n");
    EXPECT_NE(files.at("v5000.tp5").find("\na,b    \n"), std::string::npos);
}

TEST(DeckCommand, ShardsTogetherAreTheWholeRun) {
    test::TestFolder folder;
    const std::vector<std::string> sweep = {
        deck("brdf_surfaces"), "--sweep", "4.V1=1000:2000:100", "--sweep",
        "3.H1=0:1:0.5",        "--quiet", "--out-dir"};
    std::vector<std::string> whole = sweep;
    whole.push_back(folder.file("whole"));
    ASSERT_EQ(deckCommand(whole).status, 0);
    std::map<std::string, std::string> united;
    std::string manifest = "file,4.V1,3.H1,verdict,summary\n";
    for (int shard = 1; shard <= 4; ++shard) {
        std::vector<std::string> part = sweep;
        part.push_back(folder.file("parts"));
        part.push_back("--shard");
        part.push_back(std::to_string(shard) + "/4");
        ASSERT_EQ(deckCommand(part).status, 0);
        const std::string rows = test::TestFolder::readFile(
            folder.path() / "parts" / ("manifest-" + std::to_string(shard) + "-of-4.csv"));
        manifest += rows.substr(rows.find('\n') + 1);
    }
    for (auto& [name, bytes] : filesOf(folder.path() / "parts")) {
        if (name.rfind("manifest-", 0) != 0) {
            united[name] = bytes;
        }
    }
    united["manifest.csv"] = manifest;
    EXPECT_EQ(united, filesOf(folder.path() / "whole"));
    EXPECT_EQ(united.size(), 34u);
}

#ifndef _WIN32
TEST(DeckCommand, CtrlCLeavesOnlyCompleteDecksAndTheirManifest) {
    test::TestFolder folder;
    const std::string out = folder.file("out");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        freopen("/dev/null", "w", stderr);
        execl(TARVELIN_DECK_PROGRAM, TARVELIN_DECK_PROGRAM, deck("brdf_surfaces").c_str(),
              "--sweep", "4.V1=0:999999:1", "--out-dir", out.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Stop it once it is well under way.
    for (int wait = 0; wait < 600; ++wait) {
        std::error_code ignored;
        if (fs::exists(out, ignored) &&
            std::distance(fs::directory_iterator(out, ignored), fs::directory_iterator()) > 200) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), deckExitInterrupted);

    const std::string brdf = test::TestFolder::readFile(deck("brdf_surfaces"));
    const auto files = filesOf(out);
    std::istringstream manifest(files.at("manifest.csv"));
    std::string row;
    std::getline(manifest, row);
    std::set<std::string> listed;
    while (std::getline(manifest, row)) {
        const std::string name = row.substr(0, row.find(','));
        listed.insert(name);
        ASSERT_TRUE(files.count(name)) << name;
        EXPECT_EQ(files.at(name).size(), brdf.size()) << name;  // whole, not cut short
    }
    EXPECT_GT(listed.size(), 200u);
    EXPECT_LT(listed.size(), 1000000u);
    EXPECT_EQ(listed.size() + 1, files.size());  // no deck unlisted, no temporary file left
}
#endif

}  // namespace
}  // namespace tarvelin
