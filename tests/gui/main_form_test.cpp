// The main window driven through its widgets: its initial state, the surface
// buttons, storing its numbers, the Card 1 line of a run, and its buttons.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "gui/cards/card2_form.h"
#include "gui/cards/form_prompter.h"
#include "gui/forms/choice_list.h"
#include "gui/main_window/deck_check_window.h"
#include "gui/main_window/main_form.h"
#include "gui/main_window/run_deck_from_main_form.h"
#include "gui/resources/resources.h"
#include "tests/common/fifo_guard.h"
#include "tests/common/file_size_limit.h"
#include "tests/common/test_folder.h"
#include "tests/gui/cancel_everything.h"
#include "tests/gui/ui_driver.h"
#include "tests/gui/ui_form_walk.h"

namespace tarvelin {
namespace {

using namespace tarvelin::test;
namespace fs = std::filesystem;

// Check windows open anywhere in the program.
int checkWindowsOpen() {
    // Counts only visible DeckCheckWindow top-level windows; a hidden one is not counted. The
    // check-tape5 test uses this to prove that asking for the check again reuses the open window
    // instead of adding a second.
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        count += qobject_cast<DeckCheckWindow*>(window) && window->isVisible() ? 1 : 0;
    }
    return count;
}

// A click given to the window as the platform gives it: a window that a
// modal one blocks does not get it.
void clickThroughWindow(QWidget* widget) {
    // The widget's centre is mapped into window coordinates and the click goes to the window's
    // QWindow handle, so the widget must already be shown for windowHandle() to exist.
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                      widget->mapTo(window, widget->rect().center()));
}

// Each test runs in a folder of its own, where "tape5" is written.
class MainFormTest : public ::testing::Test {
  protected:
    // Every test starts from a freshly built, shown and active main window.
    void SetUp() override { reopen(); }
    // A new main window, as the program opens it.
    void reopen() {
        // Assigning a new window destroys the previous one, so pointers taken from controls of the
        // old window must not be kept across a reopen. Tests that need real card forms build their
        // own MainForm with makeFormPrompter instead of cancelEverything.
        window_ = std::make_unique<MainForm>(cancelEverything);
        window_->show();
        // Made the active window so that keys sent to the form reach its focus widget as they
        // would on a desktop.
        QApplication::setActiveWindow(window_.get());
    }

  public:
    // Reads tape5 from the test folder again at each call, so it always reflects the last run.
    std::string deck() const { return folder_.read("tape5"); }
    // Keeps the line end. If the deck has no newline, find gives npos, npos + 1 wraps to 0 and the
    // result is empty rather than the whole file.
    std::string firstLine() const { return deck().substr(0, deck().find('\n') + 1); }

    MainForm& form() { return *window_; }
    // The control accessors look each control up in the current window by the name the tests also
    // use for the tab order, so they stay valid after reopen().
    ChoiceList* list(const QString& name) { return control<ChoiceList>(&form(), name); }
    QLineEdit* field(const QString& name) { return control<QLineEdit>(&form(), name); }
    QRadioButton* radio(const QString& name) { return control<QRadioButton>(&form(), name); }
    QPushButton* button(const QString& name) { return control<QPushButton>(&form(), name); }
    // click() runs NEXT's handler before returning, so the deck is written when next() returns.
    void next() { button("NEXT")->click(); }
    // A surface button chosen from the keyboard.
    void choose(QRadioButton* surface) {
        // Focus with a tab reason and then Space, as a keyboard user toggles a button, so the
        // form's key path runs and not just setChecked.
        surface->setFocus(Qt::TabFocusReason);
        QTest::keyClick(surface, Qt::Key_Space);
    }

  protected:
    // The folder is entered, so the tests can reach the deck both through folder_ and through the
    // relative path "tape5".
    test::TestFolder folder_{test::TestFolder::Enter::yes};
    // Declared after folder_, so the window is destroyed before the folder it writes into.
    std::unique_ptr<MainForm> window_;
};

TEST_F(MainFormTest, OpensWithTheCard1ChoicesItsButtonsAndItsFrame) {
    EXPECT_EQ(form().windowTitle(), "Tarvelin Card 1");
    // Every item is compared exactly as the list holds it, letter for letter and with its spacing,
    // in list order.
    const std::pair<const char*, QStringList> lists[] = {
        {"Modtran:", {"Modtran Band Mode", "Modtran  correlated-k", "Lowtran Band Mode"}},
        {"Speed:", {"Slow (33 k values", "Medium (17 k values"}},
        {"Atmospheric Profile:",
         {"Horizontal", "Tropocal", "Mid_Latitued Summer", "Mid_Latitued Winter",
          "Sub_Arctic Summer", "Sub_Arctic Winter", "US Standard Atmosphere", "Radiosone"}},
        {"User Supplied:", {"YES", "NO"}},
        {"Atmospheric Path:", {"Horizontal", "Slant Path", "Slant_Path_to Space"}},
        {"Execution Mode:", {"Transmittance", "Thermal Radiance", "Radiance", "Irradiance"}},
        {"Scattering Mode:", {"Single Scattering", "Multiple Scatering"}},
        {"IM", {"0", "1"}},
        {"Tape6 Output:",
         {"normal output", "minimize output", "additional tape8", "Sepctral cooling"}},
    };
    // The items are read through itemText, so the check covers the order as well as the texts.
    for (const auto& [name, items] : lists) {
        QStringList shown;
        for (int i = 0; i < list(name)->count(); ++i) {
            shown << list(name)->itemText(i);
        }
        EXPECT_EQ(shown, items) << name;
    }
    const std::pair<const char*, const char*> initial[] = {
        {"Modtran:", "Modtran Band Mode"},
        {"Speed:", "Slow (33 k values"},
        {"Atmospheric Profile:", "US Standard Atmosphere"},
        {"User Supplied:", "YES"},
        {"Atmospheric Path:", "Slant Path"},
        {"Execution Mode:", "Transmittance"},
        {"Scattering Mode:", "Single Scattering"},
        {"IM", "0"},
        {"Tape6 Output:", "normal output"},
    };
    // A choiceIndex other than -1 means a real item is chosen; a typed text that is not chosen
    // gives -1, as the About test shows.
    for (const auto& [name, text] : initial) {
        EXPECT_EQ(list(name)->currentText(), text) << name;
        EXPECT_NE(list(name)->choiceIndex(), -1) << name;
    }
    EXPECT_EQ(field("Boundary Temp:")->text(), "0");
    EXPECT_EQ(field("Value")->text(), "0");
    EXPECT_TRUE(field("Value")->isEnabled());
    // The BRDF list starts with no choice and empty text, yet it is enabled.
    EXPECT_EQ(control<ChoiceList>(&form(), "BRDF")->choiceIndex(), -1);
    EXPECT_EQ(control<ChoiceList>(&form(), "BRDF")->currentText(), "");
    EXPECT_TRUE(control<ChoiceList>(&form(), "BRDF")->isEnabled());
    for (QRadioButton* surface : form().findChildren<QRadioButton*>()) {
        EXPECT_FALSE(surface->isChecked()) << surface->text().toStdString();
    }
    // None of the 13 surface buttons is checked, yet surfaceChoice is already 13, the same value
    // the surface test expects after choosing Value.
    EXPECT_EQ(form().findChildren<QRadioButton*>().size(), 13);
    EXPECT_EQ(form().record().surfaceChoice, 13);
    EXPECT_FALSE(button("确定")->isEnabled());
    EXPECT_TRUE(button("确定")->isDefault());
    EXPECT_TRUE(button("NEXT")->isEnabled());
    // No minimise or maximise box, and equal minimum and maximum sizes: the window cannot be
    // resized.
    EXPECT_FALSE(form().windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form().windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form().minimumSize(), form().maximumSize());
    EXPECT_EQ(form().font().family(), "宋体");
    EXPECT_EQ(form().font().pointSize(), 9);
    EXPECT_FALSE(form().windowIcon().pixmap(32, 32).isNull());
}

