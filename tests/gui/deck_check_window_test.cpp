// The check window: the listing of a deck as Modtran 4 reads it, problems
// marked, fixed-width and selectable, beside the main window (not modal);
// read in a thread, again whenever the file changes, and cancellable.
#include "gui/main_window/deck_check_window.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/common/fifo_guard.h"
#include "tests/common/test_folder.h"
#include "tests/gui/ui_driver.h"

namespace tarvelin {
namespace {

using test::control;
namespace fs = std::filesystem;

const std::string cancelledCard3 =
    "TS  6    2    0    0    1    1    1    1    1    1    1    0    0   0.000   0.00\n"
    "ff  2f   0 330.00000   1.00000   1.00000 f f f f       0.000\n"
    "    2    0    0    0    0    0   0.00000   0.00000   0.00000   0.00000   0.00000\n"
    "         0         0         1         1tw        w2aa\n"
    "    0\n";

// The same deck with one line put in before its fourth. The first "         0" (nine spaces, then
// 0) is at the start of that fourth line, since no earlier line has nine spaces before a 0. The
// tests read it as 6 cards, through Card 5, with nothing marked.
const std::string completeDeck =
    cancelledCard3.substr(0, cancelledCard3.find("         0")) +
    "     0.000     0.000     0.000     0.000     0.000     0.000    0              0\n" +
    cancelledCard3.substr(cancelledCard3.find("         0"));

// A deck with `points` Card 4B3 lines, read through Card 5.
std::string deckOfPoints(int points) {
    // Nine lines in all besides the points: eight here and the closing "    0". So 25000 points
    // make the 25009 cards the long-listing test expects.
    std::string deck =
        "TS  6    2    0    0    1    1    1    1    1    1    1    0    0   0.000   BRDF\n"
        "ff  2f   0 330.00000   1.00000   1.00000 f f f f       0.000\n"
        "    2    0    0    0    0    0   0.00000   0.00000   0.00000   0.00000   0.00000\n"
        "     0.000     0.000     0.000     0.000     0.000     0.000    0              0\n"
        "         0         0         1         1tw        w2aa\n"
        "1  288.000\nRahman\n" +
        std::to_string(points) + " 0 0\n";
    // Each point line, "0.55 0.1 0.2 0.3\n", is 17 characters, and the closing "    0\n" is 6, so
    // the string grows once. At 3000000 points that is about 51 MB.
    deck.reserve(deck.size() + 17 * static_cast<std::size_t>(points) + 6);
    for (int point = 0; point < points; ++point) {
        deck += "0.55 0.1 0.2 0.3\n";
    }
    deck += "    0\n";
    return deck;
}

QStringList linesOf(QPlainTextEdit* view) {
    // A trailing newline in the listing would give one more, empty element; the tests' counts and
    // back() rely on there being none.
    return view->toPlainText().split(QLatin1Char('\n'));
}

// The lines marked, each with "error" or "warning" as its colour says.
QStringList markedLines(QPlainTextEdit* view) {
    QStringList marked;
    for (const QTextEdit::ExtraSelection& mark : view->extraSelections()) {
        // Only the green part of the mark's background is tested: below 230 counts as an error,
        // 230 or more as a warning. The mark's kind is the first word, and the text of its whole
        // line follows it.
        const bool red = mark.format.background().color().green() < 230;
        marked << (red ? "error: " : "warning: ") + mark.cursor.block().text();
    }
    return marked;
}

// Waits until no reading is under way (the deck is read in a thread).
bool readingEnds(DeckCheckWindow* window, int timeoutMs = 30000) {
    // qWaitFor keeps processing events while it polls, so the thread's results reach the window.
    // It returns false if isReading() still holds after the timeout, 30 s unless another is given.
    return QTest::qWaitFor([window] { return !window->isReading(); }, timeoutMs);
}

class DeckCheckWindowTest : public ::testing::Test {
  protected:
    test::TestFolder folder_;
};

// openDeckCheckWindow returns the window it opens; close() at the end is the only cleanup this
// test does itself.
TEST_F(DeckCheckWindowTest, ListsTheCardsAndMarksEachProblem) {
    const std::string deck = folder_.write("tape5", cancelledCard3);
    DeckCheckWindow* window = openDeckCheckWindow(deck);
    ASSERT_TRUE(readingEnds(window));
    auto* view = control<QPlainTextEdit>(window, "Deck check");
    const QStringList lines = linesOf(view);
    // Nine lines: the "Deck:" heading, the cards as read, the verdict last, and no trailing empty
    // line.
    ASSERT_EQ(lines.size(), 9) << view->toPlainText().toStdString();
    EXPECT_EQ(lines[0], "Deck: " + QString::fromStdString(deck));
    EXPECT_EQ(lines[4], "tape5:4: Card 3: H1=0 H2=0 ANGLE=0.001 RANGE=0.001 (read stopped)");
    EXPECT_EQ(lines[8],
              "tape5: Modtran 4 stops at line 4, Card 3, BETA, after 3 cards (2 warnings)");
    const QStringList marked = markedLines(view);
    ASSERT_EQ(marked.size(), 3);
    EXPECT_TRUE(marked[0].startsWith("warning: tape5:4:21: warning: Card 3, ANGLE"))
        << marked[0].toStdString();
    EXPECT_TRUE(marked[1].startsWith("warning: tape5:4:31: warning: Card 3, RANGE"));
    EXPECT_TRUE(marked[2].startsWith(
        "error: tape5:4:41: error: Card 3, BETA (F10.3, columns 41-50): \"tw        \": 't'"));

    // Columns line up only when every character is as wide as any other
    // (some monospace fonts do not set the fixed-pitch flag).
    const QFontMetrics metrics(view->font());
    // Equal advances for the narrowest and widest letters show the font is fixed-width in
    // practice. The family goes into the failure message.
    EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("iiiii")),
              metrics.horizontalAdvance(QStringLiteral("WWWWW")))
        << QFontInfo(view->font()).family().toStdString();
    // The window is neither modal itself nor put under another modal widget.
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    window->close();
}

