// The whole run without forms: which steps are asked for, and what lands in the deck.
#include "core/deck/deck_run.h"

#include <gtest/gtest.h>

#include "core/reading/deck_reader.h"
#include "tests/common/fifo_guard.h"
#include "tests/common/file_size_limit.h"
#include "tests/common/test_folder.h"
#include "tests/core/deck_reading_summary.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tarvelin {
namespace {

namespace fs = std::filesystem;
using test::nativeLineEnds;

using test::cardsRead;
using test::listing;
using test::problemsFound;

// How Modtran 4 reads a deck: its cards with their lines, then its problems.
::testing::AssertionResult readsAs(const std::string& deck, const std::string& cards,
                                   const std::vector<std::string>& problems = {}) {
    const DeckReading reading = readDeck(deck);
    if (cardsRead(reading) != cards || problemsFound(reading) != problems) {
        return ::testing::AssertionFailure() << "the deck reads as\n" << listing(reading);
    }
    return ::testing::AssertionSuccess();
}

Card1Record withBrdf(int brdfOrLamber) {
    Card1Record card1;
    card1.surfaceChoice = surfaceBrdf;
    card1.brdfOrLamber = card1Lists().brdfOrLamber.codeAt(brdfOrLamber);
    return card1;
}

// Answers every card as a user confirming each form as it opens, unless told
// to cancel it; records which forms were asked for.
class ScriptedPrompter : public CardPrompter {
  public:
    std::vector<std::string> asked;
    std::vector<std::string> cancel;  // names of the forms to cancel
    std::vector<bool> brdfPointConfirmed = {true, true, true, true};
    std::optional<Card1ARecord> card1ARecord = Card1ARecord{};
    SurfaceRecord surfaceRecord;

    std::optional<Card1ARecord> card1A(int scatteringMode) override {
        asked.push_back("1A/" + std::to_string(scatteringMode));
        return card1ARecord;
    }
    std::optional<std::string> filterFile() override { return answer("1A3", std::string("f.flt")); }
    std::optional<Card2Record> card2() override { return answer("2", Card2Record{}); }
    std::vector<ProfileLevel> card2CLevels = {{{1, 2, 3, 4, 5, 6}, "ABH666666666666"}};
    fs::path card2CDeck;  // the deck the conversion was told of
    std::optional<Card2CRecord> card2C(const fs::path& deck) override {
        card2CDeck = deck;
        Card2CRecord record;
        record.levelCount = static_cast<int>(card2CLevels.size());
        record.profileTitle = "t";
        record.levels = card2CLevels;
        return answer("2C", record);
    }
    std::optional<Card3Record> card3(int pathType) override {
        return answer("3/" + std::to_string(pathType), Card3Record{});
    }
    std::optional<Card3ARecord> card3A() override { return answer("3A", Card3ARecord{}); }
    std::optional<Card4Record> card4() override { return answer("4", Card4Record{}); }
    std::optional<SurfaceRecord> surface(const std::string& surfaceText) override {
        return answer("4A/" + surfaceText, surfaceRecord);
    }
    std::unique_ptr<BrdfPointPrompter> brdfPoints(const std::string& model) override {
        asked.push_back("4B3/" + model);
        struct Points : BrdfPointPrompter {
            ScriptedPrompter* owner;
            std::size_t next = 0;
            std::optional<BrdfPointRecord> nextPoint() override {
                owner->asked.push_back("point");
                const bool confirmed = owner->brdfPointConfirmed.at(next);
                BrdfPointRecord record;
                record.wavelength = static_cast<float>(++next);
                return confirmed ? std::optional(record) : std::nullopt;
            }
        };
        auto points = std::make_unique<Points>();
        points->owner = this;
        return points;
    }
    std::optional<AlbedoFileRecord> albedoFile() override {
        return answer("4L", AlbedoFileRecord{"5", "alb.dat"});
    }
    std::optional<Card5Record> card5() override { return answer("5", Card5Record{}); }

  private:
    template <class T>
    std::optional<T> answer(const std::string& form, T value) {
        asked.push_back(form);
        if (std::find(cancel.begin(), cancel.end(), form.substr(0, form.find('/'))) !=
            cancel.end()) {
            return std::nullopt;
        }
        return value;
    }
};

class DeckRunTest : public ::testing::Test {
  protected:
    std::string run(const Card1Record& card1, ScriptedPrompter& prompter) {
        DeckFile deck(directory / "tape5");
        EXPECT_TRUE(deck.open()) << deck.error();
        EXPECT_TRUE(writeDeck(deck, card1, prompter)) << deck.error();
        return folder.read("tape5");
    }

