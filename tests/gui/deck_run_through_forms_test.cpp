// Whole runs through the real window and the real card forms, keyboard only.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <utility>
#include <vector>

#include "core/reading/deck_reader.h"
#include "gui/cards/form_prompter.h"
#include "gui/forms/choice_list.h"
#include "gui/main_window/main_form.h"
#include "tests/common/test_folder.h"
#include "tests/core/deck_reading_summary.h"
#include "tests/gui/ui_driver.h"

namespace tarvelin {
namespace {

using namespace tarvelin::test;
namespace fs = std::filesystem;

class DeckRunThroughFormsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window_.show();
        QApplication::setActiveWindow(&window_);
    }

    std::string deck() const { return folder_.read("tape5"); }

    // How Modtran 4 reads the deck: its cards with their lines, then its problems.
    ::testing::AssertionResult deckReadsAs(const std::string& cards,
                                           const std::vector<std::string>& problems = {}) const {
        const DeckReading reading = readDeck(deck());
        if (test::cardsRead(reading) != cards || test::problemsFound(reading) != problems) {
            return ::testing::AssertionFailure() << "the deck reads as\n" << test::listing(reading);
        }
        return ::testing::AssertionSuccess();
    }

    // Presses NEXT from the keyboard and lets `script` answer the forms.
    void runWith(ModalScript& script) {
        auto* next = control<QPushButton>(&window_, "NEXT");
        next->setFocus(Qt::TabFocusReason);
        QTest::keyClick(next, Qt::Key_Space);
        EXPECT_TRUE(script.finished()) << script.pending() << " steps left, "
                                       << script.unexpected().size() << " unexpected windows";
    }

    // A step that notes the form's caption, then does `then`.
    ModalScript::Step noting(ModalScript::Step then) {
        return [this, then](QWidget* window) {
            captions_ << window->windowTitle();
            then(window);
        };
    }

    void chooseSurface(const QString& name) {
        auto* button = control<QRadioButton>(&window_, name);
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
    }

    test::TestFolder folder_{test::TestFolder::Enter::yes};
    MainForm window_{makeFormPrompter};
    QStringList captions_;
};

const std::string defaultDeck = nativeLineEnds(
    "TS  6    2    0    0    1    1    1    1    1    1    1    0    0   0.000   0.00\n"
    "ff  2f   0 330.00000   1.00000   1.00000 f f f f       0.000\n"
    "    2    0    0    0    0    0   0.00000   0.00000   0.00000   0.00000   0.00000\n"
    "     0.000     0.000     0.000     0.000     0.000     0.000    0              0\n"
    "         0         0         1         1tw        w2aa\n"
    "    0\n");

TEST_F(DeckRunThroughFormsTest, ConfirmingEveryFormAsItOpensWritesTheSixLineDeck) {
    ModalScript script;
    for (int form = 0; form < 5; ++form) {
        script.then(noting(confirmWithEnter()));
    }
    runWith(script);
    EXPECT_EQ(deck(), defaultDeck);
    EXPECT_TRUE(deckReadsAs("1:1 1A:2 2:3 3:4 4:5 5:6"));
    EXPECT_EQ(captions_,
              QStringList({"Modtran 4v Input card 1a", "Tarvelin Card2", "Tarvelin Card 3",
                           "Modtran 4v Input Control Card 4", "Modtran 4v Input Card5"}));
    EXPECT_TRUE(control<QPushButton>(&window_, "确定")->isEnabled());

    // A second run with every later form cancelled leaves only its own lines.
    ModalScript second;
    second.then(confirmWithEnter());
    for (int form = 0; form < 4; ++form) {
        second.then(cancelWithEscape());
    }
    runWith(second);
    EXPECT_EQ(deck(),
              defaultDeck.substr(0, defaultDeck.find('\n', defaultDeck.find('\n') + 1) + 1));
    EXPECT_TRUE(deckReadsAs("1:1 1A:2 2:-!", {"error end-of-file 3:0 2"}));
}

TEST_F(DeckRunThroughFormsTest, RadianceWithAHorizontalProfileOpensCard2CAndCard3A) {
    auto* execution = control<ChoiceList>(&window_, "Execution Mode:");
    QTest::keyClick(execution, Qt::Key_Down);
    QTest::keyClick(execution, Qt::Key_Down);  // "Radiance"
    auto* profile = control<ChoiceList>(&window_, "Atmospheric Profile:");
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(profile, Qt::Key_Up);  // "Horizontal"
    }
    ModalScript script;
    for (int form = 0; form < 7; ++form) {
        script.then(noting(cancelWithEscape()));
    }
    runWith(script);
    EXPECT_EQ(captions_,
              QStringList({"Modtran 4v Input card 1a", "Tarvelin Card2", "Tarvelin Card 2c and 2c1",
                           "Tarvelin Card 3", "Modtran 4v1 Input Card 3a1 3a2",
                           "Modtran 4v Input Control Card 4", "Modtran 4v Input Card5"}));
    // Only Card 1 and the dismissed Card 1A's line are written.
    EXPECT_TRUE(deckReadsAs("1:1 1A:2 2:-!", {"error end-of-file 3:0 2"}));
}

