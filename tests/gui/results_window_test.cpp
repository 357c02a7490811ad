// The Results window as a user drives it: the files read and described, the
// main columns plotted and overlaid, the readout under the cursor, the axis
// toggle, zoom, pan and Home, the log scale, the exports, the keyboard, and
// the window opened from the main window's menu.
#include "gui/results/results_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <memory>

#include "gui/main_window/main_form.h"
#include "gui/results/spectrum_plot.h"
#include "tests/common/test_folder.h"
#include "tests/gui/cancel_everything.h"
#include "tests/gui/ui_driver.h"
#include "tests/gui/ui_file_chooser.h"

namespace tarvelin {
namespace {

using test::control;
namespace fs = std::filesystem;

fs::path fixture(const std::string& name) {
    return fs::path(TARVELIN_TEST_RESULTS) / name;
}

// A window on `files`, once they are read.
std::unique_ptr<ResultsWindow> windowOn(const std::vector<fs::path>& files) {
    // The spy is attached before openFiles is called, so readingEnded is watched from the moment
    // reading can start. A timeout is only an EXPECT, so the window is still returned and the test
    // goes on. Making the window active lets later key presses reach it.
    auto window = std::make_unique<ResultsWindow>();
    QSignalSpy read(window.get(), &ResultsWindow::readingEnded);
    window->openFiles(files);
    window->show();
    QApplication::setActiveWindow(window.get());
    EXPECT_TRUE(read.wait(10000)) << "the files were not read";
    return window;
}

// Curve labels come in the order of plot.curves(), so tests can compare the whole list at once.
QStringList labels(const SpectrumPlot& plot) {
    QStringList shown;
    for (const PlotCurve& curve : plot.curves()) {
        shown << curve.label;
    }
    return shown;
}

// The event is built by hand so that it can carry both the widget-local and the global position.
// `button` is the button that changed and `held` is the set still down after the event. That is
// why moves pass NoButton and a release passes NoButton as held. sendEvent delivers the event at
// once, so the plot can be checked right after it.
void sendMouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButton button,
               Qt::MouseButtons held) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A drag with the left button, as a rubber band is drawn.
void drag(QWidget* widget, QPointF from, QPointF to) {
    // The move to the midpoint comes before the move to the end, so the widget sees motion between
    // the press and the release and not a bare click.
    sendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

TEST(ResultsWindow, SaysWhatTheFilesHoldAndPlotsTheirMainColumns) {
    const auto window = windowOn({fixture("two_runs.tp7"), fixture("failed.tp6")});
    auto* files = control<QListWidget>(window.get(), "Files");
    // The list holds one row per file, in the order the files were given.
    ASSERT_EQ(files->count(), 2);
    EXPECT_EQ(files->item(0)->text(), "two_runs.tp7");
    // Each block of the table, its main column (TOTAL RAD) chosen.
    EXPECT_EQ(labels(*window->plot()),
              QStringList({"two_runs.tp7 block 1: TOTAL RAD", "two_runs.tp7 block 2: TOTAL RAD"}));
    auto* columns = control<QListWidget>(window.get(), "Columns");
    // The lambda reads every row's check state each time it is called, so it shows the state after
    // later key presses.
    const auto checked = [&] {
        QStringList names;
        for (int i = 0; i < columns->count(); ++i) {
            if (columns->item(i)->checkState() == Qt::Checked) {
                names << columns->item(i)->text();
            }
        }
        return names;
    };
    EXPECT_EQ(checked(), QStringList({"TOTAL RAD [W sr-1 cm-2 / cm-1]"}));
    const QString overview =
        control<QPlainTextEdit>(window.get(), "About the files")->toPlainText();
    // Each fragment only has to appear somewhere in the overview, so the text around it and the
    // order of the fragments are free.
    for (const char* part :
         {"two_runs.tp7: spectral table, 2 blocks, 7 points; whole",
          "block 1, lines 1-12: IEMSCT 2, solar and thermal radiance (from the card echo)",
          "4 points, FREQ 1000 to 1030 cm-1 (9.70874 to 10 µm), closed by -9999. at line 12",
          "block 2, lines 13-21: IEMSCT 1, thermal radiance",
          "failed.tp6:8: error: Error in RDBAND: the band model cannot be read",
          "failed.tp6:6: warning: Warning from DISORT",
          "The run of two_runs.tp7 failed: 2 errors in failed.tp6, the first at line 8"}) {
        // fromUtf8 keeps the µm in the fragment intact when it is compared with the QString.
        EXPECT_TRUE(overview.contains(QString::fromUtf8(part))) << part << "\n"
                                                                << overview.toStdString();
    }
    EXPECT_EQ(window->windowTitle(), "Results - two_runs.tp7, failed.tp6");

    // Another column chosen from the keyboard: Space checks it.
    columns->setFocus();
    // Matching on the prefix keeps the unit text out of the test. If several rows matched, the
    // last one would become current.
    for (int i = 0; i < columns->count(); ++i) {
        if (columns->item(i)->text().startsWith("TOT TRANS")) {
            columns->setCurrentRow(i);
        }
    }
    // Space checks the current row. Each of the two blocks gains a curve, so the count goes from 2
    // to 4.
    test::pressKey(window.get(), Qt::Key_Space);
    EXPECT_EQ(window->plot()->curves().size(), 4U);
    EXPECT_EQ(checked().size(), 2);
}

TEST(ResultsWindow, TheReadoutNamesTheValueUnderTheCursor) {
    const auto window = windowOn({fixture("solar_thermal.tp7")});
    SpectrumPlot* plot = window->plot();
    auto* readout = control<QLineEdit>(window.get(), "Readout");
    // The point at 1020 cm-1, whose TOTAL RAD is written 8.0912E-06.
    QTest::mouseMove(plot, plot->toWidget(1020.0, 8.0912e-6).toPoint());
    EXPECT_TRUE(readout->text().contains(
        "solar_thermal.tp7: TOTAL RAD = 8.0912e-06 W sr-1 cm-2 / cm-1 at 1020 cm-1"))
        << readout->text().toStdString();
    EXPECT_TRUE(readout->text().startsWith("10")) << readout->text().toStdString();

    // Against wavelength, from the keyboard: the same point where it now stands.
    auto* wavelength = control<QCheckBox>(window.get(), "Wavelength (µm) on the x axis");
    // The checkbox is reached with Tab and toggled with Space, all from the keyboard.
    test::tabTo(window.get(), wavelength);
    test::pressKey(window.get(), Qt::Key_Space);
    ASSERT_TRUE(plot->wavelength());
    // Against wavelength the highest wavenumber comes first: the left edge is 1e4/1040 ≈ 9.615 µm
    // and the right edge is 1e4/1000 = 10 µm.
    EXPECT_NEAR(plot->left(), 1e4 / 1040.0, 1e-9);
    EXPECT_NEAR(plot->right(), 1e4 / 1000.0, 1e-9);
    // The cursor goes to 1e4/1020 ≈ 9.804 µm, which is where the 1020 cm-1 point now stands.
    QTest::mouseMove(plot, plot->toWidget(1e4 / 1020.0, 8.0912e-6).toPoint());
    EXPECT_TRUE(readout->text().contains("TOTAL RAD = 8.0912e-06 W sr-1 cm-2 / cm-1 at 1020 cm-1"))
        << readout->text().toStdString();
    EXPECT_TRUE(readout->text().contains(" µm (")) << readout->text().toStdString();

    // Shift+Right moves the readout a pixel at a time, here to the next point.
    test::tabTo(window.get(), plot);
    QTest::mouseMove(plot, plot->toWidget(1e4 / 1030.0, 8.0912e-6).toPoint());
    const QString before = readout->text();
    // Moving right in wavelength lowers the wavenumber, so the readout leaves 1030 for 1020. The
    // 300-press cap ends the loop if the key does nothing, and the checks below then fail.
    for (int i = 0; i < 300 && readout->text().contains("at 1030 cm-1"); ++i) {
        test::pressKey(window.get(), Qt::Key_Right, Qt::ShiftModifier);
    }
    EXPECT_NE(readout->text(), before);
    EXPECT_TRUE(readout->text().contains("TOTAL RAD = 8.0912e-06 W sr-1 cm-2 / cm-1 at 1020 cm-1"))
        << readout->text().toStdString();
}

TEST(ResultsWindow, ZoomsPansAndGoesHome) {
    const auto window = windowOn({fixture("solar_thermal.tp7")});
    SpectrumPlot* plot = window->plot();
    // The whole view spans the file's data, 1000 to 1040 cm-1.
    EXPECT_DOUBLE_EQ(plot->left(), 1000.0);
    EXPECT_DOUBLE_EQ(plot->right(), 1040.0);
    // Room beside and under the plot for the labels of its axes.
    const QRectF area = plot->plotArea();
    const QFontMetrics metrics = plot->fontMetrics();
    // The left margin must be at least as wide as the widest y label, and the space below the plot
    // area must hold two lines of text.
    EXPECT_GE(area.left(), metrics.horizontalAdvance("-8.2912e-06"));
    EXPECT_LE(area.bottom(), plot->height() - 2 * metrics.height());
    // The label of the last line (1040, at the plot's right edge) is not cut
    // by the widget's edge: the last columns under the plot stay background.
    const QImage drawn = plot->grab().toImage();
    // The bottom-right pixel is taken as the background colour. Everything from two pixels below
    // the plot area down, in the last two columns, must match it.
    const QRgb background = drawn.pixel(drawn.width() - 1, drawn.height() - 1);
    for (int y = static_cast<int>(area.bottom()) + 2; y < drawn.height(); ++y) {
        for (int x = drawn.width() - 2; x < drawn.width(); ++x) {
            ASSERT_EQ(drawn.pixel(x, y), background) << "at " << x << "," << y;
        }
    }

    // The wheel zooms in about the cursor.
    const QPointF at = plot->toWidget(1010.0, 0);
    // An angle delta of 240 is two wheel notches of 120.
    QWheelEvent wheel(at, plot->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(plot, &wheel);
    // The width must shrink below 30, which is 0.75 of 40. The cursor at 1010 sits 25% of the way
    // across 1000-1040, and zooming about it keeps 1010 at 25% of the new width.
    EXPECT_LT(plot->right() - plot->left(), 40.0 * 0.75);
    EXPECT_NEAR(plot->left() + (plot->right() - plot->left()) * 0.25, 1010.0, 0.5);

    // A rubber band chooses x and y.
    test::tabTo(window.get(), plot);
    // Home first, so the rubber band is drawn on the whole range.
    test::pressKey(window.get(), Qt::Key_Home);
    // Dragging from the upper left to the lower right gives x 1015-1035 and y 7.95e-6 to 8.15e-6.
    drag(plot, plot->toWidget(1015.0, 8.15e-6), plot->toWidget(1035.0, 7.95e-6));
    EXPECT_NEAR(plot->left(), 1015.0, 0.1);
    EXPECT_NEAR(plot->right(), 1035.0, 0.1);
    EXPECT_NEAR(plot->top(), 8.15e-6, 0.01e-6);
    EXPECT_NEAR(plot->bottom(), 7.95e-6, 0.01e-6);

    // The arrow keys pan; Home shows everything again, y fitted.
    test::pressKey(window.get(), Qt::Key_Right);
    // On a width of 20, one Right press moves the view by 2 here: 1015 becomes 1017.
    EXPECT_NEAR(plot->left(), 1017.0, 0.1);
    // Minus zooms out, so the width grows past the 20 of the rubber band.
    test::pressKey(window.get(), Qt::Key_Minus);
    EXPECT_GT(plot->right() - plot->left(), 20.0);
    test::pressKey(window.get(), Qt::Key_Home);
    EXPECT_DOUBLE_EQ(plot->left(), 1000.0);
    EXPECT_DOUBLE_EQ(plot->right(), 1040.0);
    // Home fits y to the data, which must cover at least 7.8912e-6 to 8.2912e-6.
    EXPECT_LE(plot->bottom(), 7.8912e-6);
    EXPECT_GE(plot->top(), 8.2912e-6);

    // A drag with the right button pans.
    const double width = plot->right() - plot->left();
    const QPointF from = plot->toWidget(1020.0, 8e-6);
    const QPointF to = plot->toWidget(1030.0, 8e-6);
    // The press is at 1030 and the release at 1020. The point under the cursor follows the mouse,
    // so the view moves 10 to the right: left goes from 1000 to 1010 and the width stays the same.
    sendMouse(plot, QEvent::MouseButtonPress, to, Qt::RightButton, Qt::RightButton);
    sendMouse(plot, QEvent::MouseMove, from, Qt::NoButton, Qt::RightButton);
    sendMouse(plot, QEvent::MouseButtonRelease, from, Qt::RightButton, Qt::NoButton);
    EXPECT_NEAR(plot->left(), 1010.0, 0.1);
    EXPECT_NEAR(plot->right() - plot->left(), width, 1e-9);

    // The button does what Home does.
    control<QPushButton>(window.get(), "Home: the whole range")->click();
    EXPECT_DOUBLE_EQ(plot->left(), 1000.0);
}

// A run of one spectral point (V1 equal to V2) is drawn as a dot, not as
// nothing.
TEST(ResultsWindow, ASinglePointIsDrawn) {
    const auto window = windowOn({fixture("one_point.tp7")});
    SpectrumPlot* plot = window->plot();
    ASSERT_EQ(plot->curves().size(), 1u);
    // The dot's centre is found in pixels. Within a 9x9 box around it, at least 4 pixels must have
    // exactly the curve's colour, so antialiased edge pixels in other shades do not count.
    const QPoint at = plot->toWidget(500.0, 0.9955).toPoint();
    const QImage drawn = plot->grab().toImage();
    const QColor color = plot->curves().front().color;
    int dotPixels = 0;
    for (int y = at.y() - 4; y <= at.y() + 4; ++y) {
        for (int x = at.x() - 4; x <= at.x() + 4; ++x) {
            dotPixels += QColor(drawn.pixel(x, y)) == color ? 1 : 0;
        }
    }
    EXPECT_GE(dotPixels, 4);
}

TEST(ResultsWindow, ALogScaleLeavesOutWhatIsNotAboveZero) {
    const auto window = windowOn({fixture("solar_thermal.tp7")});
    SpectrumPlot* plot = window->plot();
    // PTH THRML is -1.4151e-18 in the first row and above 0 after it.
    auto* columns = control<QListWidget>(window.get(), "Columns");
    // PTH THRML is checked and every other column unchecked, leaving a single curve.
    for (int i = 0; i < columns->count(); ++i) {
        columns->item(i)->setCheckState(
            columns->item(i)->text().startsWith("PTH THRML") ? Qt::Checked : Qt::Unchecked);
    }
    ASSERT_EQ(plot->curves().size(), 1U);
    // On a linear scale the negative first value stays in view.
    EXPECT_LT(plot->bottom(), 0.0);
    control<QCheckBox>(window.get(), "Log scale for y")->click();
    ASSERT_TRUE(plot->logScale());
    // On a log scale the bottom rises above 1e-8, so the negative value is left out. The bounds
    // still have to cover 2.4690e-7 up to 6.1725e-7.
    EXPECT_GT(plot->bottom(), 1e-8);
    EXPECT_LE(plot->bottom(), 2.4690e-7);
    EXPECT_GE(plot->top(), 6.1725e-7);
}

TEST(ResultsWindow, ExportsThePictureAndTheDataShown) {
    test::TestFolder folder;
    const auto window = windowOn({fixture("solar_thermal.tp7"), fixture("two_runs.tp7")});
    SpectrumPlot* plot = window->plot();
    // Both files shown whole, then from 1007.5 to 1027.5: two points of each block 1.
    EXPECT_DOUBLE_EQ(plot->right(), 2010.0);
    // Both ends of the drag share one y value, and only x is checked after it.
    drag(plot, plot->toWidget(1007.5, 8e-6), plot->toWidget(1027.5, 8e-6));
    ASSERT_NEAR(plot->left(), 1007.5, 0.5);
    ASSERT_NEAR(plot->right(), 1027.5, 0.5);

    const QString png = QString::fromStdString(folder.file("spectrum.png"));
    // The script's step answers the next modal window: here the file chooser, where it picks
    // `png`.
    test::ModalScript picture;
    picture.then(test::chooseFile(png));
    control<QPushButton>(window.get(), "Export PNG...")->click();
    EXPECT_TRUE(picture.finished());
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    // The saved image has the size of plot->picture().
    EXPECT_EQ(image.size(), plot->picture().size());

    // The name is chosen without an extension and read back as shown.csv, so the export adds the
    // suffix.
    const QString csv = QString::fromStdString(folder.file("shown"));
    test::ModalScript data;
    data.then(test::chooseFile(csv));
    control<QPushButton>(window.get(), "Export CSV...")->click();
    EXPECT_TRUE(data.finished());
    // Only the 1010 and 1020 points fall inside 1007.5-1027.5, block 1 of each file. The column
    // name has its space turned into an underscore, and nativeLineEnds matches the platform's line
    // ends.
    EXPECT_EQ(test::TestFolder::readFile(folder.file("shown.csv")),
              test::nativeLineEnds("file,block,FREQ,TOTAL_RAD\n"
                                   "solar_thermal.tp7,1,1010,7.9912e-06\n"
                                   "solar_thermal.tp7,1,1020,8.0912e-06\n"
                                   "two_runs.tp7,1,1010,7.9912e-06\n"
                                   "two_runs.tp7,1,1020,8.0912e-06\n"));

    // Against wavelength, the wavelength too.
    control<QCheckBox>(window.get(), "Wavelength (µm) on the x axis")->click();
    // An empty return means the export succeeded.
    EXPECT_EQ(window->exportShownData(folder.path() / "wavelength.csv"), "");
    const std::string written = test::TestFolder::readFile(folder.path() / "wavelength.csv");
    EXPECT_EQ(written.substr(0, written.find('\n')), "file,block,FREQ,WAVELENGTH_UM,TOTAL_RAD");
    // 1e4/1010 is written as 9.9009901.
    EXPECT_NE(written.find("solar_thermal.tp7,1,1010,9.9009901,7.9912e-06"), std::string::npos)
        << written;
    // A folder that is not there: said, nothing written.
    EXPECT_NE(window->exportPicture(folder.path() / "missing" / "a.png"), "");
}

TEST(ResultsWindow, SaysWhyAFileCannotBeShown) {
    const auto window =
        windowOn({fixture("asterisks.tp7"), fixture("cut_short.tp7"), fixture("no_such_file")});
    // The three inputs are unreadable, cut short and absent. Each gets its own line in the
    // overview.
    const QString overview = window->overview();
    for (const char* part :
         {"asterisks.tp7: spectral table, 1 block, 3 points; unreadable",
          "asterisks.tp7:11:126: error: DEPTH (F8.3, columns 126-133): \"********\": asterisks",
          "cut_short.tp7: spectral table, 1 block, 3 points; the run failed",
          "before the closing -9999. of block 1", "no_such_file: Cannot open"}) {
        EXPECT_TRUE(overview.contains(part)) << part << "\n" << overview.toStdString();
    }
    // What was read before a row that does not fit is shown.
    EXPECT_EQ(window->plot()->curves().size(), 2U);
}

TEST(ResultsWindow, EveryControlIsReachedWithTabAndEscCloses) {
    const auto window = windowOn({fixture("spectrum.plt")});
    QSet<QWidget*> reached;
    QWidget* first = QApplication::focusWidget();
    // Forty Tab presses are enough to go round every control. Each widget that gets focus is
    // recorded.
    for (int i = 0; i < 40; ++i) {
        test::pressKey(window.get(), Qt::Key_Tab);
        reached.insert(QApplication::focusWidget());
    }
    for (const char* name : {"Files", "Columns", "Spectrum plot", "Readout", "About the files"}) {
        EXPECT_TRUE(reached.contains(control<QWidget>(window.get(), name))) << name;
    }
    // Every button and checkbox found in the window must have been reached.
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        EXPECT_TRUE(reached.contains(button)) << button->text().toStdString();
    }
    for (QCheckBox* box : window->findChildren<QCheckBox*>()) {
        EXPECT_TRUE(reached.contains(box)) << box->text().toStdString();
    }
    // The window already holds focus when it opens.
    EXPECT_NE(first, nullptr);
    // Plot data's x is plotted as written.
    EXPECT_EQ(labels(*window->plot()),
              QStringList({"spectrum.plt block 1: Y", "spectrum.plt block 2: Y"}));
    EXPECT_FALSE(window->plot()->curves()[0].wavenumber);

    // Escape hides the window.
    test::pressKey(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

TEST(ResultsWindow, TheMainWindowOpensItWithCtrlR) {
    auto main = std::make_unique<MainForm>(test::cancelEverything);
    MainForm& form = *main;
    form.show();
    QApplication::setActiveWindow(&form);
    test::ModalScript chooser;
    // The step checks the chooser's title and first filter before picking irradiance.tp7.
    chooser.then([](QWidget* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Open results");
        EXPECT_TRUE(dialog->nameFilters().value(0).startsWith("Modtran results (tape6 tape7"));
        test::chooseFile(QString::fromStdString(fixture("irradiance.tp7").string()))(window);
    });
    test::pressKey(&form, Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(chooser.finished());
    ResultsWindow* results = nullptr;
    // The search keeps the last visible ResultsWindow among the top-level widgets.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<ResultsWindow*>(widget); found && found->isVisible()) {
            results = found;
        }
    }
    ASSERT_NE(results, nullptr);
    QSignalSpy read(results, &ResultsWindow::readingEnded);
    // Reading may already have ended before the spy was attached, so the test waits only while
    // isReading() is true.
    ASSERT_TRUE(results->isReading() ? read.wait(10000) : true);
    EXPECT_EQ(labels(*results->plot()), QStringList({"irradiance.tp7: SOL TR"}));
    // It goes with the main window.
    const QPointer<ResultsWindow> gone = results;
    main.reset();
    EXPECT_TRUE(gone.isNull());
}

}  // namespace
}  // namespace tarvelin
