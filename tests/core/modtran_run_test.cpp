// Running Modtran (its stand-in) on a deck: the setup's checks, the run
// folder, the verdict from what the run wrote, timeouts, cancelling with
// what the program started, and runs.csv.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "core/run/modtran_run.h"
#include "core/run/run_folder.h"
#include "core/run/runs_table.h"
#include "tests/common/environment_setting.h"
#include "tests/common/read_only_folder.h"
#include "tests/common/stand_in_decks.h"
#include "tests/common/test_folder.h"

#ifndef _WIN32
#include <signal.h>
#endif

namespace tarvelin {
namespace {

namespace fs = std::filesystem;
using test::EnvironmentSetting;
using test::TestFolder;
using namespace std::chrono_literals;

// Each test gets a new TestFolder holding an empty data folder and deck.tp5, and a setup of the
// TARVELIN_STAND_IN program with that data folder. Tests that change the program's behaviour set
// the TARVELIN_STAND_IN environment variable for their own scope.
class ModtranRunTest : public ::testing::Test {
  protected:
    ModtranRunTest() {
        fs::create_directory(folder.path() / "data");
        setup = {TARVELIN_STAND_IN, folder.path() / "data"};
        deck = folder.write("deck.tp5", test::standInDeck());
    }
    // When start returns false the run never began and outcome already holds the failure.
    // Otherwise poll is called in 50 ms steps; the loop has no bound of its own, so only poll
    // returning true ends it.
    RunOutcome runToTheEnd(ModtranRun& run) {
        if (run.start()) {
            while (!run.poll(50ms)) {
            }
        }
        return run.outcome();
    }
    // Every run's folder is made under runs in the test folder.
    RunOutcome runDeck(const fs::path& which, std::chrono::seconds timeout = 0s) {
        ModtranRun run(setup, which, folder.path() / "runs", timeout);
        return runToTheEnd(run);
    }

