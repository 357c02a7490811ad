// Converting a user's profile to the Card 2C1 layout and reading it back.
#include "core/deck/profile_converter.h"

#include <gtest/gtest.h>

#include "tests/common/file_size_limit.h"
#include "tests/common/pipe_writer.h"
#include "tests/common/test_folder.h"
#include "tests/core/problem_text.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <random>
#include <set>
#include <sstream>

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

// One level line and its Card 2C1 line for component model 6. The source's second number moves to
// the front (0.000), followed by the first, third and fourth in three-digit-exponent form, two
// zero fields and the word. The converted line is 80 bytes with its '\n'.
const std::string sampleSource = "1013.25 0.0 288.15 50\n";
const std::string sampleConverted =
    "     0.000  1.01e+003  2.88e+002  5.00e+001 0.00e+000  0.00e+000ABH666666666666\n";

using test::problemText;

// Concatenates `times` copies of the text; 0 or a negative count gives an empty string.
std::string repeated(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

// Wraps the text in double quotes, as the problem texts name files; nothing inside is escaped.
std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Bytes this process has read from (or written to) files so far, where the
// system counts the program's own reads and writes: Linux itself. Under Wine
// the same file counts the Wine process's, whose own writes come and go.
std::optional<std::uint64_t> processIo(const std::string& counter) {
#ifdef __linux__
    // Each line of /proc/self/io is a key with a colon, then a number. The loop stops at the first
    // pair that fails to parse.
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == counter + ":") {
            return value;
        }
    }
#else
    (void)counter;
#endif
    // Reached when the counter is missing, the file cannot be read, or the platform is not Linux;
    // callers then skip their byte checks.
    return std::nullopt;
}
// rchar counts bytes passed through read calls, whether or not they came from disk.
std::optional<std::uint64_t> bytesReadByProcess() {
    return processIo("rchar");
}
// wchar counts bytes passed through write calls, including the ones of the sanitizers.
std::optional<std::uint64_t> bytesWrittenByProcess() {
    return processIo("wchar");
}

// Each test gets its own TestFolder.
class ProfileConverterTest : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return folder.file(name); }
    std::string write(const std::string& name, const std::string& text) const {
        return folder.write(name, text);
    }
    static std::string contents(const std::string& file) {
        return test::TestFolder::readFile(file);
    }

    // The names in the folder and the folders in it, hidden ones (a
    // temporary file) too.
    std::set<std::string> files() const {
        std::set<std::string> names;
        // Lists the entries of subfolders too. Names are made relative and use '/' separators, so
        // expected sets compare the same on every platform.
        for (const auto& entry : fs::recursive_directory_iterator(directory)) {
            names.insert(entry.path().lexically_relative(directory).generic_string());
        }
        return names;
    }

    test::TestFolder folder;
    // Members initialise in declaration order, so this reference is bound only after `folder`
    // exists. It must stay declared after `folder`.
    const fs::path& directory = folder.path();
};

TEST_F(ProfileConverterTest, WritesOneCard2C1LineForEveryLevelLine) {
    struct Case {
        const char* what;
        std::string source;
        int model;
        std::string converted;
    };
    // No level range is passed here, so 37 levels and the 6000 of the last case convert. The last
    // case's second line has extra spaces and CR LF, yet it converts to the same text as the
    // first.
    const Case cases[] = {
        {"one level", sampleSource, 6, sampleConverted},
        {"blank lines, tabs, CR LF and no final line end",
         "\n  \r\n1013.25\t0.0  288.15 50\r\n\t\n1013.25 0.0 288.15 50", 6,
         repeated(sampleConverted, 2)},
        {"signs and exponents", "-1.5e2 +2 3E-1 .5\n", 1,
         "     2.000 -1.50e+002  3.00e-001  5.00e-001 0.00e+000  0.00e+000ABH111111111111\n"},
        {"empty", "", 6, ""},
        {"only blank lines", "\n \n\n", 6, ""},
        {"three levels", repeated(sampleSource, 3), 6, repeated(sampleConverted, 3)},
        {"36 levels", repeated(sampleSource, 36), 6, repeated(sampleConverted, 36)},
        {"37 levels", repeated(sampleSource, 37), 6, repeated(sampleConverted, 37)},
        {"lines across the pieces the file is read and written in",
         repeated(sampleSource + "  1013.25  0.0 288.15 50 \r\n", 3000), 6,
         repeated(sampleConverted, 6000)},
    };
    for (const Case& c : cases) {
        const std::string source = write("prof.txt", c.source);
        const ProfileConversion result = convertProfile(source, path("nprof.txt"), c.model);
        EXPECT_EQ(problemText(result.problem), "") << c.what;
        // Every converted line is the same length, so the expected level count is the converted
        // size divided by one line's size; an empty result gives 0.
        EXPECT_EQ(result.levelCount, static_cast<int>(c.converted.size() / sampleConverted.size()))
            << c.what;
        EXPECT_EQ(contents(path("nprof.txt")), test::nativeLineEnds(c.converted)) << c.what;
    }
}

