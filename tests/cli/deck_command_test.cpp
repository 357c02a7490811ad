// tarvelin-deck as a user runs it: one deck, a sweep, a table, their
// manifest, shards, exit status, bad input, and Ctrl+C on a long run.
#include "cli/deck_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "core/reading/shown_text.h"
#include "tests/common/child_program.h"
#include "tests/common/file_size_limit.h"
#include "tests/common/test_folder.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

// Full path of a test deck: the compiled-in TARVELIN_TEST_DECKS folder, the name, and ".tp5".
std::string deck(const std::string& name) {
    return std::string(TARVELIN_TEST_DECKS) + "/" + name + ".tp5";
}

struct CommandRun {
    int status;
    std::string out;
    std::string err;
};

// The command run in this process; `input`, when there is one, is what
// standard input holds.
CommandRun deckCommand(const std::vector<std::string>& arguments, const std::string& input = {}) {
    // The command runs in this process, with out and err captured in string streams.
    std::ostringstream out;
    std::ostringstream err;
    DeckCommandContext context;
    context.out = &out;
    context.err = &err;
    // A non-empty input is copied into a tmpfile and rewound, so the command reads it from the
    // first byte as standard input. An empty input leaves context.input as DeckCommandContext sets
    // it.
    if (!input.empty()) {
        context.input = std::tmpfile();
        EXPECT_NE(context.input, nullptr);
        if (context.input) {
            std::fwrite(input.data(), 1, input.size(), context.input);
            std::rewind(context.input);
        }
    }
    const int status = runDeckCommand(arguments, context);
    // Closed only when this function opened it, and only when tmpfile succeeded.
    if (!input.empty() && context.input) {
        std::fclose(context.input);
    }
    return {status, out.str(), err.str()};
}

// The files of a folder, by name, with their bytes.
std::map<std::string, std::string> filesOf(const fs::path& folder) {
    // Keyed by file name, so the map is sorted by name and two folders can be compared whole with
    // ==.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files[entry.path().filename().string()] = test::TestFolder::readFile(entry.path());
    }
    return files;
}

// `bytes` with its line `number` (from 1) replaced.
std::string withLine(std::string bytes, int number, const std::string& line) {
    // Skips number - 1 newlines to reach the line's start; for number 5, four newlines are
    // skipped. The line ends at the next newline, so the target line must be followed by one.
    std::size_t start = 0;
    for (int i = 1; i < number; ++i) {
        start = bytes.find('\n', start) + 1;
    }
    return bytes.replace(start, bytes.find('\n', start) - start, line);
}

// Card 4 of brdf_surfaces. Columns 1-10 hold V1 and 31-40 hold FWHM, so tests join a new 10-column
// value with substr(10) or substr(0, 30) to build the expected line.
const std::string card4 = "      4000     25000         5        20rw        w4aa";

// Without -o the deck goes to standard output. With -o it goes to that file, and an existing file
// is replaced only with --force.
TEST(DeckCommand, OneDeckGoesToStandardOutputOrItsFile) {
    const std::string brdf = test::TestFolder::readFile(deck("brdf_surfaces"));
    const CommandRun toOut = deckCommand({deck("brdf_surfaces"), "--set", "4.V1=5000"});
    EXPECT_EQ(toOut.status, deckExitWritten) << toOut.err;
    EXPECT_EQ(toOut.out, withLine(brdf, 5, "      5000" + card4.substr(10)));
    EXPECT_EQ(toOut.err, "");

    // The template "-" from standard input.
    const CommandRun fromIn = deckCommand({"-", "--set", "4.V1=5000", "-o", "-"}, brdf);
    EXPECT_EQ(fromIn.status, deckExitWritten) << fromIn.err;
    // "-" as the template reads the deck from standard input, and "-o -" names standard output
    // explicitly, so the bytes match the run above.
    EXPECT_EQ(fromIn.out, toOut.out);

    test::TestFolder folder;
    const std::string out = folder.file("run.tp5");
    EXPECT_EQ(deckCommand({deck("brdf_surfaces"), "--set=4.FWHM=7", "-o", out}).status, 0);
    EXPECT_EQ(folder.read("run.tp5"),
              withLine(brdf, 5, card4.substr(0, 30) + "         7rw        w4aa"));
    const CommandRun again = deckCommand({deck("brdf_surfaces"), "--set", "4.FWHM=8", "-o", out});
    // Without --force the existing file is refused and keeps FWHM 7, as the later read after
    // --force shows only 8 replacing it.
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
    // A written deck that the check finds faulty gives deckExitProblems. The problems are reported
    // under the name <stdout>, where the deck went.
    EXPECT_EQ(stops.status, deckExitProblems);
    EXPECT_NE(stops.err.find("<stdout>:7:1: error: Card 4, V1"), std::string::npos) << stops.err;
    // A template with warnings only: a problem with --strict alone.
    const CommandRun warned = deckCommand({deck("implied_decimals"), "--set", "5.IRPT=0"});
    // Warnings alone still give deckExitWritten. --strict turns them into deckExitProblems.
    EXPECT_EQ(warned.status, deckExitWritten);
    EXPECT_NE(warned.err.find("warning"), std::string::npos);
    EXPECT_EQ(deckCommand({deck("implied_decimals"), "--set", "5.IRPT=0", "--strict"}).status,
              deckExitProblems);
}

