// The folder check made before any window opens: what it says about a folder
// that cannot hold the deck, and that checking leaves no trace.
#include "core/deck/deck_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "tests/common/test_folder.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

TEST(DeckFolder, AWritableFolderPassesAndKeepsNoCheckFile) {
    test::TestFolder folder;
    folder.write("tape5", "kept\n");
    EXPECT_EQ(deckFolderProblem(folder.path()), "");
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
        const std::string problem = deckFolderProblem(c.folder);
        EXPECT_EQ(problem, "Cannot write the deck in the folder \"" + c.folder.string() +
                               "\": " + std::strerror(c.reason));
    }
}

TEST(DeckFolder, ARelativeFolderIsNamedInFull) {
    test::TestFolder folder(test::TestFolder::Enter::yes);
    const std::string problem = deckFolderProblem("missing/../gone");
    EXPECT_EQ(problem, "Cannot write the deck in the folder \"" +
                           (folder.path() / "gone").string() + "\": " + std::strerror(ENOENT));
}

}  // namespace
}  // namespace tarvelin
