#include "gui/cards/card2c_form.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/deck/profile_converter.h"
#include "gui/forms/choice_list.h"
#include "gui/forms/file_chooser.h"

namespace tarvelin {
namespace {

// Work shorter than this shows no progress.
constexpr int progressDelayMs = 500;
constexpr int progressPollMs = 50;
constexpr int progressSteps = 1000;
// How long a cancel waits for a conversion that has already begun to put its
// few kilobytes in place.
constexpr auto commitWait = std::chrono::seconds(5);

// What the form and the conversion's thread share. When the form stops
// waiting (a cancel, the program closing), the thread alone keeps it until
// whatever it is blocked in (the open of a pipe with no writer, a read)
// returns; it then finds itself cancelled and ends without changing a file.
struct BackgroundConversion {
    ConversionProgress progress;
    // Written by the thread before it sets `finished`.
    ProfileConversion result;
    ConvertedProfile levels;
    std::string failure;  // an unexpected error

    std::mutex mutex;
    std::condition_variable finishedChanged;
    bool finished = false;          // guarded by mutex
    QEventLoop* waiting = nullptr;  // guarded by mutex: told when finished
};

void showProgress(QProgressBar& bar, const ConversionProgress& progress) {
    const std::uint64_t total = progress.bytesTotal.load(std::memory_order_relaxed);
    if (total == 0) {
        bar.setRange(0, 0);  // a device or a pipe: no size to measure against
        return;
    }
    const std::uint64_t read = std::min(progress.bytesRead.load(std::memory_order_relaxed), total);
    bar.setRange(0, progressSteps);
    bar.setValue(static_cast<int>(read * progressSteps / total));
}

// Runs `work` on a thread of its own; when it takes longer than half a
// second, a progress dialog with Cancel (Esc and the close box cancel too)
// shows how far it has come. True when the work finished; false when it was
// cancelled or the program is closing: then its results are never used, and
// the thread is left to end by itself. No thread is ever joined here.
bool convertInBackground(QWidget& form, const std::shared_ptr<BackgroundConversion>& conversion,
                         std::function<void(BackgroundConversion&)> work, const QString& label) {
    QEventLoop loop;
    {
        std::lock_guard lock(conversion->mutex);
        conversion->waiting = &loop;
    }
    struct StopTelling {
        BackgroundConversion& conversion;
        ~StopTelling() {
            std::lock_guard lock(conversion.mutex);
            conversion.waiting = nullptr;
        }
    } stopTelling{*conversion};
    auto run = [conversion, work = std::move(work)] {
        try {
            work(*conversion);
        } catch (const std::exception& error) {
            conversion->failure = error.what();
        }
        std::lock_guard lock(conversion->mutex);
        conversion->finished = true;
        conversion->finishedChanged.notify_all();
        if (conversion->waiting) {
            QMetaObject::invokeMethod(conversion->waiting, &QEventLoop::quit, Qt::QueuedConnection);
        }
    };
    try {
        std::thread(run).detach();
    } catch (const std::system_error&) {
        run();  // no thread to be had: the form waits
    }
    auto finished = [&conversion] {
        std::lock_guard lock(conversion->mutex);
        return conversion->finished;
    };

    QProgressDialog dialog(label, QString(), 0, progressSteps, &form);
    dialog.setWindowTitle(form.windowTitle());
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    auto* cancel = new QPushButton(QProgressDialog::tr("Cancel"));
    cancel->setAccessibleName(cancel->text());
    dialog.setCancelButton(cancel);
    auto* bar = new QProgressBar;
    dialog.setBar(bar);
    dialog.setMinimumDuration(progressDelayMs);
    // The dialog stays until the message that nothing was converted takes its
    // place: its own cancel() would hide it at once, and the form would stand
    // ready for input in between.
    QObject::disconnect(&dialog, &QProgressDialog::canceled, &dialog, nullptr);
    bool cancelled = false;
    QObject::connect(&dialog, &QProgressDialog::canceled, &loop, [&] {
        cancelled = true;
        loop.quit();
    });
    bool inputExcluded = true;
    QTimer poll;
    poll.setInterval(progressPollMs);
    // The bar itself is set: the dialog's setValue would process events
    // inside this timer once the dialog shows.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        showProgress(*bar, conversion->progress);
        if (inputExcluded && dialog.isVisible()) {
            loop.quit();  // on with the user's input
        }
    });
    dialog.setValue(0);  // the dialog shows itself after its minimum duration
    poll.start();
    // Until the progress shows, the form takes no input (what is typed
    // meanwhile comes after the conversion); then the progress dialog blocks
    // the form while the form's events go on.
    if (!finished()) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    inputExcluded = false;
    if (!finished() && !cancelled && dialog.isVisible()) {
        loop.exec();
    }
    poll.stop();
    if (finished()) {
        return true;
    }
    // Cancelled, or the program is closing (its loops have ended).
    if (conversion->progress.cancel()) {
        return false;
    }
    // Too late to cancel: the converted file is being put in place.
    std::unique_lock lock(conversion->mutex);
    return conversion->finishedChanged.wait_for(lock, commitWait,
                                                [&conversion] { return conversion->finished; });
}