// Every case is refused with deckExitTrouble and a single err line. Only plain usage errors add
// the hint to try --help.
TEST(DeckCommand, BadInputIsRefusedWithWhatIsWrong) {
    test::TestFolder folder;
    const std::string brdf = deck("brdf_surfaces");
    // Row 2 of this table has one value for two columns.
    const std::string table = folder.write("t.csv", "4.V1,2.VIS\n4000,5\n4000\n");
    // A quoted value spanning two lines, so the CSV value itself holds a line break.
    const std::string lineBreak = folder.write("b.csv", "4.V1,1A.H2OSTR\n4000,\"1\n2\"\n");
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
    };
    const std::string help = "\nTry tarvelin-deck --help.";  // after a usage error alone
    // The widths come from each field's edit descriptor. For example, 123456789 under F10.5 needs
    // 15 columns, and 0.1 under F10.0 is written 0, a different number.
    const Case cases[] = {
        {{brdf}, "set a field with --set, or give --sweep or --table" + help},
        {{"--set", "4.V1=1"}, "name a template deck" + help},
        {{brdf, "--bad"}, "unknown option \"--bad\"" + help},
        {{brdf, "--set"}, "--set needs a value" + help},
        {{brdf, "--set", "4.V1"}, "--set \"4.V1\": write CARD.FIELD=VALUE" + help},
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
         "--sweep writes many decks: name their folder with --out-dir" + help},
        {{brdf, "--sweep", "4.V1=0:1e10:1e9", "--out-dir", folder.file("d")},
         "--sweep 4.V1=0:1e10:1e9 (value 10000000000): Card 4, V1 (F10.0) at line 5, columns "
         "1-10: \"10000000000\" (11 columns): wider than the field's 10"},
        {{brdf, "--sweep", "4.V1=1:2:0", "--out-dir", folder.file("d")},
         "--sweep 4.V1=1:2:0: \"1:2:0\" has a step of 0"},
        {{brdf, "--sweep", "4.V1=1:2:1", "--out-dir", folder.file("d"), "--shard", "3/2"},
         "--shard \"3/2\": write K/N, the K-th of N parts, 1 <= K <= N" + help},
        {{brdf, "--sweep", "4.V1=1:2:1", "--out-dir", folder.file("d"), "--name", "{4.V2}"},
         "--name \"{4.V2}\": {4.V2} is neither {n} nor a swept field"},
        {{brdf, "--table", table, "--out-dir", folder.file("d")},
         "--table " + table + ", row 2: 1 values for 2 fields"},
        {{deck("no_such_deck"), "--set", "4.V1=1"},
         "cannot read the template \"" + deck("no_such_deck") + "\": No such file or directory"},
        {{brdf, "--sweep", "4.V1=1:2:1", "--out-dir", table},
         "cannot make the folder " + quotedText(table) + ": a file has its name"},
        // A name refused before the folder or the manifest is made.
        {{brdf, "--sweep", "4.V1=1:2:1", "--out-dir", folder.file("d"), "--name", "sub/{n}.tp5"},
         "--name \"sub/{n}.tp5\": deck 1 would be named \"sub/1.tp5\", which is not a file's "
         "name in the folder"},
        // Names that {n} does not tell apart are compared up to ten million.
        {{brdf, "--sweep", "4.V1=0:99999:1", "--sweep", "3.H1=0:100:1", "--out-dir",
          folder.file("d"), "--name", "{3.H1}-{4.V1}.tp5"},
         "--name \"{3.H1}-{4.V1}.tp5\": the names of more than 10000000 decks are not compared: "
         "give it {n} with only fixed text before it or after it, as deck-{n}.tp5"},
        // A file's name holding "option" is no usage error.
        {{brdf, "--table", folder.file("options.csv"), "--out-dir", folder.file("d")},
         "cannot read the table " + quotedText(folder.file("options.csv")) +
             ": No such file or directory"},
        // A value the field would hold as another number.
        {{brdf, "--sweep", "4.DV=0.1:1:0.1", "--out-dir", folder.file("d")},
         "--sweep 4.DV=0.1:1:0.1 (value 0.1): Card 4, DV (F10.0) at line 5, columns 21-30: "
         "\"0.1\" is written \"0\", which Modtran 4 reads as 0"},
        {{deck("user_profile_2c"), "--set", "2C1(1).P=1013.25"},
         "--set 2C1(1).P=1013.25: Card 2C1 (level 1 of 1), P (E10.3) at line 5, columns 11-20: "
         "\"1013.25\" is written \"1.01e+003\", which Modtran 4 reads as 1010"},
        // A line break would split the card.
        {{brdf, "--table", lineBreak, "--out-dir", folder.file("d")},
         "--table " + lineBreak +
             ", row 1: Card 1A, H2OSTR (A10) at line 2, columns 21-30: \"1\\x0A2\" holds a "
             "control character, which no line of a deck can"},
    };
    for (const Case& c : cases) {
        const CommandRun run = deckCommand(c.arguments);
        EXPECT_EQ(run.status, deckExitTrouble) << c.err;
        EXPECT_EQ(run.err, "tarvelin-deck: " + c.err + "\n");
    }
    // No case got far enough to make the out-dir, including the cases that name d as their folder.
    EXPECT_FALSE(fs::exists(folder.file("d")));  // nothing written for a refused value
}