TEST_F(DeckCheckWindowTest, TheTextCanBeSelectedAndCopied) {
    // Built on the stack rather than through openDeckCheckWindow, so it is destroyed when the test
    // ends.
    DeckCheckWindow window(folder_.write("tape5", cancelledCard3));
    ASSERT_TRUE(readingEnds(&window));
    window.show();
    // Key clicks go to the focus widget, and that needs an active window.
    QApplication::setActiveWindow(&window);
    auto* view = control<QPlainTextEdit>(&window, "Deck check");
    view->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    // selectedText() separates lines with U+2029, not '\n'. Replacing it makes the whole selection
    // comparable with toPlainText().
    EXPECT_EQ(view->textCursor().selectedText().replace(QChar::ParagraphSeparator, '\n'),
              view->toPlainText());
    // A double click selects a word, as in any text.
    view->moveCursor(QTextCursor::Start);
    // The rectangle of the cursor at the very start of the first line, which begins with "Deck:".
    const QRect first = view->cursorRect();
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                       first.center() + QPoint(2, 0));
    // Two pixels right of the start-of-line cursor's centre lands inside the first word, so the
    // double click selects "Deck" alone.
    EXPECT_EQ(view->textCursor().selectedText(), "Deck");
    // Typing changes nothing.
    QTest::keyClicks(view, "xyz");
    // The typed keys reach the view but the text stays as it was.
    EXPECT_FALSE(view->toPlainText().contains("xyz"));
}

TEST_F(DeckCheckWindowTest, AMissingDeckIsSaidInTheWindow) {
    const std::string missing = folder_.file("tape5");
    DeckCheckWindow window(missing);
    ASSERT_TRUE(readingEnds(&window));
    auto* view = control<QPlainTextEdit>(&window, "Deck check");
    const QStringList lines = linesOf(view);
    // The "Deck:" heading and one line saying why the file cannot be opened.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], "Cannot open the deck \"" + QString::fromStdString(missing) +
                            "\": " + QString::fromLocal8Bit(std::strerror(ENOENT)));
    // The error line is the single mark.
    EXPECT_EQ(markedLines(view).size(), 1);

    // Once a run has written it, "Check again" reads it.
    folder_.write("tape5", completeDeck);
    QTest::mouseClick(control<QPushButton>(&window, "Check again"), Qt::LeftButton);
    ASSERT_TRUE(readingEnds(&window));
    // The window does not read the new file by itself here. It is the button that starts a new
    // reading of the same path.
    EXPECT_EQ(linesOf(view).back(), "tape5: Modtran 4 reads 6 cards, through Card 5");
    EXPECT_TRUE(markedLines(view).isEmpty());
}