TEST_F(DeckRunThroughFormsTest, BrdfBranchWritesTheModelGridAndOneLinePerConfirmedPoint) {
    chooseSurface("BRDF");
    QTest::keyClick(control<ChoiceList>(&window_, "BRDF"), Qt::Key_Down);  // "BRDF"
    ModalScript script;
    for (int form = 0; form < 4; ++form) {
        script.then(confirmWithEnter());
    }
    script.then(noting([](QWidget* surface) {
        auto* model = control<ChoiceList>(surface, "Selected the BRDF model:");
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(model, Qt::Key_Down);  // "Ross-Li"
        }
        typeInto(control<QLineEdit>(surface, "Aera_averaged ground surface temperature:"), "288");
        typeInto(control<QLineEdit>(surface, "Number of BRDF Spectral Grid Points:"), "3");
        pressKey(surface, Qt::Key_Return);
    }));
    script.then(noting([](QWidget* point) {
        typeInto(control<QLineEdit>(point, "Brdf Spectral Wavelength:"), "0.55");
        typeInto(control<QLineEdit>(point, "Params 1:"), "0.1");
        typeInto(control<QLineEdit>(point, "Params 2:"), "0.05");
        typeInto(control<QLineEdit>(point, "Params 3:"), "0.02");
        pressKey(point, Qt::Key_Return);
    }));
    script.then(noting(cancelWithEscape()));
    script.then(noting([](QWidget* point) {
        EXPECT_EQ(control<QLineEdit>(point, "Params 1:")->text(), "0.1");
        typeInto(control<QLineEdit>(point, "Brdf Spectral Wavelength:"), "0.65");
        pressKey(point, Qt::Key_Return);
    }));
    script.then(confirmWithEnter());
    runWith(script);
    const std::string written = deck();
    EXPECT_EQ(
        written.substr(0, written.find('\n') + 1),
        nativeLineEnds(
            "TS  6    2    0    0    1    1    1    1    1    1    1    0    0   0.000   BRDF\n"));
    EXPECT_NE(written.find(nativeLineEnds(
                  "w2aa\n"
                  "1  288.000\n"
                  "Ross-Li\n"
                  " 3 0.00 0.00\n"
                  "     0.550     0.10000    0.050000    0.020000    2.000000    1.000000\n"
                  "     0.650     0.10000    0.050000    0.020000    2.000000    1.000000\n"
                  "    0\n")),
              std::string::npos)
        << written;
    EXPECT_EQ(captions_,
              QStringList({"Modtran 4v Input Card 4A 4B1 4B2 ", "Modtran 4v Input Card 4b3",
                           "Modtran 4v Input Card 4b3", "Modtran 4v Input Card 4b3"}));
    // Card 4B2 promises three points but the cancelled one is missing:
    // Modtran 4 takes the Card 5 line for the third and then runs out of lines.
    EXPECT_TRUE(deckReadsAs("1:1 1A:2 2:3 3:4 4:5 4A:6 4B1:7 4B2:8 4B3:9 4B3:10 4B3:11!",
                            {"error end-of-file 12:0 4B3 PARAMS(1)"}));
}

TEST_F(DeckRunThroughFormsTest, LamberBranchWritesTheAlbedoFileAndCurve) {
    chooseSurface("BRDF");  // nothing chosen in its list: LAMBER
    ModalScript script;
    for (int form = 0; form < 5; ++form) {
        script.then(confirmWithEnter());
    }
    script.then(noting([](QWidget* albedo) {
        typeInto(control<QLineEdit>(albedo, "The File Name of the Spectral Albedo:"),
                 "/data/spec_alb.dat");
        typeInto(control<QLineEdit>(albedo, "Number or Name of a Spectral albedo curve:"), "5");
        pressKey(albedo, Qt::Key_Return);
    }));
    script.then(confirmWithEnter());
    runWith(script);
    const std::string written = deck();
    EXPECT_EQ(
        written.substr(0, written.find('\n') + 1),
        nativeLineEnds(
            "TS  6    2    0    0    1    1    1    1    1    1    1    0    0   0.000 LAMBER\n"));
    EXPECT_NE(written.find(nativeLineEnds("w2aa\n1    0.000\n/data/spec_alb.dat\n5\n    0\n")),
              std::string::npos)
        << written;
    EXPECT_EQ(captions_, QStringList({"Modtran 4v Input Card 4L1 and 4L2"}));
    EXPECT_TRUE(deckReadsAs("1:1 1A:2 2:3 3:4 4:5 4A:6 4L1:7 4L2:8 5:9"));
}

