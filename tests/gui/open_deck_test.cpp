// Opening a deck into the forms from the main window: the deck comes back
// byte for byte through the real forms, the list of what the forms cannot
// show comes first, a deck that cannot be opened changes nothing, and the
// deck a run writes anew is kept first.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "core/deck/deck_run.h"
#include "gui/cards/form_prompter.h"
#include "gui/forms/card_form.h"
#include "gui/forms/choice_list.h"
#include "gui/main_window/deck_opening.h"
#include "gui/main_window/main_form.h"
#include "tests/common/test_folder.h"
#include "tests/core/opened_deck_prompter.h"
#include "tests/core/own_decks.h"
#include "tests/gui/ui_driver.h"
#include "tests/gui/ui_file_chooser.h"
#include "tests/gui/ui_opened_deck.h"

namespace tarvelin {
namespace {

using namespace tarvelin::test;
namespace fs = std::filesystem;

// Fixture for opening decks into a fresh MainForm built with makeFormPrompter. writeDeck makes a
// deck file from records, open() opens it and answers the notes list, and runWith presses NEXT so
// a ModalScript answers the forms. Runs write tape5 into folder_, which the tests read back.
class OpenDeckTest : public ::testing::Test {
  protected:
    void SetUp() override { showWindow(); }

    // Assigning a new window destroys the old one, so each loop pass in a test starts from a
    // window that has opened nothing.
    void showWindow() {
        window_ = std::make_unique<MainForm>(makeFormPrompter);
        window_->show();
        QApplication::setActiveWindow(window_.get());
    }

    // The deck a run of these records writes, as the file `name`.
    std::string writeDeck(const OpenedDeck& records, const std::string& name) {
        // EXPECT rather than ASSERT: a failure to open or write is reported, and whatever was
        // written is still returned.
        DeckFile file(folder_.path() / name);
        EXPECT_TRUE(file.open()) << file.error();
        // The prompter answers every form from the records, so the file is what a run of these
        // records writes.
        OpenedDeckPrompter prompter(records);
        EXPECT_TRUE(tarvelin::writeDeck(file, records.card1, prompter)) << file.error();
        return folder_.read(name);
    }

    // Opens the deck from the window; the list of what the forms cannot
    // show, when `listed`, is answered with Enter (its default button).
    bool open(const fs::path& deck, bool listed) {
        ModalScript script;
        // Decks with notes show a DeckNotesDialog before anything changes. Decks without notes get
        // no step, and any window that does appear is left unanswered and shows up in finished().
        if (listed) {
            script.then([](QWidget* notes) {
                EXPECT_NE(qobject_cast<DeckNotesDialog*>(notes), nullptr)
                    << captionOf(notes).toStdString();
                pressKey(notes, Qt::Key_Return);
            });
        }
        // openDeckFile blocks while the notes dialog is modal, and the script's step answers it.
        const bool opened = window_->openDeckFile(deck);
        EXPECT_TRUE(script.finished()) << deck;
        return opened;
    }

    // Presses NEXT from the keyboard and lets `script` answer the forms.
    void runWith(ModalScript& script) {
        auto* next = control<QPushButton>(window_.get(), "NEXT");
        // Space on the focused button presses it from the keyboard, as a user would.
        next->setFocus(Qt::TabFocusReason);
        QTest::keyClick(next, Qt::Key_Space);
        // On failure, the count of steps left and of unexpected windows helps tell which form went
        // missing.
        EXPECT_TRUE(script.finished()) << script.pending() << " steps left, "
                                       << script.unexpected().size() << " unexpected windows";
    }

    // A run with Enter on every form whose card `deck` has and Esc on the others.
    void runConfirmingTheDeck(const OpenedDeck& deck, bool keptMessage = false) {
        OpenedDeckAnswers answers(deck);
        ModalScript script;
        // One step for each form the deck's records make the run ask.
        for (int form = 0; form < answers.formsAsked(); ++form) {
            script.then(answers.answer());
        }
        // Used when tape5 already exists before the run: the old file is kept and a message says
        // where.
        if (keptMessage) {
            script.then(expectMessage("is kept as"));
        }
        runWith(script);
    }

