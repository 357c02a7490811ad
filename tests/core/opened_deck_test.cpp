// Opening a deck into the records the forms show: Tarvelin's own decks come
// back byte for byte; of any other deck, exactly what the forms cannot show
// is listed, and everything else is written back.
#include "core/deck/opened_deck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "core/deck/deck_run.h"
#include "core/deck/kept_deck.h"
#include "core/reading/card_fields.h"
#include "core/reading/deck_reader.h"
#include "core/reading/deck_report.h"
#include "tests/common/test_folder.h"
#include "tests/core/deck_reading_summary.h"
#include "tests/core/opened_deck_prompter.h"
#include "tests/core/own_decks.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;
using test::nativeLineEnds;

// "line card field", as the notes name what they are about.
std::vector<std::string> notesOf(const OpenedDeck& deck) {
    std::vector<std::string> notes;
    for (const DeckNote& note : deck.notes) {
        std::string text = std::to_string(note.line) + " " + note.card;
        if (!note.field.empty()) {
            text += " " + note.field;
        }
        notes.push_back(text);
    }
    return notes;
}

// Lists every part of each note, one note per line, to show in failure messages when notes differ
// from the expected ones.
std::string listed(const OpenedDeck& deck) {
    std::string text;
    for (const DeckNote& n : deck.notes) {
        text += std::to_string(n.line) + " | " + n.card + " | " + n.field + " | " + n.value +
                " | " + n.why + "\n";
    }
    return text;
}

// Uses EXPECT rather than ASSERT because the helper must return a value. On failure it hands back
// an empty OpenedDeck, so the calling test still fails on its later comparisons instead of
// stopping.
OpenedDeck opened(std::string_view bytes) {
    std::optional<OpenedDeck> deck = openDeck(bytes);
    EXPECT_TRUE(deck.has_value());
    return deck ? std::move(*deck) : OpenedDeck{};
}

class OpenedDeckTest : public ::testing::Test {
  protected:
    // The deck a run writes when every form whose card `deck` has is
    // confirmed as it opens and every other one is cancelled.
    std::string writtenBack(const OpenedDeck& deck) {
        // Runs the deck writer against a file named "tape5" in the test folder. The prompter
        // answers every card step from `deck`, then the whole written text is read back.
        DeckFile file(folder_.path() / "tape5");
        EXPECT_TRUE(file.open()) << file.error();
        test::OpenedDeckPrompter prompter(deck);
        EXPECT_TRUE(writeDeck(file, deck.card1, prompter)) << file.error();
        return folder_.read("tape5");
    }

    test::TestFolder folder_;
};

// --- Tarvelin's own decks ---

using test::brdfDeck;
using test::everyCard;
using test::OwnDeck;
using test::ownDecks;
using test::profileDeck;
using test::surfaceOf;

// Each own deck must make a fixed point. Its records are written, opened with exactly the deck's
// expected notes, and written again to the same bytes.
TEST_F(OpenedDeckTest, TarvelinsOwnDecksComeBackByteForByte) {
    for (const OwnDeck& own : ownDecks()) {
        const std::string deck = writtenBack(own.records());
        const OpenedDeck opening = opened(deck);
        EXPECT_EQ(notesOf(opening), own.notes) << own.name << "\n" << listed(opening);
        EXPECT_EQ(writtenBack(opening), deck) << own.name;
    }
}

// A cancelled form other than Card 5 leaves its card out, and Modtran 4 reads
// the next line in its place: such a deck opens as Modtran 4 reads it, its
// stop listed, and no card after the stop is opened.
// Every card but the one `cancelled` names.
template <class Card>
std::function<OpenedDeck()> everyCardBut(std::optional<Card> OpenedDeck::*cancelled) {
    // `cancelled` points to one optional card of OpenedDeck. Emptying it makes the prompter return
    // nullopt for that form, which is how a cancelled form is modelled.
    return [cancelled] {
        OpenedDeck deck = everyCard(Card1Record{});
        (deck.*cancelled).reset();
        return deck;
    };
}

// Each case gives the records a run writes with one part missing, and the line where reading must
// stop. The "the filter file" case only turns Card 1A's filter flag to 't'. The "Card 3A" case
// only sets execution mode 2. The other cases empty one card or drop one BRDF point.
TEST_F(OpenedDeckTest, OwnDecksWithACancelledFormOpenAsModtranReadsThemWithTheStopListed) {
    struct Case {
        const char* name;
        std::function<OpenedDeck()> records;
        int stopLine;
    };
    const Case cases[] = {
        {"Card 2", everyCardBut(&OpenedDeck::card2), 3},
        {"Card 3", everyCardBut(&OpenedDeck::card3), 4},
        {"Card 4", everyCardBut(&OpenedDeck::card4), 6},
        {"the filter file",
         [] {
             OpenedDeck deck = everyCard(Card1Record{});
             deck.card1A->filterFlag = 't';
             return deck;
         },
         4},
        {"Card 3A",
         [] {
             Card1Record card1;
             card1.executionMode = 2;
             return everyCard(card1);
         },
         7},
        {"the surface",
         [] {
             OpenedDeck deck = brdfDeck("Ross-Li", 2);
             deck.surface.reset();
             deck.brdfPoints.clear();
             return deck;
         },
         7},
        {"a BRDF point",
         [] {
             OpenedDeck deck = brdfDeck("Ross-Li", 2);
             deck.brdfPoints.pop_back();
             return deck;
         },
         11},
    };
    for (const Case& c : cases) {
        const OpenedDeck opening = opened(writtenBack(c.records()));
        // Asserted first because `stop` is dereferenced on the next line.
        ASSERT_TRUE(opening.verdict.stop) << c.name;
        EXPECT_EQ(opening.verdict.stop->line, c.stopLine) << c.name;
        // The stop counts as listed only if a note stands on that very line and its reason
        // contains "Modtran 4 stops".
        const bool stopListed =
            std::any_of(opening.notes.begin(), opening.notes.end(), [&](const DeckNote& note) {
                return note.line == c.stopLine &&
                       note.why.find("Modtran 4 stops") != std::string::npos;
            });
        EXPECT_TRUE(stopListed) << c.name << "\n" << listed(opening);
        // No card after the stop may be opened, so Card 5 must be empty.
        EXPECT_FALSE(opening.card5) << c.name;
    }
}