TEST_F(ProfileConverterTest, NamesTheFirstLineThatIsNotFourNumbersAndWritesNothing) {
    const std::string longLine(100, 'x');
    const std::pair<std::string, std::string> cases[] = {
        {"1 2 3 4\n1 2 3\n1 2\n",
         "Line 2 of the profile file %s does not hold four numbers: \"1 2 3\""},
        {"1 2 3 4 5\n", "Line 1 of the profile file %s does not hold four numbers: \"1 2 3 4 5\""},
        {"1013,25 0.0 288.15 50\n",
         "Line 1 of the profile file %s does not hold four numbers: \"1013,25 0.0 288.15 50\""},
        {"\n1 2 three 4\r\n",
         "Line 2 of the profile file %s does not hold four numbers: \"1 2 three 4\""},
        {longLine, "Line 1 of the profile file %s does not hold four numbers: \"" +
                       std::string(80, 'x') + "...\""},
        {std::string(1000, 'x') + "\n",
         "Line 1 of the profile file %s does not hold four numbers: \"" + std::string(80, 'x') +
             "...\""},
        {"1 2 3 4\n" + std::string(1001, '7') + "\n1 2 3 4\n",
         "Line 2 of the profile file %s is longer than 1000 characters: \"" + std::string(80, '7') +
             "...\""},
        // A binary file's control characters are shown, not written into the message.
        {std::string("1 2\x01\x7F 3 4\0\n", 12),
         "Line 1 of the profile file %s does not hold four numbers: \"1 2\\x01\\x7F 3 4\\x00\""},
    };
    for (const auto& [text, message] : cases) {
        const std::string source = write("prof.txt", text);
        const ProfileConversion result = convertProfile(source, path("nprof.txt"), 6);
        std::string expected = message;
        // The placeholder is replaced by the quoted path of the source just written.
        expected.replace(expected.find("%s"), 2, quoted(source));
        EXPECT_EQ(problemText(result.problem), expected);
        EXPECT_EQ(result.levelCount, 0);
        // On refusal no target file is created.
        EXPECT_FALSE(fs::exists(path("nprof.txt"))) << text;
    }
}