#ifndef _WIN32
// The reason printed is the system's own, taken from a real mkdir in sysfs just before. If mkdir
// succeeds here, the premise fails and the test is skipped.
TEST(DeckCommand, AFolderThatCannotBeMadeIsRefusedWithTheSystemsReason) {
    // sysfs takes no new folder from anyone, root included.
    const std::string folder = "/sys/tarvelin-deck-test";
    // errno is cleared so that the reason read after a failed mkdir is mkdir's own.
    errno = 0;
    if (::mkdir(folder.c_str(), 0700) == 0) {
        ::rmdir(folder.c_str());
        GTEST_SKIP() << folder << " could be made here";
    }
    const std::string reason = std::strerror(errno);
    const CommandRun run =
        deckCommand({deck("brdf_surfaces"), "--sweep", "4.V1=1:2:1", "--out-dir", folder});
    EXPECT_EQ(run.status, deckExitTrouble);
    EXPECT_EQ(run.err,
              "tarvelin-deck: cannot make the folder " + quotedText(folder) + ": " + reason + "\n");
}

// -o never writes over a FIFO or a folder, with --force or without it. A sweep checks every deck's
// target before it makes anything.
TEST(DeckCommand, OneDeckIsNeverWrittenOverWhatIsNotAFile) {
    test::TestFolder folder;
    const std::string brdf = deck("brdf_surfaces");
    const std::string pipe = folder.file("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directory(folder.path() / "sub");
    const std::pair<std::string, std::string> cases[] = {
        {pipe, "it is a named pipe, not a regular file"},
        {folder.file("sub"), "it is a folder"},
    };
    for (const auto& [target, why] : cases) {
        // The refusal must be the same with or without --force, since --force only replaces
        // regular files.
        for (const char* force : {"--quiet", "--force"}) {
            const CommandRun run = deckCommand({brdf, "--set", "4.V1=5000", "-o", target, force});
            EXPECT_EQ(run.status, deckExitTrouble);
            EXPECT_EQ(run.err,
                      "tarvelin-deck: cannot write " + quotedText(target) + ": " + why + "\n");
        }
    }
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_TRUE(fs::is_empty(folder.path() / "sub"));
    // Nor are the decks of a run, before anything is made.
    const std::string taken = folder.file("sub/deck-2.tp5");
    ASSERT_EQ(::mkfifo(taken.c_str(), 0600), 0);
    const CommandRun many =
        deckCommand({brdf, "--sweep", "4.V1=1,2", "--out-dir", folder.file("sub"), "--force"});
    EXPECT_EQ(many.err, "tarvelin-deck: cannot write " + quotedText(taken) +
                            ": it is a named pipe, not a regular file\n");
    // The FIFO is the only entry left in sub.
    EXPECT_EQ(
        std::distance(fs::directory_iterator(folder.path() / "sub"), fs::directory_iterator()),
        1);  // no manifest
    EXPECT_TRUE(fs::is_fifo(taken));

    // Standard output and error by their names, and a descriptor left open.
    const std::string bytes = deckCommand({brdf, "--set", "4.V1=5000"}).out;
    const CommandRun toOut = deckCommand({brdf, "--set", "4.V1=5000", "-o", "/dev/stdout"});
    EXPECT_EQ(toOut.status, deckExitWritten) << toOut.err;
    EXPECT_EQ(toOut.out, bytes);
    const CommandRun toErr = deckCommand({brdf, "--set", "4.V1=5000", "-o", "/dev/stderr"});
    EXPECT_EQ(toErr.status, deckExitWritten) << toErr.err;
    EXPECT_EQ(toErr.err, bytes);
    EXPECT_EQ(toErr.out, "");
    const std::string file = folder.file("open");
    // The descriptor stays open while the command runs and is closed only after it returns. The
    // deck must then be in the file it refers to.
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(descriptor, 0);
    const CommandRun toDescriptor =
        deckCommand({brdf, "--set", "4.V1=5000", "-o", "/dev/fd/" + std::to_string(descriptor)});
    ::close(descriptor);
    EXPECT_EQ(toDescriptor.status, deckExitWritten) << toDescriptor.err;
    EXPECT_EQ(folder.read("open"), bytes);
}
#endif

// Name clashes are found before anything is made, even with --force: two decks with one name, or a
// deck named like a manifest or a shard's manifest.
TEST(DeckCommand, DecksOfOneRunNeverShareANameNorAManifests) {
    test::TestFolder folder;
    const std::string out = folder.file("out");
    struct Case {
        std::vector<std::string> more;
        std::string err;
    };
    // The sweeps VIS=5,10 and H1=1,2 give four decks, the last sweep varying fastest. Decks 1 and
    // 2 share VIS 5 and differ only in H1, so "vis{2.VIS}" names both vis5.tp5.
    const std::string twice =
        "--name \"vis{2.VIS}.tp5\": decks 1 and 2 would both be named \"vis5.tp5\" (name them by "
        "{n} or by the fields that tell them apart)";
    // Shard 2/2 of the four decks holds decks 3 and 4. Deck 3's name MANIFEST-3-of-2.csv is
    // refused as a manifest's name although it is in capitals.
    const Case cases[] = {
        {{"--name", "vis{2.VIS}.tp5"}, twice},
        {{"--name", "vis{2.VIS}.tp5", "--force"}, twice},
        {{"--name", "manifest.csv", "--force"},
         "--name \"manifest.csv\": deck 1 would be named \"manifest.csv\", a manifest's name"},
        {{"--name", "MANIFEST-{n}-of-2.csv", "--shard", "2/2"},
         "--name \"MANIFEST-{n}-of-2.csv\": deck 3 would be named \"MANIFEST-3-of-2.csv\", a "
         "manifest's name"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {
            deck("brdf_surfaces"), "--sweep", "2.VIS=5,10", "--sweep", "3.H1=1,2",
            "--out-dir",           out};
        arguments.insert(arguments.end(), c.more.begin(), c.more.end());
        const CommandRun run = deckCommand(arguments);
        EXPECT_EQ(run.status, deckExitTrouble) << c.err;
        EXPECT_EQ(run.err, "tarvelin-deck: " + c.err + "\n");
        EXPECT_FALSE(fs::exists(out));  // nothing made
    }
}

// "--table -" reads the table from standard input: two rows give two decks, and with the manifest
// that makes three files. The template and the table cannot both take standard input.
TEST(DeckCommand, ATableComesFromStandardInput) {
    test::TestFolder folder;
    const std::string table = "4.V1\n5000\n6000\n";
    const CommandRun run = deckCommand(
        {deck("brdf_surfaces"), "--table", "-", "--out-dir", folder.file("out"), "--quiet"}, table);
    EXPECT_EQ(run.status, deckExitWritten) << run.err;
    EXPECT_EQ(filesOf(folder.path() / "out").size(), 3u);
    const CommandRun both =
        deckCommand({"-", "--table", "-", "--out-dir", folder.file("both")}, table);
    EXPECT_EQ(both.status, deckExitTrouble);
    EXPECT_EQ(both.err,
              "tarvelin-deck: the template and the table cannot both come from standard input\n"
              "Try tarvelin-deck --help.\n");
}

// Two sweeps give every combination: 3 values of V1 times 2 of VIS is 6 decks, plus manifest.csv,
// 7 files. The last sweep varies fastest, so deck-4 is V1 5000 with VIS 0.2. --set applies to all
// of them.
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
    // Card 2 with VIS 0.2 written F10.5 as 0.20000 in columns 31-40.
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

// One deck per non-blank row of a CRLF table. The header's names are trimmed, and they are matched
// regardless of case, as in {4.v1}. Quoted values may hold commas.
TEST(DeckCommand, ATableWritesADeckPerRowNamedByItsValues) {
    test::TestFolder folder;
    // The second row names a BRDF model the check does not know.
    const std::string table =
        folder.write("p.csv", "4.V1, 4B1(2).CBRDF\r\n4000,ROSS-LI\r\n\r\n\"5000\",\"a,b\"\r\n");
    const CommandRun run = deckCommand({deck("brdf_surfaces"), "--table", table, "--out-dir",
                                        folder.file("out"), "--name", "v{4.v1}.tp5", "--quiet"});
    // One deck with an error makes the status deckExitProblems, yet both decks are written and
    // listed, with the error and how far the check got in the manifest.
    EXPECT_EQ(run.status, deckExitProblems) << run.err;
    const auto files = filesOf(folder.path() / "out");
    EXPECT_EQ(files.at("manifest.csv"),
              "file,4.V1,4B1(2).CBRDF,verdict,summary\n"
              "v4000.tp5,4000,ROSS-LI,clean,\"Modtran 4 reads 14 cards, through Card 5\"\n"
              "v5000.tp5,5000,\"a,b\",error,\"checked through line 13 (12 cards); the rest is "
              "not checked: Card 4B3 depends on the BRDF model on line 12, which is not known "
              "here\"\n");
    // The comma stays inside the value, which is written on a line of its own followed by spaces.
    EXPECT_NE(files.at("v5000.tp5").find("\na,b    \n"), std::string::npos);
}

// Four shards of 11 × 3 = 33 decks, taken together, equal the run without shards: the same deck
// files with the same names. Each shard's manifest rows, in shard order, make up the whole
// manifest, so the total is 34 files.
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
        // Drops each shard manifest's header line and keeps its rows.
        manifest += rows.substr(rows.find('\n') + 1);
    }
    for (auto& [name, bytes] : filesOf(folder.path() / "parts")) {
        // rfind with position 0 tests for the prefix, which leaves the shard manifests out of the
        // deck files.
        if (name.rfind("manifest-", 0) != 0) {
            united[name] = bytes;
        }
    }
    united["manifest.csv"] = manifest;
    EXPECT_EQ(united, filesOf(folder.path() / "whole"));
    EXPECT_EQ(united.size(), 34u);
}

