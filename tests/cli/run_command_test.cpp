// tarvelin-run on decks and sweeps from tarvelin-deck, through the stand-in
// for Modtran, and tarvelin-results --collect on what it ran.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "cli/deck_command.h"
#include "cli/results_command.h"
#include "cli/run_command.h"
#include "core/run/runs_table.h"
#include "core/text/csv_table.h"
#include "tests/common/child_program.h"
#include "tests/common/environment_setting.h"
#include "tests/common/read_only_folder.h"
#include "tests/common/stand_in_decks.h"
#include "tests/common/test_folder.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;
using test::EnvironmentSetting;
using test::TestFolder;

struct Said {
    int status = -1;
    std::string out;
    std::string err;
};

class RunCommandTest : public ::testing::Test {
  protected:
    RunCommandTest() {
        fs::create_directory(folder.path() / "data");
        folder.write("template.tp5", test::standInDeck());
    }
    Said run(std::vector<std::string> arguments, bool withModtran = true) {
        if (withModtran) {
            arguments.insert(arguments.end(),
                             {"--modtran", TARVELIN_STAND_IN, "--data", folder.file("data")});
        }
        std::ostringstream out;
        std::ostringstream err;
        RunCommandContext context;
        context.out = &out;
        context.err = &err;
        const int status = runRunCommand(arguments, context);
        return {status, out.str(), err.str()};
    }
    Said results(const std::vector<std::string>& arguments) {
        std::ostringstream out;
        std::ostringstream err;
        const int status = runResultsCommand(arguments, nullptr, out, err);
        return {status, out.str(), err.str()};
    }
    // A sweep of `count` decks over 2.VIS = 5, 10, ... in decks/.
    void sweep(int count, const std::string& extra = {}) {
        std::ostringstream out;
        std::ostringstream err;
        DeckCommandContext context;
        context.out = &out;
        context.err = &err;
        std::vector<std::string> arguments = {folder.file("template.tp5"),
                                              "--sweep",
                                              "2.VIS=5:" + std::to_string(5 * count) + ":5",
                                              "--out-dir",
                                              folder.file("decks"),
                                              "--quiet"};
        if (!extra.empty()) {
            arguments.push_back(extra);
        }
        ASSERT_EQ(runDeckCommand(arguments, context), deckExitWritten) << err.str();
    }
    std::vector<RunsRow> rows(const std::string& table = "decks/runs/runs.csv") {
        const RunsTable read = readRunsTable(folder.path() / table);
        EXPECT_FALSE(read.problem) << read.problem->text();
        return read.rows;
    }

    TestFolder folder;
};

TEST_F(RunCommandTest, BadUsageAndNoModtranAreRefusedWithWhatIsWrong) {
    const std::string deck = folder.write("one.tp5", test::standInDeck());
    const struct {
        std::vector<std::string> arguments;
        bool withModtran;
        std::string says;
    } cases[] = {
        {{}, true, "name the decks to run, or a manifest with --manifest"},
        {{deck, "--manifest", "m.csv"}, true, "give decks or --manifest, not both"},
        {{deck, "--jobs", "0"}, true, "--jobs \"0\": give a number from 1 to 4096"},
        {{deck, "--shard", "3/2"}, true, "write K/N, the K-th of N parts"},
        {{deck, "--timeout", "soon"}, true, "give whole seconds"},
        {{deck, "--fast"}, true, "unknown option \"--fast\""},
        {{folder.file("missing.tp5")}, true, "no deck \""},
        {{deck},
         false,
         "No Modtran program is set. Give --modtran EXE and --data DIR, or set "
         "TARVELIN_MODTRAN and TARVELIN_MODTRAN_DATA."},
        {{deck, "--modtran", TARVELIN_STAND_IN, "--data", folder.file("nodata")},
         false,
         "nodata\" does not exist."},
    };
    const EnvironmentSetting noModtran("TARVELIN_MODTRAN", "");
    for (const auto& c : cases) {
        const Said said = run(c.arguments, c.withModtran);
        EXPECT_EQ(said.status, runExitTrouble) << said.err;
        EXPECT_NE(said.err.find(c.says), std::string::npos) << said.err;
    }
    EXPECT_FALSE(fs::exists(folder.path() / "runs"));
}

