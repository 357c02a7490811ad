// The Card 2C form: the profile it converts, and what keeps it open.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "gui/cards/card2c_form.h"
#include "gui/forms/choice_list.h"
#include "tests/common/pipe_writer.h"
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

    // Pipes too (system files), and hidden ones (a temporary file).
    QStringList files() const {
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    QString write(const QString& name, const QByteArray& bytes) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    QByteArray read(const QString& name) const {
        QFile file(folder.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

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
    EXPECT_EQ(record.convertedPath, pathFromText(folder.filePath("nprof.txt")));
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

// A profile that is a named pipe: its lines come slowly, or never. Cancel
// does not wait for the conversion, whatever it waits for.

const QString cancelledMessage = "was cancelled: nothing was converted";

// Cancels the progress dialog as a user does, and times how long the form
// takes to say that nothing was converted.
class TimedCancel {
  public:
    enum class By { click, escape };
    // Once `ready` holds (if given), clicks Cancel or presses Esc.
    ModalScript::Step cancel(By by, std::function<bool()> ready = {}) {
        return [this, by, ready](QWidget* progress) {
            if (ready) {
                EXPECT_TRUE(QTest::qWaitFor(ready, 5000));
            }
            clock_.start();
            if (by == By::click) {
                QTest::mouseClick(control<QPushButton>(progress, "Cancel"), Qt::LeftButton);
            } else {
                pressKey(progress, Qt::Key_Escape);
            }
        };
    }
    ModalScript::Step expectCancelled(const QString& message) {
        return [this, message](QWidget* box) {
            took_ = clock_.elapsed();
            expectMessage(message)(box);
        };
    }
    void expectTookUnderHalfASecond() const {
        EXPECT_GE(took_, 0) << "no message";
        EXPECT_LT(took_, 500);
    }

  private:
    QElapsedTimer clock_;
    qint64 took_ = -1;
};

TEST_F(Card2CFormTest, CancelEndsASlowPipeConversionAtOnceAndChangesNothing) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "named pipes are tested on POSIX systems";
#else
    using namespace std::chrono_literals;
    const QString pipe = folder.filePath("slow.txt");
    test::makePipe(pipe.toStdString());
    write("nslow.txt", "earlier\n");
    test::PipeWriter writer(pipe.toStdString(), std::vector<std::string>(100, levelLine), 300ms);
    Card2CForm form;
    TimedCancel cancel;
    ModalScript script;
    script.then(confirmFile(pipe))
        .then(cancel.cancel(TimedCancel::By::click, [&] { return writer.written() >= 2; }))
        .then(cancel.expectCancelled("The conversion of the profile file \"" + pipe + "\" " +
                                     cancelledMessage))
        .then(cancelWithEscape());  // the form stayed open
    EXPECT_EQ(form.openModal(), FormResult::Cancelled);
    EXPECT_TRUE(script.finished());
    cancel.expectTookUnderHalfASecond();
    // The conversion left behind stops at its next line and closes the pipe.
    EXPECT_TRUE(QTest::qWaitFor([&] { return writer.readerGone(); }, 2000));
    EXPECT_LT(writer.written(), 10);
    EXPECT_EQ(read("nslow.txt"), "earlier\n");
    EXPECT_EQ(files(), QStringList({"nslow.txt", "slow.txt"}));
#endif
}

TEST_F(Card2CFormTest, EscCancelsAConversionWaitingForAPipeWithNoWriter) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "named pipes are tested on POSIX systems";
#else
    const QString pipe = folder.filePath("silent.txt");
    test::makePipe(pipe.toStdString());
    const QString good = profile("prof.txt", 2);
    Card2CForm form;
    TimedCancel cancel;
    ModalScript script;
    script.then(confirmFile(pipe))
        .then(cancel.cancel(TimedCancel::By::escape))
        .then(cancel.expectCancelled(cancelledMessage))
        .then(confirmFile(good));
    EXPECT_EQ(form.openModal(), FormResult::Confirmed);
    EXPECT_TRUE(script.finished());
    cancel.expectTookUnderHalfASecond();
    EXPECT_EQ(form.record().levelCount, 2);
    EXPECT_EQ(form.record().convertedPath, pathFromText(folder.filePath("nprof.txt")));
    // The conversion left behind still waits in the open of the pipe; let go,
    // it ends without reading and without a trace.
    EXPECT_TRUE(test::releaseWaitingReader(pipe.toStdString()));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !test::releaseWaitingReader(pipe.toStdString()); }, 2000));
    EXPECT_EQ(files(), QStringList({"nprof.txt", "prof.txt", "silent.txt"}));
#endif
}

// The program ends, in a process of its own, while a conversion waits for a
// pipe that no one writes: after Cancel and Esc, or as the system ends it
// (every event loop told to exit) while the progress shows.
TEST_F(Card2CFormTest, TheProgramEndsWhileAConversionWaitsForAPipe) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "named pipes are tested on POSIX systems";
#else
    const QString pipe = folder.filePath("silent.txt");
    test::makePipe(pipe.toStdString());
    write("nsilent.txt", "earlier\n");
    for (const char* ending : {"cancel", "exit"}) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TARVELIN_TEST_PIPE", pipe);
        environment.insert("TARVELIN_TEST_ENDING", ending);
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer running;
        running.start();
        program.start(QCoreApplication::applicationFilePath(),
                      {"--gtest_also_run_disabled_tests",
                       "--gtest_filter=Card2CFormTest.DISABLED_EndsWhileAConversionWaits"});
        const bool ended = program.waitForFinished(60'000);
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        const std::string output = program.readAll().toStdString();
        EXPECT_TRUE(ended) << ending << ": still running after " << running.elapsed() << " ms\n"
                           << output;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << ending << "\n" << output;
        EXPECT_EQ(program.exitCode(), 0) << ending << "\n" << output;
        EXPECT_FALSE(test::releaseWaitingReader(pipe.toStdString())) << ending;
        EXPECT_EQ(read("nsilent.txt"), "earlier\n") << ending;
        EXPECT_EQ(files(), QStringList({"nsilent.txt", "silent.txt"})) << ending;
    }
#endif
}

// Run only by the test above, in the program it starts.
TEST_F(Card2CFormTest, DISABLED_EndsWhileAConversionWaits) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "named pipes are tested on POSIX systems";
#else
    const QString pipe = qEnvironmentVariable("TARVELIN_TEST_PIPE");
    const QString ending = qEnvironmentVariable("TARVELIN_TEST_ENDING");
    ASSERT_FALSE(pipe.isEmpty());
    Card2CForm form;
    TimedCancel cancel;
    ModalScript script;
    script.then(confirmFile(pipe));
    if (ending == "cancel") {
        script.then(cancel.cancel(TimedCancel::By::click))
            .then(expectMessage(cancelledMessage))
            .then(cancelWithEscape());
    } else {
        script.then([](QWidget*) { QCoreApplication::exit(0); });
    }
    EXPECT_EQ(form.openModal(), FormResult::Cancelled);
    EXPECT_EQ(script.pending(), 0);
#endif
}

}  // namespace
}  // namespace tarvelin
