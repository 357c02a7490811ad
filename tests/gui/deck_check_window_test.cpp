// The check window: the listing of a deck as Modtran 4 reads it, problems
// marked, fixed-width and selectable, beside the main window (not modal).
#include "gui/main_window/deck_check_window.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <cerrno>
#include <cstring>

#include "tests/common/test_folder.h"
#include "tests/gui/ui_driver.h"

namespace tarvelin {
namespace {

using test::control;

const std::string cancelledCard3 =
    "TS  6    2    0    0    1    1    1    1    1    1    1    0    0   0.000   0.00\n"
    "ff  2f   0 330.00000   1.00000   1.00000 f f f f       0.000\n"
    "    2    0    0    0    0    0   0.00000   0.00000   0.00000   0.00000   0.00000\n"
    "         0         0         1         1tw        w2aa\n"
    "    0\n";

QStringList linesOf(QPlainTextEdit* view) {
    return view->toPlainText().split(QLatin1Char('\n'));
}

// The lines marked, each with "error" or "warning" as its colour says.
QStringList markedLines(QPlainTextEdit* view) {
    QStringList marked;
    for (const QTextEdit::ExtraSelection& mark : view->extraSelections()) {
        const bool red = mark.format.background().color().green() < 230;
        marked << (red ? "error: " : "warning: ") + mark.cursor.block().text();
    }
    return marked;
}

class DeckCheckWindowTest : public ::testing::Test {
  protected:
    test::TestFolder folder_;
};

TEST_F(DeckCheckWindowTest, ListsTheCardsAndMarksEachProblem) {
    const std::string deck = folder_.write("tape5", cancelledCard3);
    DeckCheckWindow* window = openDeckCheckWindow(deck);
    auto* view = control<QPlainTextEdit>(window, "Deck check");
    const QStringList lines = linesOf(view);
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
    EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("iiiii")),
              metrics.horizontalAdvance(QStringLiteral("WWWWW")))
        << QFontInfo(view->font()).family().toStdString();
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    window->close();
}

TEST_F(DeckCheckWindowTest, TheTextCanBeSelectedAndCopied) {
    DeckCheckWindow window(folder_.write("tape5", cancelledCard3));
    window.show();
    QApplication::setActiveWindow(&window);
    auto* view = control<QPlainTextEdit>(&window, "Deck check");
    view->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view->textCursor().selectedText().replace(QChar::ParagraphSeparator, '\n'),
              view->toPlainText());
    // A double click selects a word, as in any text.
    view->moveCursor(QTextCursor::Start);
    const QRect first = view->cursorRect();
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                       first.center() + QPoint(2, 0));
    EXPECT_EQ(view->textCursor().selectedText(), "Deck");
    // Typing changes nothing.
    QTest::keyClicks(view, "xyz");
    EXPECT_FALSE(view->toPlainText().contains("xyz"));
}

TEST_F(DeckCheckWindowTest, AMissingDeckIsSaidInTheWindow) {
    const std::string missing = folder_.file("tape5");
    DeckCheckWindow window(missing);
    auto* view = control<QPlainTextEdit>(&window, "Deck check");
    const QStringList lines = linesOf(view);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], "Cannot open the deck \"" + QString::fromStdString(missing) +
                            "\": " + QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_EQ(markedLines(view).size(), 1);

    // Once a run has written it, "Check again" reads it.
    folder_.write("tape5", cancelledCard3.substr(0, cancelledCard3.find("         0")) +
                               "     0.000     0.000     0.000     0.000     0.000     0.000"
                               "    0              0\n" +
                               cancelledCard3.substr(cancelledCard3.find("         0")));
    QTest::mouseClick(control<QPushButton>(&window, "Check again"), Qt::LeftButton);
    EXPECT_EQ(linesOf(view).back(), "tape5: Modtran 4 reads 6 cards, through Card 5");
    EXPECT_TRUE(markedLines(view).isEmpty());
}

TEST_F(DeckCheckWindowTest, AVeryLongListingIsCutBeforeItsVerdict) {
    std::string deck =
        "TS  6    2    0    0    1    1    1    1    1    1    1    0    0   0.000   BRDF\n"
        "ff  2f   0 330.00000   1.00000   1.00000 f f f f       0.000\n"
        "    2    0    0    0    0    0   0.00000   0.00000   0.00000   0.00000   0.00000\n"
        "     0.000     0.000     0.000     0.000     0.000     0.000    0              0\n"
        "         0         0         1         1tw        w2aa\n"
        "1  288.000\nRahman\n25000 0 0\n";
    for (int point = 0; point < 25000; ++point) {
        deck += "0.55 0.1 0.2 0.3\n";
    }
    deck += "    0\n";
    DeckCheckWindow window(folder_.write("tape5", deck));
    const QStringList lines = linesOf(control<QPlainTextEdit>(&window, "Deck check"));
    ASSERT_EQ(lines.size(), DeckCheckWindow::maxLines + 2);
    EXPECT_TRUE(lines[DeckCheckWindow::maxLines].startsWith("... the listing stops here"));
    EXPECT_EQ(lines.back(), "tape5: Modtran 4 reads 25009 cards, through Card 5");
}

}  // namespace
}  // namespace tarvelin