TEST_F(RunCommandTest, ASweepRunsEveryDeckOnceAndAReRunSkipsThoseOkUnlessForced) {
    sweep(6);
    const EnvironmentSetting fail("TARVELIN_STAND_IN", "fail@2.VIS=15");
    Said said = run({"--manifest", folder.file("decks/manifest.csv"), "--jobs", "2"});
    EXPECT_EQ(said.status, runExitSomeFailed) << said.err;
    EXPECT_NE(said.err.find("deck-3.tp5: failed: tape6, line 4: Error in RDBAND"),
              std::string::npos)
        << said.err;
    std::vector<RunsRow> listed = rows();
    ASSERT_EQ(listed.size(), 6u);
    int ok = 0;
    for (const RunsRow& row : listed) {
        ok += row.status == RunStatus::ok ? 1 : 0;
        EXPECT_EQ(row.folder.parent_path(), folder.path() / "decks" / "runs");
        EXPECT_EQ(row.table.empty(), row.status != RunStatus::ok);
    }
    EXPECT_EQ(ok, 5);

    // Again with the fault gone: only the failed deck runs, in a new folder.
    const EnvironmentSetting mended("TARVELIN_STAND_IN", "");
    said = run({"--manifest", folder.file("decks/manifest.csv")});
    EXPECT_EQ(said.status, runExitAllOk) << said.err;
    EXPECT_NE(said.err.find("5 decks already ok"), std::string::npos) << said.err;
    listed = rows();
    ASSERT_EQ(listed.size(), 7u);
    EXPECT_EQ(listed.back().deck.filename(), "deck-3.tp5");
    EXPECT_EQ(listed.back().folder.filename(), "deck-3-2");
    EXPECT_EQ(listed.back().status, RunStatus::ok);

    said = run({"--manifest", folder.file("decks/manifest.csv"), "--force", "--quiet"});
    EXPECT_EQ(said.status, runExitAllOk) << said.err;
    EXPECT_EQ(said.err, "");
    EXPECT_EQ(rows().size(), 13u);
}

TEST_F(RunCommandTest, ShardsRunTheirPartsAndTheirCollectionIsTheWholeRunsCollection) {
    sweep(7);
    for (const char* shard : {"1/3", "2/3", "3/3"}) {
        const Said said = run({"--manifest", folder.file("decks/manifest.csv"), "--shard", shard,
                               "--out-dir", folder.file("parts")});
        EXPECT_EQ(said.status, runExitAllOk) << said.err;
    }
    EXPECT_EQ(rows("parts/runs-1-of-3.csv").size(), 3u);
    EXPECT_EQ(rows("parts/runs-2-of-3.csv").size(), 2u);
    EXPECT_EQ(rows("parts/runs-3-of-3.csv").size(), 2u);
    EXPECT_EQ(run({"--manifest", folder.file("decks/manifest.csv"), "--jobs", "3"}).status,
              runExitAllOk);

    const Said parts = results({"--collect", folder.file("parts/runs-3-of-3.csv"),
                                folder.file("parts/runs-1-of-3.csv"),
                                folder.file("parts/runs-2-of-3.csv"), "-o", "-"});
    const Said whole = results({"--collect", folder.file("decks/runs/runs.csv"), "-o", "-"});
    EXPECT_EQ(parts.status, 0) << parts.err;
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(parts.out, whole.out);
    std::vector<CsvRow> table;
    std::string why;
    ASSERT_TRUE(readCsvTable(whole.out, table, why));
    ASSERT_EQ(table.size(), 1u + 7u * test::standInDeckPoints);
    EXPECT_EQ(table[0][0], "run");
    EXPECT_EQ(table[0][1], "deck");
    EXPECT_EQ(table[0][2], "2.VIS");
    EXPECT_EQ(table[0][3], "FREQ");
    EXPECT_EQ(table[0][4], "TOT_TRANS");
    // In the sweep's order, each run's values beside each of its points.
    EXPECT_EQ(table[1][1], "deck-1.tp5");
    EXPECT_EQ(table[1][2], "5");
    EXPECT_EQ(table[1][3], "4000.00");
    EXPECT_EQ(table[21][3], "4100.00");
    EXPECT_EQ(table[22][0], "2");
    EXPECT_EQ(table[22][2], "10");
    EXPECT_EQ(table.back()[2], "35");
    EXPECT_NE(table[1][4], table[22][4]);  // the visibility shows in the values
}

