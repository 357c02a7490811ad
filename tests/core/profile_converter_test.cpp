// Converting a user's profile to the Card 2C1 layout and reading it back.
#include "core/deck/profile_converter.h"

#include <gtest/gtest.h>

#include "tests/common/test_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <sstream>

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

const std::string sampleSource = "1013.25 0.0 288.15 50\n";
const std::string sampleConverted =
    "     0.000  1.01e+003  2.88e+002  5.00e+001 0.00e+000  0.00e+000ABH666666666666\n";

std::string repeated(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Bytes this process has read from files so far, where the system tells.
std::optional<std::uint64_t> bytesReadByProcess() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") {
            return value;
        }
    }
    return std::nullopt;
}

class ProfileConverterTest : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return folder.file(name); }
    std::string write(const std::string& name, const std::string& text) const {
        return folder.write(name, text);
    }
    static std::string contents(const std::string& file) {
        return test::TestFolder::readFile(file);
    }

    test::TestFolder folder;
    const fs::path& directory = folder.path();
};

TEST_F(ProfileConverterTest, WritesOneCard2C1LineForEveryLevelLine) {
    struct Case {
        const char* what;
        std::string source;
        int model;
        std::string converted;
    };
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
        EXPECT_EQ(result.error, "") << c.what;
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
        expected.replace(expected.find("%s"), 2, quoted(source));
        EXPECT_EQ(result.error, expected);
        EXPECT_EQ(result.levelCount, 0);
        EXPECT_FALSE(fs::exists(path("nprof.txt"))) << text;
    }
}

TEST_F(ProfileConverterTest, RefusesAHugeOrEndlessFileAtItsFirstBadLineWithoutReadingOn) {
    // A file of 300 MB whose start is binary; the rest is a hole that costs
    // no disk space.
    const std::string binary = path("data.bin");
    {
        std::mt19937 random(11);
        std::string start(256 * 1024, '\0');
        for (char& byte : start) {
            byte = static_cast<char>(random());
        }
        write("data.bin", start);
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
    cases.push_back({"/dev/zero", tooLong + repeated("\\x00", 20) + "...\""});
#endif
    for (const Case& c : cases) {
        ConversionProgress progress;
        const auto readBefore = bytesReadByProcess();
        const ProfileConversion result = convertProfile(c.source, path("nout.txt"), 6, &progress);
        const auto readAfter = bytesReadByProcess();
        const std::string start = "Line 1 of the profile file " + quoted(c.source) + " ";
        EXPECT_EQ(result.error.substr(0, start.size()), start) << c.source;
        EXPECT_NE(result.error.find(c.problem), std::string::npos) << result.error;
        EXPECT_TRUE(std::none_of(result.error.begin(), result.error.end(), [](char byte) {
            return byte >= 0 && byte < ' ';
        })) << result.error;
        EXPECT_EQ(result.levelCount, 0);
        EXPECT_FALSE(result.cancelled);
        // Refused from the first piece read: the file is not read through.
        EXPECT_LE(progress.bytesRead.load(), 128U * 1024U) << c.source;
        if (readBefore && readAfter) {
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
    auto files = [this] {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    };
    const std::set<std::string> sourceAndTarget = {"prof.txt", "nprof.txt"};
    for (const Case& c : cases) {
        const std::string source = write("prof.txt", c.source);
        ConversionProgress progress;
        progress.cancelRequested = c.cancel;
        const ProfileConversion result = convertProfile(source, target, 6, &progress);
        std::string expected = c.error;
        expected.replace(expected.find("%s"), 2, quoted(source));
        EXPECT_EQ(result.error, expected) << c.what;
        EXPECT_EQ(result.cancelled, c.cancel) << c.what;
        EXPECT_EQ(result.levelCount, 0) << c.what;
        EXPECT_EQ(contents(target), "earlier\n") << c.what;
        EXPECT_EQ(files(), sourceAndTarget) << c.what;  // no partial file left behind
    }

    const std::string source = write("prof.txt", goodSource);
    ConversionProgress progress;
    const ProfileConversion result = convertProfile(source, target, 6, &progress);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.levelCount, 3000);
    EXPECT_EQ(contents(target), test::nativeLineEnds(repeated(sampleConverted, 3000)));
    EXPECT_EQ(files(), sourceAndTarget);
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
    cases.push_back({source, "/dev/full",
                     "Cannot write the converted profile file \"/dev/full\": " +
                         std::string(std::strerror(ENOSPC))});
#endif
    for (const Case& c : cases) {
        const ProfileConversion result = convertProfile(c.source, c.target, 6);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.levelCount, 0);
    }
    EXPECT_FALSE(fs::exists(path("nmissing.txt")));
    EXPECT_FALSE(fs::exists(path("nout.txt")));
}

TEST_F(ProfileConverterTest, ReadsTheConvertedLevelsBackForTheDeck) {
    const std::string source = write("prof.txt", sampleSource + "-1.5e2 2 0.3 0.5\n");
    const std::string target = path("nprof.txt");
    ASSERT_EQ(convertProfile(source, target, 6).levelCount, 2);

    const ConvertedProfile read = readConvertedProfile(target, 2);
    EXPECT_EQ(read.error, "");
    ASSERT_EQ(read.levels.size(), 2U);
    const float expected[2][6] = {{0.0F, 1010.0F, 288.0F, 50.0F, 0.0F, 0.0F},
                                  {2.0F, -150.0F, 0.3F, 0.5F, 0.0F, 0.0F}};
    for (std::size_t i = 0; i < 2; ++i) {
        for (std::size_t j = 0; j < 6; ++j) {
            EXPECT_EQ(read.levels[i].values[j], expected[i][j]) << i << " " << j;
        }
        EXPECT_EQ(read.levels[i].word, "ABH666666666666");
    }
    EXPECT_EQ(card2C1Line(read.levels[0]),
              "     0.000 1.01e+003 2.88e+002 5.00e+001 0.00e+000 0.00e+000ABH666666666666\n");
}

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
        EXPECT_EQ(read.error, error);
        EXPECT_TRUE(read.levels.empty());
    }
    EXPECT_EQ(
        readConvertedProfile(missing, 1).error,
        "Cannot open the converted profile file " + quoted(missing) + ": " + std::strerror(ENOENT));
}

TEST(ConvertedProfilePath, PutsAnNInFrontOfTheFileName) {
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