TEST_F(DeckCheckWindowTest, AVeryLongListingIsCutBeforeItsVerdict) {
    DeckCheckWindow window(folder_.write("tape5", deckOfPoints(25000)));
    ASSERT_TRUE(readingEnds(&window));
    const QStringList lines = linesOf(control<QPlainTextEdit>(&window, "Deck check"));
    // maxLines listing lines, then the note where the listing is cut, then the verdict. The
    // verdict still counts all 25009 cards, so the cut affects only what is shown.
    ASSERT_EQ(lines.size(), DeckCheckWindow::maxLines + 2);
    EXPECT_TRUE(lines[DeckCheckWindow::maxLines].startsWith("... the listing stops here"));
    EXPECT_EQ(lines.back(), "tape5: Modtran 4 reads 25009 cards, through Card 5");
}

TEST_F(DeckCheckWindowTest, TheDeckIsReadAgainWheneverTheFileChanges) {
    const std::string complete = folder_.write("complete", completeDeck);
    const std::string tape5 = folder_.write("tape5", cancelledCard3);
    DeckCheckWindow window(tape5);
    window.show();
    ASSERT_TRUE(readingEnds(&window));
    auto* view = control<QPlainTextEdit>(&window, "Deck check");
    auto* status = control<QLabel>(&window, "Check status");
    // Before any change the status label is hidden; each case below shows it and expects it gone
    // again.
    EXPECT_FALSE(status->isVisible());
    struct Case {
        const char* change;
        std::function<void()> make;
        QString verdict;
        int marked;
    };
    // The cases act on the same file in turn and each depends on the one before: "created again"
    // copies onto a path the "removed" case has just deleted, and copy_file would fail if the
    // target still existed.
    const Case cases[] = {
        {"written over", [&] { folder_.write("tape5", completeDeck); },
         "tape5: Modtran 4 reads 6 cards, through Card 5", 0},
        {"appended to",
         [&] { std::ofstream(tape5, std::ios::binary | std::ios::app) << "extra\n"; },
         "tape5: Modtran 4 reads 6 cards, through Card 5 (1 warning)", 1},
        {"replaced by renaming another file over it",
         [&] {
             // Written beside tape5 under another name, so that the rename replaces tape5's
             // directory entry rather than writing into it.
             const std::string next = folder_.write("tape5.new", cancelledCard3);
#ifdef _WIN32
             // fs::rename throws on failure, which would end the test.
             fs::remove(tape5);  // rename() may refuse an existing target there
#endif
             fs::rename(next, tape5);
         },
         "tape5: Modtran 4 stops at line 4, Card 3, BETA, after 3 cards (2 warnings)", 3},
        {"removed", [&] { fs::remove(tape5); },
         "Cannot open the deck \"" + QString::fromStdString(tape5) +
             "\": " + QString::fromLocal8Bit(std::strerror(ENOENT)),
         1},
        {"created again", [&] { fs::copy_file(complete, tape5); },
         "tape5: Modtran 4 reads 6 cards, through Card 5", 0},
    };
    // For each change: the status says "has changed" within 5 s, the listing ends with the case's
    // verdict within 10 s, the marks are counted, and then the status is hidden again within 5 s.
    for (const Case& c : cases) {
        c.make();
        // Said at once, until the new reading shows.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return status->isVisible() && status->text().contains("has changed"); }, 5000))
            << c.change;
        EXPECT_TRUE(QTest::qWaitFor([&] { return linesOf(view).back() == c.verdict; }, 10000))
            << c.change << ": " << view->toPlainText().toStdString();
        EXPECT_EQ(markedLines(view).size(), c.marked) << c.change;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !status->isVisible(); }, 5000)) << c.change;
    }
}

// Reading these takes seconds, in the optimised build too.
constexpr int manyPoints = 3000000;