// The X11 platform converts every size of a window's icon for each window
// that opens; the larger sizes are the desktop icon theme's.
TEST_F(MainFormTest, TheWindowIconHasOnlyTheSmallAndLargeSizes) {
    // availableSizes gives no fixed order, so the sizes are sorted by width before the comparison.
    // Both the program icon and the window's own icon must hold exactly 16x16 and 32x32.
    const QList<QSize> windowSizes = {{16, 16}, {32, 32}};
    for (const QIcon& icon : {resources::programIcon(), form().windowIcon()}) {
        QList<QSize> sizes = icon.availableSizes();
        std::sort(sizes.begin(), sizes.end(),
                  [](QSize a, QSize b) { return a.width() < b.width(); });
        EXPECT_EQ(sizes, windowSizes);
    }
}

TEST_F(MainFormTest, TabOrderIsFormOrder) {
    // BRDF and Value each appear twice because a surface button and the control beside it share
    // the name. The walk keeps only named widgets that take Tab focus.
    const QStringList formOrder = {"Modtran:",
                                   "Speed:",
                                   "Atmospheric Profile:",
                                   "User Supplied:",
                                   "Atmospheric Path:",
                                   "Execution Mode:",
                                   "Scattering Mode:",
                                   "Boundary Temp:",
                                   "BRDF",
                                   "BRDF",
                                   "Ice",
                                   "Fresh Snow",
                                   "Forest",
                                   "Farm",
                                   "Desert",
                                   "Ocean",
                                   "Cloud Deck",
                                   "Old Grass",
                                   "Decayed Grass",
                                   "Maple Leaf",
                                   "Burnt Grass",
                                   "Value",
                                   "Value",
                                   "NEXT",
                                   "确定",
                                   "IM",
                                   "Tape6 Output:",
                                   "取消"};
    QStringList chain;
    QWidget* widget = list("Modtran:");
    // The walk starts at the Modtran list and follows nextInFocusChain until it comes back to it.
    // Qt's focus chain is a ring, so the loop ends.
    do {
        if (!widget->accessibleName().isEmpty() && widget->focusPolicy() & Qt::TabFocus) {
            chain << widget->accessibleName();
        }
        widget = widget->nextInFocusChain();
    } while (widget != list("Modtran:"));
    EXPECT_EQ(chain, formOrder);
}

TEST_F(MainFormTest, SurfaceButtonsSetTheChoiceAndEnableItsControls) {
    // Each case chooses two buttons in turn and then checks the second one's effect. The cases
    // share one window, so each starts where the previous one left off.
    struct Case {
        const char* clicks[2];
        int surfaceChoice;
        bool listEnabled;
        bool valueEnabled;
    };
    // Worked values: Forest then BRDF gives 11 with only the list enabled; BRDF then Value gives
    // 13 with only the field enabled; Ice gives 12, although it comes before Fresh Snow (1) in the
    // tab order; Burnt Grass gives 10.
    const Case cases[] = {
        {{"Forest", "BRDF"}, 11, true, false},    {{"BRDF", "Value"}, 13, false, true},
        {{"Value", "Ice"}, 12, false, false},     {{"BRDF", "Burnt Grass"}, 10, false, false},
        {{"Ice", "Fresh Snow"}, 1, false, false},
    };
    for (const Case& c : cases) {
        for (const char* name : c.clicks) {
            choose(radio(name));
        }
        EXPECT_EQ(form().record().surfaceChoice, c.surfaceChoice) << c.clicks[1];
        EXPECT_EQ(control<ChoiceList>(&form(), "BRDF")->isEnabled(), c.listEnabled) << c.clicks[1];
        EXPECT_EQ(field("Value")->isEnabled(), c.valueEnabled) << c.clicks[1];
        // Choosing the second button unchecks the first, so the surface buttons act as one
        // exclusive group.
        EXPECT_TRUE(radio(c.clicks[1])->isChecked());
        EXPECT_FALSE(radio(c.clicks[0])->isChecked());
    }
}

// The script is queued before the key that opens the message, because ModalScript answers modal
// windows as they open during the keystroke.
TEST_F(MainFormTest, ClearingTheBoundaryTemperatureIsReportedAtOnce) {
    ModalScript script;
    script.then(expectMessage("Please enter a number in \"Boundary Temp:\"."));
    field("Boundary Temp:")->setFocus();
    // Backspace empties the "0" the field starts with, and the empty field is reported at once,
    // without waiting for the focus to leave.
    QTest::keyClick(field("Boundary Temp:"), Qt::Key_Backspace);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(form().focusWidget(), field("Boundary Temp:"));

    // Typing a value stores it keystroke by keystroke.
    typeInto(field("Boundary Temp:"), "300");
    EXPECT_EQ(form().record().boundaryTemperature, 300.0F);
}