TEST_F(ProfileConverterTest, RefusesAHugeOrEndlessFileAtItsFirstBadLineWithoutReadingOn) {
    // A file of 300 MB whose start is binary; the rest is a hole that costs
    // no disk space.
    const std::string binary = path("data.bin");
    {
        // A fixed seed gives the same binary start on every run.
        std::mt19937 random(11);
        std::string start(256 * 1024, '\0');
        for (char& byte : start) {
            byte = static_cast<char>(random());
        }
        write("data.bin", start);
        // Growing the file past the written 256 KiB leaves a hole, so the 300 MB take no disk
        // space.
        fs::resize_file(binary, 300'000'000);
    }
    const std::string noLineEnd = write("digits.txt", std::string(4'000'000, '7'));
    const std::string tooLong = "is longer than 1000 characters: \"";
    struct Case {
        std::string source;
        std::string problem;  // what follows the file's name
    };
    std::vector<Case> cases = {
        {binary, "does not hold four numbers: \""},
        {noLineEnd, tooLong + std::string(80, '7') + "...\""},
    };
#ifdef __linux__
    // An endless source of NUL bytes. Each shows as \x00, four characters, so the 80 shown
    // characters are 20 of them: the cut counts shown text, not source bytes.
    cases.push_back({"/dev/zero", tooLong + repeated("\\x00", 20) + "...\""});
#endif
    for (const Case& c : cases) {
        ConversionProgress progress;
        const auto readBefore = bytesReadByProcess();
        const ProfileConversion result = convertProfile(c.source, path("nout.txt"), 6, &progress);
        const auto readAfter = bytesReadByProcess();
        const std::string start = "Line 1 of the profile file " + quoted(c.source) + " ";
        EXPECT_EQ(problemText(result.problem).substr(0, start.size()), start) << c.source;
        EXPECT_NE(problemText(result.problem).find(c.problem), std::string::npos)
            << problemText(result.problem);
        const std::string said = problemText(result.problem);
        EXPECT_TRUE(std::none_of(said.begin(), said.end(), [](char byte) {
            // A char may be signed, so bytes from 0x80 up are negative and pass. Only ASCII
            // control characters are checked.
            return byte >= 0 && byte < ' ';
        })) << said;
        EXPECT_EQ(result.levelCount, 0);
        EXPECT_FALSE(result.cancelled);
        // Refused from the first piece read: the file is not read through.
        EXPECT_LE(progress.bytesRead.load(), 128U * 1024U) << c.source;
        if (readBefore && readAfter) {
            // Bounds every read of the process, including those the progress counter does not
            // count. It is skipped where /proc/self/io gives no counter.
            ASSERT_LE(*readAfter - *readBefore, 1024U * 1024U) << c.source;
        }
        EXPECT_FALSE(fs::exists(path("nout.txt")));
    }
}

TEST_F(ProfileConverterTest, KeepsAnEarlierConvertedFileUnlessTheWholeSourceConverts) {
    const std::string target = write("nprof.txt", "earlier\n");
    const std::string goodSource = repeated(sampleSource, 3000);
    struct Case {
        const char* what;
        std::string source;
        bool cancel;
        std::string error;  // %s: the source's path
    };
    const Case cases[] = {
        {"a bad last line", goodSource + "1 2 3\n", false,
         "Line 3001 of the profile file %s does not hold four numbers: \"1 2 3\""},
        {"a line too long", goodSource + std::string(2000, '1'), false,
         "Line 3001 of the profile file %s is longer than 1000 characters: \"" +
             std::string(80, '1') + "...\""},
        {"cancelled", goodSource, true,
         "The conversion of the profile file %s was cancelled: nothing was converted"},
    };
    const std::set<std::string> sourceAndTarget = {"prof.txt", "nprof.txt"};
    for (const Case& c : cases) {
        const std::string source = write("prof.txt", c.source);
        ConversionProgress progress;
        if (c.cancel) {
            // Cancelled before the call starts, the conversion reports that nothing was converted
            // and sets `cancelled`.
            progress.cancel();
        }
        const ProfileConversion result = convertProfile(source, target, 6, &progress);
        std::string expected = c.error;
        expected.replace(expected.find("%s"), 2, quoted(source));
        EXPECT_EQ(problemText(result.problem), expected) << c.what;
        EXPECT_EQ(result.cancelled, c.cancel) << c.what;
        EXPECT_EQ(result.levelCount, 0) << c.what;
        EXPECT_EQ(contents(target), "earlier\n") << c.what;
        // Only the source and target exist afterwards: no temporary or partial file is left in the
        // folder.
        EXPECT_EQ(files(), sourceAndTarget) << c.what;  // no partial file left behind
    }

    const std::string source = write("prof.txt", goodSource);
    ConversionProgress progress;
    const ProfileConversion result = convertProfile(source, target, 6, &progress);
    EXPECT_EQ(problemText(result.problem), "");
    EXPECT_EQ(result.levelCount, 3000);
    EXPECT_EQ(contents(target), test::nativeLineEnds(repeated(sampleConverted, 3000)));
    EXPECT_EQ(files(), sourceAndTarget);
    // After a whole conversion, bytesTotal and bytesRead both equal the source's size.
    EXPECT_EQ(progress.bytesTotal.load(), goodSource.size());
    EXPECT_EQ(progress.bytesRead.load(), goodSource.size());
}