    TestFolder folder;
    ModtranSetup setup;
    fs::path deck;
};

// Each case matches part of the message. The closing quote after a name shows the file is quoted
// in full, so "missing\"" matches only a path that ends in missing.
TEST_F(ModtranRunTest, EachSetupProblemIsNamedWithItsFile) {
    const fs::path notExecutable = folder.write("modtran.sh", "#!/bin/sh\n");
    const fs::path dataFile = folder.write("data.txt", "");
    struct Case {
        ModtranSetup setup;
        std::string says;
    };
    std::vector<Case> cases = {
        {{"", setup.data}, "No Modtran program is set."},
        {{folder.path() / "missing", setup.data}, "missing\" does not exist."},
        {{folder.path() / "data", setup.data}, "data\" is a folder, not a program."},
        {{setup.executable, ""}, "No DATA folder is set"},
        {{setup.executable, folder.path() / "nodata"}, "nodata\" does not exist."},
        {{setup.executable, dataFile}, "data.txt\" is not a folder."},
    };
#ifndef _WIN32
    // The case of a file that may not be run is added only off Windows.
    cases.push_back({{notExecutable, setup.data}, "modtran.sh\" may not be run"});
#endif
    for (const Case& c : cases) {
        const auto problem = modtranSetupProblem(c.setup);
        ASSERT_TRUE(problem) << c.says;
        EXPECT_NE(problem->find(c.says), std::string::npos) << *problem;
    }
    // The fixture's setup has no problem, so each case fails only for the one field it changes.
    EXPECT_FALSE(modtranSetupProblem(setup));
}

// The existing deck-2 makes the numbering skip a taken name: three runs of deck.tp5 get deck-1,
// deck-3 and deck-4. Each folder holds the deck as tape5 and a DATA entry, linked or a folder,
// that resolves to the setup's data folder.
TEST_F(ModtranRunTest, EachRunHasAFolderOfItsOwnWithTheDeckAndDataLinked) {
    fs::create_directories(folder.path() / "runs" / "deck-2");  // made by someone else
    std::vector<fs::path> made;
    for (int i = 0; i < 3; ++i) {
        auto folderMade = makeRunFolder(deck, setup.data, folder.path() / "runs");
        ASSERT_TRUE(std::holds_alternative<fs::path>(folderMade));
        made.push_back(std::get<fs::path>(folderMade));
    }
    EXPECT_EQ(made[0].filename(), "deck-1");
    EXPECT_EQ(made[1].filename(), "deck-3");
    EXPECT_EQ(made[2].filename(), "deck-4");
    for (const fs::path& run : made) {
        EXPECT_EQ(TestFolder::readFile(run / "tape5"), test::standInDeck());
        EXPECT_TRUE(fs::is_symlink(run / "DATA") || fs::is_directory(run / "DATA"));
        EXPECT_TRUE(fs::equivalent(run / "DATA", setup.data));
    }
}

// A run is ok with tape7 of its folder as its table. The deck built with 5.0 must give a tape7
// whose text differs, so the table depends on the deck.
TEST_F(ModtranRunTest, ARunSucceedsWithItsTableAndDecksGiveTheirOwnValues) {
    const RunOutcome clear = runDeck(deck);
    ASSERT_EQ(clear.status, RunStatus::ok) << clear.firstError;
    EXPECT_EQ(clear.table, clear.folder / "tape7");
    EXPECT_EQ(clear.summary, "1 block, 21 points, closed by -9999.");
    EXPECT_TRUE(clear.firstError.empty());
    const fs::path hazy = folder.write("hazy.tp5", test::standInDeck(5.0));
    const RunOutcome other = runDeck(hazy);
    ASSERT_EQ(other.status, RunStatus::ok) << other.firstError;
    EXPECT_NE(TestFolder::readFile(clear.table), TestFolder::readFile(other.table));
}

// In the "fail" mode the program writes its errors but ends with status zero; the run still fails.
// errorLines gathers each error line with its file and line number, from tape6 and from standard
// output, and the folder stays for inspection.
TEST_F(ModtranRunTest, AFailureModtranReportsWithStatusZeroFailsTheRunAndKeepsItsFolder) {
    const EnvironmentSetting fail("TARVELIN_STAND_IN", "fail");
    const RunOutcome outcome = runDeck(deck);
    EXPECT_EQ(outcome.status, RunStatus::failed);
    EXPECT_EQ(outcome.firstError,
              "tape6, line 4: Error in RDBAND: the band model file cannot be read");
    ASSERT_EQ(outcome.errorLines.size(), 4u);
    EXPECT_EQ(outcome.errorLines[1], "tape6, line 5: DATA/B2001_01.BIN does not exist.");
    EXPECT_EQ(outcome.errorLines[3], "standard output, line 2: DATA/B2001_01.BIN does not exist.");
    EXPECT_TRUE(fs::exists(outcome.folder / "tape6"));
}

// Replacing "23.00000" with "23.0x000" puts a letter in a numeric field the program reads from the
// deck.
TEST_F(ModtranRunTest, ADeckModtranCannotReadFailsWithTheReadersWords) {
    std::string text = test::standInDeck();
    text.replace(text.find("23.00000"), 8, "23.0x000");
    const RunOutcome outcome = runDeck(folder.write("bad.tp5", text));
    EXPECT_EQ(outcome.status, RunStatus::failed);
    EXPECT_NE(outcome.firstError.find("Error in reading the deck"), std::string::npos)
        << outcome.firstError;
}

// Removing the data folder makes the run fail before any folder is made, so outcome.folder is
// empty and runs does not exist.
TEST_F(ModtranRunTest, AMissingDataFolderStopsTheRunBeforeAnyFolderIsMade) {
    fs::remove(setup.data);
    const RunOutcome outcome = runDeck(deck);
    EXPECT_EQ(outcome.status, RunStatus::failed);
    EXPECT_NE(outcome.firstError.find("The DATA folder"), std::string::npos);
    EXPECT_NE(outcome.firstError.find("does not exist."), std::string::npos);
    EXPECT_TRUE(outcome.folder.empty());
    EXPECT_FALSE(fs::exists(folder.path() / "runs"));
}

// SIGABRT's number comes from <signal.h>, which is included only off Windows, so the message is
// checked only there.
TEST_F(ModtranRunTest, ACrashFailsTheRunWhateverItWrote) {
    const EnvironmentSetting crash("TARVELIN_STAND_IN", "crash");
    const RunOutcome outcome = runDeck(deck);
    EXPECT_EQ(outcome.status, RunStatus::failed);
#ifndef _WIN32
    EXPECT_NE(outcome.firstError.find("Modtran was killed by signal " + std::to_string(SIGABRT)),
              std::string::npos)
        << outcome.firstError;
#endif
}

// An exit status of 3 fails the run even though its files are complete.
TEST_F(ModtranRunTest, AStatusOtherThanZeroFailsARunThatWroteEverything) {
    const EnvironmentSetting exit("TARVELIN_STAND_IN", "exit:3");
    const RunOutcome outcome = runDeck(deck);
    EXPECT_EQ(outcome.status, RunStatus::failed);
    EXPECT_EQ(outcome.firstError, "Modtran ended with exit status 3");
}

// The 1 s limit must be reached before the run is stopped, and stopping must end it well inside 10
// s.
TEST_F(ModtranRunTest, ARunPastItsTimeoutIsStopped) {
    const EnvironmentSetting hang("TARVELIN_STAND_IN", "hang");
    const auto start = std::chrono::steady_clock::now();
    const RunOutcome outcome = runDeck(deck, 1s);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(outcome.status, RunStatus::timedOut);
    EXPECT_EQ(outcome.firstError, "stopped at its time limit of 1 s");
    EXPECT_GE(took, 1s);
    EXPECT_LT(took, 10s);
}

// The "slow" mode applies only to the decks it selects. The default deck is polled up to 100
// times, about 5 s, until its activity names CALCULATING, and rfind at position 0 checks that the
// text starts with "CALCULATING FREQUENCY ". The deck built with 10.0 is not selected and must
// finish within 1 s.
TEST_F(ModtranRunTest, ASlowRunSaysWhatItDoesAndOnlyTheSelectedDecksAreSlow) {
    const EnvironmentSetting slow("TARVELIN_STAND_IN", "slow:100@2.VIS=23");
    ModtranRun run(setup, deck, folder.path() / "runs");
    ASSERT_TRUE(run.start());
    std::string activity;
    for (int i = 0; i < 100 && activity.find("CALCULATING") == std::string::npos; ++i) {
        run.poll(50ms);
        activity = run.activity();
    }
    EXPECT_EQ(activity.rfind("CALCULATING FREQUENCY ", 0), 0u) << activity;
    run.cancel();
    EXPECT_EQ(run.outcome().status, RunStatus::cancelled);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(runDeck(folder.write("other.tp5", test::standInDeck(10.0))).status, RunStatus::ok);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

#ifndef _WIN32
// The state letter is two characters past the last ')' because the command name in parentheses may
// itself hold ')' or spaces. If the stat file cannot be read, stat is false and the process counts
// as not alive.
bool alive(pid_t pid) {
    // A process that ended but was not reaped (no init to reap it in some
    // containers) is a zombie: not running.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const std::size_t state = text.rfind(')');
    return stat && state != std::string::npos && text.size() > state + 2 && text[state + 2] != 'Z';
}

// In the "orphan" mode the program starts another process and writes its pid to orphan.pid. The
// wait, up to 200 × 25 ms = 5 s, lasts until the file holds at least 2 bytes, and file_size takes
// an error_code so that a file not yet there does not throw. After cancel, the started process has
// up to 100 × 20 ms = 2 s to end.
TEST_F(ModtranRunTest, CancelStopsModtranAndWhatItStarted) {
    const EnvironmentSetting orphan("TARVELIN_STAND_IN", "orphan");
    ModtranRun run(setup, deck, folder.path() / "runs");
    ASSERT_TRUE(run.start());
    const fs::path pidFile = run.folder() / "orphan.pid";
    std::error_code notYet;
    for (int i = 0; i < 200 && (!fs::exists(pidFile) || fs::file_size(pidFile, notYet) < 2); ++i) {
        std::this_thread::sleep_for(25ms);
    }
    pid_t started = 0;
    std::ifstream(pidFile) >> started;
    ASSERT_GT(started, 0);
    ASSERT_TRUE(alive(started));
    run.cancel();
    EXPECT_EQ(run.outcome().status, RunStatus::cancelled);
    for (int i = 0; i < 100 && alive(started); ++i) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_FALSE(alive(started)) << "what Modtran started still runs: " << started;
}
#endif

// ReadOnlyFolder makes locked read-only for its lifetime and reports why when it cannot, in which
// case the test is skipped. defaultRunsFolder of the locked deck is locked/runs, which cannot be
// made, so start returns false and the message names that path. The same deck run with its runs in
// the test folder is ok.
TEST_F(ModtranRunTest, AFolderThatCannotBeWrittenStopsTheRunWithItsName) {
    const fs::path locked = folder.path() / "locked";
    fs::create_directory(locked);
    const fs::path lockedDeck = locked / "deck.tp5";
    std::ofstream(lockedDeck) << test::standInDeck();
    const test::ReadOnlyFolder readOnly(locked);
    if (!readOnly.unavailable().empty()) {
        GTEST_SKIP() << readOnly.unavailable();
    }
    const RunOutcome outcome = runDeck(lockedDeck);  // runs/ beside the deck
    ModtranRun beside(setup, lockedDeck, defaultRunsFolder(lockedDeck));
    EXPECT_FALSE(beside.start());
    EXPECT_EQ(beside.outcome().status, RunStatus::failed);
    EXPECT_NE(beside.outcome().firstError.find("Cannot make the folder of the runs"),
              std::string::npos)
        << beside.outcome().firstError;
    EXPECT_NE(beside.outcome().firstError.find((locked / "runs").string()), std::string::npos);
    EXPECT_EQ(outcome.status, RunStatus::ok);  // elsewhere it runs
}

// Paths are written relative to the table's folder: deck.tp5, beside runs, becomes ../deck.tp5,
// and the run folder becomes deck-1. A field with a comma or quote is quoted with its quotes
// doubled, seconds take 3 decimals (1.25 as 1.250), and a run without a table leaves that field
// empty. The second writer's row follows the first, with the header written once.
TEST_F(ModtranRunTest, RunsTableRowsReadBackWithTheirPathsBesideTheTable) {
    const fs::path tablePath = folder.path() / "runs" / "runs.csv";
    fs::create_directories(tablePath.parent_path());
    RunOutcome ok;
    ok.status = RunStatus::ok;
    ok.folder = folder.path() / "runs" / "deck-1";
    ok.table = ok.folder / "tape7";
    ok.seconds = 1.25;
    RunOutcome failed;
    failed.status = RunStatus::timedOut;
    failed.folder = folder.path() / "runs" / "deck, \"2\"-1";
    failed.firstError = "stopped, at \"last\"";
    {
        RunsTableWriter writer;
        ASSERT_EQ(writer.open(tablePath), 0);
        ASSERT_EQ(writer.append(deck, ok), 0);
    }
    {
        RunsTableWriter writer;  // a second run appends
        ASSERT_EQ(writer.open(tablePath), 0);
        ASSERT_EQ(writer.append(folder.path() / "deck, \"2\".tp5", failed), 0);
    }
    EXPECT_EQ(
        TestFolder::readFile(tablePath),
        test::nativeLineEnds(std::string(runsTableHeader) +
                             "\n../deck.tp5,deck-1,ok,1.250,deck-1/tape7,\n"
                             "\"../deck, \"\"2\"\".tp5\",\"deck, \"\"2\"\"-1\",timed out,0.000,,"
                             "\"stopped, at \"\"last\"\"\"\n"));
    // Reading resolves the relative paths back against the table's folder, so the deck compares
    // equal to its lexically normal form and the table to the path written.
    const RunsTable table = readRunsTable(tablePath);
    ASSERT_FALSE(table.problem);
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(table.rows[0].deck, deck.lexically_normal());
    EXPECT_EQ(table.rows[0].table, ok.table);
    EXPECT_DOUBLE_EQ(table.rows[0].seconds, 1.25);
    EXPECT_EQ(table.rows[1].status, RunStatus::timedOut);
    EXPECT_EQ(table.rows[1].firstError, failed.firstError);

    // A CSV whose header is not runsTableHeader is refused with a problem rather than read as
    // rows.
    folder.write("other.csv", "file,2.VIS\ndeck-1.tp5,5\n");
    const RunsTable other = readRunsTable(folder.path() / "other.csv");
    ASSERT_TRUE(other.problem);
    EXPECT_NE(other.problem->text().find("it is not a table of runs"), std::string::npos);
}

}  // namespace
}  // namespace tarvelin