// A comma decimal such as "0,5" is not read as a number. The report waits until Tab leaves the
// field, and the stored albedo keeps its old 0.
TEST_F(MainFormTest, AnUnreadableAlbedoIsReportedOnceWhenTheFieldIsLeft) {
    ModalScript script;
    script.then(expectMessage("Please enter a number in \"Value\"."));
    typeInto(field("Value"), "0,5");
    pressKey(&form(), Qt::Key_Tab);
    QTest::qWait(100);  // a second report would show up here as unexpected
    EXPECT_TRUE(script.finished()) << script.unexpected().size();
    EXPECT_EQ(form().focusWidget(), field("Value"));
    EXPECT_EQ(form().record().albedoValue, 0.0F);

    // The platform gives the focus back to the window once the message closes.
    QApplication::setActiveWindow(&form());
    // Nothing is queued in this script, so any message the valid value 0.25 caused would be
    // unexpected.
    ModalScript none;
    typeInto(field("Value"), "0.25");
    pressKey(&form(), Qt::Key_Tab);
    EXPECT_TRUE(none.finished());
    EXPECT_EQ(form().record().albedoValue, 0.25F);
}

// Only the press of NEXT is sent. The message opens on the press, because the focus leaves Value,
// so the release has to be delivered to the message box for NEXT not to stay down.
TEST_F(MainFormTest, AClickOnNextThatReportsTheAlbedoStartsNoRunAndLeavesNextUp) {
    typeInto(field("Value"), "abc");
    ModalScript script;
    script.then([](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->text().contains("Please enter a number in \"Value\"."));
        // The release of the click on NEXT lands on the message.
        QTest::mouseRelease(box, Qt::LeftButton);
        QTest::mouseClick(box->defaultButton(), Qt::LeftButton);
    });
    QTest::mousePress(button("NEXT"), Qt::LeftButton);
    EXPECT_TRUE(script.finished());
    // NEXT is not left pressed, no deck was written, and the focus goes back to the field that was
    // reported.
    EXPECT_FALSE(button("NEXT")->isDown());
    EXPECT_FALSE(fs::exists("tape5"));
    EXPECT_EQ(form().focusWidget(), field("Value"));
    // The next click, a moment later, works as any other (the platform gives
    // the focus back to the window once the message closes).
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QApplication::setActiveWindow(&form());
    typeInto(field("Value"), "0.5");
    QTest::mouseClick(button("NEXT"), Qt::LeftButton);
    // The Card 1 line is 2 characters of mode, 3 + 12 × 5 integer columns (65 in all), and an
    // 8-character boundary temperature, so substr(73) is the 7-character surface field and its
    // line end: 0.5 is written "   0.50".
    EXPECT_EQ(firstLine().substr(73), nativeLineEnds("   0.50\n"));
}

TEST_F(MainFormTest, NextWritesTheCard1LineOfTheWindowsChoices) {
    // The 65 characters of Card 1 that the default choices give. Each case below changes some
    // choices, and the expected line shows which columns move.
    const std::string head = "TS  6    2    0    0    1    1    1    1    1    1    1    0    0";
    struct Case {
        std::function<void(MainFormTest&)> act;
        std::string line;
    };
    // Worked values: defaults end in "   0.000   0.00". BRDF with no list choice writes LAMBER;
    // Ice writes -31 and Burnt Grass -10; 288.15 becomes " 288.150". Lowtran changes the first two
    // letters to LS.
    const Case cases[] = {
        {[](MainFormTest&) {}, head + "   0.000   0.00\n"},
        {[](MainFormTest& t) {
             typeInto(t.field("Boundary Temp:"), "300");
             t.choose(t.radio("BRDF"));
             QTest::keyClick(control<ChoiceList>(&t.form(), "BRDF"), Qt::Key_Down);
         },
         head + " 300.000   BRDF\n"},
        {[](MainFormTest& t) { t.choose(t.radio("BRDF")); }, head + "   0.000 LAMBER\n"},
        {[](MainFormTest& t) { t.choose(t.radio("Ice")); }, head + "   0.000    -31\n"},
        {[](MainFormTest& t) { t.choose(t.radio("Burnt Grass")); }, head + "   0.000    -10\n"},
        {[](MainFormTest& t) { typeInto(t.field("Boundary Temp:"), "288.15"); },
         head + " 288.150   0.00\n"},
        {[](MainFormTest& t) {
             QTest::keyClick(t.list("Modtran:"), Qt::Key_Down);
             QTest::keyClick(t.list("Modtran:"), Qt::Key_Down);  // "Lowtran Band Mode"
         },
         "LS" + head.substr(2) + "   0.000   0.00\n"},
        {[](MainFormTest& t) {
             // Copied from an editor with its line end.
             pasteInto(t.field("Value"), "0.5\n");
             pressKey(&t.form(), Qt::Key_Tab);
         },
         head + "   0.000   0.50\n"},
        {[](MainFormTest& t) {
             QTest::keyClick(t.list("Tape6 Output:"), Qt::Key_Down);
             QTest::keyClick(t.list("Tape6 Output:"), Qt::Key_Down);
         },
         "TS  6    2    0    0    1    1    1    1    1    1    1    0   -1   0.000   0.00\n"},
        {[](MainFormTest& t) { typeInto(t.list("Tape6 Output:"), "normal output"); },
         "TS  6    2    0    0    1    1    1    1    1    1    1    0   -1   0.000   0.00\n"},
        {[](MainFormTest& t) {
             // Here the mode letters become KM, and 0.125 is written with two decimals as "0.13".
             QTest::keyClick(t.list("Modtran:"), Qt::Key_Down);
             QTest::keyClick(t.list("Speed:"), Qt::Key_Down);
             QTest::keyClick(t.list("Scattering Mode:"), Qt::Key_Down);
             QTest::keyClick(t.list("IM"), Qt::Key_Down);
             typeInto(t.field("Value"), "0.125");
             pressKey(&t.form(), Qt::Key_Tab);
         },
         "KM  6    2    0    1    1    1    1    1    1    1    1    1    0   0.000   0.13\n"},
    };
    // Each case gets a new window, so its choices start from the defaults. A completed run always
    // enables 确定.
    for (const Case& c : cases) {
        reopen();
        c.act(*this);
        next();
        EXPECT_EQ(firstLine(), nativeLineEnds(c.line));
        EXPECT_TRUE(button("确定")->isEnabled());
    }
}