TEST_F(DeckRunThroughFormsTest, Card1AFollowOnLinesAndAConvertedProfileGoIntoTheDeck) {
    auto* profile = control<ChoiceList>(&window_, "Atmospheric Profile:");
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(profile, Qt::Key_Up);  // "Horizontal"
    }
    const std::string source = folder_.write("prof.txt",
                                             "1013.25 0.0 288.15 50\n"
                                             "\n"
                                             "900 1 280 40\n");
    ModalScript script;
    script.then([](QWidget* card1A) {
        for (const char* name : {"Solar Irradiance:", "Read Solar Radiance File:",
                                 "Read Band Model Paramter:", "Read Filename Filter Function :"}) {
            QTest::keyClick(control<ChoiceList>(card1A, name), Qt::Key_Down);
        }
        pressKey(card1A, Qt::Key_Return);
    });
    script.then([](QWidget* filter) {
        typeInto(control<QLineEdit>(filter, "The Filter Function File Name:"), "/data/f.flt");
        pressKey(filter, Qt::Key_Return);
    });
    script.then(cancelWithEscape());  // Card 2
    script.then([source](QWidget* card2C) {
        typeInto(control<QLineEdit>(card2C, "Title of the Profile:"), "my profile");
        typeInto(control<QLineEdit>(card2C, "File Name of the Profile:"),
                 QString::fromStdString(source));
        pressKey(card2C, Qt::Key_Return);
    });
    for (int form = 0; form < 3; ++form) {
        script.then(cancelWithEscape());  // Card 3, Card 4, Card 5
    }
    runWith(script);
    const std::string written = deck();
    EXPECT_EQ(written.substr(written.find('\n') + 1),
              nativeLineEnds(
                  "ff  2t   0 330.00000   1.00000   1.00000 t t t f       0.000\n"
                  "1\n"
                  "DATA/BMP99_01.BIN\n"
                  "/data/f.flt\n"
                  "    2    0    0my profile\n"
                  "     0.000 1.01e+003 2.88e+002 5.00e+001 0.00e+000 0.00e+000ABH666666666666\n"
                  "     1.000 9.00e+002 2.80e+002 4.00e+001 0.00e+000 0.00e+000ABH666666666666\n"));
    EXPECT_TRUE(std::filesystem::exists(folder_.path() / "nprof.txt"));
    // Card 2 was cancelled and IM is 0 (no Card 2C for Modtran 4): the Card
    // 2C line is read as Card 2 and its title stops it.
    EXPECT_TRUE(
        deckReadsAs("1:1 1A:2 1A1:3 1A2:4 1A3:5 2:6!", {"error unreadable-field 6:16 2 ICSTL"}));
}

// A converted name that reaches tape5 (a link, a hard link) would replace the
// deck in the middle of its run: it is refused, the form stays open for
// another profile, and the run goes on to a whole deck.
TEST_F(DeckRunThroughFormsTest, AConvertedProfileNeverReplacesTheDeckBeingWritten) {
    auto* profile = control<ChoiceList>(&window_, "Atmospheric Profile:");
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(profile, Qt::Key_Up);  // "Horizontal"
    }
    QTest::keyClick(control<ChoiceList>(&window_, "IM"), Qt::Key_Down);  // IM 1: Card 2C is read
    const std::string source = folder_.write("prof.txt", "1013.25 0.0 288.15 50\n");
    const std::string other = folder_.write("other.txt", "900 1 280 40\n");
    std::vector<std::pair<const char*, std::function<void()>>> links = {
        {"a hard link", [] { fs::create_hard_link("tape5", "nprof.txt"); }},
    };
#ifndef _WIN32
    // Links need a privilege on Windows.
    links.emplace_back("a link", [] { fs::create_symlink("tape5", "nprof.txt"); });
#endif
    const QString refused =
        QString::fromStdString("The converted profile file \"" + folder_.file("nprof.txt") +
                               "\" is the deck file \"" + (folder_.path() / "tape5").string() +
                               "\" being written: converting would overwrite the deck");
    for (const auto& [what, link] : links) {
        SCOPED_TRACE(what);
        fs::remove("nprof.txt");
        folder_.write("tape5", "an earlier deck\n");
        link();
        ModalScript script;
        script.then(confirmWithEnter()).then(confirmWithEnter());  // Card 1A, Card 2
        script.then([source](QWidget* card2C) {
            typeInto(control<QLineEdit>(card2C, "File Name of the Profile:"),
                     QString::fromStdString(source));
            pressKey(card2C, Qt::Key_Return);
        });
        script.then(expectMessage(refused));
        script.then([other](QWidget* card2C) {
            typeInto(control<QLineEdit>(card2C, "File Name of the Profile:"),
                     QString::fromStdString(other));
            pressKey(card2C, Qt::Key_Return);
        });
        for (int form = 0; form < 3; ++form) {
            script.then(confirmWithEnter());  // Card 3, Card 4, Card 5
        }
        runWith(script);
        // The twelfth component digit stands where Modtran 4 skips a column.
        EXPECT_TRUE(
            deckReadsAs("1:1 1A:2 2:3 2C:4 2C1:5 3:6 4:7 5:8", {"warning ignored-text 5:75 2C1"}));
        EXPECT_NE(deck().find(nativeLineEnds("    1    0    0\n     1.000 9.00e+002")),
                  std::string::npos)
            << deck();
        EXPECT_TRUE(fs::equivalent("nprof.txt", "tape5"));
        EXPECT_TRUE(control<QPushButton>(&window_, "确定")->isEnabled());
    }
}

}  // namespace
}  // namespace tarvelin