#ifndef _WIN32
// The decks a manifest lists: each must be there, whole (`size` bytes). A
// last row not yet ended is left out.
std::set<std::string> listedDecks(const std::string& manifest,
                                  const std::map<std::string, std::string>& files,
                                  std::size_t size) {
    // Rows are read from after the header. Each row with a newline after it gives its deck's name,
    // and a last row with no newline yet is left out, since a running writer may be partway
    // through it.
    std::set<std::string> listed;
    std::size_t at = manifest.find('\n');
    while (at != std::string::npos && manifest.find('\n', at + 1) != std::string::npos) {
        const std::size_t end = manifest.find('\n', at + 1);
        // The name is the text up to the row's first comma; the deck names here hold no comma.
        const std::string name = manifest.substr(at + 1, manifest.find(',', at + 1) - at - 1);
        listed.insert(name);
        EXPECT_TRUE(files.count(name)) << name;
        // Every deck of these sweeps has the template's length, so a smaller file is one not yet
        // written out.
        EXPECT_EQ(files.count(name) ? files.at(name).size() : 0, size) << name;
        at = end;
    }
    return listed;
}

// Stopped by SIGINT or SIGTERM, a run ends by itself with deckExitInterrupted or 128 + SIGTERM, as
// a shell reports a killed job. It leaves only whole decks, each one listed, and no temporary
// file.
TEST(DeckCommand, AStoppedRunLeavesOnlyCompleteDecksAndATrueManifest) {
    const std::size_t deckSize = test::TestFolder::readFile(deck("brdf_surfaces")).size();
    struct Case {
        int signal;
        int status;
        std::string said;
    };
    const Case cases[] = {
        {SIGINT, deckExitInterrupted, "stopped by Ctrl+C"},
        {SIGTERM, 128 + SIGTERM, "stopped by SIGTERM"},  // a cluster's time limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        test::TestFolder folder;
        const std::string out = folder.file("out");
        // A million decks, of few values to try first.
        test::ChildProgram child(TARVELIN_DECK_PROGRAM,
                                 {deck("brdf_surfaces"), "--sweep", "4.V1=0:999:1", "--sweep",
                                  "3.H1=0:999:1", "--out-dir", out},
                                 folder.path() / "err");
        ASSERT_TRUE(child.started());
        // Once it is well under way, the manifest lists what is there.
        for (int wait = 0; wait < 1200; ++wait) {
            std::error_code ignored;
            if (fs::exists(out, ignored) && std::distance(fs::directory_iterator(out, ignored),
                                                          fs::directory_iterator()) > 200) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        const std::string soFar = test::TestFolder::readFile(fs::path(out) / "manifest.csv");
        // Even while the run goes on, the manifest lists only decks that are already complete.
        EXPECT_GT(listedDecks(soFar, filesOf(out), deckSize).size(), 100u);

        child.signal(c.signal);
        const auto end = child.wait(std::chrono::seconds(60));
        ASSERT_TRUE(end.exited) << "ended by signal " << end.signal;
        EXPECT_EQ(end.status, c.status);
        const auto files = filesOf(out);
        const std::set<std::string> listed = listedDecks(files.at("manifest.csv"), files, deckSize);
        EXPECT_GT(listed.size(), 200u);
        EXPECT_LT(listed.size(), 1000000u);
        // The manifest is the only file not listed in itself, so any other unlisted file, such as
        // a half-written deck, breaks this count.
        EXPECT_EQ(listed.size() + 1, files.size());  // no deck unlisted, no temporary file left
        const std::string err = folder.read("err");
        // The message up to its first semicolon must name what stopped the run.
        EXPECT_EQ(err.substr(0, err.find(';')), "tarvelin-deck: " + c.said) << err;
    }
}

// Refused at once, before any value is tried; a check of many values, or of
// many names, stops at Ctrl+C with nothing made.
TEST(DeckCommand, LongRunsAreCountedFirstAndEveryLongPhaseAnswersCtrlC) {
    test::TestFolder folder;
    const std::string out = folder.file("out");
    const std::string brdf = deck("brdf_surfaces");
    // 0:1e15:1 gives about 10^15 values and 0:1:1e-17 about 10^17. Both are refused at once from
    // their count alone, and 10 s is the limit for that.
    for (const char* sweep : {"4.V1=0:1e15:1", "4.V1=0:1:1e-17"}) {
        test::ChildProgram child(TARVELIN_DECK_PROGRAM, {brdf, "--sweep", sweep, "--out-dir", out},
                                 folder.path() / "err");
        const auto end = child.wait(std::chrono::seconds(10));
        EXPECT_TRUE(end.exited) << sweep;
        EXPECT_EQ(end.status, deckExitTrouble) << sweep;
        EXPECT_EQ(folder.read("err"), "tarvelin-deck: the sweeps give more than 10^12 decks\n");
    }
    // A billion values to check, and 10^5 × 10^5 = 10^10 names to compare. Each count is below
    // 10^12, so the run starts, and Ctrl+C after 1.5 s must stop it in that long phase.
    const std::vector<std::string> longPhases[] = {
        {"--sweep", "4.V1=0:999999999:1"},                                // a billion values to try
        {"--sweep", "4.V1=0:99999:1", "--sweep", "3.H1=0:99.999:0.001"},  // 10^10 names
    };
    for (const auto& phase : longPhases) {
        std::vector<std::string> arguments = {brdf, "--out-dir", out};
        arguments.insert(arguments.end(), phase.begin(), phase.end());
        test::ChildProgram child(TARVELIN_DECK_PROGRAM, arguments, folder.path() / "err");
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        child.signal(SIGINT);
        const auto end = child.wait(std::chrono::seconds(10));
        EXPECT_TRUE(end.exited) << phase.back();
        EXPECT_EQ(end.status, deckExitInterrupted) << phase.back();
        EXPECT_EQ(folder.read("err"),
                  "tarvelin-deck: stopped by Ctrl+C before any deck was written\n");
        // The out-dir is made only after these phases, so a run stopped during them leaves no
        // folder.
        EXPECT_FALSE(fs::exists(out));
    }
}

// A disk that fills: the run stops naming the deck and the count, and the
// manifest lists exactly the decks that are there.
TEST(DeckCommand, AFullDiskStopsTheRunWithATrueManifest) {
    const std::size_t deckSize = test::TestFolder::readFile(deck("brdf_surfaces")).size();
    struct Case {
        std::uint64_t limit;
        std::size_t written;
        std::string err;  // with OUT for the folder
    };
    const std::string tooLarge = std::strerror(EFBIG);
    // The sweep makes 101 decks, named with three digits as deck-015. A 1000-byte file limit lets
    // 14 decks be listed but not deck 15's manifest row, so deck 15 is removed too. A limit one
    // byte under a deck's size stops deck 1.
    const Case cases[] = {
        // The manifest's row for deck 15 does not fit: that deck goes too.
        {1000, 14,
         "tarvelin-deck: cannot list deck 15 (\"OUT/deck-015.tp5\") in \"OUT/manifest.csv\": " +
             tooLarge + "; 14 decks written to \"OUT\", listed in manifest.csv\n"},
        // No deck fits.
        {deckSize - 1, 0,
         "tarvelin-deck: cannot write \"OUT/deck-001.tp5\": " + tooLarge +
             "; 0 decks written to \"OUT\", listed in manifest.csv\n"},
    };
    for (const Case& c : cases) {
        test::TestFolder folder;
        const std::string out = folder.file("out");
        CommandRun run;
        {
            // The limit covers only the command, so the reads after the block are not held to it.
            test::FileSizeLimit limit(c.limit);
            run = deckCommand({deck("brdf_surfaces"), "--sweep", "4.V1=1000:1100:1", "--out-dir",
                               out, "--quiet"});
        }
        EXPECT_EQ(run.status, deckExitTrouble);
        std::string err = c.err;
        // Puts the real folder's path in place of each OUT in the expected message.
        for (std::size_t at; (at = err.find("OUT")) != std::string::npos;) {
            err.replace(at, 3, out);
        }
        EXPECT_EQ(run.err, err);
        const auto files = filesOf(out);
        ASSERT_TRUE(files.count("manifest.csv"));
        EXPECT_EQ(listedDecks(files.at("manifest.csv"), files, deckSize).size(), c.written);
        // Only the listed decks and the manifest remain: the deck whose row did not fit is gone as
        // well.
        EXPECT_EQ(files.size(), c.written + 1);
    }
}
#endif

}  // namespace
}  // namespace tarvelin