// manyPoints is chosen so that the reading lasts long enough to see the progress move and to
// cancel it before it ends.
TEST_F(DeckCheckWindowTest, ALongReadingShowsItsProgressAndCanBeCancelled) {
    DeckCheckWindow window(folder_.write("tape5", deckOfPoints(manyPoints)));
    window.show();
    auto* progress = control<QProgressBar>(&window, "Reading progress");
    auto* cancel = control<QPushButton>(&window, "Cancel");
    auto* view = control<QPlainTextEdit>(&window, "Deck check");
    // The Cancel button shows only while a reading is under way; waiting for it ensures the
    // reading has started.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cancel->isVisible(); }, 10000));
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(control<QLabel>(&window, "Check status")->text(), "Reading the deck...");
    // The window's events go on meanwhile: the progress moves.
    const int shown = progress->value();
    // The value shown rises past the one first read while the thread goes on, so the window
    // handles its events during the reading.
    EXPECT_TRUE(QTest::qWaitFor([&] { return progress->value() > shown; }, 10000));
    // Not yet at its maximum, so the cancel below comes before the end of the file.
    EXPECT_LT(progress->value(), progress->maximum());

    QTest::mouseClick(cancel, Qt::LeftButton);
    // The cancelled reading must end within 5 s, far less than a full reading of the file.
    ASSERT_TRUE(readingEnds(&window, 5000));
    const QStringList lines = linesOf(view);
    // The cancel note replaces the verdict as the last line.
    EXPECT_EQ(lines.back(), "... the reading was cancelled here: no verdict");
    // The cards read before the stop are kept.
    ASSERT_GT(lines.size(), 3);
    // lines[0] is the "Deck:" heading, so lines[1] is the first card read before the cancel.
    EXPECT_TRUE(lines[1].startsWith("tape5:1: Card 1: ")) << lines[1].toStdString();
    // The stop is no end of the file: nothing is marked.
    EXPECT_TRUE(markedLines(view).isEmpty()) << markedLines(view).join('\n').toStdString();
    auto* status = control<QLabel>(&window, "Check status");
    EXPECT_TRUE(status->isVisible());
    EXPECT_TRUE(status->text().contains("cancelled"));
    // Once the reading has ended, Cancel and the progress bar are hidden, and the status label
    // shows the cancel instead.
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_FALSE(progress->isVisible());

    // Read again: the note on the cancelled listing goes. The window ends
    // with the test while it reads, which stops the reading.
    QTest::mouseClick(control<QPushButton>(&window, "Check again"), Qt::LeftButton);
    // isReading() is already true right after the click, with no events processed in between.
    EXPECT_TRUE(window.isReading());
    EXPECT_FALSE(status->isVisible());
}

TEST_F(DeckCheckWindowTest, AWindowClosedWhileItReadsStopsTheReadingAndGoes) {
    // QPointer turns null when the window object is destroyed, which is how the wait below sees
    // that the closed window is gone.
    const QPointer<DeckCheckWindow> window =
        openDeckCheckWindow(folder_.write("tape5", deckOfPoints(manyPoints)));
    // Waits until the reading is under way, as the visible Cancel button shows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return control<QPushButton>(window, "Cancel")->isVisible(); },
                                10000));
    ASSERT_TRUE(window->isReading());
    QElapsedTimer clock;
    clock.start();
    window->close();
    // The window is destroyed after close(), not only hidden, or the pointer would never become
    // null.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 10000));
    // The reading stops at its next block; it does not run to the file's end.
#ifdef _WIN32
    // Under Wine a window's closing alone takes about two seconds.
    constexpr int closesWithinMs = 5000;
#else
    // The 3000000-point file takes seconds to read, so a limit of 2 s shows the reading stopped
    // early instead of running to the end.
    constexpr int closesWithinMs = 2000;
#endif
    // The time runs from close() to the destruction of the window.
    EXPECT_LT(clock.elapsed(), closesWithinMs);
}

#ifndef _WIN32
TEST_F(DeckCheckWindowTest, ANamedPipeIsRefusedWithoutWaitingForAWriter) {
    // The guard makes a named pipe at the deck's path for the window to be given.
    test::FifoGuard pipe(folder_.path() / "tape5");
    DeckCheckWindow window(pipe.path());
    window.show();
    // The reading ends within 10 s although nothing ever writes to the pipe.
    ASSERT_TRUE(readingEnds(&window, 10000));
    pipe.done();
    // The guard reports no reader left blocked on the pipe once done() has been called.
    EXPECT_FALSE(pipe.blockedReader());
    auto* view = control<QPlainTextEdit>(&window, "Deck check");
    EXPECT_EQ(linesOf(view).back(), "Cannot read the deck \"" +
                                        QString::fromStdString(pipe.path().string()) +
                                        "\": it is a named pipe, not a regular file");
    // The refusal is the one mark, as with a missing file.
    EXPECT_EQ(markedLines(view).size(), 1);
}
#endif

}  // namespace
}  // namespace tarvelin
