// Running Modtran from the main window, through its stand-in, as a user
// does: where Modtran is set in the "Modtran" dialog, the deck written, "Run
// Modtran" clicked (or Ctrl+M), the run watched and cancelled, its verdict
// read.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "gui/main_window/main_form.h"
#include "gui/main_window/modtran_run_window.h"
#include "gui/main_window/modtran_settings.h"
#include "gui/results/results_window.h"
#include "tests/common/environment_setting.h"
#include "tests/common/stand_in_decks.h"
#include "tests/common/test_folder.h"
#include "tests/gui/cancel_everything.h"
#include "tests/gui/ui_driver.h"

namespace tarvelin {
namespace {

using namespace tarvelin::test;
namespace fs = std::filesystem;

// Fixture that starts each test with an empty Modtran setup and a shown main window. The window is
// built on the test folder, which has a "data" subfolder. Teardown closes every run and Results
// window and clears the setup again, so a test's saved settings and windows do not reach the next
// test.
class ModtranFromTheWindowTest : public ::testing::Test {
  protected:
    ModtranFromTheWindowTest() {
        // The data folder must exist, because setModtran and the settings dialog both name it.
        fs::create_directory(folder_.path() / "data");
        // The setup is cleared before the window is built, so no Modtran program is set until a
        // test sets one. WithoutModtranSetTheRunAsksForItFirst depends on this.
        saveModtranSetup({});
        // The tests never run the forms. writeDeck puts tape5 in place directly, so the prompter
        // given here only has to stand for the forms.
        window_ = std::make_unique<MainForm>(cancelEverything, folder_.path());
        window_->show();
        // Shortcuts such as Ctrl+M go to the active window, so the window is made active as soon
        // as it is shown.
        QApplication::setActiveWindow(window_.get());
    }
    ~ModtranFromTheWindowTest() override {
        // Run and Results windows are top-level widgets of their own, not children of window_.
        // They would outlive the fixture without this loop, and runWindow and resultsShown in the
        // next test would find them.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (qobject_cast<ModtranRunWindow*>(window) || qobject_cast<ResultsWindow*>(window)) {
                window->close();
            }
        }
        // A test such as TheSettingsAreCheckedWhenSetAndKept saves a setup. Clearing it here keeps
        // it from being read at the next test's start.
        saveModtranSetup({});
    }
    // The files of the Results windows open, each window's in order.
    std::vector<std::vector<fs::path>> resultsShown() const {
        // Only visible Results windows are counted. For each one it waits up to 10 s until reading
        // ends, so the file list is the finished one; if reading goes on, the EXPECT fails and the
        // files read so far are returned.
        std::vector<std::vector<fs::path>> shown;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* results = qobject_cast<ResultsWindow*>(window);
                results && results->isVisible()) {
                EXPECT_TRUE(QTest::qWaitFor([results] { return !results->isReading(); }, 10000));
                std::vector<fs::path> files;
                for (const ResultsWindow::Shown& file : results->files()) {
                    files.push_back(file.path);
                }
                shown.push_back(files);
            }
        }
        return shown;
    }
    // Sets the program to TARVELIN_STAND_IN and the data folder to the one made in the
    // constructor, without going through the dialog.
    void setModtran() { saveModtranSetup({TARVELIN_STAND_IN, folder_.path() / "data"}); }
    // The deck as a run of the forms leaves it, and its verdict shown.
    void writeDeck(double visibility = 23.0) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement.
        // tape5 is therefore complete before the window is told to show its verdict.
        std::ofstream(folder_.path() / "tape5") << standInDeck(visibility);
        window_->showRunVerdict();
    }
    // Returns the first visible run window, or nullptr. A run window that has been closed but
    // still exists is skipped.
    ModtranRunWindow* runWindow() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* run = qobject_cast<ModtranRunWindow*>(window); run && run->isVisible()) {
                return run;
            }
        }
        return nullptr;
    }
    // Ctrl+M in the main window, as the user presses it there.
    void pressCtrlM() {
        // After a run window has appeared, the main window may no longer be active. Both calls are
        // made so the key press lands where a user's would.
        window_->activateWindow();
        QApplication::setActiveWindow(window_.get());
        pressKey(window_.get(), Qt::Key_M, Qt::ControlModifier);
    }
    static QString shown(ModtranRunWindow* window, const QString& name) {
        return control<QLabel>(window, name)->text();
    }
    // Waits for the run to end (10 s at most).
    static bool ends(ModtranRunWindow* window) {
        // Returns false when the run is still going after 10 s. The tests ASSERT on it, so they do
        // not read a verdict that is not there yet.
        return QTest::qWaitFor([window] { return !window->running(); }, 10000);
    }

    // window_ is declared after folder_, so it is destroyed first and the window never outlives
    // the folder it writes into.
    TestFolder folder_;
    std::unique_ptr<MainForm> window_;
};

