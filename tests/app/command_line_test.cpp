// Where the deck goes for each way of naming a deck to open: --open keeps the
// folder named beside it (or the current one), --open-in-deck-folder takes
// the deck's own folder.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "tests/common/test_folder.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

NativeArguments argumentsOf(const std::vector<fs::path>& arguments) {
    NativeArguments native{fs::path("tarvelin").native()};
    for (const fs::path& argument : arguments) {
        native.push_back(argument.native());
    }
    return native;
}

TEST(CommandLine, ADeckOpenedInItsFolderIsWrittenBackThere) {
    test::TestFolder work(test::TestFolder::Enter::yes);
    const fs::path real = fs::canonical(work.path());
    fs::create_directories(real / "runs" / "a");
    bool links = true;
    try {
        fs::create_directory_symlink(real / "runs" / "a", real / "link");
    } catch (const fs::filesystem_error&) {
        links = false;  // Windows without the right to make links
    }

    struct Case {
        const char* name;
        std::vector<fs::path> arguments;
        fs::path deck;    // as named: it is opened as made absolute
        fs::path folder;  // where the deck is written; empty: the current folder
    };
    const std::vector<Case> cases = {
        {"the deck's folder",
         {"--open-in-deck-folder", real / "runs/a/case.tp5"},
         real / "runs/a/case.tp5",
         real / "runs/a"},
        {"written with '='",
         {"--open-in-deck-folder=" + (real / "runs/a/tape5").string()},
         real / "runs/a/tape5",
         real / "runs/a"},
        {"named from the current folder",
         {"--open-in-deck-folder", fs::path("runs") / "case.tp5"},
         fs::path("runs") / "case.tp5",
         real / "runs"},
        {"'..' in the name",
         {"--open-in-deck-folder", real / "runs/a/../case.tp5"},
         real / "runs/a/../case.tp5",
         real / "runs"},
        // Not refused before the window: the run says what is wrong there.
        {"a folder that is missing",
         {"--open-in-deck-folder", real / "gone/case.tp5"},
         real / "gone/case.tp5",
         real / "gone"},
        {"a missing folder named with '..'",
         {"--open-in-deck-folder", real / "gone/a/../case.tp5"},
         real / "gone/a/../case.tp5",
         real / "gone"},
        // --open keeps its meaning.
        {"--open alone", {"--open", real / "runs/a/case.tp5"}, real / "runs/a/case.tp5", {}},
        {"--open and a folder",
         {"--open", real / "runs/a/case.tp5", real / "runs"},
         real / "runs/a/case.tp5",
         real / "runs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLine line = readCommandLine(argumentsOf(c.arguments));
        ASSERT_FALSE(line.exitStatus) << line.errors.toStdString();
        EXPECT_EQ(line.deckToOpen, fs::absolute(c.deck));
        EXPECT_EQ(line.deckFolder, c.folder);
    }
    if (links) {
        // The folder the deck was opened from, its link resolved once.
        const CommandLine line =
            readCommandLine(argumentsOf({"--open-in-deck-folder", real / "link/case.tp5"}));
        EXPECT_EQ(line.deckToOpen, real / "link/case.tp5");
        EXPECT_EQ(line.deckFolder, real / "runs/a");
    }
}

TEST(CommandLine, TheDeckFolderOptionTakesNoOtherFolderOrDeck) {
    test::TestFolder work(test::TestFolder::Enter::yes);
    const fs::path deck = work.path() / "case.tp5";
    const std::vector<std::vector<fs::path>> refused = {
        {"--open-in-deck-folder", deck, work.path()},
        {"--open-in-deck-folder", deck, "--open", deck},
        {"--open-in-deck-folder"},
    };
    for (const auto& arguments : refused) {
        const CommandLine line = readCommandLine(argumentsOf(arguments));
        ASSERT_TRUE(line.exitStatus);
        EXPECT_EQ(*line.exitStatus, 2);
        EXPECT_TRUE(line.errors.startsWith("tarvelin: ")) << line.errors.toStdString();
        EXPECT_TRUE(line.errors.contains("Usage: ")) << line.errors.toStdString();
    }
}

}  // namespace
}  // namespace tarvelin

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tarvelin"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