TEST_F(ProfileConverterTest, NamesAFileThatCannotBeReadOrWrittenAndWhy) {
    const std::string source = write("prof.txt", sampleSource);
    const std::string missing = path("missing.txt");
    const std::string noFolder = path("no/nprof.txt");
    struct Case {
        std::string source;
        std::string target;
        std::string error;
    };
    // Messages end with the system's text for the error number, so they depend on the C library's
    // wording.
    std::vector<Case> cases = {
        {missing, path("nmissing.txt"),
         "Cannot open the profile file " + quoted(missing) + ": " + std::strerror(ENOENT)},
        {source, noFolder,
         "Cannot create the converted profile file " + quoted(noFolder) + ": " +
             std::strerror(ENOENT)},
    };
#ifdef __linux__
    // A directory opens for reading and fails at the first read; a full
    // device fails when the converted lines are flushed.
    cases.push_back({directory.string(), path("nout.txt"),
                     "Cannot read the profile file " + quoted(directory.string()) + ": " +
                         std::strerror(EISDIR)});
    // A device is never written to: it is refused before (a failing write is
    // in AWriteOrCloseThatFailsLeavesTheEarlierConvertedFile).
    cases.push_back({source, "/dev/full",
                     "The converted profile file \"/dev/full\" is not a plain file: a converted "
                     "profile replaces only a plain file"});
#endif
    for (const Case& c : cases) {
        const ProfileConversion result = convertProfile(c.source, c.target, 6);
        EXPECT_EQ(problemText(result.problem), c.error);
        EXPECT_EQ(result.levelCount, 0);
    }
    // Neither failing case creates its target.
    EXPECT_FALSE(fs::exists(path("nmissing.txt")));
    EXPECT_FALSE(fs::exists(path("nout.txt")));
}

// Converted values come back at the three significant digits written: 1013.25 reads as 1010 and
// 288.15 as 288, while −150, 2, 0.3 and 0.5 come back exactly.
TEST_F(ProfileConverterTest, ReadsTheConvertedLevelsBackForTheDeck) {
    const std::string source = write("prof.txt", sampleSource + "-1.5e2 2 0.3 0.5\n");
    const std::string target = path("nprof.txt");
    ASSERT_EQ(convertProfile(source, target, 6).levelCount, 2);

    const ConvertedProfile read = readConvertedProfile(target, 2);
    EXPECT_EQ(problemText(read.problem), "");
    ASSERT_EQ(read.levels.size(), 2U);
    const float expected[2][6] = {{0.0F, 1010.0F, 288.0F, 50.0F, 0.0F, 0.0F},
                                  {2.0F, -150.0F, 0.3F, 0.5F, 0.0F, 0.0F}};
    for (std::size_t i = 0; i < 2; ++i) {
        for (std::size_t j = 0; j < 6; ++j) {
            EXPECT_EQ(read.levels[i].values[j], expected[i][j]) << i << " " << j;
        }
        EXPECT_EQ(read.levels[i].word, "ABH666666666666");
    }
    // card2C1Line puts one space before the second field, where the converter's own lines put two.
    EXPECT_EQ(card2C1Line(read.levels[0]),
              "     0.000 1.01e+003 2.88e+002 5.00e+001 0.00e+000 0.00e+000ABH666666666666\n");
}