TEST_F(ModtranFromTheWindowTest, TheSettingsAreCheckedWhenSetAndKept) {
    QAction* settings = nullptr;
    // Keeps the last action whose text matches, or nullptr when none does.
    for (QAction* action : window_->actions()) {
        settings = action->text() == "Modtran settings..." ? action : settings;
    }
    ASSERT_NE(settings, nullptr);
    QString said;
    ModalScript script;
    // Steps answer the modal windows in the order they appear. First the dialog is given a program
    // that does not exist, then the message about it, then the same dialog again.
    script
        .then([&](QWidget* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Modtran");
            typeInto(control<QLineEdit>(dialog, "Modtran program:"),
                     QString::fromStdString(folder_.file("no-modtran")));
            typeInto(control<QLineEdit>(dialog, "DATA folder:"),
                     QString::fromStdString(folder_.file("data")));
            // Return accepts the dialog. Because the program is missing, a message follows and the
            // dialog stays open.
            pressKey(dialog, Qt::Key_Return);
        })
        .then(expectMessage("no-modtran\" does not exist.", &said))
        .then([&](QWidget* dialog) {
            // The dialog is still open, the program's field in focus.
            EXPECT_EQ(dialog->windowTitle(), "Modtran");
            // After the message, focus is back on the field that was wrong.
            EXPECT_EQ(dialog->focusWidget(), control<QLineEdit>(dialog, "Modtran program:"));
            typeInto(control<QLineEdit>(dialog, "Modtran program:"), TARVELIN_STAND_IN);
            pressKey(dialog, Qt::Key_Return);
        });
    // trigger() blocks while the dialog is modal, and the script's steps run during that time.
    // finished() tells whether every step was used.
    settings->trigger();
    EXPECT_TRUE(script.finished());
    // The saved data folder is the one typed in the first attempt. Its field kept the text through
    // the refused attempt.
    const ModtranSetup saved = savedModtranSetup();
    EXPECT_EQ(saved.executable, fs::path(TARVELIN_STAND_IN));
    EXPECT_EQ(saved.data, folder_.path() / "data");
}

TEST_F(ModtranFromTheWindowTest, ADeckRunsFromItsButtonAndItsTableIsOpened) {
    setModtran();
    writeDeck();
    auto* button = control<QPushButton>(window_.get(), "Run Modtran");
    ASSERT_TRUE(button->isVisible());
    // The click opens the run window at once, so runWindow() finds it without waiting.
    QTest::mouseClick(button, Qt::LeftButton);
    ModtranRunWindow* run = runWindow();
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(shown(run, "Deck"), QString::fromStdString(folder_.file("tape5")));
    ASSERT_TRUE(ends(run));
    // The verdict for the deck writeDeck writes with its default visibility of 23.0.
    EXPECT_EQ(shown(run, "Verdict"), "The run succeeded: 1 block, 21 points, closed by -9999.");
    // Its spectrum in a Results window, its listing beside it.
    const fs::path first = folder_.path() / "runs" / "tape5-1";
    const std::vector<std::vector<fs::path>> results = resultsShown();
    ASSERT_EQ(results.size(), 1u);
    // The spectrum (tape7) comes first in the Results window, then the listing (tape6).
    EXPECT_EQ(results[0], (std::vector<fs::path>{first / "tape7", first / "tape6"}));
    EXPECT_FALSE(control<QPlainTextEdit>(run, "Error lines")->isVisible());
    // Closed with its button; a second run, from the keyboard, has a folder
    // of its own.
    QTest::mouseClick(control<QPushButton>(run, "Close"), Qt::LeftButton);
    // Closing may take effect on a later turn of the event loop, hence the wait of up to 2 s.
    EXPECT_TRUE(QTest::qWaitFor([this] { return runWindow() == nullptr; }, 2000));
    pressCtrlM();
    ASSERT_NE(runWindow(), nullptr);
    ASSERT_TRUE(ends(runWindow()));
    // Two Results windows: closing the run window left the first run's Results window open.
    EXPECT_EQ(resultsShown().size(), 2u);
    // The second run does not reuse the first run's folder; it gets tape5-2.
    EXPECT_TRUE(fs::exists(folder_.path() / "runs" / "tape5-2" / "tape7"));
}

