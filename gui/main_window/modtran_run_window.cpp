/*
 * Starts a ModtranRun as soon as the window is built and follows it from a QTimer every
 * pollMilliseconds. Each poll refreshes the elapsed time and Modtran's latest words until the run
 * reports its end. showEnd then stops the timer and writes the verdict. For a run that did not
 * succeed it lists the error lines. It turns the button into "Close", emits ended() and gives a
 * successful run's table to the results opener. Cancel, Escape and closing the window cancel a run
 * still going and then show its end; the destructor only cancels.
 */
#include "gui/main_window/modtran_run_window.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "core/run/run_folder.h"
#include "gui/forms/card_form.h"
#include "gui/resources/resources.h"

namespace tarvelin {
namespace {

constexpr int pollMilliseconds = 100;

// Drops the fraction, then splits the whole seconds; for example 125.7 gives "2:05" and 3725 gives
// "62:05", since only the seconds are padded to two digits.
QString minutesAndSeconds(double seconds) {
    const auto whole = static_cast<long long>(seconds);
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

// Appends a caption and value pair as a new row and returns the value label for later updates. The
// value is plain text, so Modtran's words show as written. Its accessible name is the caption
// without the colon, for example "Elapsed".
QLabel* addLine(QGridLayout* grid, QWidget* owner, const QString& caption) {
    const int row = grid->rowCount();
    auto* label = new QLabel(caption, owner);
    auto* value = new QLabel(owner);
    value->setAccessibleName(QString(caption).remove(':'));
    value->setTextFormat(Qt::PlainText);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setWordWrap(true);
    grid->addWidget(label, row, 0, Qt::AlignTop);
    grid->addWidget(value, row, 1);
    return value;
}

}  // namespace

ModtranRunWindow::ModtranRunWindow(const ModtranSetup& setup, const std::filesystem::path& deck,
                                   ResultsOpener openResults, QWidget* parent)
    : QWidget(parent, Qt::Window), openResults_(std::move(openResults)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Modtran run"));
    setWindowIcon(resources::programIcon());
    auto* grid = new QGridLayout(this);
    deck_ = addLine(grid, this, QStringLiteral("Deck:"));
    elapsed_ = addLine(grid, this, QStringLiteral("Elapsed:"));
    activity_ = addLine(grid, this, QStringLiteral("Modtran says:"));
    verdict_ = addLine(grid, this, QStringLiteral("Verdict:"));
    errors_ = new QPlainTextEdit(this);
    errors_->setAccessibleName(QStringLiteral("Error lines"));
    errors_->setReadOnly(true);
    errors_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    errors_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Room for the usual few error lines, and the width of a listing's line.
    const QFontMetrics metrics(errors_->font());
    // Sized as 90 'x' characters wide and 8 lines tall in the fixed font.
    errors_->setMinimumSize(metrics.horizontalAdvance(QString(90, 'x')), metrics.lineSpacing() * 8);
    errors_->hide();
    // Takes a row of its own spanning both columns, below the value rows.
    grid->addWidget(errors_, grid->rowCount(), 0, 1, 2);
    button_ = new QPushButton(QStringLiteral("Cancel"), this);
    button_->setAccessibleName(QStringLiteral("Cancel"));
    // Default button, so Enter does what Cancel or Close would.
    button_->setDefault(true);
    grid->addWidget(button_, grid->rowCount(), 1, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    setMinimumWidth(560);
    connect(button_, &QPushButton::clicked, this, &ModtranRunWindow::cancelOrClose);

    deck_->setText(textFromPath(deck));
    elapsed_->setText(minutesAndSeconds(0));
    verdict_->setText(QStringLiteral("running"));
    // The run's folder comes from the deck's path through defaultRunsFolder.
    run_ = std::make_unique<ModtranRun>(setup, deck, defaultRunsFolder(deck));
    timer_ = new QTimer(this);
    timer_->setInterval(pollMilliseconds);
    connect(timer_, &QTimer::timeout, this, &ModtranRunWindow::poll);
    // When start fails the timer is never started, so poll never runs and only the deferred
    // showEnd reports the outcome.
    if (run_->start()) {
        timer_->start();
    } else {
        // Shown once the window is, after the caller has connected to it.
        QTimer::singleShot(0, this, &ModtranRunWindow::showEnd);
    }
}

// Destruction cancels a run still going without showing its end, since the labels are going away
// with the window.
ModtranRunWindow::~ModtranRunWindow() {
    if (running()) {
        run_->cancel();
    }
}

// A true poll ends the run. The final elapsed time and activity are then written by showEnd rather
// than here.
void ModtranRunWindow::poll() {
    if (run_->poll()) {
        showEnd();
        return;
    }
    elapsed_->setText(minutesAndSeconds(run_->elapsedSeconds()));
    showActivity();
}

void ModtranRunWindow::showActivity() {
    const QString said = QString::fromStdString(run_->activity());
    // An empty answer keeps the previous text, so the line holds Modtran's last words instead of
    // going blank.
    if (!said.isEmpty()) {
        activity_->setText(said);
    }
}

void ModtranRunWindow::showEnd() {
    timer_->stop();
    const RunOutcome& outcome = run_->outcome();
    elapsed_->setText(minutesAndSeconds(run_->elapsedSeconds()));
    showActivity();
    const QString summary = QString::fromStdString(outcome.summary);
    // The kept folder is added only to cancelled and failed verdicts, and only when the outcome
    // names one.
    const QString folder =
        outcome.folder.empty()
            ? QString()
            : QStringLiteral("\nIts folder is kept: %1").arg(textFromPath(outcome.folder));
    switch (outcome.status) {
        case RunStatus::ok:
            verdict_->setText(QStringLiteral("The run succeeded: %1").arg(summary));
            break;
        case RunStatus::cancelled:
            verdict_->setText(QStringLiteral("The run was cancelled.") + folder);
            break;
        // Every status other than ok and cancelled reads as a failure with the run's summary.
        default:
            verdict_->setText(QStringLiteral("The run failed: %1").arg(summary) + folder);
            break;
    }
    // Error lines are shown only for a run that did not succeed, and only when there are some.
    if (outcome.status != RunStatus::ok && !outcome.errorLines.empty()) {
        QStringList lines;
        for (const std::string& line : outcome.errorLines) {
            lines << QString::fromStdString(line);
        }
        errors_->setPlainText(lines.join('\n'));
        errors_->show();
    }
    button_->setText(QStringLiteral("Close"));
    button_->setAccessibleName(QStringLiteral("Close"));
    // ended() goes out before the results are opened, so listeners see the end first. With no
    // opener set, a success opens nothing.
    emit ended();
    if (outcome.status == RunStatus::ok && openResults_) {
        openResults_(outcome.table);
    }
}

// While running, it cancels and shows the end at once instead of waiting for the next poll.
// Afterwards the same button closes the window.
void ModtranRunWindow::cancelOrClose() {
    if (running()) {
        run_->cancel();
        showEnd();
        return;
    }
    close();
}

void ModtranRunWindow::keyPressEvent(QKeyEvent* event) {
    // Escape acts exactly like the button.
    if (event->key() == Qt::Key_Escape) {
        cancelOrClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ModtranRunWindow::closeEvent(QCloseEvent* event) {
    // Closing the window stops Modtran: nothing runs that no window shows.
    if (running()) {
        run_->cancel();
        // Shown before the close goes on, so ended() is still emitted for a window closed mid-run.
        showEnd();
    }
    QWidget::closeEvent(event);
}

}  // namespace tarvelin
