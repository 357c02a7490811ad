// The Card 2C form: the profile it converts, and what keeps it open.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "gui/cards/card2c_form.h"
#include "gui/forms/choice_list.h"
#include "tests/gui/ui_driver.h"
#include "tests/gui/ui_file_chooser.h"

namespace tarvelin {
namespace {

using namespace tarvelin::test;

const char* const levelLine = "1013.25 0.0 288.15 50\n";

class Card2CFormTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // A profile of `levels` level lines.
    QString profile(const QString& name, int levels) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        for (int i = 0; i < levels; ++i) {
            file.write(levelLine);
        }
        return file.fileName();
    }

    // About `megabytes` MB of level lines, written quickly in large pieces.
    // The lines are short, so that each megabyte holds many levels to check.
    QString largeProfile(const QString& name, int megabytes) {
        QByteArray piece;
        while (piece.size() < 1'000'000) {
            piece += "1 2 3 4\n";
        }
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        for (int i = 0; i < megabytes; ++i) {
            file.write(piece);
        }
        return file.fileName();
    }

    QStringList files() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); }

    static QLineEdit* field(QWidget* window, const char* label) {
        return control<QLineEdit>(window, label);
    }

    // Types a file name and confirms with Enter.
    static ModalScript::Step confirmFile(const QString& path) {
        return [path](QWidget* window) {
            typeInto(field(window, "File Name of the Profile:"), path);
            pressKey(window, Qt::Key_Return);
        };
    }

    QTemporaryDir folder;
};

TEST_F(Card2CFormTest, RefusesALevelCountOutside1To36UntilACorrectedFileConfirms) {
    const QString tooMany = profile("many.txt", 37);
    const QString empty = profile("empty.txt", 0);
    const QString good = profile("prof.txt", 36);
    Card2CForm form;
    ModalScript script;
    script
        .then([&tooMany](QWidget* window) {
            typeInto(field(window, "Title of the Profile:"), "my profile");
            auto* list = control<ChoiceList>(window, "Other Component Choiced from:");
            tabTo(window, list);
            for (int i = 0; i < 5; ++i) {
                pressKey(window, Qt::Key_Up);  // to "Tropocal"
            }
            confirmFile(tooMany)(window);
        })
        .then(expectMessage("has 37 levels; Card 2C takes 1 to 36 levels."))
        .then(confirmFile(empty))
        .then(expectMessage("has 0 levels; Card 2C takes 1 to 36 levels."))
        .then(confirmFile(good));
    EXPECT_EQ(form.openModal(), FormResult::Confirmed);
    EXPECT_TRUE(script.finished());

    const Card2CRecord& record = form.record();
    EXPECT_EQ(card2CLine(record), "   36    0    0my profile\n");
    EXPECT_EQ(record.convertedPath, toSystemText(folder.filePath("nprof.txt")));
    ASSERT_EQ(record.levels.size(), 36U);
    EXPECT_EQ(card2C1Line(record.levels[35]),
              "     0.000 1.01e+003 2.88e+002 5.00e+001 0.00e+000 0.00e+000ABH111111111111\n");
}