TEST_F(ModtranFromTheWindowTest, AFailedRunShowsItsErrorLinesAndKeepsItsFolder) {
    setModtran();
    writeDeck();
    // Sets TARVELIN_STAND_IN to "fail" for this test's scope only. The verdict and error lines
    // expected below are the ones the run gives under this setting.
    const EnvironmentSetting fail("TARVELIN_STAND_IN", "fail");
    pressCtrlM();
    ModtranRunWindow* run = runWindow();
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(ends(run));
    const QString folder = QString::fromStdString((folder_.path() / "runs" / "tape5-1").string());
    // The verdict names the first error line and then the folder that is kept.
    EXPECT_EQ(shown(run, "Verdict"),
              "The run failed: tape6, line 4: Error in RDBAND: the band model file cannot be "
              "read\nIts folder is kept: " +
                  folder);
    auto* lines = control<QPlainTextEdit>(run, "Error lines");
    EXPECT_TRUE(lines->isVisible());
    // Every error line is listed, those from tape6 first and then those from standard output, each
    // with its source and line number.
    EXPECT_EQ(lines->toPlainText(),
              "tape6, line 4: Error in RDBAND: the band model file cannot be read\n"
              "tape6, line 5: DATA/B2001_01.BIN does not exist.\n"
              "standard output, line 1: Error in RDBAND: the band model file cannot be read\n"
              "standard output, line 2: DATA/B2001_01.BIN does not exist.");
    EXPECT_TRUE(fs::exists(folder_.path() / "runs" / "tape5-1" / "tape6"));
    // A failed run opens no Results window.
    EXPECT_TRUE(resultsShown().empty());
}

TEST_F(ModtranFromTheWindowTest, ARunShowsWhatModtranDoesStaysResponsiveAndCancels) {
    setModtran();
    writeDeck();
    // Sets TARVELIN_STAND_IN to "slow:300" for this test only. Under this setting the run lasts
    // long enough to be watched and cancelled.
    const EnvironmentSetting slow("TARVELIN_STAND_IN", "slow:300");
    pressCtrlM();
    ModtranRunWindow* run = runWindow();
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return shown(run, "Modtran says").startsWith("CALCULATING FREQUENCY 40"); }, 10000))
        << shown(run, "Modtran says").toStdString();
    // The "Elapsed" label counts while the run goes on and shows minutes:seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown(run, "Elapsed") == "0:01"; }, 5000));
    // The main window takes typing meanwhile.
    auto* temperature = control<QLineEdit>(window_.get(), "Boundary Temp:");
    // Typing into the main window works while the run is still going, so the run does not block
    // the window's event loop.
    typeInto(temperature, "250");
    EXPECT_EQ(temperature->text(), "250");
    EXPECT_TRUE(run->running());
    QTest::mouseClick(control<QPushButton>(run, "Cancel"), Qt::LeftButton);
    // Cancel takes effect inside the click. running() is already false with no wait.
    EXPECT_FALSE(run->running());
    EXPECT_EQ(run->outcome().status, RunStatus::cancelled);
    EXPECT_TRUE(shown(run, "Verdict").startsWith("The run was cancelled."));
    EXPECT_TRUE(resultsShown().empty());
}

TEST_F(ModtranFromTheWindowTest, WithoutModtranSetTheRunAsksForItFirst) {
    writeDeck();
    QString said;
    ModalScript script;
    // First the message, then the Modtran dialog that follows it. Escape closes that dialog
    // without setting anything.
    script.then(expectMessage("No Modtran program is set.", &said)).then([](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Modtran");
        pressKey(dialog, Qt::Key_Escape);
    });
    pressCtrlM();
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(said.contains("Set where Modtran is in \"Modtran settings...\"."));
    // When no program is set, no run window is opened.
    EXPECT_EQ(runWindow(), nullptr);

    // With tape5 gone, and Modtran still not set, the one step scripted here is the message that
    // there is no deck.
    fs::remove(folder_.path() / "tape5");
    ModalScript noDeck;
    noDeck.then(expectMessage("There is no deck to run"));
    pressCtrlM();
    EXPECT_TRUE(noDeck.finished());
}

}  // namespace
}  // namespace tarvelin