TEST_F(MainFormTest, OkIsUsableOnlyAfterARunAndThenEndsTheProgram) {
    // Return reaches the default button 确定, which is still disabled here, so the window stays
    // open.
    pressKey(&form(), Qt::Key_Return);  // the default button is disabled: nothing happens
    EXPECT_TRUE(form().isVisible());
    next();
    EXPECT_TRUE(button("确定")->isEnabled());
    button("确定")->click();
    EXPECT_FALSE(form().isVisible());
    // 确定 ends the dialog with Accepted, which is how the program tells a finished session from a
    // cancelled one.
    EXPECT_EQ(form().result(), QDialog::Accepted);
}

TEST_F(MainFormTest, CancelEscapeAndTheCloseBoxEndWithoutStoring) {
    // The three ways are the 取消 button, Esc, and close(), which acts as the close box does. Each
    // leaves Rejected and an unchanged record.
    for (int way = 0; way < 3; ++way) {
        reopen();
        typeInto(field("Value"), "5");  // not stored: the field never lost the focus
        if (way == 0) {
            button("取消")->click();
        } else if (way == 1) {
            pressKey(&form(), Qt::Key_Escape);
        } else {
            form().close();
        }
        EXPECT_FALSE(form().isVisible()) << way;
        EXPECT_EQ(form().result(), QDialog::Rejected) << way;
        EXPECT_EQ(form().record().albedoValue, 0.0F) << way;
    }
}

// Both runs write exactly two lines (Card 1 and Card 1A, since every card form here is cancelled).
// The second run replaces the file rather than appending, and it carries Ice's -31.
TEST_F(MainFormTest, EachRunRewritesTheDeck) {
    next();
    const std::string first = deck();
    ASSERT_EQ(std::count(first.begin(), first.end(), '\n'), 2);
    choose(radio("Ice"));
    next();
    const std::string second = deck();
    EXPECT_EQ(std::count(second.begin(), second.end(), '\n'), 2) << second;
    EXPECT_EQ(firstLine().substr(73), nativeLineEnds("    -31\n"));
}

TEST_F(MainFormTest, ADeckThatCannotBeOpenedIsReportedAndNoRunStarts) {
    // A folder named tape5 cannot be opened as a file, which makes the deck write fail before any
    // form opens.
    fs::create_directory("tape5");
    QString text;
    ModalScript script;
    script.then(expectMessage("Cannot open the deck file", &text));
    EXPECT_FALSE(runDeckFromMainForm(form()));
    EXPECT_TRUE(script.finished());
    // The message names the deck's full path and, below, the C library's text for the error,
    // decoded from the local 8-bit encoding.
    EXPECT_TRUE(text.contains(QString::fromStdString((folder_.path() / "tape5").string())))
        << text.toStdString();
    // The reason comes in the user's language.
#ifdef _WIN32
    const int folderReason = EACCES;  // what the C runtime answers for a folder there
#else
    const int folderReason = EISDIR;
#endif
    EXPECT_TRUE(text.contains(QString::fromLocal8Bit(std::strerror(folderReason))))
        << text.toStdString();
    // A run that could not write leaves 确定 disabled.
    EXPECT_FALSE(button("确定")->isEnabled());

    // A folder name in any script reaches the message whole.
    const fs::path missing = folder_.path() / fs::u8path("数据 ü") / "tape5";
    script.then(expectMessage(QDir::toNativeSeparators(QStringLiteral("数据 ü/tape5\": ")), &text));
    EXPECT_FALSE(runDeckFromMainForm(form(), missing));
    EXPECT_TRUE(script.finished());
}

TEST_F(MainFormTest, AWriteThatFailsStopsTheRunAtItsCardAndTheRunIsNotCompleted) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no file-size limit to make a write fail";
#else
    // The default deck's first three lines: Card 1, Card 1A, Card 2.
    const std::size_t firstThreeLines = 81 + 61 + 81;
    struct Case {
        const char* what;
        std::size_t limit;
        QStringList formsOpened;
    };
    const Case cases[] = {
        {"a disk full from the start", 0, {}},
        // The file may grow only so far: writing Card 3 fails part-way.
        {"a disk that fills up",
         firstThreeLines + 10,
         {"Modtran 4v Input card 1a", "Tarvelin Card2", "Tarvelin Card 3"}},
    };
    for (const Case& c : cases) {
        // Each case starts without a deck, so the size left at the end comes from the last case
        // only.
        fs::remove("tape5");
        MainForm window(makeFormPrompter);
        window.show();
        QApplication::setActiveWindow(&window);
        QStringList opened;
        ModalScript script;
        // One Enter for each form expected to open, then the error message. With limit 0, Card 1
        // itself fails and no form opens.
        for (int i = 0; i < c.formsOpened.size(); ++i) {
            script.then([&opened](QWidget* form) {
                opened << form->windowTitle();
                pressKey(form, Qt::Key_Return);
            });
        }
        // Writing past the file-size limit fails with EFBIG, and the message must carry the C
        // library's text for it.
        script.then(expectMessage(QString::fromLocal8Bit(std::strerror(EFBIG))));
        bool completed = true;
        {
            // The limit is scoped to the run, so it is lifted before the checks and before the
            // next case.
            test::FileSizeLimit limit(c.limit);
            completed = runDeckFromMainForm(window);
        }
        EXPECT_FALSE(completed) << c.what;
        EXPECT_TRUE(script.finished()) << c.what << ": " << script.unexpected().size();
        EXPECT_EQ(opened, c.formsOpened) << c.what;
        EXPECT_FALSE(control<QPushButton>(&window, "确定")->isEnabled()) << c.what;
    }
    // The last case's 233 bytes stay in tape5: the failure does not remove what was already
    // written.
    EXPECT_EQ(deck().size(), firstThreeLines + 10) << "what could be written stays";
#endif
}