// --- decks written by hand ---

std::string deckText(const std::string& name) {
    // TARVELIN_TEST_DECKS names the folder holding the hand-made deck files.
    return test::TestFolder::readFile(fs::path(TARVELIN_TEST_DECKS) / name);
}

// A card counts as left out only when a note with no field sits on the card's first line, names
// the same card title and gives "left out" as its reason.
bool isLeftOut(const OpenedDeck& deck, const CardRead& card) {
    for (const DeckNote& note : deck.notes) {
        if (note.line == card.firstLine && note.field.empty() &&
            note.card == cardTitle(card.place) && note.why.find("left out") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Matches on card title and field only, not on line. Any note on a field therefore excuses that
// field in every card that shares the title.
bool isNoted(const OpenedDeck& deck, const CardRead& card, const std::string& field) {
    for (const DeckNote& note : deck.notes) {
        if (note.card == cardTitle(card.place) && note.field == field) {
            return true;
        }
    }
    return false;
}

// Every value of the deck that no note is about is written back: the cards
// the run writes stand in the written deck one after another, one line each,
// and each line holds the deck's values where read with the card's format.
::testing::AssertionResult writesBackEveryValueNotListed(const std::string& deck,
                                                         const OpenedDeck& opening,
                                                         const std::string& written) {
    // The written deck is split into lines, and a trailing '\r' is dropped so CRLF and LF decks
    // compare the same.
    const DeckReading reading = readDeck(deck);
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < written.size();) {
        const std::size_t end = written.find('\n', at);
        std::string_view line = std::string_view(written).substr(at, end - at);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        at = end + 1;
    }
    std::size_t next = 0;
    for (const CardRead& card : reading.cards) {
        const CardSpec* spec = findCardSpec(card.place.card, card.place.alternate);
        // Skips cards that stand on no line, cards a note says were left out, and list-directed
        // cards that were not read whole. None of these has a written line to compare with.
        if (card.firstLine == 0 || isLeftOut(opening, card) ||
            (!card.complete && spec->format.listDirected)) {
            continue;
        }
        // Running out of written lines while a kept card remains means that card was not written
        // back.
        if (next >= lines.size()) {
            return ::testing::AssertionFailure() << cardTitle(card.place) << " is not written back";
        }
        // The card's repeated parameter sets are counted by field names that start with "PARAMS(",
        // since rfind from position 0 is a prefix test. For example fields PARAMS(1) and PARAMS(2)
        // give 2, so the written line is read back with that many sets.
        std::int64_t sets = 0;
        for (const ReadField& field : card.fields) {
            sets += field.name.rfind("PARAMS(", 0) == 0 ? 1 : 0;
        }
        // Reads the written line back with the same card spec, so each value is compared as
        // Modtran 4 would read it, not as raw text.
        const std::vector<ReadField> again = readCardFields(*spec, sets, {lines[next]}, 1);
        for (const ReadField& field : card.fields) {
            // A field that a note is about may differ in the written deck, so it is not compared.
            if (isNoted(opening, card, field.name)) {
                continue;
            }
            const auto found = std::find_if(again.begin(), again.end(), [&](const ReadField& f) {
                return f.name == field.name;
            });
            if (found == again.end() || found->value != field.value) {
                return ::testing::AssertionFailure()
                       << cardTitle(card.place) << " " << field.name << " "
                       << shownValue(field.value) << " is written back as \"" << lines[next]
                       << "\"";
            }
        }
        // Advances only for kept cards, so the n-th kept card is paired with the n-th written
        // line.
        ++next;
    }
    // More lines only where Modtran 4 stopped before the cards they stand for.
    if (next < lines.size() && reading.verdict.readThroughCard5) {
        return ::testing::AssertionFailure() << "line " << next + 1 << " is written in addition";
    }
    return ::testing::AssertionSuccess();
}

// A hand-made deck file and its expected notes, in order. A repeated text, such as "2 Card 1A DIS"
// twice, stands for two separate notes on the same field.
struct HandDeck {
    const char* file;
    std::vector<std::string> notes;
};

// Each note as "line card field".
const HandDeck handDecks[] = {
    {"aerosol_profiles_2a_plus.tp5",
     {"3 Card 2 APLUS", "3 Card 2 ICLD", "4 Card 2A+", "6 Card 2A"}},
    {"blank_logical.tp5", {"2 Card 1A DIS", "2 Card 1A DIS"}},
    {"blanks_as_zeros.tp5", {"3 Card 2 ISEASN"}},
    {"brdf_surfaces.tp5",
     {"6 Card 4A NSURF", "8 Card 4B2 (surface 1 of 2) SURFZN", "12 Card 4B1 (surface 2 of 2)",
      "13 Card 4B2 (surface 2 of 2)", "14 Card 4B3 (surface 2 of 2, point 1 of 1)"}},
    {"cloud_alternate_2a.tp5",
     {"3 Card 2 ICLD", "4 Card 2A (alternate form)", "5 Card 2B", "6 Card 2E1", "9 Card 2E2"}},
    {"compiler_dependent.tp5", {"4 Card 3 H1", "4 Card 3 H1"}},
    {"count_not_set.tp5",
     {"8 Card 4B2 (surface 1 of 1) NWVSRF", "8 Card 4B2 (surface 1 of 1) SURFZN",
      "8 Card 4B2 (surface 1 of 1) SURFAZ", "8 Card 4B2 (surface 1 of 1) NWVSRF"}},
    {"end_of_file.tp5", {"6 Card 5"}},
    {"follow_on_files.tp5", {"2 Card 1A LBMNAM"}},
    {"ignored_text.tp5",
     {"2 Card 1A LSUNFL", "2 Card 1A", "2 Card 1A", "2 Card 1A", "5 Card 4 FLAGS", "5 Card 4"}},
    {"implied_decimals.tp5", {"1 Card 1 TPTEMP"}},
    {"irradiance_alternate_3.tp5",
     {"4 Card 3 (alternate form)", "4 Card 3 (alternate form) IDAY", "4 Card 3 (alternate form) RO",
      "4 Card 3 (alternate form) ISOURC", "4 Card 3 (alternate form) ANGLEM"}},
    {"lamber_surfaces.tp5", {"6 Card 4A NSURF", "9 Card 4L2 (surface 2 of 2)"}},
    {"lines_after_card_5.tp5", {"7 "}},
    {"phase_functions.tp5", {"5 Card 3A1 IPH", "7 Card 3B1", "7 Card 3B1 NWLF"}},
    {"radiance_3a_3b.tp5", {"5 Card 3A1 IPH", "7 Card 3B1", "8 Card 3B2"}},
    {"repeat_further_cards.tp5", {"6 Card 5 IRPT"}},
    {"unknown_brdf_model.tp5", {"7 Card 4B1 (surface 1 of 1) CBRDF"}},
    {"unreadable_field.tp5", {"5 Card 4 V1", "5 Card 4 V1"}},
    {"user_aerosol_2d.tp5",
     {"3 Card 2 ARUSS", "4 Card 2D", "5 Card 2D1 (region 2)", "6 Card 2D2 (region 2)"}},
    {"user_profile_2c.tp5",
     {"1 Card 1 MDEF", "4 Card 2C IRD1", "4 Card 2C IRD2", "6 Card 2C2 (level 1 of 1)",
      "8 Card 2C2X (level 1 of 1)", "11 Card 2C3 (level 1 of 1)"}},
};

// Each hand-made deck must give exactly its expected notes and write back every value those notes
// leave alone.
TEST_F(OpenedDeckTest, HandMadeDecksListExactlyWhatTheFormsCannotShowAndWriteBackTheRest) {
    std::set<std::string> covered;
    for (const HandDeck& hand : handDecks) {
        covered.insert(hand.file);
        const std::string deck = deckText(hand.file);
        const OpenedDeck opening = opened(deck);
        EXPECT_EQ(notesOf(opening), hand.notes) << hand.file << "\n" << listed(opening);
        EXPECT_TRUE(writesBackEveryValueNotListed(deck, opening, writtenBack(opening)))
            << hand.file;
    }
    // Every file in the deck folder must have an entry in handDecks, so a deck added without
    // expectations fails here.
    for (const auto& entry : fs::directory_iterator(TARVELIN_TEST_DECKS)) {
        EXPECT_TRUE(covered.count(entry.path().filename().string()))
            << entry.path().filename() << " has no expected notes here";
    }
}

// --- what the forms show of single values ---

const std::string sixLines =
    "TS  6    2    0    0    1    1    1    1    1    1    1    0    0   0.000   0.00\n"
    "ff  2f   0 330.00000   1.00000   1.00000 f f f f       0.000\n"
    "    2    0    0    0    0    0   0.00000   0.00000   0.00000   0.00000   0.00000\n"
    "     0.000     0.000     0.000     0.000     0.000     0.000    0              0\n"
    "         0         0         1         1tw        w2aa\n"
    "    0\n";

// The six-line deck with `text` put over the columns from `column` on of
// line `line`.
std::string sixLinesWith(int line, int column, const std::string& text) {
    // Finds where the wanted line starts by skipping `line - 1` line ends. Columns count from 1,
    // so column 74 starts at index 73.
    std::string deck = sixLines;
    std::size_t at = 0;
    for (int l = 1; l < line; ++l) {
        at = deck.find('\n', at) + 1;
    }
    const std::size_t end = deck.find('\n', at);
    std::string changed = deck.substr(at, end - at);
    // Pads the line with blanks when the text reaches past its end, so the replacement always
    // lands at the asked columns.
    changed.resize(std::max(changed.size(), static_cast<std::size_t>(column - 1) + text.size()),
                   ' ');
    changed.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    return deck.replace(at, end - at, changed);
}

TEST_F(OpenedDeckTest, ACodeNoItemStandsForIsListedAndTheFormShowsItsInitialItem) {
    struct Case {
        int line;
        int column;
        std::string text;
        std::string note;  // "" when the form shows it as it stands
        std::string why;
        std::function<std::string(const OpenedDeck&)> shown;
    };
    const auto letter = [](char c) { return std::string(1, c); };
    const Case cases[] = {
        {1, 1, "t", "1 Card 1 MODTRN", "the list writes 'T'",
         [&](const OpenedDeck& d) { return letter(d.card1.modelMode); }},
        {1, 1, "X", "1 Card 1 MODTRN", "no item of \"Modtran:\" stands for \"X\"",
         [&](const OpenedDeck& d) { return letter(d.card1.modelMode); }},
        // A byte that is no UTF-8 shows as the value shows it.
        {1, 1, "\xC3", "1 Card 1 MODTRN", "no item of \"Modtran:\" stands for \"\\xC3\"",
         [&](const OpenedDeck& d) { return letter(d.card1.modelMode); }},
        {1, 3, "  9", "1 Card 1 MODEL", "no item of \"Atmospheric Profile:\" stands for 9",
         [](const OpenedDeck& d) { return std::to_string(d.card1.atmosphereModel); }},
        {1, 56, "   -1", "", "", [](const OpenedDeck& d) { return std::to_string(d.card1.im); }},
        {1, 21, "    0", "1 Card 1 M1", "Tarvelin always writes 1 here",
         [](const OpenedDeck& d) { return std::to_string(d.card1.atmosphereModel); }},
        {2, 1, "T", "2 Card 1A DIS", "the list writes 't'",
         [&](const OpenedDeck& d) { return letter(d.card1A->disortFlag); }},
        {2, 3, "  6", "2 Card 1A NSTR", "no item of \"Numbers of Scattering Stream:\" stands for 6",
         [](const OpenedDeck& d) { return std::to_string(d.card1A->streams); }},
        {2, 11, " 360.00000", "2 Card 1A CO2MX", "no item of \"Co2 Mixing Ratio:\" stands for 360",
         [](const OpenedDeck& d) { return std::to_string(d.card1A->co2MixingRatio); }},
        {3, 3, " 11", "3 Card 2 IHAZE",
         "no item of \"Boundary Aerosol Model:\" stands for 11: the form shows \"Rual  extinction, "
         "VIS=5km\"",
         [](const OpenedDeck& d) { return std::to_string(d.card2->aerosolModel); }},
        {5, 41, "R", "5 Card 4 YFLAG", "the list writes 'r'",
         [&](const OpenedDeck& d) { return letter(d.card4->yFlag); }},
        {5, 52, "9", "5 Card 4 FLAGS", "no item of \"Slit Functin:\" stands for \"9\"",
         [](const OpenedDeck& d) { return std::to_string(d.card4->slitCode); }},
        {5, 52, "\xC3", "5 Card 4 FLAGS", "no item of \"Slit Functin:\" stands for \"\\xC3\"",
         [](const OpenedDeck& d) { return std::to_string(d.card4->slitCode); }},
        {5, 52, "1", "", "", [](const OpenedDeck& d) { return std::to_string(d.card4->slitCode); }},
        {5, 31, "         0", "5 Card 4 FWHM", "takes a FWHM from 1 to 200 only",
         [](const OpenedDeck& d) { return std::to_string(d.card4->fwhm); }},
        {6, 1, "    2", "6 Card 5 IRPT", "no item of \"Control parameter:\" stands for 2",
         [](const OpenedDeck& d) { return std::to_string(d.card5->repeatCode); }},
    };
    // Runs parallel to `cases`, so both arrays must keep the same length and order. For example
    // the M1 case, "    0" at column 21, still shows atmosphere model "6".
    const std::string expectedShown[] = {"T",          "T", "T", "6", "-1", "6", "t",        "2",
                                         "330.000000", "2", "r", "2", "2",  "1", "0.000000", "0"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string deck = sixLinesWith(c.line, c.column, c.text);
        const OpenedDeck opening = opened(deck);
        const std::string name =
            std::to_string(c.line) + ":" + std::to_string(c.column) + " \"" + c.text + "\"";
        EXPECT_EQ(c.shown(opening), expectedShown[i]) << name;
        EXPECT_EQ(notesOf(opening),
                  c.note.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.note})
            << name << "\n"
            << listed(opening);
        // Only the first note is checked against `why`, which fits because each case expects at
        // most one note.
        if (!opening.notes.empty()) {
            const DeckNote& note = opening.notes.front();
            EXPECT_NE(note.why.find(c.why), std::string::npos) << name << ": " << note.why;
            // A letter no item stands for: named as the value shows it.
            if (note.field == "MODTRN" && note.why.find("stands for") != std::string::npos) {
                EXPECT_NE(note.why.find("stands for " + note.value), std::string::npos)
                    << name << ": " << note.value << " | " << note.why;
            }
        }
        // With no note expected, the form shows the value as it stands, so the written deck must
        // equal the input except for native line ends.
        EXPECT_TRUE(writesBackEveryValueNotListed(deck, opening, writtenBack(opening))) << name;
        if (c.note.empty()) {
            EXPECT_EQ(writtenBack(opening), nativeLineEnds(deck)) << name;
        }
    }
}

// Each case puts a text into Card 1's columns 74-80 and gives the surface button, the BRDF/Lamber
// text and the albedo the form must show. It also says whether a SURREF note is listed. Lower-case
// "brdf" still picks the BRDF button but is listed. "      5" and "    -11" stay as albedo values
// but are listed. "    xyz" gives albedo 0 and is listed.
TEST_F(OpenedDeckTest, Card1sSurfaceIsTheButtonModtranReadsIt) {
    struct Case {
        std::string surface;  // columns 74-80
        int choice;
        std::string brdfOrLamber;
        float albedo;
        bool listed;
    };
    const Case cases[] = {
        {"   BRDF", surfaceBrdf, brdfSurfaceText, 0, false},
        {" LAMBER", surfaceBrdf, lamberSurfaceText, 0, false},
        {"brdf   ", surfaceBrdf, brdfSurfaceText, 0, true},
        {" lamber", surfaceBrdf, lamberSurfaceText, 0, true},
        {"    -31", surfaceIce, lamberSurfaceText, 0, false},
        {"     -1", surfaceFreshSnow, lamberSurfaceText, 0, false},
        {"    -10", surfaceBurntGrass, lamberSurfaceText, 0, false},
        {"   0.35", surfaceValue, lamberSurfaceText, 0.35F, false},
        {"      5", surfaceValue, lamberSurfaceText, 5, true},
        {"    -11", surfaceValue, lamberSurfaceText, -11, true},
        {"    xyz", surfaceValue, lamberSurfaceText, 0, true},
    };
    for (const Case& c : cases) {
        const std::string deck = sixLinesWith(1, 74, c.surface);
        const OpenedDeck opening = opened(deck);
        EXPECT_EQ(opening.card1.surfaceChoice, c.choice) << c.surface;
        EXPECT_EQ(opening.card1.brdfOrLamber, c.brdfOrLamber) << c.surface;
        EXPECT_EQ(opening.card1.albedoValue, c.albedo) << c.surface;
        const auto surfaceNotes =
            std::count_if(opening.notes.begin(), opening.notes.end(),
                          [](const DeckNote& note) { return note.field == "SURREF"; });
        EXPECT_EQ(surfaceNotes, c.listed ? 1 : 0) << c.surface << "\n" << listed(opening);
        // A surface without its surface cards: Modtran 4 runs out of lines there.
        if (c.choice != surfaceBrdf) {
            EXPECT_TRUE(writesBackEveryValueNotListed(deck, opening, writtenBack(opening)))
                << c.surface;
        }
    }
}

// NSURF 0 or blank asks for no surface's cards, while a run writes those of
// one: listed, with the lines the run writes after Card 4A.
TEST_F(OpenedDeckTest, Card4AWithNoSurfaceIsListedWithWhatARunWritesAfterIt) {
    // Each case builds a deck with a Card 4A, made of NSURF and "  300.000", followed by the
    // surface cards. For NSURF 0 or blank with BRDF, the run writes "Walthall" and one parameter
    // line. With LAMBER it writes the albedo file line and then an empty line.
    struct Case {
        std::string surface;  // Card 1's columns 74-80
        std::string nsurf;    // Card 4A's column 1
        std::string cards;    // the surface's cards in the deck
        std::string written;  // what a run writes in their place; "" when the same
        std::string value;    // the note's value; "" for no note
    };
    const Case cases[] = {
        {"   BRDF", "0", "", "Walthall\n 0 0.00 0.00\n", "0"},
        {"   BRDF", " ", "", "Walthall\n 0 0.00 0.00\n", "blanks"},
        {"   BRDF", "1", "Walthall\n 0 0.00 0.00\n", "", ""},
        {" LAMBER", "0", "DATA/alb.dat\n", "DATA/alb.dat\n\n", "0"},
        {" LAMBER", " ", "DATA/alb.dat\n", "DATA/alb.dat\n\n", "blanks"},
        {" LAMBER", "1", "DATA/alb.dat\ngrass\n", "", ""},
    };
    for (const Case& c : cases) {
        const std::string name = c.surface + " NSURF \"" + c.nsurf + "\"";
        std::string deck = sixLinesWith(1, 74, c.surface);
        // rfind finds the last "    0\n", which is the Card 5 line, so Card 4A and the surface
        // cards go just before it.
        const std::size_t card5 = deck.rfind("    0\n");
        const std::string card4A = c.nsurf + "  300.000\n";
        std::string expected = deck;
        deck.insert(card5, card4A + c.cards);
        expected.insert(card5, card4A + (c.written.empty() ? c.cards : c.written));
        const OpenedDeck opening = opened(deck);
        // Asserted because the note and write-back checks assume the deck was read through Card 5.
        ASSERT_TRUE(opening.verdict.readThroughCard5) << name;
        if (c.value.empty()) {
            EXPECT_EQ(notesOf(opening), std::vector<std::string>{}) << name << listed(opening);
        } else {
            EXPECT_EQ(notesOf(opening), std::vector<std::string>{"6 Card 4A NSURF"})
                << name << "\n"
                << listed(opening);
            ASSERT_FALSE(opening.notes.empty());
            EXPECT_EQ(opening.notes[0].value, c.value) << name;
            EXPECT_NE(opening.notes[0].why.find("asks for the cards of no surface"),
                      std::string::npos)
                << opening.notes[0].why;
        }
        std::string ownCard4A = nativeLineEnds(expected);
        // The run writes NSURF as a digit, so a blank NSURF comes back as "0" and any other NSURF
        // as it stood.
        ownCard4A.replace(ownCard4A.find(c.nsurf + "  300.000"), 1, c.nsurf == " " ? "0" : c.nsurf);
        EXPECT_EQ(writtenBack(opening), ownCard4A) << name;
    }
}

// The edits turn the filter flag to 't' and add a 90-character filter line that ends in two
// blanks. They also set MODEL to 7, set a flag field to 1 and add a profile header and one level.
// The filter name, with its trailing blanks, and the long title must be kept whole, and the deck
// must come back byte for byte with no notes.
TEST_F(OpenedDeckTest, FileNameLinesAndTheProfileTitleAreKeptAsTheLinesStand) {
    const std::string filter(90, 'f');
    const std::string title = " a title of exactly the length that no A65 field would hold whole  ";
    std::string deck = sixLines;
    deck.replace(deck.find("f f f f"), 7, "f f t f");
    deck.insert(deck.find("    2    0    0    0    0    0"), filter + "  \n");
    deck.replace(0, 5, "TS  7");
    deck.replace(deck.find("   0.000   0.00\n") - 10, 5, "    1");
    deck.insert(
        deck.find("     0.000     0.000     0.000     0.000     0.000     0.000    0"),
        "    1    0    0" + title + "\n" +
            "     0.000 1.01e+003 2.88e+002 5.00e+001 0.00e+000 0.00e+000ABH444444444444\n");
    const OpenedDeck opening = opened(deck);
    EXPECT_EQ(opening.filterFile, filter + "  ");
    ASSERT_TRUE(opening.card2C);
    EXPECT_EQ(opening.card2C->profileTitle, title);
    EXPECT_EQ(opening.card2C->componentModel, 4);
    EXPECT_EQ(opening.card2C->statedLevelCount, 1);
    EXPECT_EQ(notesOf(opening), std::vector<std::string>{}) << listed(opening);
    EXPECT_EQ(writtenBack(opening), nativeLineEnds(deck));
}

// card2C1Lines hands back the deck's kept level lines unchanged while the component model matches
// the deck's. When the model changes from 3 to 5, only the digits after "ABH" change, and the
// blank in the second line stays. Altitude and other numbers keep their digits.
TEST(Card2CLevels, KeptLevelsTakeAnotherComponentModelInTheirDigitsAlone) {
    Card2CRecord record;
    record.deckLevelLines = {
        "     0.000 1.01e+003 2.88e+002 5.00e+001 0.00e+000 0.00e+000ABH333333333333",
        "     3.000 1.01e+003 2.88e+002 5.00e+001 3.00e+000 0.00e+000ABH33333333333 3",
    };
    record.deckComponentModel = 3;
    record.componentModel = 3;
    EXPECT_EQ(card2C1Lines(record), (std::vector<std::string>{record.deckLevelLines[0] + "\n",
                                                              record.deckLevelLines[1] + "\n"}));
    record.componentModel = 5;
    EXPECT_EQ(
        card2C1Lines(record),
        (std::vector<std::string>{
            "     0.000 1.01e+003 2.88e+002 5.00e+001 0.00e+000 0.00e+000ABH555555555555\n",
            "     3.000 1.01e+003 2.88e+002 5.00e+001 3.00e+000 0.00e+000ABH55555555555 3\n"}));
    // Digits that name no one model stay as they are.
    record.deckComponentModel = 0;
    EXPECT_EQ(card2C1Lines(record).front(), record.deckLevelLines[0] + "\n");
    // A profile converted anew writes its own levels.
    record.deckLevelLines.clear();
    record.levels = {{{1, 2, 3, 4, 5, 6}, "ABH222222222222"}};
    EXPECT_EQ(card2C1Lines(record),
              std::vector<std::string>{
                  "     1.000 2.00e+000 3.00e+000 4.00e+000 5.00e+000 6.00e+000ABH222222222222\n"});
}

// A different last digit still reads as one model, 2. One digit changed in the middle is listed as
// a JCHAR note and shown as model 6, while the written deck keeps the lines exactly.
TEST_F(OpenedDeckTest, LevelsWhoseDigitsNameNoOneModelAreListedAndKept) {
    OpenedDeck records = profileDeck(2, 2);
    records.card2C->levels[1].word = "ABH222222222221";  // the skipped twelfth digit counts not
    const std::string same = writtenBack(records);
    EXPECT_EQ(opened(same).card2C->componentModel, 2);
    records.card2C->levels[1].word = "ABH222221222222";
    const std::string mixed = writtenBack(records);
    const OpenedDeck opening = opened(mixed);
    EXPECT_EQ(notesOf(opening), std::vector<std::string>{"5 Card 2C1 JCHAR(4..14)"})
        << listed(opening);
    EXPECT_EQ(opening.card2C->componentModel, 6);
    EXPECT_EQ(writtenBack(opening), mixed);
}

// IRPT 3 asks for further runs. The note names the three lines after Card 5 as left out, and the
// run writes the deck only up to the end of the Card 5 line, the 6 characters of "    3\n".
TEST_F(OpenedDeckTest, FurtherRunsAfterIrptAreLeftOutAndSaidSo) {
    const std::string deck = deckText("repeat_further_cards.tp5");
    const OpenedDeck opening = opened(deck);
    ASSERT_EQ(opening.notes.size(), 1U);
    EXPECT_EQ(opening.notes[0].value, "3");
    EXPECT_NE(opening.notes[0].why.find("the 3 lines after Card 5 are left out"), std::string::npos)
        << opening.notes[0].why;
    // The forms show "new geometry and surface card"; the run writes one set.
    EXPECT_EQ(opening.card5->repeatCode, 3);
    const std::string written = writtenBack(opening);
    EXPECT_EQ(written, nativeLineEnds(deck.substr(0, deck.find("    3\n") + 6)));
}

// 1500 levels, each with a level line and a second line, make more notes than are listed. Exactly
// mostDeckNotes notes are kept, plus one that counts the 501 not listed. All 1500 level lines are
// still kept.
TEST_F(OpenedDeckTest, ManyNotesStopAtTheLimitWithTheNumberLeftOut) {
    std::string deck = sixLines;
    deck.replace(0, 5, "TS  7");
    deck.replace(deck.find("   0.000   0.00\n") - 10, 5, "    1");
    std::string levels = " 1500    0    1many levels\n";
    for (int i = 0; i < 1500; ++i) {
        levels +=
            "     0.000 1.01e+003 2.88e+002 5.00e+001 0.00e+000 0.00e+000ABH666666666666\n"
            "               0.100     0.000     0.000    1    0    0    0    0\n";
    }
    deck.insert(deck.find("     0.000     0.000     0.000     0.000     0.000     0.000    0"),
                levels);
    const OpenedDeck opening = opened(deck);
    ASSERT_EQ(opening.notes.size(), mostDeckNotes + 1);
    EXPECT_EQ(opening.notes.back().why, "and 501 more, not listed");
    EXPECT_EQ(opening.card2C->deckLevelLines.size(), 1500U);
}

// --- files ---

TEST_F(OpenedDeckTest, AFileThatIsNoDeckIsRefusedWithItsReason) {
    // resize_file fills the file with zero bytes, yet the expected text names its size. The size
    // check must therefore come before the NUL check. The binary text has its NUL at index 5,
    // which the message counts as byte 6.
    const fs::path empty = folder_.write("empty.tp5", "");
    const fs::path binary = folder_.write("binary.tp5", std::string("TS  6\0\x01", 7));
    const fs::path large = folder_.file("large.tp5");
    folder_.write("large.tp5", "");
    fs::resize_file(large, largestOpenedDeck + 1);
    struct Case {
        fs::path path;
        std::string text;
    };
    // For a missing file and for a folder only the start of the message is checked, since what
    // follows ": " comes from the system. 16777217 bytes is largestOpenedDeck plus one.
    const Case cases[] = {
        {folder_.file("missing.tp5"),
         "Cannot open the deck \"" + folder_.file("missing.tp5") + "\": "},
        {folder_.path(), "Cannot open the deck \"" + folder_.path().string() + "\": "},
        {empty, "\": it is empty"},
        {binary, "\": it holds a NUL byte (byte 6), so it is no text deck"},
        {large, "\": it holds 16777217 bytes; Tarvelin opens decks of at most 16 MB"},
    };
    for (const Case& c : cases) {
        const DeckFileOpening opening = openDeckFile(c.path);
        ASSERT_TRUE(opening.problem) << c.path;
        EXPECT_FALSE(opening.deck);
        EXPECT_NE(opening.problem->text().find(c.text), std::string::npos)
            << opening.problem->text();
    }
}

// The callback receives bytes done and bytes in all. Done must never fall, and the total must be
// positive. A callback that returns false stops the opening, and the result then has no deck and
// no problem, so stopping is not an error.
TEST_F(OpenedDeckTest, TheProgressFollowsTheOpeningAndCanStopIt) {
    const fs::path deck = folder_.write("deck.tp5", sixLines);
    std::uintmax_t last = 0;
    std::uintmax_t total = 0;
    const DeckFileOpening whole = openDeckFile(deck, [&](std::uintmax_t done, std::uintmax_t all) {
        EXPECT_GE(done, last);
        last = done;
        total = all;
        return true;
    });
    ASSERT_TRUE(whole.deck);
    EXPECT_FALSE(whole.stopped);
    EXPECT_GT(total, 0U);
    const DeckFileOpening stopped =
        openDeckFile(deck, [](std::uintmax_t, std::uintmax_t) { return false; });
    EXPECT_TRUE(stopped.stopped);
    EXPECT_FALSE(stopped.deck);
    EXPECT_FALSE(stopped.problem);
}

// The deck is written by a run first, so the timing covers opening 36 levels and 40 BRDF points.
TEST_F(OpenedDeckTest, A36LevelDeckWithBrdfPointsOpensInWellUnder100Ms) {
    const OpenedDeck records = test::largeProfileAndBrdfDeck();
    const fs::path deck = folder_.write("deck.tp5", writtenBack(records));
    const auto start = std::chrono::steady_clock::now();
    const DeckFileOpening opening = openDeckFile(deck);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(opening.deck);
    EXPECT_EQ(opening.deck->brdfPoints.size(), 40U);
    EXPECT_EQ(opening.deck->card2C->deckLevelLines.size(), 36U);
    // Generous for a loaded machine: it takes about a millisecond.
    if (test::timedAsShipped) {
        EXPECT_LT(took, std::chrono::milliseconds(100));
    }
}

// --- the deck kept before a run writes it anew ---

TEST_F(OpenedDeckTest, TheDeckARunEmptiesIsKeptByteForByte) {
    // The deck mixes CRLF and LF and has no final line end, so the copy must be byte for byte. The
    // existing "tape5.bak" must be replaced by the copy, and "tape5" must stay unchanged.
    const std::string before = "line 1\r\nline 2\nno line end";
    const fs::path deck = folder_.write("tape5", before);
    folder_.write("tape5.bak", "an older copy");
    const KeptDeck kept = keepDeck(deck, folder_.file("other.tp5"));
    ASSERT_FALSE(kept.problem) << kept.problem->text();
    ASSERT_TRUE(kept.copy);
    EXPECT_EQ(kept.copy->filename(), "tape5.bak");
    EXPECT_EQ(folder_.read("tape5.bak"), before);
    EXPECT_EQ(folder_.read("tape5"), before);
    // Only the deck and its copy: no temporary file left.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_.path()), fs::directory_iterator()), 2);
}

// However the opened deck is reached: by its own name, a hard link, ".." in
// the path, a symbolic link to it, or "tape5.bak" itself a link to it.
TEST_F(OpenedDeckTest, TheKeptCopyNeverReplacesTheDeckThatWasOpened) {
    // Each case makes the opened deck be "tape5.bak" or reach it by another path. The copy must
    // then go to "tape5.bak.1", so the opened deck keeps its text.
    struct Case {
        const char* what;
        std::function<fs::path(const fs::path& folder)> opened;  // made beside "tape5"
    };
    const auto put = [](const fs::path& file) {
        std::ofstream(file, std::ios::binary) << "the opened deck";
    };
    const auto openedAsBak = [put](const fs::path& folder) {
        put(folder / "tape5.bak");
        return folder / "tape5.bak";
    };
    std::vector<Case> cases = {
        {"its own name", openedAsBak},
        {"a hard link",
         [&](const fs::path& folder) {
             fs::create_hard_link(openedAsBak(folder), folder / "hard.tp5");
             return folder / "hard.tp5";
         }},
        {"\"..\" in the path",
         [&](const fs::path& folder) {
             openedAsBak(folder);
             fs::create_directory(folder / "sub");
             return folder / "sub" / ".." / "tape5.bak";
         }},
    };
#ifndef _WIN32
    // Links need a privilege on Windows.
    cases.push_back({"a symbolic link", [&](const fs::path& folder) {
                         // create_symlink does not need its target to exist yet, so the link is
                         // made before "tape5.bak" is written.
                         fs::create_symlink("tape5.bak", folder / "link.tp5");
                         openedAsBak(folder);
                         return folder / "link.tp5";
                     }});
    cases.push_back({"tape5.bak a link to it", [put](const fs::path& folder) {
                         put(folder / "opened.tp5");
                         fs::create_symlink("opened.tp5", folder / "tape5.bak");
                         return folder / "opened.tp5";
                     }});
#endif
    for (const Case& c : cases) {
        // A fresh folder for each case, so files left by one case cannot change the next.
        const test::TestFolder folder;
        const fs::path deck = folder.write("tape5", "the run's deck");
        const fs::path opened = c.opened(folder.path());
        const KeptDeck kept = keepDeck(deck, opened);
        ASSERT_TRUE(kept.copy) << c.what;
        EXPECT_EQ(kept.copy->filename(), "tape5.bak.1") << c.what;
        EXPECT_EQ(test::TestFolder::readFile(opened), "the opened deck") << c.what;
        EXPECT_EQ(folder.read("tape5.bak.1"), "the run's deck") << c.what;
        EXPECT_EQ(folder.read("tape5"), "the run's deck") << c.what;
    }
}

// With no file at the deck's path and an empty opened path, the result has neither copy nor
// problem, and nothing is created in the folder.
TEST_F(OpenedDeckTest, NothingIsKeptWhereNoDeckStands) {
    const KeptDeck kept = keepDeck(folder_.path() / "tape5", {});
    EXPECT_FALSE(kept.copy);
    EXPECT_FALSE(kept.problem);
    EXPECT_TRUE(fs::is_empty(folder_.path()));
}

TEST_F(OpenedDeckTest, ACopyThatCannotBeWrittenLeavesTheDeckAsItWas) {
    const fs::path deck = folder_.write("tape5", "the deck");
    // A folder at "tape5.bak" makes the copy fail. The result must report a problem, give no copy
    // and leave "tape5" as it was.
    fs::create_directory(folder_.path() / "tape5.bak");  // no plain file can stand there
    const KeptDeck kept = keepDeck(deck, {});
    ASSERT_TRUE(kept.problem);
    EXPECT_FALSE(kept.copy);
    EXPECT_NE(kept.problem->text().find("tape5.bak\": it is not a plain file"), std::string::npos)
        << kept.problem->text();
    EXPECT_EQ(folder_.read("tape5"), "the deck");
}

}  // namespace
}  // namespace tarvelin