// readConvertedProfile is told to expect 2 levels. A file with one level reports where it ends, a
// line without the word fails, and a bad first line fails even when the second is good. On every
// problem `levels` is empty.
TEST_F(ProfileConverterTest, ReportsAConvertedFileThatDoesNotHoldItsLevels) {
    const std::string missing = path("nmissing.txt");
    const std::string file = path("nprof.txt");
    const std::pair<std::string, std::string> cases[] = {
        {sampleConverted,
         "The converted profile file " + quoted(file) + " ends after 1 of 2 levels"},
        {sampleConverted + "1 2 3 4 5 6\n",
         "Line 2 of the converted profile file " + quoted(file) +
             " does not hold six numbers and a word: \"1 2 3 4 5 6\""},
        {"1 2 3 x 5 6 ABH\n" + sampleConverted,
         "Line 1 of the converted profile file " + quoted(file) +
             " does not hold six numbers and a word: \"1 2 3 x 5 6 ABH\""},
        {sampleConverted + std::string(1500, '1') + "\n",
         "Line 2 of the converted profile file " + quoted(file) +
             " is longer than 1000 characters: \"" + std::string(80, '1') + "...\""},
    };
    for (const auto& [text, error] : cases) {
        write("nprof.txt", text);
        const ConvertedProfile read = readConvertedProfile(file, 2);
        EXPECT_EQ(problemText(read.problem), error);
        EXPECT_TRUE(read.levels.empty());
    }
    EXPECT_EQ(
        problemText(readConvertedProfile(missing, 1).problem),
        "Cannot open the converted profile file " + quoted(missing) + ": " + std::strerror(ENOENT));
}