TEST_F(MainFormTest, AboutBoxOpensFromTheWindowMenuItemAndClosesWithEscape) {
    QAction* about = nullptr;
    // The item is found by its text among the window's actions; if two matched, the last one would
    // be used.
    for (QAction* action : form().actions()) {
        if (action->text() == "关于 Tarvelin(&A)...") {
            about = action;
        }
    }
    ASSERT_NE(about, nullptr);
    QStringList texts;
    ModalScript script;
    script.then([&texts](QWidget* window) {
        EXPECT_EQ(window->windowTitle(), "关于 Tarvelin");
        for (QLabel* label : window->findChildren<QLabel*>()) {
            texts << label->text();
        }
        EXPECT_TRUE(control<QPushButton>(window, "确定")->isDefault());
        pressKey(window, Qt::Key_Escape);
    });
    about->trigger();
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(texts.contains("Tarvelin 1.0 版"));
}

// The deck written in the entered folder is kept as the reference, then removed, so a stray write
// to the current folder would show up.
TEST_F(MainFormTest, NextWritesTheSameDeckInTheFolderTheWindowWasGiven) {
    next();
    const std::string inCurrentFolder = deck();
    fs::remove("tape5");

    const test::TestFolder elsewhere;
    // This second folder is not entered, so the window has to write to the path it was given and
    // not to the current directory.
    window_ = std::make_unique<MainForm>(cancelEverything, elsewhere.path());
    window_->show();
    EXPECT_EQ(form().deckPath(), elsewhere.path() / "tape5");
    next();
    EXPECT_EQ(elsewhere.read("tape5"), inCurrentFolder);
    EXPECT_FALSE(fs::exists("tape5"));
    EXPECT_TRUE(button("确定")->isEnabled());
}

TEST_F(MainFormTest, AFailedRunTakesBackOkUntilARunCompletes) {
#ifndef _WIN32
    // The path is absolute and is computed while the cases are built, inside the entered folder,
    // so it matches what the message prints.
    const auto deckPath = [] { return fs::absolute("tape5").string(); };
    std::optional<test::FifoGuard> pipe;  // fails the test instead of hanging it
#endif
    struct Case {
        const char* what;
        std::function<void()> spoil;
        QString message;
    };
    const Case cases[] = {
        {"a folder named tape5", [] { fs::create_directory("tape5"); }, "No deck was written."},
#ifndef _WIN32
        // Refused before it is opened: a pipe would keep NEXT waiting for a reader.
        {"a named pipe named tape5", [&pipe] { pipe.emplace(fs::absolute("tape5")); },
         QString::fromStdString(
             "Cannot open the deck file \"" + deckPath() +
             "\": it is a named pipe, not a regular file\nNo deck was written.")},
        {"a device named tape5", [] { fs::create_symlink("/dev/null", "tape5"); },
         QString::fromStdString("Cannot open the deck file \"" + deckPath() +
                                "\": it is a device, not a regular file\nNo deck was written.")},
#endif
    };
    // Each case first completes a run so that 确定 is enabled, then spoils tape5 and checks that the
    // failed run takes 确定 back.
    for (const Case& c : cases) {
        next();
        ASSERT_TRUE(button("确定")->isEnabled()) << c.what;
        fs::remove("tape5");
        c.spoil();
        ModalScript script;
        script.then(expectMessage(c.message));
        QElapsedTimer clock;
        clock.start();
        next();
        // Three seconds bounds the run: opening a pipe with no reader would block NEXT here.
        EXPECT_LT(clock.elapsed(), 3000) << c.what << ": NEXT waited";
#ifndef _WIN32
        // After the run, the guard confirms no writer was left blocked on the pipe, and it is
        // removed before the next case.
        if (pipe) {
            pipe->done();
            EXPECT_FALSE(pipe->blockedWriter());
            pipe.reset();
        }
#endif
        EXPECT_TRUE(script.finished()) << c.what;
        EXPECT_FALSE(button("确定")->isEnabled()) << c.what;
        // With 确定 disabled, Return triggers nothing and the window stays open.
        pressKey(&form(), Qt::Key_Return);  // the default button: nothing happens
        EXPECT_TRUE(form().isVisible()) << c.what;
        fs::remove("tape5");
    }
#ifndef _WIN32
    {
        // A write that fails part-way.
        next();
        ASSERT_TRUE(button("确定")->isEnabled());
        ModalScript script;
        script.then(expectMessage("The deck is incomplete."));
        {
            // A limit of 0 makes the first write fail, after the earlier run had enabled 确定.
            test::FileSizeLimit full(0);
            next();
        }
        EXPECT_TRUE(script.finished());
        EXPECT_FALSE(button("确定")->isEnabled());
    }
#endif
    // A clean run afterwards enables 确定 again, so the failures block 确定 only until the next good
    // run.
    next();
    EXPECT_TRUE(button("确定")->isEnabled());
}

