// The folder check made before any window opens: what it says about a folder
// that cannot hold the deck, and that checking leaves no trace.
#include "core/deck/deck_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "tests/common/test_folder.h"
#include "tests/core/problem_text.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;
using test::problemText;

TEST(DeckFolder, AWritableFolderPassesAndKeepsNoCheckFile) {
    test::TestFolder folder;
    folder.write("tape5", "kept\n");
    EXPECT_EQ(problemText(resolveDeckFolder(folder.path()).problem), "");
    // Only what was there before: the check's own file is gone, tape5 untouched.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(folder.read("tape5"), "kept\n");
}

TEST(DeckFolder, AFolderThatCannotHoldTheDeckIsNamedWithTheReason) {
    test::TestFolder folder;
    const std::string file = folder.write("plain-file", "x");
    struct Case {
        fs::path folder;
        int reason;
    };
    const Case cases[] = {
        {folder.path() / "missing", ENOENT},
        {folder.path() / "missing" / "deeper", ENOENT},
#ifdef _WIN32
        {file, ENOENT},  // Windows finds no such path through a file
#else
        {file, ENOTDIR},
#endif
        {"", ENOENT},
    };
    for (const Case& c : cases) {
        const std::string problem = problemText(resolveDeckFolder(c.folder).problem);
        EXPECT_EQ(problem, "Cannot write the deck in the folder \"" + c.folder.string() +
                               "\": " + std::strerror(c.reason));
    }
}

TEST(DeckFolder, ARelativeFolderIsNamedInFull) {
    test::TestFolder folder(test::TestFolder::Enter::yes);
    const std::string problem = problemText(resolveDeckFolder("missing/../gone").problem);
    EXPECT_EQ(problem, "Cannot write the deck in the folder \"" +
                           (folder.path() / "gone").string() + "\": " + std::strerror(ENOENT));
}

TEST(DeckFolder, IsResolvedOnceSoThatTheFolderCheckedIsTheFolderWrittenIn) {
    test::TestFolder folder;
    fs::create_directories(folder.path() / "a");
    fs::create_directories(folder.path() / "b" / "c");
    const fs::path real = fs::canonical(folder.path());

    struct Case {
        fs::path given;
        fs::path resolved;
    };
    std::vector<Case> cases = {
        {folder.path() / "a" / "." / ".." / "b", real / "b"},
        {folder.path() / "b" / "c" / "", real / "b" / "c"},
    };
#ifndef _WIN32  // creating a link there needs rights a user rarely has
    // "a/link/.." is the parent of the link's target: "b", not "a".
    fs::create_directory_symlink(folder.path() / "b" / "c", folder.path() / "a" / "link");
    cases.push_back({folder.path() / "a" / "link" / "..", real / "b"});
#endif
    for (const Case& c : cases) {
        const DeckFolder resolved = resolveDeckFolder(c.given);
        EXPECT_EQ(problemText(resolved.problem), "") << c.given;
        EXPECT_EQ(resolved.path, c.resolved) << c.given;
    }
}

#ifndef _WIN32
TEST(DeckFolder, AFolderReachedThroughALinkIsCheckedAndNamedAsItIs) {
    // sysfs refuses new files to every user, root included: a link into it
    // from a writable folder leads to a folder the deck cannot go in.
    test::TestFolder folder;
    fs::create_directory_symlink("/sys/kernel", folder.path() / "link");
    const DeckFolder resolved = resolveDeckFolder(folder.path() / "link" / "..");
    EXPECT_EQ(resolved.path, fs::path());
    EXPECT_EQ(
        problemText(resolved.problem).rfind("Cannot write the deck in the folder \"/sys\": ", 0),
        0U)
        << problemText(resolved.problem);
}

TEST(DeckFolder, ANameThatIsNotValidTextKeepsItsBytes) {
    test::TestFolder folder;
    const fs::path odd = folder.path() / "gr\xe4s \xff";
    fs::create_directory(odd);
    const DeckFolder resolved = resolveDeckFolder(odd);
    EXPECT_EQ(problemText(resolved.problem), "");
    EXPECT_EQ(resolved.path, fs::canonical(odd));
    EXPECT_EQ(problemText(resolveDeckFolder(odd / "missing").problem),
              "Cannot write the deck in the folder \"" + (odd / "missing").string() +
                  "\": " + std::strerror(ENOENT));
}
#endif

}  // namespace
}  // namespace tarvelin