    ChoiceList* list(const char* name) { return control<ChoiceList>(window_.get(), name); }
    QLineEdit* field(const char* name) { return control<QLineEdit>(window_.get(), name); }

    TestFolder folder_{TestFolder::Enter::yes};
    std::unique_ptr<MainForm> window_;
};

// Every deck from ownDecks goes through the forms. tape5 is removed and the window remade on each
// pass, so no "is kept as" message comes and no earlier opening lingers.
TEST_F(OpenDeckTest, EveryBranchComesBackThroughTheFormsByteForByte) {
    for (const OwnDeck& own : ownDecks()) {
        SCOPED_TRACE(own.name);
        fs::remove(folder_.path() / "tape5");
        showWindow();
        const OpenedDeck records = own.records();
        const std::string deck = writeDeck(records, "deck.tp5");
        // The notes list is expected only for a deck that has notes.
        ASSERT_TRUE(open(folder_.path() / "deck.tp5", !own.notes.empty()));
        // Answers come from parsing the written text again, not from the records, so the forms are
        // checked against what the deck itself says.
        runConfirmingTheDeck(*openDeck(deck));
        EXPECT_EQ(folder_.read("tape5"), deck);
        // The button named "确定" on the main window is enabled after the run.
        EXPECT_TRUE(control<QPushButton>(window_.get(), "确定")->isEnabled());
    }
}

// Decks written by hand: the forms, confirmed as they open, write what the
// deck's records write, so that what the list leaves unsaid comes back.
TEST_F(OpenDeckTest, HandMadeDecksComeBackThroughTheFormsAsTheirRecordsWriteThem) {
    std::vector<fs::path> decks;
    for (const auto& entry : fs::directory_iterator(TARVELIN_TEST_DECKS)) {
        decks.push_back(entry.path());
    }
    // directory_iterator gives no set order. Sorting makes the order of the traces the same on
    // every run.
    std::sort(decks.begin(), decks.end());
    ASSERT_FALSE(decks.empty());
    for (const fs::path& deck : decks) {
        SCOPED_TRACE(deck.filename().string());
        // Each deck is parsed once to learn its notes and what its records write. The run's tape5
        // is then compared with that, not with the file by hand.
        const std::optional<OpenedDeck> opened = openDeck(TestFolder::readFile(deck));
        ASSERT_TRUE(opened);
        const std::string records = writeDeck(*opened, "records.tp5");
        // Removed so the run does not first keep an older tape5 and show a message the script does
        // not expect.
        fs::remove(folder_.path() / "tape5");
        showWindow();
        ASSERT_TRUE(open(deck, !opened->notes.empty()));
        runConfirmingTheDeck(*opened);
        EXPECT_EQ(folder_.read("tape5"), records);
    }
}

TEST_F(OpenDeckTest, TheWindowShowsCard1AndEachFormItsCardThenTheFormsOpenAsUsualAgain) {
    // A profile deck of 36 levels with a Rahman BRDF surface of 2 points and aerosol model 5. Each
    // value is one the window or a form must show below.
    OpenedDeck records = profileDeck(36, 3);
    const OpenedDeck brdf = brdfDeck("Rahman", 2);
    records.card1.surfaceChoice = surfaceBrdf;
    records.card1.brdfOrLamber = brdfSurfaceText;
    // 288.125 is exact in float, so the field shows it with no rounding digits.
    records.card1.boundaryTemperature = 288.125F;
    records.surface = brdf.surface;
    records.brdfPoints = brdf.brdfPoints;
    records.card2->aerosolModel = 5;
    const std::string deck = writeDeck(records, "deck.tp5");
    ASSERT_TRUE(open(folder_.path() / "deck.tp5", false));

    EXPECT_EQ(list("Atmospheric Profile:")->currentText(), "Radiosone");
    EXPECT_EQ(list("IM")->currentText(), "1");
    EXPECT_EQ(field("Boundary Temp:")->text(), "288.125");
    EXPECT_TRUE(control<QRadioButton>(window_.get(), "BRDF")->isChecked());
    EXPECT_TRUE(list("BRDF")->isEnabled());
    EXPECT_EQ(list("BRDF")->currentText(), "BRDF");
    // With BRDF chosen, the Lambertian value field is disabled.
    EXPECT_FALSE(field("Value")->isEnabled());

    OpenedDeckAnswers answers(records);
    ModalScript script;
    for (int form = 0; form < answers.formsAsked(); ++form) {
        // Each step checks the fields of its form by caption and then gives the same answer the
        // plain run would, so the written deck must still match.
        script.then([&answers](QWidget* form) {
            const QString caption = form->windowTitle();
            if (caption == "Tarvelin Card2") {
                EXPECT_EQ(control<ChoiceList>(form, "Boundary Aerosol Model:")->currentText(),
                          "Urban extinction VIS=5km");
            } else if (caption == "Tarvelin Card 2c and 2c1") {
                EXPECT_EQ(control<QLineEdit>(form, "Title of the Profile:")->text().toStdString(),
                          "a title of more than sixty-five characters, which Card 2C writes whole");
                EXPECT_EQ(control<QLineEdit>(form, "Numbers of Level:")->text(), "36");
                EXPECT_EQ(control<QLineEdit>(form, "File Name of the Profile:")->text(), "");
                EXPECT_EQ(control<ChoiceList>(form, "Other Component Choiced from:")->currentText(),
                          "Mid_Latitued Winter");
            } else if (caption == "Modtran 4v Input Card 4A 4B1 4B2 ") {
                EXPECT_EQ(control<ChoiceList>(form, "Selected the BRDF model:")->currentText(),
                          "Rahman");
                EXPECT_EQ(control<QLineEdit>(form, "Number of BRDF Spectral Grid Points:")->text(),
                          "2");
            } else if (caption == "Modtran 4v Input Card 4b3") {
                EXPECT_FALSE(control<QLineEdit>(form, "Params 4:")->isEnabled());
            }
            answers.answer()(form);
        });
    }
    runWith(script);
    EXPECT_EQ(folder_.read("tape5"), deck);

    // The next run: the window keeps the deck's Card 1, the forms open as usual.
    ModalScript again;
    again.then([](QWidget* card1A) { pressKey(card1A, Qt::Key_Return); });
    // On the next run Card 2 shows its usual aerosol model again, not the deck's 5.
    again.then([](QWidget* card2) {
        EXPECT_EQ(control<ChoiceList>(card2, "Boundary Aerosol Model:")->currentText(),
                  "Rual  extinction, VIS=5km");
        pressKey(card2, Qt::Key_Escape);
    });
    // Card 2C is empty again: no title and 0 levels.
    again.then([](QWidget* card2C) {
        EXPECT_EQ(control<QLineEdit>(card2C, "Title of the Profile:")->text(), "");
        EXPECT_EQ(control<QLineEdit>(card2C, "Numbers of Level:")->text(), "0");
        pressKey(card2C, Qt::Key_Escape);
    });
    for (int form = 0; form < 4; ++form) {  // Card 3, Card 4, the surface, Card 5
        again.then(cancelWithEscape());
    }
    runWith(again);
    // The first 80 characters, Card 1's line, are still the deck's, because the window kept its
    // Card 1.
    EXPECT_EQ(folder_.read("tape5").substr(0, 80), deck.substr(0, 80));
}

TEST_F(OpenDeckTest, TheListComesFirstAndCancelChangesNothing) {
    const fs::path deck = fs::path(TARVELIN_TEST_DECKS) / "aerosol_profiles_2a_plus.tp5";
    // A value typed before opening. It must survive a cancelled opening and be replaced by the
    // deck's once opened.
    typeInto(field("Boundary Temp:"), "12");
    ModalScript cancelled;
    cancelled.then([](QWidget* window) {
        auto* notes = qobject_cast<DeckNotesDialog*>(window);
        ASSERT_NE(notes, nullptr) << captionOf(window).toStdString();
        EXPECT_EQ(notes->windowTitle(), "Open deck");
        // Four rows. The columns are the line, the card, the field, the value quoted as read, and
        // why it is listed.
        ASSERT_EQ(notes->list()->topLevelItemCount(), 4);
        const QTreeWidgetItem* first = notes->list()->topLevelItem(0);
        EXPECT_EQ(first->text(0), "3");
        EXPECT_EQ(first->text(1), "Card 2");
        EXPECT_EQ(first->text(2), "APLUS");
        EXPECT_EQ(first->text(3), "\"A+\"");
        EXPECT_EQ(first->text(4), "Tarvelin always writes blanks here");
        auto* open = control<QPushButton>(notes, "Open");
        // "Open" is the default button, so the Enter pressed in open() accepts the list.
        EXPECT_TRUE(open->isDefault());
        pressKey(notes, Qt::Key_Escape);
    });
    EXPECT_FALSE(window_->openDeckFile(deck));
    EXPECT_TRUE(cancelled.finished());
    EXPECT_FALSE(window_->hasOpenedDeck());
    EXPECT_EQ(field("Boundary Temp:")->text(), "12");

    // Opened after all, with Enter on "Open".
    ASSERT_TRUE(open(deck, true));
    EXPECT_TRUE(window_->hasOpenedDeck());
    // The deck's boundary temperature replaces the 12 typed before.
    EXPECT_EQ(field("Boundary Temp:")->text(), "0");
}

TEST_F(OpenDeckTest, AByteThatIsNoUtf8ShowsTheSameWayInTheValueAndTheWhy) {
    std::string deck = writeDeck(everyCard(Card1Record{}), "deck.tp5");
    deck[0] = '\xC3';  // MODTRN
    folder_.write("deck.tp5", deck);
    QStringList row;
    ModalScript script;
    script.then([&row](QWidget* window) {
        auto* notes = qobject_cast<DeckNotesDialog*>(window);
        ASSERT_NE(notes, nullptr) << captionOf(window).toStdString();
        const QTreeWidgetItem* first = notes->list()->topLevelItem(0);
        ASSERT_NE(first, nullptr);
        // Reads all five columns of the first row before Escape cancels the opening.
        for (int column = 0; column < 5; ++column) {
            row << first->text(column);
        }
        pressKey(notes, Qt::Key_Escape);
    });
    EXPECT_FALSE(window_->openDeckFile(folder_.path() / "deck.tp5"));
    EXPECT_TRUE(script.finished());
    ASSERT_EQ(row.size(), 5);
    // The value column and the why text show the byte escaped the same way.
    EXPECT_EQ(row.mid(0, 4), QStringList({"1", "Card 1", "MODTRN", "\"\\xC3\""}));
    EXPECT_TRUE(row[4].startsWith("no item of \"Modtran:\" stands for \"\\xC3\": "))
        << row[4].toStdString();
}

TEST_F(OpenDeckTest, ADeckThatCannotBeOpenedIsSaidAndChangesNothing) {
    struct Case {
        fs::path deck;
        QString said;
    };
    // A missing file, a folder, a file with a NUL byte and an empty file. The (text, 3)
    // constructor keeps the NUL, which a plain literal would end at.
    const Case cases[] = {
        {folder_.path() / "missing.tp5", "Cannot open the deck \""},
        {folder_.path(), "Cannot open the deck \""},
        {folder_.write("binary.tp5", std::string("TS\0", 3)), "so it is no text deck"},
        {folder_.write("empty.tp5", ""), "it is empty"},
    };
    // Checked once after every case: no failed opening may change the field.
    typeInto(field("Boundary Temp:"), "12");
    for (const Case& c : cases) {
        ModalScript script;
        QString seen;
        script.then(expectMessage(c.said, &seen));
        EXPECT_FALSE(window_->openDeckFile(c.deck)) << c.deck;
        EXPECT_TRUE(script.finished()) << c.deck;
        // Each message ends by saying nothing changed, and the field below confirms it.
        EXPECT_TRUE(seen.endsWith("Nothing was changed.")) << seen.toStdString();
    }
    EXPECT_FALSE(window_->hasOpenedDeck());
    EXPECT_EQ(field("Boundary Temp:")->text(), "12");
}

// A deck of 14 MB (99999 profile levels): its opening takes a good part of a
// second in the optimised build.
std::string deckOfManyLevels() {
    // Card 2C asks for 99999 levels. Each pass of the loop adds that level's two lines, and the
    // lines after the loop end the deck.
    std::string deck =
        "TS  7    2    0    0    1    1    1    1    1    1    1    1    0   0.000   0.00\n"
        "ff  2f   0 330.00000   1.00000   1.00000 f f f f       0.000\n"
        "    2    0    0    0    0    0   0.00000   0.00000   0.00000   0.00000   0.00000\n"
        "99999    0    1many levels\n";
    for (int level = 0; level < 99999; ++level) {
        deck +=
            "     0.000 1.01e+003 2.88e+002 5.00e+001 0.00e+000 0.00e+000ABH666666666666\n"
            "               0.100     0.000     0.000    1    0    0    0    0\n";
    }
    return deck +
           "     0.000     0.000     0.000     0.000     0.000     0.000    0              0\n"
           "         0         0         1         1tw        w2aa\n"
           "    0\n";
}

TEST_F(OpenDeckTest, ALongOpeningShowsItsProgressAndCancelChangesNothing) {
    const fs::path deck = folder_.write("levels.tp5", deckOfManyLevels());
    typeInto(field("Boundary Temp:"), "12");
    // The progress shows at once, so that the whole reading is watched.
    struct ProgressAtOnce {
        // Sets the delay before progress shows to 0 and restores it on scope exit, even when an
        // ASSERT returns early.
        int kept = std::exchange(deckOpeningProgressDelayMs, 0);
        ~ProgressAtOnce() { deckOpeningProgressDelayMs = kept; }
    } progressAtOnce;
    bool progressMoved = false;
    ModalScript script;
    // The step runs while the progress dialog is modal. It only starts a timer, so the reading and
    // the bar go on in the window's own loop.
    script.then([&](QWidget* progress) {
        EXPECT_EQ(progress->windowTitle(), "Open deck");
        auto* bar = progress->findChild<QProgressBar*>();
        ASSERT_NE(bar, nullptr);
        // The window's events go on while the deck is read: the bar moves.
        // Watched from the window's own loop, not from inside this step; the
        // sanitizer build reads a hundred times slower.
        const int start = bar->value();
        // The timer is a child of the dialog and is deleted with it. Every 50 ms it looks for the
        // bar to move, giving up after 30 s.
        auto* watch = new QTimer(progress);
        QElapsedTimer watched;
        watched.start();
        QObject::connect(watch, &QTimer::timeout, progress, [=, &progressMoved]() mutable {
            if (bar->value() == start && watched.elapsed() < 30'000) {
                return;
            }
            watch->stop();
            // The bar counts as moved only when it has passed its start but not reached its
            // maximum. Reaching the maximum would mean the reading had finished before Cancel.
            progressMoved = bar->value() > start && bar->value() < bar->maximum();
            // Cancel ends the opening, and openDeckFile returns false.
            QTest::mouseClick(control<QPushButton>(progress, "Cancel"), Qt::LeftButton);
        });
        watch->start(50);
    });
    EXPECT_FALSE(window_->openDeckFile(deck));
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(progressMoved);
    EXPECT_FALSE(window_->hasOpenedDeck());
    EXPECT_EQ(field("Boundary Temp:")->text(), "12");
}

TEST_F(OpenDeckTest, CtrlOAndTheWindowMenuOpenTheChooserOfDecks) {
    // Atmosphere model 2 is what the chooser's deck shows as "Mid_Latitued Summer" once opened.
    OpenedDeck records = everyCard(Card1Record{});
    records.card1.atmosphereModel = 2;
    writeDeck(records, "deck.tp5");
    ModalScript script;
    script.then([](QWidget* window) {
        auto* chooser = qobject_cast<QFileDialog*>(window);
        ASSERT_NE(chooser, nullptr) << captionOf(window).toStdString();
        EXPECT_EQ(chooser->windowTitle(), "Open deck");
        EXPECT_EQ(chooser->nameFilters().value(0), "Deck files (*.tp5 tape5)");
        chooseFile(QStringLiteral("deck.tp5"))(window);
    });
    // Focus is on a child field, so Ctrl+O is seen to work from inside the window.
    field("Boundary Temp:")->setFocus();
    pressKey(window_.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(list("Atmospheric Profile:")->currentText(), "Mid_Latitued Summer");

#ifndef Q_OS_WIN
    // The window's menu: O chooses "Open deck..."; a cancelled chooser changes nothing.
    ModalScript cancelled;
    cancelled.then(cancelChooser());
    // The menu step presses O, the mnemonic of "&Open deck...". The chooser it opens is cancelled
    // by the step above.
    MenuScript menu([](QMenu* open) { QTest::keyClick(open, Qt::Key_O); });
    pressKey(window_.get(), Qt::Key_Menu);
    EXPECT_TRUE(menu.ran());
    EXPECT_TRUE(menu.items().contains("&Open deck..."));
    EXPECT_TRUE(cancelled.finished());
    // A cancelled chooser leaves the model of the deck opened before.
    EXPECT_EQ(list("Atmospheric Profile:")->currentText(), "Mid_Latitued Summer");
#endif
}

TEST_F(OpenDeckTest, TheChooserOpensInTheFolderTheDeckIsWrittenTo) {
    const fs::path decks = folder_.path() / "decks";
    fs::create_directory(decks);
    // The folder given to the window is the one decks are written to, and the chooser starts
    // there.
    MainForm window(makeFormPrompter, decks);
    window.show();
    QApplication::setActiveWindow(&window);
    QString shown;
    ModalScript script;
    script.then([&shown](QWidget* chooser) {
        shown = qobject_cast<QFileDialog*>(chooser)->directory().absolutePath();
        cancelChooser()(chooser);
    });
    pressKey(&window, Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(fs::path(shown.toStdString()), decks);
}

TEST_F(OpenDeckTest, TheOpenedTape5IsKeptBeforeTheRunWritesItAnew) {
    const OpenedDeck records = brdfDeck("Ross-Li", 2);
    // The deck is written as tape5 itself and then opened, so the run is about to write over the
    // very file opened.
    const std::string deck = writeDeck(records, "tape5");
    ASSERT_TRUE(open(folder_.path() / "tape5", false));
    QString said;
    {
        OpenedDeckAnswers answers(records);
        ModalScript script;
        for (int form = 0; form < answers.formsAsked(); ++form) {
            script.then(answers.answer());
        }
        // Before writing, the run keeps the opened file as tape5.bak and says so.
        script.then(expectMessage("is kept as", &said));
        runWith(script);
    }
    EXPECT_TRUE(said.contains(QString::fromStdString((folder_.path() / "tape5.bak").string())))
        << said.toStdString();
    EXPECT_EQ(folder_.read("tape5.bak"), deck);
    EXPECT_EQ(folder_.read("tape5"), deck);

    // A later run keeps nothing more: the copy stays the opened deck.
    ModalScript later;
    // Escape on all six forms writes a different tape5. tape5.bak is left alone because only the
    // opened deck is kept, once.
    for (int form = 0; form < 6; ++form) {
        later.then(cancelWithEscape());
    }
    runWith(later);
    EXPECT_NE(folder_.read("tape5"), deck);
    EXPECT_EQ(folder_.read("tape5.bak"), deck);
}

TEST_F(OpenDeckTest, Card2CKeepsTheDecksLevelsUntilAnotherProfileIsNamed) {
    const OpenedDeck records = profileDeck(2, 6);
    const std::string deck = writeDeck(records, "deck.tp5");
    // One level of a profile to be named on Card 2C.
    const std::string source = folder_.write("prof.txt", "1013.25 0.0 288.15 50\n");
    struct Case {
        std::function<void(QWidget*)> input;
        std::string levels;  // the Card 2C line and its levels as written
    };
    const Case cases[] = {
        // Another component model: the deck's levels take its digits.
        {[](QWidget* card2C) {
             auto* model = control<ChoiceList>(card2C, "Other Component Choiced from:");
             // A different model changes only the component field of the deck's two levels, as the
             // expected lines show.
             QTest::keyClick(model, Qt::Key_Up);  // "Sub_Arctic Winter"
         },
         "    2    0    0a title of more than sixty-five characters, which Card 2C writes whole\n"
         "     0.000 1.01e+003 2.88e+002 5.00e-001 0.00e+000 0.00e+000ABH555555555555\n"
         "     1.000 9.63e+002 2.82e+002 5.00e-001 0.00e+000 0.00e+000ABH555555555555\n"},
        // A profile named: it is converted, and its levels take the place of the deck's.
        {[&source](QWidget* card2C) {
             // Naming a profile replaces the deck's two levels with the one converted from
             // prof.txt, and Card 2C then says 1.
             typeInto(control<QLineEdit>(card2C, "File Name of the Profile:"),
                      QString::fromStdString(source));
         },
         "    1    0    0a title of more than sixty-five characters, which Card 2C writes whole\n"
         "     0.000 1.01e+003 2.88e+002 5.00e+001 0.00e+000 0.00e+000ABH666666666666\n"},
    };
    for (const Case& c : cases) {
        fs::remove(folder_.path() / "tape5");  // nothing to keep before the run
        showWindow();
        ASSERT_TRUE(open(folder_.path() / "deck.tp5", false));
        ModalScript script;
        script.then(confirmWithEnter());  // Card 1A
        script.then(confirmWithEnter());  // Card 2
        script.then([&c](QWidget* card2C) {
            c.input(card2C);
            pressKey(card2C, Qt::Key_Return);
        });
        // The three forms after Card 2C are confirmed as they open.
        for (int form = 0; form < 3; ++form) {
            script.then(confirmWithEnter());
        }
        runWith(script);
        const std::string written = folder_.read("tape5");
        // The text compared runs from the line after the first "    2    0    0    0    0    0" up
        // to the first "     0.000     0.000", covering the Card 2C line and its levels.
        const std::size_t card2C = written.find("    2    0    0    0    0    0");
        const std::size_t from = written.find('\n', card2C) + 1;
        // The expected text uses \n; nativeLineEnds gives it the line ends the run writes.
        EXPECT_EQ(written.substr(from, written.find("     0.000     0.000") - from),
                  nativeLineEnds(c.levels));
    }
    // The named profile's case leaves nprof.txt in the folder.
    EXPECT_TRUE(fs::exists(folder_.path() / "nprof.txt"));
}

// The Card 2C form of an opened deck shows the lines it then writes: its
// Card 2C line with the deck's levels; "Numbers of Level:" says why what is
// typed there is not written.
TEST_F(OpenDeckTest, Card2CShowsTheDecksLevelsItWritesAndWhyTheLevelCountTypedIsNot) {
    const OpenedDeck records = profileDeck(2, 6);
    const std::string deck = writeDeck(records, "deck.tp5");
    const auto shown = [](QWidget* form, const char* view) {
        // Without a turn of the loop, the views would still show the text from before the last
        // change.
        QCoreApplication::processEvents();  // the lines follow on the next turn of the loop
        return control<QPlainTextEdit>(form, view)->toPlainText();
    };
    ASSERT_TRUE(open(folder_.path() / "deck.tp5", false));
    QString lines;
    QString reading;
    QString typed;
    ModalScript script;
    script.then(confirmWithEnter()).then(confirmWithEnter());  // Card 1A, Card 2
    script.then([&](QWidget* card2C) {
        EXPECT_EQ(control<QLineEdit>(card2C, "Numbers of Level:")->text(), "2");
        lines = shown(card2C, "Deck lines");
        // Before anything is typed, the reading says nothing about the level count.
        EXPECT_FALSE(shown(card2C, "How Modtran 4 reads them").contains("Numbers of Level:"));
        typeInto(control<QLineEdit>(card2C, "Numbers of Level:"), "5");
        // After 5 is typed, the deck lines stay the same and only the reading explains why.
        typed = shown(card2C, "Deck lines");
        reading = shown(card2C, "How Modtran 4 reads them");
        pressKey(card2C, Qt::Key_Return);
    });
    for (int form = 0; form < 3; ++form) {
        script.then(confirmWithEnter());
    }
    runWith(script);
    const std::string written = folder_.read("tape5");
    const std::size_t card2C = written.find("    2    0    0a title");
    ASSERT_NE(card2C, std::string::npos) << written;
    std::string levels;
    // Takes the Card 2C line and its two levels, strips any \r so CRLF files match the view's
    // text, and joins them with \n.
    for (std::size_t at = card2C, line = 0; line < 3; ++line) {
        const std::size_t end = written.find('\n', at);
        std::string text = written.substr(at, end - at);
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
        }
        levels += (line > 0 ? "\n" : "") + text;
        at = end + 1;
    }
    EXPECT_EQ(lines.toStdString(), levels);
    EXPECT_EQ(typed, lines);
    EXPECT_TRUE(
        reading.contains("\"Numbers of Level:\" (5) is not written: ML is the number of "
                         "levels written, 2"))
        << reading.toStdString();
}

TEST_F(OpenDeckTest, A36LevelDeckWithBrdfPointsOpensIntoTheWindowInWellUnder100Ms) {
    const OpenedDeck records = test::largeProfileAndBrdfDeck();
    writeDeck(records, "deck.tp5");
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(window_->openDeckFile(folder_.path() / "deck.tp5"));
    // Generous for a loaded machine: it takes a few milliseconds.
    if (test::timedAsShipped) {
        EXPECT_LT(clock.elapsed(), 100);
    }
    // The BRDF radio is checked, so the opening got as far as the surface card.
    EXPECT_TRUE(control<QRadioButton>(window_.get(), "BRDF")->isChecked());
}

TEST(DeckTexts, ATextTheSystemsEncodingCannotCarryIsListed) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "any byte is a character of the Windows code pages tried here";
#else
    OpenedDeck deck;
    deck.texts = {{2, "Card 1A", "H2OSTR", "0.95 \xC3\xA9"},
                  {5, "Card 1A3", "FILTNM", "f\xFF.flt"}};
    // Of the two texts, only the second is listed, with its byte escaped in the value.
    noteTextsTheFormsChange(deck);
    ASSERT_EQ(deck.notes.size(), 1U);
    EXPECT_EQ(deck.notes[0].line, 5);
    EXPECT_EQ(deck.notes[0].field, "FILTNM");
    EXPECT_EQ(deck.notes[0].value, "\"f\\xFF.flt\"");
#endif
}

}  // namespace
}  // namespace tarvelin