TEST_F(MainFormTest, TheCheckWindowStaysUsableAndTrueWhileTheCardFormsRun) {
    MainForm window(makeFormPrompter);
    window.show();
    QApplication::setActiveWindow(&window);
    QPushButton* next = control<QPushButton>(&window, "NEXT");
    {
        ModalScript everyForm;
        // Five Enters take the default deck through every form it opens, making six cards with
        // Card 1.
        for (int form = 0; form < 5; ++form) {
            everyForm.then(confirmWithEnter());
        }
        next->click();
        ASSERT_TRUE(everyForm.finished());
    }
    window.openDeckCheck();
    DeckCheckWindow* check = window.deckCheckWindow();
    ASSERT_NE(check, nullptr);
    auto* view = control<QPlainTextEdit>(check, "Deck check");
    // The verdict is the last line of the check window's text. shows() waits up to ten seconds for
    // it, because the reading runs in the background.
    auto verdict = [view] { return view->toPlainText().section('\n', -1); };
    auto shows = [&](const QString& expected) {
        return QTest::qWaitFor([&] { return verdict() == expected; }, 10000);
    };
    // 6 cards through Card 5 matches the five forms confirmed above plus Card 1.
    EXPECT_TRUE(shows("tape5: Modtran 4 reads 6 cards, through Card 5")) << verdict().toStdString();

    // NEXT empties the deck and writes Card 1; the Card 1A form waits.
    bool followedTheDeck = false;
    int readings = 0;
    // readingEnded is counted so that Check again can be shown to have started a new reading, not
    // just left the old text in place.
    QObject::connect(check, &DeckCheckWindow::readingEnded, [&readings] { ++readings; });
    bool checkedAgain = false;
    bool selectedAll = false;
    ModalScript run;
    // This step runs while Card 1A is the modal window: by then the deck holds only Card 1, and
    // the check window must already show that.
    run.then([&](QWidget* card1A) {
        followedTheDeck = shows(
            "tape5: Modtran 4 stops at the end of the file (after line 1), where Card 1A is to "
            "be read, after 1 card");
        // The check window takes the clicks and keys of the platform.
        const int before = readings;
        clickThroughWindow(control<QPushButton>(check, "Check again"));
        checkedAgain = QTest::qWaitFor([&] { return readings > before; }, 10000);
        clickThroughWindow(view->viewport());
        // Ctrl+A goes to the check window's QWindow, so it is the platform route that must reach
        // the view. The whole text must then be selected.
        QTest::keyClick(check->windowHandle(), Qt::Key_A, Qt::ControlModifier);
        selectedAll = view->textCursor().selectedText().size() == view->toPlainText().size();
        // The main window still takes none.
        clickThroughWindow(control<QRadioButton>(&window, "Ice"));
        EXPECT_EQ(QApplication::activeModalWidget(), card1A);
        pressKey(card1A, Qt::Key_Escape);
    });
    // One Esc for each of the four later forms the run opens.
    for (int form = 0; form < 4; ++form) {
        run.then(cancelWithEscape());
    }
    next->click();
    EXPECT_TRUE(run.finished()) << run.unexpected().size();
    EXPECT_TRUE(followedTheDeck) << verdict().toStdString();
    EXPECT_TRUE(checkedAgain);
    EXPECT_TRUE(selectedAll);
    EXPECT_FALSE(control<QRadioButton>(&window, "Ice")->isChecked());
    // The deck the run left: Card 1, and Card 1A as its form opened.
    EXPECT_TRUE(
        shows("tape5: Modtran 4 stops at the end of the file (after line 2), where Card 2 "
              "is to be read, after 2 cards"))
        << verdict().toStdString();
}

// The & marks each item's accelerator. The keyboard tests press A to choose About and K to choose
// Check tape5.
const QString aboutItem = QStringLiteral("关于 Tarvelin(&A)...");
const QString checkItem = QStringLiteral("Chec&k tape5");
const QString deckLinesItem = QStringLiteral("Show deck lines");
const QString openItem = QStringLiteral("&Open deck...");
const QString resultsItem = QStringLiteral("Open r&esults...");
const QString modtranSettingsItem = QStringLiteral("Modtran settings...");
const QString runModtranItem = QStringLiteral("Run Modtran");
// The order in which the items end the window's menu; deck lines comes last.
const QStringList windowItems = {aboutItem,           checkItem,      openItem,     resultsItem,
                                 modtranSettingsItem, runModtranItem, deckLinesItem};

#ifdef _WIN32
// On Windows the items end the window's real system menu (Alt+Space), after a
// separator, and the menu's command runs them.
TEST_F(MainFormTest, TheSystemMenuEndsWithTheWindowItemsAndTheirCommandsRunThem) {
    struct Item {
        QString text;
        unsigned command;
        QString opens;  // the caption of the window the item opens
        bool modal;
    };
    const Item items[] = {
        {aboutItem, resources::aboutCommand, "关于 Tarvelin", true},
        {checkItem, resources::checkCommand, "Check tape5", false},
        {openItem, resources::openCommand, "Open deck", true},
        {resultsItem, resources::resultsCommand, "Open results", true},
        {modtranSettingsItem, resources::modtranSettingsCommand, "Modtran", true},
        // With no deck written yet, it says so.
        {runModtranItem, resources::runModtranCommand, "Run Modtran", true},
    };
    // The native handle of the shown window, whose system menu the items were added to.
    const auto window = reinterpret_cast<HWND>(form().winId());
    HMENU menu = GetSystemMenu(window, FALSE);
    ASSERT_NE(menu, nullptr);
    const int count = GetMenuItemCount(menu);
    // The window items are the last seven entries; anything before them belongs to the system, and
    // a separator must sit right before them.
    const int first = count - static_cast<int>(windowItems.size());
    ASSERT_GT(first, 1) << "the system's own items come first";
    EXPECT_TRUE(GetMenuState(menu, static_cast<UINT>(first - 1), MF_BYPOSITION) & MF_SEPARATOR);
    for (int i = 0; i < static_cast<int>(std::size(items)); ++i) {
        const Item& item = items[i];
        wchar_t text[128] = {};
        GetMenuStringW(menu, static_cast<UINT>(first + i), text, 128, MF_BYPOSITION);
        EXPECT_EQ(QString::fromWCharArray(text), item.text);
        EXPECT_EQ(GetMenuItemID(menu, first + i), item.command);

        // Windows keeps the command's four low bits for itself.
        for (const unsigned lowBits : {0U, 0x2U}) {
            QString caption;
            ModalScript opened;
            if (item.modal) {
                opened.then([&caption](QWidget* modal) {
                    caption = modal->windowTitle();
                    pressKey(modal, Qt::Key_Escape);
                });
            }
            SendMessageW(window, WM_SYSCOMMAND, item.command | lowBits, 0);
            // The check window is not modal, so it is found among the visible top-level windows
            // and closed. The wait lasts until it is deleted, at most 100 × 20 ms.
            for (QWidget* other : QApplication::topLevelWidgets()) {
                if (!item.modal && other != &form() && other->isVisible()) {
                    caption = other->windowTitle();
                    // Closed and gone, as a user's click leaves it.
                    const QPointer<QWidget> closed = other;
                    other->close();
                    for (int wait = 0; closed && wait < 100; ++wait) {
                        QTest::qWait(20);
                    }
                }
            }
            EXPECT_TRUE(opened.finished()) << item.text.toStdString();
            EXPECT_EQ(caption, item.opens) << item.text.toStdString();
        }
    }
    // The deck lines item, last, is checked while the lines show; its
    // command hides or shows them.
    const int deckLines = first + static_cast<int>(std::size(items));
    wchar_t text[128] = {};
    GetMenuStringW(menu, static_cast<UINT>(deckLines), text, 128, MF_BYPOSITION);
    EXPECT_EQ(QString::fromWCharArray(text), deckLinesItem);
    EXPECT_EQ(GetMenuItemID(menu, deckLines), resources::deckLinesCommand);
    // Each command flips both the check mark and the deck lines' visibility, and the two must
    // agree before and after.
    for (const unsigned lowBits : {0U, 0x2U}) {
        const bool checked =
            GetMenuState(menu, static_cast<UINT>(deckLines), MF_BYPOSITION) & MF_CHECKED;
        EXPECT_EQ(control<QWidget>(&form(), "Deck lines")->isVisible(), checked);
        SendMessageW(window, WM_SYSCOMMAND, resources::deckLinesCommand | lowBits, 0);
        EXPECT_NE(
            bool(GetMenuState(menu, static_cast<UINT>(deckLines), MF_BYPOSITION) & MF_CHECKED),
            checked);
        EXPECT_NE(control<QWidget>(&form(), "Deck lines")->isVisible(), checked);
    }
    // Showing the window again does not add the items twice.
    form().hide();
    form().show();
    EXPECT_EQ(GetMenuItemCount(GetSystemMenu(window, FALSE)), count);
}
#else
// The window's menu from the keyboard, on Linux where the window manager owns
// the system menu: the Menu key and Shift+F10 open it wherever the focus is,
// after a text field's or an editable list's own edit menu.