// Opened from a deck, the deck's levels stand until another profile is named.
bool keepsDeckLevels(const Card2CRecord& record) {
    return !record.deckLevelLines.empty() && record.profileSource.empty();
}

}  // namespace

Card2CForm::Card2CForm(QWidget* parent) : Card2CForm(std::filesystem::path(), parent) {}

Card2CForm::Card2CForm(std::filesystem::path deck, QWidget* parent)
    : RecordForm("Tarvelin Card 2c and 2c1", parent), deck_(std::move(deck)) {
    QLineEdit* title = addField("Title of the Profile:");
    QLineEdit* levels = addField("Numbers of Level:");
    QLineEdit* fileName = addField("File Name of the Profile:");
    addChoice("Other Component Choiced from:", componentModelChoices(), &record_.componentModel);
    addButton("Next", ButtonRole::Confirm);
    addButton("Cancel", ButtonRole::Cancel);
    QPushButton* browse = addButtonBeside(fileName, "Browse");
    connect(browse, &QPushButton::clicked, this, &Card2CForm::browse);

    bindField(title, &record_.profileTitle);
    bindField(fileName, &record_.profileSource);
    // Stored like any integer field, but the deck counts the converted levels.
    bindField(levels, &record_.statedLevelCount);

    // The title is stored as it is typed, so "Browse" showing the stored
    // values never loses it.
    connect(title, &QLineEdit::textEdited, this, [this] { storeFields(); });
    storeOnFocusOut(title);
    setDeckFields("2C", {{title, "HMODEL"}});
}

FormDeckLines Card2CForm::deckLines(const Card2CRecord& record) const {
    FormDeckLines lines = cardLines({{card2CLine(record), "2C"}});
    const QString stated =
        QStringLiteral("\"Numbers of Level:\" (%1) is not written: ").arg(record.statedLevelCount);
    // Until a profile is named, an opened deck's levels stand (confirmStep).
    if (!record.levels.empty() || keepsDeckLevels(record)) {
        for (const std::string& level : card2C1Lines(record)) {
            lines.addLine(level);
            lines.addCard("2C1");
        }
        if (record.statedLevelCount != record.levelCount) {
            lines.notes.push_back(
                (stated +
                 QStringLiteral("ML is the number of levels written, %1.").arg(record.levelCount))
                    .toStdString());
        }
        return lines;
    }
    lines.notes.emplace_back(
        "The Card 2C1 levels come from the profile when the form is confirmed; ML is then "
        "their number.");
    if (record.statedLevelCount != 0) {
        lines.notes.push_back(
            (stated + QStringLiteral("ML is the number of the profile's levels.")).toStdString());
    }
    return lines;
}

void Card2CForm::browse() {
    if (const auto chosen = chooseFileToOpen(this)) {
        record_.profileSource = pathFromText(*chosen);
        showStoredValues();
    }
}

bool Card2CForm::confirmStep() {
    if (keepsDeckLevels(record_)) {
        return true;
    }
    const int modelNumber = record_.componentModel;
    const std::filesystem::path source = record_.profileSource;
    const std::filesystem::path target = convertedProfilePath(source);
    const std::filesystem::path deck = deck_;
    auto conversion = std::make_shared<BackgroundConversion>();
    const bool finished = convertInBackground(
        *this, conversion,
        [source, target, deck, modelNumber](BackgroundConversion& c) {
            c.result = convertProfile(source, target, modelNumber, &c.progress, card2CLevels, deck);
            if (!c.result.problem) {
                c.levels = readConvertedProfile(target, c.result.levelCount);
            }
        },
        tr("Converting the profile \"%1\"...").arg(textFromPath(source)));
    if (!finished) {
        reportProblem(fileProblemText(cancelledConversionProblem(source)));
        return false;
    }
    if (!conversion->failure.empty()) {
        reportProblem(tr("Cannot convert the profile \"%1\": %2")
                          .arg(textFromPath(source), QString::fromStdString(conversion->failure)));
        return false;
    }
    for (const auto* problem : {&conversion->result.problem, &conversion->levels.problem}) {
        if (*problem) {
            reportProblem(fileProblemText(**problem));
            return false;
        }
    }
    record_.levelCount = conversion->result.levelCount;
    record_.convertedPath = target;
    record_.levels = std::move(conversion->levels.levels);
    record_.deckLevelLines.clear();
    return true;
}

}  // namespace tarvelin