    test::TestFolder folder;
    const fs::path& directory = folder.path();
};

TEST_F(DeckRunTest, DefaultRunWritesTheSixLineDeck) {
    ScriptedPrompter prompter;
    EXPECT_EQ(
        run(Card1Record{}, prompter),
        nativeLineEnds(
            "TS  6    2    0    0    1    1    1    1    1    1    1    0    0   0.000   0.00\n"
            "ff  2f   0 330.00000   1.00000   1.00000 f f f f       0.000\n"
            "    2    0    0    0    0    0   0.00000   0.00000   0.00000   0.00000   0.00000\n"
            "     0.000     0.000     0.000     0.000     0.000     0.000    0              0\n"
            "         0         0         1         1tw        w2aa\n"
            "    0\n"));
    EXPECT_EQ(prompter.asked, (std::vector<std::string>{"1A/0", "2", "3/2", "4", "5"}));
    EXPECT_TRUE(readsAs(folder.read("tape5"), "1:1 1A:2 2:3 3:4 4:5 5:6"));
}

TEST_F(DeckRunTest, CancelledFormsLeaveOnlyTheirOwnLinesOut) {
    ScriptedPrompter prompter;
    prompter.card1ARecord.reset();  // dismissed: written as the form opened
    prompter.cancel = {"2", "3", "4", "5"};
    EXPECT_EQ(
        run(Card1Record{}, prompter),
        nativeLineEnds(
            "TS  6    2    0    0    1    1    1    1    1    1    1    0    0   0.000   0.00\n"
            "ff  2f   0 330.00000   1.00000   1.00000 f f f f       0.000\n"));
    // Modtran 4 stops where Card 2 is missing.
    EXPECT_TRUE(readsAs(folder.read("tape5"), "1:1 1A:2 2:-!", {"error end-of-file 3:0 2"}));
}

TEST_F(DeckRunTest, AsksForEachStepOnlyUnderItsCondition) {
    struct Case {
        Card1Record card1;
        std::vector<std::string> asked;
        // How Modtran 4 reads the deck.
        const char* cards;
        std::vector<std::string> problems;
    };
    auto choices = [](int profile, int im, int execution, int surface, int brdfOrLamber) {
        Card1Record c;
        c.atmosphereModel = profile;
        c.im = im;
        c.executionMode = execution;
        c.surfaceChoice = surface;
        c.brdfOrLamber = card1Lists().brdfOrLamber.codeAt(brdfOrLamber);
        return c;
    };
    const char* const plain = "1:1 1A:2 2:3 3:4 4:5 5:6";
    const char* const withProfile = "1:1 1A:2 2:3 2C:4 2C1:5 3:6 4:7 5:8";
    // Card 2C1 reads 14 characters after its reals; the profile's 15th lands
    // in the column it skips.
    const std::vector<std::string> profileWarning = {"warning ignored-text 5:75 2C1"};
    const Case cases[] = {
        {choices(7, 0, 0, 13, -1), {"1A/0", "2", "3/2", "4", "5"}, plain, {}},
        {choices(7, 1, 0, 13, -1),
         {"1A/0", "2", "2C", "3/2", "4", "5"},
         withProfile,
         profileWarning},
        // "Horizontal" with IM 0: Card 2C is written, but Modtran 4 reads it
        // only with IM 1, so the Card 2C line is read as Card 3.
        {choices(0, 0, 0, 13, -1),
         {"1A/0", "2", "2C", "3/2", "4", "5"},
         "1:1 1A:2 2:3 3:4!",
         {"warning implied-decimals 4:1 3 H1", "warning blanks-as-zeros 4:1 3 H1",
          "error unreadable-field 4:11 3 H2"}},
        {choices(0, 1, 0, 13, -1),
         {"1A/0", "2", "2C", "3/2", "4", "5"},
         withProfile,
         profileWarning},
        {choices(6, 1, 0, 13, -1), {"1A/0", "2", "3/2", "4", "5"}, plain, {}},
        {choices(6, 0, 2, 13, -1),
         {"1A/0", "2", "3/2", "3A", "4", "5"},
         "1:1 1A:2 2:3 3:4 3A1:5 3A2:6 4:7 5:8",
         {}},
        {choices(6, 0, 1, 12, -1), {"1A/0", "2", "3/2", "4", "5"}, plain, {}},
        // "Irradiance": Modtran 4 reads Card 3 in its alternate form.
        {choices(6, 0, 3, 5, -1),
         {"1A/0", "2", "3/2", "4", "5"},
         "1:1 1A:2 2:3 3alt:4 4:5 5:6",
         {"warning ignored-text 4:36 3", "warning ignored-text 4:80 3"}},
        {choices(6, 0, 0, 11, 1),
         {"1A/0", "2", "3/2", "4", "4A/ LAMBER", "4L", "5"},
         "1:1 1A:2 2:3 3:4 4:5 4A:6 4L1:7 4L2:8 5:9",
         {}},
        {choices(6, 0, 0, 11, -1),
         {"1A/0", "2", "3/2", "4", "4A/ LAMBER", "4L", "5"},
         "1:1 1A:2 2:3 3:4 4:5 4A:6 4L1:7 4L2:8 5:9",
         {}},
        {choices(6, 0, 0, 11, 0),
         {"1A/0", "2", "3/2", "4", "4A/   BRDF", "5"},
         "1:1 1A:2 2:3 3:4 4:5 4A:6 4B1:7 4B2:8 5:9",
         {}},
    };
    for (const auto& c : cases) {
        ScriptedPrompter prompter;
        const std::string deck = run(c.card1, prompter);
        EXPECT_EQ(prompter.asked, c.asked);
        EXPECT_TRUE(readsAs(deck, c.cards, c.problems)) << deck;
    }
}

TEST_F(DeckRunTest, WritesTheFollowOnLinesOfCard1AInOrder) {
    ScriptedPrompter prompter;
    Card1ARecord card1A;
    card1A.solarFlag = card1A.solarFileFlag = card1A.bandModelFlag = card1A.filterFlag = 't';
    prompter.card1ARecord = card1A;
    prompter.cancel = {"2", "3", "4", "5"};
    Card1Record card1;
    card1.scatteringMode = 1;
    const std::string deck = run(card1, prompter);
    EXPECT_NE(deck.find(nativeLineEnds("0.000\n1\nDATA/BMP99_01.BIN\nf.flt\n")), std::string::npos)
        << deck;
    EXPECT_EQ(prompter.asked.front(), "1A/1");
    EXPECT_TRUE(readsAs(deck, "1:1 1A:2 1A1:3 1A2:4 1A3:5 2:-!", {"error end-of-file 6:0 2"}));

    ScriptedPrompter cancelled;
    cancelled.card1ARecord = card1A;
    cancelled.cancel = {"1A3", "2", "3", "4", "5"};
    const std::string noFilter = run(card1, cancelled);
    EXPECT_EQ(noFilter.substr(deck.find(nativeLineEnds("0.000\n1\n"))),
              nativeLineEnds("0.000\n1\nDATA/BMP99_01.BIN\n"));
    // Card 1A still asks for the filter file: Modtran 4 looks for its line.
    EXPECT_TRUE(readsAs(noFilter, "1:1 1A:2 1A1:3 1A2:4 1A3:-!", {"error end-of-file 5:0 1A3"}));
}

TEST_F(DeckRunTest, WritesCard2CAndItsLevelsAfterCard2) {
    ScriptedPrompter prompter;
    prompter.cancel = {"3", "4", "5"};
    Card1Record horizontal;
    horizontal.atmosphereModel = 0;
    const std::string deck = run(horizontal, prompter);
    EXPECT_NE(deck.find(nativeLineEnds("0.00000\n    1    0    0t\n     1.000 2.00e+000 3.00e+000 "
                                       "4.00e+000 5.00e+000 6.00e+000ABH666666666666\n")),
              std::string::npos)
        << deck;
    // The conversion is told which file it must never replace.
    EXPECT_EQ(prompter.card2CDeck, directory / "tape5");
    // IM is 0: Modtran 4 does not read Card 2C and takes its line for Card 3.
    EXPECT_TRUE(readsAs(deck, "1:1 1A:2 2:3 3:4!",
                        {"warning implied-decimals 4:1 3 H1", "warning blanks-as-zeros 4:1 3 H1",
                         "error unreadable-field 4:11 3 H2"}));
}

TEST_F(DeckRunTest, BrdfBranchWritesOneLinePerConfirmedGridPoint) {
    ScriptedPrompter prompter;
    prompter.surfaceRecord = {1, 288.0F, "Hapke", 3};
    prompter.brdfPointConfirmed = {true, false, true};
    prompter.cancel = {"5"};
    const std::string deck = run(withBrdf(0), prompter);
    EXPECT_NE(
        deck.find(nativeLineEnds("w2aa\n1  288.000\nHapke\n 3 0.00 0.00\n"
                                 "     1.000     0.00000    0.000000    0.000000    0.000000\n"
                                 "     3.000     0.00000    0.000000    0.000000    0.000000\n")),
        std::string::npos)
        << deck;
    EXPECT_EQ(std::count(prompter.asked.begin(), prompter.asked.end(), "point"), 3);
    // Card 4B2 promises three points: Modtran 4 looks for the third past the end.
    EXPECT_TRUE(readsAs(deck, "1:1 1A:2 2:3 3:4 4:5 4A:6 4B1:7 4B2:8 4B3:9 4B3:10 4B3:-!",
                        {"error end-of-file 11:0 4B3"}));

    ScriptedPrompter noPoints;
    noPoints.surfaceRecord = {1, 0.0F, "Walthall", 0};
    const std::string empty = run(withBrdf(0), noPoints);
    EXPECT_NE(empty.find(nativeLineEnds("Walthall\n 0 0.00 0.00\n    0\n")), std::string::npos)
        << empty;
    EXPECT_EQ(std::count(noPoints.asked.begin(), noPoints.asked.end(), "point"), 0);
    EXPECT_TRUE(readsAs(empty, "1:1 1A:2 2:3 3:4 4:5 4A:6 4B1:7 4B2:8 5:9"));
}

TEST_F(DeckRunTest, LamberBranchAndCancelledSurfaceForm) {
    ScriptedPrompter lamber;
    const std::string deck = run(withBrdf(1), lamber);
    EXPECT_NE(deck.find(nativeLineEnds("w2aa\n1    0.000\nalb.dat\n5\n    0\n")), std::string::npos)
        << deck;
    EXPECT_TRUE(readsAs(deck, "1:1 1A:2 2:3 3:4 4:5 4A:6 4L1:7 4L2:8 5:9"));

    ScriptedPrompter cancelled;
    cancelled.cancel = {"4A"};
    const std::string noSurface = run(withBrdf(1), cancelled);
    EXPECT_NE(noSurface.find(nativeLineEnds("w2aa\n    0\n")), std::string::npos) << noSurface;
    EXPECT_EQ(std::count(cancelled.asked.begin(), cancelled.asked.end(), "4L"), 0);
    // Card 1 still names LAMBER: the Card 5 line is read as Card 4A.
    EXPECT_TRUE(
        readsAs(noSurface, "1:1 1A:2 2:3 3:4 4:5 4A:6 4L1:-!", {"error end-of-file 7:0 4L1"}));
}

TEST_F(DeckRunTest, SecondRunReplacesTheFirst) {
    ScriptedPrompter first;
    run(Card1Record{}, first);
    ScriptedPrompter second;
    second.cancel = {"2", "3", "4", "5"};
    Card1Record ice;
    ice.surfaceChoice = surfaceIce;
    const std::string deck = run(ice, second);
    EXPECT_EQ(std::count(deck.begin(), deck.end(), '\n'), 2) << deck;
    EXPECT_NE(deck.find(nativeLineEnds("    -31\n")), std::string::npos);
    EXPECT_TRUE(readsAs(deck, "1:1 1A:2 2:-!", {"error end-of-file 3:0 2"}));
}

TEST_F(DeckRunTest, ReportsADeckThatCannotBeOpenedWithItsPathAndReason) {
    fs::create_directory(directory / "tape5");
    DeckFile deck(directory / "tape5");
    EXPECT_FALSE(deck.open());
    EXPECT_NE(deck.error().find((directory / "tape5").string()), std::string::npos) << deck.error();
#ifdef _WIN32
    const int folderReason = EACCES;  // what the C runtime answers for a folder there
#else
    const int folderReason = EISDIR;
#endif
    EXPECT_NE(deck.error().find(std::strerror(folderReason)), std::string::npos) << deck.error();

    DeckFile missingFolder(directory / "no-such-folder" / "tape5");
    EXPECT_FALSE(missingFolder.open());
    EXPECT_NE(missingFolder.error().find(std::strerror(ENOENT)), std::string::npos);
}

#ifndef _WIN32
// A pipe would keep the run waiting for a reader, and a device (a disk, as
// root) would take the deck over what it holds: neither is opened.
TEST_F(DeckRunTest, ADeckThatIsNoRegularFileIsRefusedBeforeItIsOpened) {
    test::FifoGuard pipe(directory / "tape5");
    fs::create_symlink("/dev/null", directory / "device");
    const std::pair<fs::path, const char*> cases[] = {
        {pipe.path(), "it is a named pipe, not a regular file"},
        {directory / "device", "it is a device, not a regular file"},
    };
    for (const auto& [path, reason] : cases) {
        DeckFile deck(path);
        EXPECT_FALSE(deck.open()) << path;
        EXPECT_EQ(deck.error(), "Cannot open the deck file \"" + path.string() + "\": " + reason);
        ScriptedPrompter prompter;
        EXPECT_FALSE(writeDeck(deck, Card1Record{}, prompter));
        EXPECT_TRUE(prompter.asked.empty());
    }
    pipe.done();
    EXPECT_FALSE(pipe.blockedWriter());
    EXPECT_TRUE(fs::is_fifo(pipe.path()));
}
#endif

TEST_F(DeckRunTest, AFullDiskStopsTheRunAndIsReported) {
#ifdef _WIN32
    GTEST_SKIP() << "a file size limit is set on POSIX systems only";
#else
    DeckFile deck(directory / "tape5");
    ASSERT_TRUE(deck.open()) << deck.error();
    ScriptedPrompter prompter;
    bool written = true;
    {
        test::FileSizeLimit full(0);
        written = writeDeck(deck, Card1Record{}, prompter);
    }
    EXPECT_FALSE(written);
    EXPECT_NE(deck.error().find(std::strerror(EFBIG)), std::string::npos) << deck.error();
    EXPECT_TRUE(prompter.asked.empty());  // no form opens after Card 1 failed
#endif
}

TEST_F(DeckRunTest, AFullDiskWhileTheCard2C1LinesAreWrittenStopsTheRunAtThatCard) {
#ifdef _WIN32
    GTEST_SKIP() << "a file size limit is set on POSIX systems only";
#else
    Card1Record horizontal;
    horizontal.atmosphereModel = 0;
    const std::vector<ProfileLevel> threeLevels = {{{1, 2, 3, 4, 5, 6}, "ABH666666666666"},
                                                   {{7, 8, 9, 10, 11, 12}, "ABH666666666666"},
                                                   {{13, 14, 15, 16, 17, 18}, "ABH666666666666"}};
    ScriptedPrompter whole;
    whole.card2CLevels = threeLevels;
    const std::string wholeDeck = run(horizontal, whole);
    // The disk fills up in the middle of the second level line.
    const std::size_t secondLevel = wholeDeck.find("     7.000");
    ASSERT_NE(secondLevel, std::string::npos) << wholeDeck;
    const std::size_t full = secondLevel + 25;

    ScriptedPrompter prompter;
    prompter.card2CLevels = threeLevels;
    DeckFile deck(directory / "tape5");
    ASSERT_TRUE(deck.open()) << deck.error();
    bool written = true;
    {
        test::FileSizeLimit limit(full);
        written = writeDeck(deck, horizontal, prompter);
    }
    EXPECT_FALSE(written);
    EXPECT_NE(deck.error().find("Cannot write to the deck file"), std::string::npos)
        << deck.error();
    EXPECT_NE(deck.error().find(std::strerror(EFBIG)), std::string::npos) << deck.error();
    EXPECT_EQ(prompter.asked, std::vector<std::string>({"1A/0", "2", "2C"}));  // no Card 3 form
    EXPECT_EQ(folder.read("tape5"), wholeDeck.substr(0, full));
#endif
}

}  // namespace
}  // namespace tarvelin