using ControlOf = std::function<QWidget*(MainFormTest&)>;

template <class T>
ControlOf named(const char* name) {
    // The lookup runs when the case runs, so it finds the control in the current window even after
    // a reopen has replaced it.
    return [name](MainFormTest& t) -> QWidget* { return control<T>(&t.form(), name); };
}

// The edit menu of a text field: Undo, Redo, Cut, Copy, Paste...
bool isEditMenu(const QStringList& items) {
    // A menu counts as an edit menu when it has more than two items, its first starts with &Undo,
    // and some item starts with &Paste.
    return items.size() > 2 && items.front().startsWith("&Undo") &&
           std::any_of(items.begin(), items.end(),
                       [](const QString& item) { return item.startsWith("&Paste"); });
}

TEST_F(MainFormTest, TheMenuKeyAndShiftF10OpenTheWindowMenuWhereverTheFocusIs) {
    struct Case {
        const char* control;
        ControlOf controlOf;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool editMenu;
    };
    const Case cases[] = {
        {"NEXT", named<QPushButton>("NEXT"), Qt::Key_Menu, Qt::NoModifier, false},
        {"Ice", named<QRadioButton>("Ice"), Qt::Key_F10, Qt::ShiftModifier, false},
        {"取消", named<QPushButton>("取消"), Qt::Key_F10, Qt::ShiftModifier, false},
        {"Boundary Temp:", named<QLineEdit>("Boundary Temp:"), Qt::Key_Menu, Qt::NoModifier, true},
        {"Value", named<QLineEdit>("Value"), Qt::Key_F10, Qt::ShiftModifier, true},
        {"Modtran:", named<ChoiceList>("Modtran:"), Qt::Key_F10, Qt::ShiftModifier, true},
        {"Tape6 Output:", named<ChoiceList>("Tape6 Output:"), Qt::Key_Menu, Qt::NoModifier, true},
    };
    // For every control, the menu must end with the window items. A text control's edit menu comes
    // first, separated by an empty entry; other controls show only the window items.
    for (const Case& c : cases) {
        QWidget* control = c.controlOf(*this);
        control->setFocus(Qt::TabFocusReason);
        MenuScript menu([](QMenu* open) { QTest::keyClick(open, Qt::Key_Escape); });
        pressKey(&form(), c.key, c.modifiers);
        ASSERT_TRUE(menu.ran()) << c.control;
        EXPECT_EQ(menu.items().mid(menu.items().size() - windowItems.size()), windowItems)
            << c.control;
        if (c.editMenu) {
            EXPECT_TRUE(isEditMenu(menu.items())) << c.control;
            EXPECT_EQ(menu.items().at(menu.items().size() - windowItems.size() - 1), "")
                << "a separator first";
        } else {
            EXPECT_EQ(menu.items(), windowItems) << c.control;
        }
        // Escaping the menu leaves the focus on the control that had it.
        EXPECT_EQ(test::controlOf(form().focusWidget()), control) << c.control;
    }
    // The other keys still reach the field.
    typeInto(field("Boundary Temp:"), "12");
    EXPECT_EQ(field("Boundary Temp:")->text(), "12");
}

TEST_F(MainFormTest, TheMenuKeyInACardFormDoesNotOpenTheMainWindowsMenu) {
    struct Case {
        const char* control;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {"Visual Range:", Qt::Key_Menu, Qt::NoModifier},
        {"Boundary Aerosol Model:", Qt::Key_Menu, Qt::NoModifier},
        {"Next", Qt::Key_F10, Qt::ShiftModifier},
    };
    // Open over the main window, as a run opens it.
    Card2Form card(&form());
    QStringList itemsSeen;
    ModalScript script;
    script.then([&](QWidget* window) {
        for (const Case& c : cases) {
            QWidget* control = test::control<QWidget>(window, c.control);
            control->setFocus(Qt::TabFocusReason);
            MenuScript menu([](QMenu* open) { QTest::keyClick(open, Qt::Key_Escape); });
            pressKey(window, c.key, c.modifiers);
            // No menu is expected to open here, so the wait gives one the time to appear before
            // its items are read.
            QTest::qWait(50);  // time for a menu to open
            itemsSeen << menu.items();
            EXPECT_EQ(window->focusWidget(), control) << c.control;
        }
        pressKey(window, Qt::Key_Escape);
    });
    // Esc cancels the card form, and openModal reports Cancelled once the script has run.
    EXPECT_EQ(card.openModal(), FormResult::Cancelled);
    EXPECT_TRUE(script.finished());
    for (const QString& item : windowItems) {
        EXPECT_FALSE(itemsSeen.contains(item)) << item.toStdString();
    }
}