TEST_F(RunCommandTest, ACollectionLeavesOutRunsNotOkAndWritesNetcdf) {
    sweep(4);
    const EnvironmentSetting fail("TARVELIN_STAND_IN", "fail@2.VIS=10");
    ASSERT_EQ(run({"--manifest", folder.file("decks/manifest.csv")}).status, runExitSomeFailed);
    Said said =
        results({"--collect", folder.file("decks/runs/runs.csv"), "-o", folder.file("sweep.csv")});
    EXPECT_EQ(said.status, 1);
    EXPECT_NE(said.err.find("left out: " + folder.file("decks/deck-2.tp5") + ": failed: "),
              std::string::npos)
        << said.err;
    std::vector<CsvRow> table;
    std::string why;
    ASSERT_TRUE(readCsvTable(folder.read("sweep.csv"), table, why));
    EXPECT_EQ(table.size(), 1u + 3u * test::standInDeckPoints);

    said =
        results({"--collect", folder.file("decks/runs/runs.csv"), "-o", folder.file("sweep.nc")});
    if (said.err.find("built without NetCDF") != std::string::npos) {
        EXPECT_EQ(said.status, 2);
        EXPECT_FALSE(fs::exists(folder.path() / "sweep.nc"));
        GTEST_SKIP() << "this build has no libnetcdf: .nc refused, as it says";
    }
    EXPECT_EQ(said.status, 1) << said.err;
    const std::string dump = folder.file("sweep.cdl");
    if (std::system(("ncdump '" + folder.file("sweep.nc") + "' > '" + dump + "'").c_str()) != 0) {
        GTEST_SKIP() << "ncdump (netcdf-bin) is not installed";
    }
    const std::string cdl = folder.read("sweep.cdl");
    for (const char* part :
         {"run = 3 ;", "frequency = 21 ;", "double frequency(frequency) ;",
          "frequency:units = \"cm-1\" ;", "double card2_VIS(run) ;", "card2_VIS = 5, 15, 20 ;",
          "double TOT_TRANS(run, frequency) ;", "TOT_TRANS:long_name = \"total transmittance\" ;",
          "TOTAL_RAD:units = \"W sr-1 cm-2 / cm-1\" ;", ":Conventions = \"CF-1.8\" ;",
          "deck = \"deck-1.tp5\", \"deck-3.tp5\", \"deck-4.tp5\" ;",
          "frequency = 4000, 4005, 4010,"}) {
        EXPECT_NE(cdl.find(part), std::string::npos) << part << "\n" << cdl.substr(0, 3000);
    }
    // The first value of each run as the CSV gives it.
    const std::string firstTransmittance = "TOT_TRANS =\n  " + table[1][4] + ",";
    EXPECT_NE(cdl.find(firstTransmittance), std::string::npos) << firstTransmittance;
}

TEST_F(RunCommandTest, RunsOfADeckFolderThatCannotBeWrittenAreRefusedAtOnce) {
    fs::create_directory(folder.path() / "locked");
    const std::string deck = folder.write("locked/one.tp5", test::standInDeck());
    const test::ReadOnlyFolder readOnly(folder.path() / "locked");
    if (!readOnly.unavailable().empty()) {
        GTEST_SKIP() << readOnly.unavailable();
    }
    const Said said = run({deck});
    EXPECT_EQ(said.status, runExitTrouble);
    EXPECT_NE(
        said.err.find("cannot make the folder of the runs \"" + folder.file("locked/runs") + "\""),
        std::string::npos)
        << said.err;
}

#ifndef _WIN32
TEST_F(RunCommandTest, CtrlCStopsTheRunningModtransAndLeavesRunsCsvTrue) {
    sweep(5);
    const EnvironmentSetting waitForever("TARVELIN_STAND_IN",
                                         "orphan@2.VIS=15,orphan@2.VIS=20,orphan@2.VIS=25");
    test::ChildProgram child(TARVELIN_RUN_PROGRAM,
                             {"--manifest", folder.file("decks/manifest.csv"), "--jobs", "2",
                              "--modtran", TARVELIN_STAND_IN, "--data", folder.file("data")},
                             folder.path() / "err.txt");
    ASSERT_TRUE(child.started());
    // Decks 1 and 2 end; 3 and 4 wait forever with a process each of their own.
    const fs::path runs = folder.path() / "decks" / "runs";
    const auto waiting = [&] {
        return fs::exists(runs / "deck-3-1" / "orphan.pid") &&
               fs::exists(runs / "deck-4-1" / "orphan.pid") &&
               fs::file_size(runs / "deck-4-1" / "orphan.pid") > 1;
    };
    for (int i = 0; i < 500 && !waiting(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(waiting()) << folder.read("err.txt");
    child.signal(SIGINT);
    const test::ChildProgram::End end = child.wait(std::chrono::seconds(30));
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.status, 130) << folder.read("err.txt");
    EXPECT_NE(folder.read("err.txt").find("stopped by Ctrl+C; the running Modtrans were stopped; 4 "
                                          "runs added to"),
              std::string::npos)
        << folder.read("err.txt");
    const std::vector<RunsRow> listed = rows();
    ASSERT_EQ(listed.size(), 4u);
    int cancelled = 0;
    for (const RunsRow& row : listed) {
        cancelled += row.status == RunStatus::cancelled ? 1 : 0;
    }
    EXPECT_EQ(cancelled, 2);
    EXPECT_FALSE(fs::exists(runs / "deck-5-1"));  // never started
    for (const char* run : {"deck-3-1", "deck-4-1"}) {
        pid_t pid = 0;
        std::ifstream(runs / run / "orphan.pid") >> pid;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text;
        std::getline(stat, text);
        const bool gone = !stat || text.find(") Z") != std::string::npos;
        EXPECT_TRUE(gone) << "what the Modtran of " << run << " started still runs: " << pid;
    }
}
#endif

}  // namespace
}  // namespace tarvelin