TEST_F(Card2CFormTest, ReportsAProfileItCannotConvertAndStaysOpen) {
    const QString missing = folder.filePath("missing.txt");
    QFile bad(folder.filePath("bad.txt"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("1 2 3 4\n1 2 3\n");
    bad.close();
    Card2CForm form;
    ModalScript script;
    script.then(confirmFile(missing))
        .then(expectMessage("Cannot open the profile file \"" + missing + "\": "))
        .then(confirmFile(bad.fileName()))
        .then(expectMessage("Line 2 of the profile file \"" + bad.fileName() +
                            "\" does not hold four numbers: \"1 2 3\""))
        .then([](QWidget* window) {
            // Enter in the title, which stores when it loses the focus, with
            // an unreadable level count elsewhere.
            typeInto(field(window, "Numbers of Level:"), "abc");
            QTest::mouseClick(field(window, "Title of the Profile:"), Qt::LeftButton);
            pressKey(window, Qt::Key_Return);
        })
        .then([](QWidget* window) {
            expectMessage("Please enter an integer in \"Numbers of Level:\".")(window);
            // A platform that gives the focus back to the form as the message
            // closes: the title has it again before the form moves it on.
            QWidget* form = QApplication::activeModalWidget();
            QApplication::setActiveWindow(form);
            field(form, "Title of the Profile:")->setFocus(Qt::ActiveWindowFocusReason);
        })
        .then(cancelWithEscape());
    EXPECT_EQ(form.openModal(), FormResult::Cancelled);
    EXPECT_TRUE(script.finished());
    EXPECT_FALSE(QFile::exists(folder.filePath("nbad.txt")));
}

TEST_F(Card2CFormTest, ALongConversionShowsItsProgressAndCancelLeavesNoConvertedFile) {
    // Far more than half a second of work on any machine (25 million levels
    // to read and check, though none is converted beyond the 36th); cancelled
    // as soon as its progress shows.
    const QString large = largeProfile("large.txt", 200);
    const QString good = profile("prof.txt", 2);
    Card2CForm form;
    int progressMaximum = 0;
    bool progressMoved = false;
    ModalScript script;
    script.then(confirmFile(large))
        .then([&](QWidget* window) {
            EXPECT_EQ(captionOf(window), "Tarvelin Card 2c and 2c1");
            auto* bar = window->findChild<QProgressBar*>();
            ASSERT_NE(bar, nullptr);
            progressMaximum = bar->maximum();
            // The form's events go on while converting: the bar moves.
            const int start = bar->value();
            progressMoved = QTest::qWaitFor([&] { return bar->value() > start; }, 10'000);
            control<QPushButton>(window, "Cancel")->click();
        })
        .then(expectMessage("The conversion of the profile file \"" + large +
                            "\" was cancelled: nothing was converted"))
        .then(confirmFile(good));
    EXPECT_EQ(form.openModal(), FormResult::Confirmed);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(progressMaximum, 1000);
    EXPECT_TRUE(progressMoved);
    EXPECT_EQ(form.record().levelCount, 2);
    // Nothing of the cancelled conversion is left, not even a temporary file.
    EXPECT_EQ(files(), QStringList({"large.txt", "nprof.txt", "prof.txt"}));
}

TEST_F(Card2CFormTest, BrowseKeepsTheTitleBeingTypedAndACancelledChooserChangesNothing) {
    const QString chosen = profile("prof.txt", 1);
    const QString workingDirectory = QDir::currentPath();
    Card2CForm form;
    auto browse = [](QWidget* window) { control<QPushButton>(window, "Browse")->click(); };
    QString fileAfterCancel;
    QString titleAfterChoice;
    QString fileAfterChoice;
    ModalScript script;
    script
        .then([&browse](QWidget* window) {
            typeInto(field(window, "File Name of the Profile:"), "by hand.txt");
            // The title keeps the focus: only typing it has stored it.
            typeInto(field(window, "Title of the Profile:"), "typed title");
            browse(window);
        })
        .then(cancelChooser())
        .then([&](QWidget* window) {
            fileAfterCancel = field(window, "File Name of the Profile:")->text();
            browse(window);
        })
        .then(chooseFile(chosen))
        .then([&](QWidget* window) {
            titleAfterChoice = field(window, "Title of the Profile:")->text();
            fileAfterChoice = field(window, "File Name of the Profile:")->text();
            pressKey(window, Qt::Key_Return);
        });
    EXPECT_EQ(form.openModal(), FormResult::Confirmed);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(fileAfterCancel, "by hand.txt");
    EXPECT_EQ(titleAfterChoice, "typed title");
    EXPECT_EQ(fileAfterChoice, QDir::toNativeSeparators(chosen));
    EXPECT_EQ(form.record().profileTitle, "typed title");
    EXPECT_EQ(form.record().levelCount, 1);
    EXPECT_EQ(QDir::currentPath(), workingDirectory);
}

}  // namespace
}  // namespace tarvelin