TEST_F(MainFormTest, RightClickOpensTheSameMenus) {
    const std::pair<ControlOf, bool> cases[] = {
        {named<QPushButton>("NEXT"), false},
        {named<QLineEdit>("Boundary Temp:"), true},
        {[](MainFormTest& t) -> QWidget* { return t.list("Modtran:")->lineEdit(); }, true},
        {[](MainFormTest& t) -> QWidget* { return &t.form(); }, false},
    };
    for (const auto& [controlOf, editMenu] : cases) {
        QWidget* control = controlOf(*this);
        MenuScript menu([](QMenu* open) { QTest::keyClick(open, Qt::Key_Escape); });
        // Through the window, as the platform delivers a click.
        QTest::mouseClick(form().windowHandle(), Qt::RightButton, {},
                          control->mapTo(&form(), QPoint(2, 2)));
        ASSERT_TRUE(menu.ran()) << control->accessibleName().toStdString();
        EXPECT_EQ(menu.items().mid(menu.items().size() - windowItems.size()), windowItems);
        EXPECT_EQ(isEditMenu(menu.items()), editMenu) << control->accessibleName().toStdString();
    }
}

TEST_F(MainFormTest, AboutOpensFromTheKeyboardAloneAndNothingTypedIsLost) {
    struct Case {
        const char* control;
        ControlOf controlOf;
        QString typed;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::function<void(MainFormTest&)> check;
    };
    const Case cases[] = {
        // Not yet stored: the field stores when left, after the About box.
        {"Value", named<QLineEdit>("Value"), "0.5", Qt::Key_Menu, Qt::NoModifier,
         [](MainFormTest& t) {
             EXPECT_EQ(t.form().record().albedoValue, 0.0F);
             pressKey(&t.form(), Qt::Key_Tab);
             EXPECT_EQ(t.form().record().albedoValue, 0.5F);
         }},
        // Typing goes on where it stopped.
        {"Boundary Temp:", named<QLineEdit>("Boundary Temp:"), "28", Qt::Key_F10, Qt::ShiftModifier,
         [](MainFormTest& t) {
             QTest::keyClicks(t.form().focusWidget(), "8.15");
             EXPECT_EQ(t.field("Boundary Temp:")->text(), "288.15");
             EXPECT_EQ(t.form().record().boundaryTemperature, 288.15F);
         }},
        // A typed list text stays typed: no item is chosen.
        {"Execution Mode:", named<ChoiceList>("Execution Mode:"), "Radiance", Qt::Key_Menu,
         Qt::NoModifier,
         [](MainFormTest& t) {
             EXPECT_EQ(t.list("Execution Mode:")->currentText(), "Radiance");
             EXPECT_EQ(t.list("Execution Mode:")->choiceIndex(), -1);
         }},
        {"NEXT", named<QPushButton>("NEXT"), "", Qt::Key_F10, Qt::ShiftModifier,
         [](MainFormTest&) {}},
    };
    for (const Case& c : cases) {
        // Each case starts from a new window, so text typed in one case does not reach the next.
        reopen();
        QWidget* control = c.controlOf(*this);
        if (c.typed.isEmpty()) {
            control->setFocus(Qt::TabFocusReason);
        } else {
            typeInto(control, c.typed);
        }
        QString caption;
        ModalScript about;
        about.then([&caption](QWidget* window) {
            caption = window->windowTitle();
            pressKey(window, Qt::Key_Escape);
        });
        // The item's accelerator chooses it.
        MenuScript menu([](QMenu* open) { QTest::keyClick(open, Qt::Key_A); });
        pressKey(&form(), c.key, c.modifiers);
        EXPECT_TRUE(menu.ran()) << c.control;
        EXPECT_TRUE(about.finished()) << c.control;
        EXPECT_EQ(caption, "关于 Tarvelin") << c.control;

        // The window is made active again because the About box took the activation; then the
        // focus and the typed text must be where they were.
        QApplication::setActiveWindow(&form());
        EXPECT_EQ(test::controlOf(form().focusWidget()), control) << c.control;
        if (!c.typed.isEmpty()) {
            // A list shows its typed text through currentText; a field through text().
            const QString shown = qobject_cast<QComboBox*>(control)
                                      ? qobject_cast<QComboBox*>(control)->currentText()
                                      : qobject_cast<QLineEdit*>(control)->text();
            EXPECT_EQ(shown, c.typed) << c.control;
        }
        c.check(*this);
    }
}

TEST_F(MainFormTest, CheckTape5OpensFromTheKeyboardBesideTheWindowAndReadsTheDeckAgain) {
    // The run's deck (Card 1, then Card 1A as it opens) stops before Card 2.
    next();
    pressKey(&form(), Qt::Key_Tab);
    // K chooses the check item through its accelerator.
    MenuScript menu([](QMenu* open) { QTest::keyClick(open, Qt::Key_K); });
    pressKey(&form(), Qt::Key_Menu);
    ASSERT_TRUE(menu.ran());
    DeckCheckWindow* window = form().deckCheckWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    // The window checks the absolute path of the main window's deck.
    EXPECT_EQ(window->deck(), fs::absolute(form().deckPath()));
    auto* view = window->findChild<QPlainTextEdit*>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([window] { return !window->isReading(); }, 10000));
    EXPECT_TRUE(view->toPlainText().contains("Card 2")) << view->toPlainText().toStdString();

    // Asked again after the deck changed: the same window, read again.
    fs::remove("tape5");
    MenuScript again([](QMenu* open) { QTest::keyClick(open, Qt::Key_K); });
    pressKey(&form(), Qt::Key_Menu);
    ASSERT_TRUE(again.ran());
    EXPECT_EQ(form().deckCheckWindow(), window);
    EXPECT_EQ(checkWindowsOpen(), 1);
    ASSERT_TRUE(QTest::qWaitFor([window] { return !window->isReading(); }, 10000));
    EXPECT_NE(view->toPlainText(), QString()) << "a missing deck is said in the window";
    EXPECT_FALSE(view->toPlainText().contains("Card 2"));
}
#endif

TEST(Fonts, AChineseFontCoversTheButtonTexts) {
    // Every family that supports Simplified Chinese is tried. The test passes when at least one
    // has all four characters; the || stops the checks after the first hit.
    const QStringList families = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    ASSERT_FALSE(families.isEmpty()) << "no font for Simplified Chinese is installed";
    bool covered = false;
    for (const QString& family : families) {
        const QFontMetrics metrics{QFont(family)};
        covered = covered || (metrics.inFont(QChar(0x786E)) && metrics.inFont(QChar(0x5B9A)) &&
                              metrics.inFont(QChar(0x53D6)) && metrics.inFont(QChar(0x6D88)));
    }
    EXPECT_TRUE(covered) << "no installed font shows 确定 and 取消";
}

}  // namespace
}  // namespace tarvelin