// card2CLevels accepts 1 to 36 levels. Outside that range the message gives the counted levels,
// and levelCount carries that count instead of 0.
TEST_F(ProfileConverterTest, ALevelCountOutsideTheAcceptedRangeLeavesTheConvertedFileAsItWas) {
    struct Case {
        const char* what;
        std::string source;
        std::int64_t levels;
    };
    const Case cases[] = {
        {"37 levels", repeated(sampleSource, 37), 37},
        {"empty", "", 0},
        {"only blank lines", "\n \n", 0},
        // Read to its end to be counted, but never converted beyond level 36.
        {"200000 levels", repeated(sampleSource, 200'000), 200'000},
    };
    const std::string target = path("nprof.txt");
    for (const Case& c : cases) {
        write("nprof.txt", "earlier\n");
        const std::string source = write("prof.txt", c.source);
        const auto writtenBefore = bytesWrittenByProcess();
        const ProfileConversion result = convertProfile(source, target, 6, nullptr, card2CLevels);
        const auto writtenAfter = bytesWrittenByProcess();
        EXPECT_EQ(problemText(result.problem), "The profile " + quoted(source) + " has " +
                                                   std::to_string(c.levels) +
                                                   " levels; Card 2C takes 1 to 36 levels.")
            << c.what;
        EXPECT_EQ(result.levelCount, c.levels) << c.what;
        EXPECT_FALSE(result.cancelled);
        EXPECT_EQ(contents(target), "earlier\n") << c.what;
        EXPECT_EQ(files(), std::set<std::string>({"prof.txt", "nprof.txt"})) << c.what;
        if (writtenBefore && writtenAfter) {
            // No converted line (37 of them take 2960 bytes); the sanitizers
            // probe memory with small writes of their own.
            EXPECT_LT(*writtenAfter - *writtenBefore, 1000U) << c.what;
        }
    }
    // Both ends of the range convert and replace the earlier file.
    for (const int levels : {1, 36}) {
        const std::string source = write("prof.txt", repeated(sampleSource, levels));
        const ProfileConversion result = convertProfile(source, target, 6, nullptr, card2CLevels);
        EXPECT_EQ(problemText(result.problem), "");
        EXPECT_EQ(result.levelCount, levels);
        EXPECT_EQ(contents(target), test::nativeLineEnds(repeated(sampleConverted, levels)));
    }
}

// Neither the profile nor the deck a run is writing, however the target
// reaches it: by its name, ".." in the path, a hard link, a link to it or to
// a link to it.
TEST_F(ProfileConverterTest, RefusesATargetThatIsTheSourceItselfOrTheDeckBeingWritten) {
    // The target is refused whether it reaches the source or the deck by name, through "..", by a
    // hard link, or by a link to either of these.
    const std::string source = write("prof.txt", sampleSource);
    const std::string deck = write("tape5", "the deck being written\n");
    fs::create_directory(directory / "sub");
    struct Guarded {
        std::string file;
        std::string given;  // as the conversion is told of the deck
        std::string why;    // after the target's name
    };
    // The message quotes the deck as it was given, ".." included, not as it resolves.
    const std::string deckGiven = path("sub/../tape5");
    const Guarded guarded[] = {
        {source, "",
         " is the profile file " + quoted(source) +
             " itself: converting would overwrite the profile"},
        {deck, deckGiven,
         " is the deck file " + quoted(deckGiven) +
             " being written: converting would overwrite the deck"},
        {deck, deck,
         " is the deck file " + quoted(deck) +
             " being written: converting would overwrite the deck"},
    };
    for (const Guarded& g : guarded) {
        const std::string name = fs::path(g.file).filename().string();
        // Hard and symbolic links are made fresh for each guarded file and removed at the end of
        // the loop. create_hard_link fails if the name already exists.
        fs::create_hard_link(g.file, directory / "nhard.txt");
        std::vector<std::string> targets = {g.file, path("sub/../" + name), path("nhard.txt")};
#ifndef _WIN32
        // Links need a privilege on Windows.
        fs::create_symlink(name, directory / "nprof.txt");
        fs::create_symlink("nprof.txt", directory / "nlink.txt");
        targets.push_back(path("nprof.txt"));
        targets.push_back(path("nlink.txt"));
#endif
        const std::set<std::string> before = files();
        for (const std::string& target : targets) {
            SCOPED_TRACE(target + " for " + g.file);
            const ProfileConversion result =
                convertProfile(source, target, 6, nullptr, card2CLevels, g.given);
            EXPECT_EQ(problemText(result.problem),
                      "The converted profile file " + quoted(target) + g.why);
            EXPECT_EQ(result.levelCount, 0);
            EXPECT_EQ(contents(source), sampleSource);
            EXPECT_EQ(contents(deck), "the deck being written\n");
            // A refused target leaves the folder exactly as it was, links included.
            EXPECT_EQ(files(), before);
        }
        for (const char* link : {"nhard.txt", "nprof.txt", "nlink.txt"}) {
            fs::remove(directory / link);
        }
    }
}

TEST_F(ProfileConverterTest, ReplacesTheFileALinkNamesInOneStepAndKeepsTheLink) {
#ifdef _WIN32
    GTEST_SKIP() << "links, named pipes, devices and file size limits are tested on POSIX systems";
#else
    // Links from earlier cases stay in the folder, so `before` is taken anew for each case.
    fs::create_directory(directory / "other");
    struct Link {
        std::string name;
        std::string names;  // what the link names
    };
    struct Case {
        const char* what;
        std::vector<Link> links;
        std::string replaced;
        bool existed;
    };
    // The second link's text "kept.txt" is resolved from the folder "other", so the chain ends at
    // other/kept.txt. In the last case the link dangles until the good conversion creates new.txt.
    const Case cases[] = {
        {"a link", {{"nbad.txt", "keep.txt"}}, "keep.txt", true},
        {"a link to a link in another folder",
         {{"nchain.txt", "other/middle.txt"}, {"other/middle.txt", "kept.txt"}},
         "other/kept.txt",
         true},
        {"a link to a file not yet there", {{"nnew.txt", "new.txt"}}, "new.txt", false},
    };
    const std::string bad = write("bad.txt", sampleSource + "1 2 3\n");
    const std::string good = write("good.txt", sampleSource);
    for (const Case& c : cases) {
        for (const Link& made : c.links) {
            fs::create_symlink(made.names, directory / made.name);
        }
        if (c.existed) {
            write(c.replaced, "earlier\n");
        }
        const std::string link = path(c.links.front().name);
        const std::set<std::string> before = files();

        // A failing source changes nothing through the link: the file it names keeps its text or
        // stays absent.
        EXPECT_NE(problemText(convertProfile(bad, link, 6, nullptr, card2CLevels).problem), "");
        EXPECT_EQ(fs::exists(path(c.replaced)), c.existed) << c.what;
        EXPECT_EQ(contents(path(c.replaced)), c.existed ? "earlier\n" : "") << c.what;
        EXPECT_EQ(files(), before) << c.what;

        const ProfileConversion result = convertProfile(good, link, 6, nullptr, card2CLevels);
        EXPECT_EQ(problemText(result.problem), "") << c.what;
        EXPECT_EQ(contents(path(c.replaced)), sampleConverted) << c.what;
        // The links themselves stay links with their text unchanged; only the file at the end of
        // the chain is replaced.
        for (const Link& kept : c.links) {
            EXPECT_TRUE(fs::is_symlink(directory / kept.name)) << c.what;
            EXPECT_EQ(fs::read_symlink(directory / kept.name), kept.names) << c.what;
        }
        std::set<std::string> after = before;
        after.insert(c.replaced);
        EXPECT_EQ(files(), after) << c.what;  // nothing else left, in either folder
    }
#endif
}

TEST_F(ProfileConverterTest, RefusesATargetThatIsNotAPlainFileWithoutOpeningIt) {
#ifdef _WIN32
    GTEST_SKIP() << "links, named pipes, devices and file size limits are tested on POSIX systems";
#else
    const std::string source = write("prof.txt", sampleSource);
    // Each target is a named pipe, a folder, a link to /dev/null, or /dev/null itself. Each is
    // refused before any open, so the pipe never blocks.
    test::makePipe(directory / "npipe.txt");  // opening it for writing would wait for ever
    fs::create_directory(directory / "nfolder.txt");
    fs::create_symlink("/dev/null", directory / "nnull.txt");
    const std::set<std::string> before = files();
    for (const std::string& target :
         {std::string("/dev/null"), path("npipe.txt"), path("nfolder.txt"), path("nnull.txt")}) {
        const ProfileConversion result = convertProfile(source, target, 6, nullptr, card2CLevels);
        EXPECT_EQ(problemText(result.problem),
                  "The converted profile file " + quoted(target) +
                      " is not a plain file: a converted profile replaces only a "
                      "plain file");
        EXPECT_EQ(files(), before) << target;
    }
    EXPECT_TRUE(fs::is_symlink(directory / "nnull.txt"));
#endif
}

TEST_F(ProfileConverterTest, AWriteOrCloseThatFailsLeavesTheEarlierConvertedFile) {
#ifdef _WIN32
    GTEST_SKIP() << "links, named pipes, devices and file size limits are tested on POSIX systems";
#else
    struct Case {
        const char* what;
        int levels;
        LevelRange accepted;
        std::uint64_t limit;  // the most bytes a file may take
    };
    // Three levels make 240 bytes, past the 100-byte limit. 3000 levels with no range make 240000
    // bytes, past 100000 while reading goes on. Both end in EFBIG.
    const Case cases[] = {
        // The lines wait in the stream's buffer: its flush as the file is
        // closed is what fails.
        {"the last write", 3, card2CLevels, 100},
        // Written while the source is still read, in pieces.
        {"a write on the way", 3000, LevelRange{}, 100'000},
    };
    const std::string target = path("nprof.txt");
    for (const Case& c : cases) {
        write("nprof.txt", "earlier\n");
        const std::string source = write("prof.txt", repeated(sampleSource, c.levels));
        ProfileConversion result;
        {
            // The limit holds only for this scope, so the checks below read files without it.
            test::FileSizeLimit full(c.limit);
            result = convertProfile(source, target, 6, nullptr, c.accepted);
        }
        EXPECT_EQ(problemText(result.problem), "Cannot write the converted profile file " +
                                                   quoted(target) + ": " + std::strerror(EFBIG))
            << c.what;
        EXPECT_EQ(result.levelCount, 0) << c.what;
        EXPECT_EQ(contents(target), "earlier\n") << c.what;
        EXPECT_EQ(files(), std::set<std::string>({"prof.txt", "nprof.txt"})) << c.what;
    }
#endif
}

TEST_F(ProfileConverterTest, ACancelEndsAConversionWaitingForAPipeAndChangesNothing) {
#ifdef _WIN32
    GTEST_SKIP() << "links, named pipes, devices and file size limits are tested on POSIX systems";
#else
    const fs::path pipe = directory / "pipe.txt";
    test::makePipe(pipe);
    const std::string target = write("npipe.txt", "earlier\n");
    const std::set<std::string> before = files();
    using namespace std::chrono_literals;
    // The task and its lambda hold `progress` and `target` by reference. Each future is waited on
    // in its block, and a std::async future also blocks in its destructor, so the progress
    // outlives the conversion.
    auto convertInBackground = [&](ConversionProgress& progress) {
        return std::async(std::launch::async, [&] {
            return convertProfile(pipe.string(), target, 6, &progress, card2CLevels);
        });
    };
    auto expectCancelled = [&](std::future<ProfileConversion>& conversion, const char* what) {
        // After a cancel, the conversion must end within 500 ms.
        ASSERT_EQ(conversion.wait_for(500ms), std::future_status::ready) << what;
        const ProfileConversion result = conversion.get();
        EXPECT_TRUE(result.cancelled) << what;
        EXPECT_EQ(problemText(result.problem), cancelledConversionProblem(pipe).text()) << what;
        EXPECT_EQ(contents(target), "earlier\n") << what;
        EXPECT_EQ(files(), before) << what;
    };

    // Lines arrive slowly: each is read as it comes, and converted lines are
    // kept in memory, not in a file.
    {
        ConversionProgress progress;
        test::PipeWriter writer(pipe, std::vector<std::string>(100, sampleSource), 50ms);
        auto conversion = convertInBackground(progress);
        const auto start = std::chrono::steady_clock::now();
        while (progress.bytesRead.load() < 3 * sampleSource.size() &&
               std::chrono::steady_clock::now() - start < 5s) {
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_GE(progress.bytesRead.load(), 3 * sampleSource.size());
        EXPECT_EQ(files(), before);
        // The cancel is accepted because no commit has begun.
        EXPECT_TRUE(progress.cancel());
        expectCancelled(conversion, "a slow pipe");
        // Fewer than 100 lines written shows the cancel ended the conversion before the writer
        // finished.
        EXPECT_LT(writer.written(), 100);
    }
    // No writer yet: the conversion waits in the open, and reads nothing
    // once it goes on.
    {
        ConversionProgress progress;
        // Opening a FIFO for reading blocks until a writer opens it. The conversion waits there
        // until the writer below arrives, after the cancel.
        auto conversion = convertInBackground(progress);
        std::this_thread::sleep_for(100ms);
        EXPECT_TRUE(progress.cancel());
        test::PipeWriter writer(pipe, {sampleSource}, 0ms);
        expectCancelled(conversion, "a pipe with no writer");
        EXPECT_EQ(progress.bytesRead.load(), 0U);
    }
#endif
}

// Cancel and beginCommit exclude each other: whichever comes first wins. Repeated cancels keep
// returning true, while after a commit a cancel returns false and is not recorded.
TEST(ConversionProgress, ACancelIsRefusedOnceTheConvertedFileIsBeingPutInPlace) {
    ConversionProgress cancelledFirst;
    EXPECT_TRUE(cancelledFirst.cancel());
    EXPECT_TRUE(cancelledFirst.cancel());
    EXPECT_TRUE(cancelledFirst.cancelRequested());
    EXPECT_FALSE(cancelledFirst.beginCommit());

    ConversionProgress committedFirst;
    EXPECT_TRUE(committedFirst.beginCommit());
    EXPECT_FALSE(committedFirst.cancel());
    EXPECT_FALSE(committedFirst.cancelRequested());
}

TEST(ConvertedProfilePath, PutsAnNInFrontOfTheFileName) {
    // The 'n' goes before the last path component. Windows splits at both '\' and '/', POSIX only
    // at '/', and an empty path gives "n".
    const std::pair<std::string, std::string> cases[] = {
        {"/data/prof.txt", "/data/nprof.txt"},
        {"prof.txt", "nprof.txt"},
        {"data/sub/prof.txt", "data/sub/nprof.txt"},
        {"", "n"},
#ifdef _WIN32
        {"C:\\data\\prof.txt", "C:\\data\\nprof.txt"},
        {"C:\\data/sub\\prof.txt", "C:\\data/sub\\nprof.txt"},
#else
        // A backslash is part of a file name here.
        {"/data/a\\prof.txt", "/data/na\\prof.txt"},
        {"C:\\data\\prof.txt", "nC:\\data\\prof.txt"},
#endif
    };
    for (const auto& [source, converted] : cases) {
        EXPECT_EQ(convertedProfilePath(source), converted) << source;
    }
}

}  // namespace
}  // namespace tarvelin
