#include "gui/cards/card2c_form.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>

#include "core/deck/profile_converter.h"
#include "core/text/numbers.h"
#include "gui/forms/choice_list.h"
#include "gui/forms/file_chooser.h"

namespace tarvelin {
namespace {

// Work shorter than this shows no progress.
constexpr int progressDelayMs = 500;
constexpr int progressPollMs = 50;
constexpr int progressSteps = 1000;

// How far a long conversion has come, with Cancel. Esc and the close box
// cancel too; the dialog closes only when the work has stopped.
class ConversionDialog : public QDialog {
  public:
    ConversionDialog(const QString& caption, const QString& text, ConversionProgress& progress,
                     QWidget* parent)
        : QDialog(parent), progress_(progress) {
        setWindowTitle(caption);
        setWindowModality(Qt::WindowModal);
        auto* layout = new QVBoxLayout(this);
        label_ = new QLabel(text, this);
        bar_ = new QProgressBar(this);
        bar_->setRange(0, progressSteps);
        cancel_ = new QPushButton(tr("Cancel"), this);
        cancel_->setAccessibleName(tr("Cancel"));
        connect(cancel_, &QPushButton::clicked, this, &ConversionDialog::reject);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(cancel_);
        layout->addWidget(label_);
        layout->addWidget(bar_);
        layout->addLayout(buttons);
        setMinimumWidth(360);
        showProgress();
    }

    void showProgress() {
        const std::uint64_t total = progress_.bytesTotal.load(std::memory_order_relaxed);
        if (total == 0) {
            bar_->setRange(0, 0);  // a device or a pipe: no size to measure against
            return;
        }
        const std::uint64_t read =
            std::min(progress_.bytesRead.load(std::memory_order_relaxed), total);
        bar_->setValue(static_cast<int>(read * progressSteps / total));
    }

    void reject() override {
        progress_.cancel();
        label_->setText(tr("Cancelling..."));
        cancel_->setEnabled(false);
    }

  private:
    ConversionProgress& progress_;
    QLabel* label_;
    QProgressBar* bar_;
    QPushButton* cancel_;
};

}  // namespace

Card2CForm::Card2CForm(QWidget* parent) : CardForm("Tarvelin Card 2c and 2c1", parent) {
    QLineEdit* title = addField("Title of the Profile:");
    QLineEdit* levels = addField("Numbers of Level:");
    QLineEdit* fileName = addField("File Name of the Profile:");
    componentModel_ =
        addChoice("Other Component Choiced from:",
                  {"Tropocal", "Mid_Latitued Summer", "Mid_Latitued Winter", "Sub_Arctic Summer",
                   "Sub_Arctic Winter", "US Standard Atmosphere"},
                  5);
    addButton("Next", ButtonRole::Confirm);
    addButton("Cancel", ButtonRole::Cancel);
    QPushButton* browse = addButtonBeside(fileName, "Browse");
    connect(browse, &QPushButton::clicked, this, &Card2CForm::browse);

    storeText(title, &profileTitle_);
    storeText(fileName, &fileName_);
    storeInteger(levels, &levels_);

    // The title is stored as it is typed, so "Browse" showing the stored
    // values never loses it.
    connect(title, &QLineEdit::textEdited, this, [this] { storeFields(); });
    storeOnFocusOut(title);
}

void Card2CForm::browse() {
    if (const auto chosen = chooseFileToOpen(this)) {
        fileName_ = toSystemText(*chosen);
        showStoredValues();
    }
}

QString Card2CForm::runWithProgress(ConversionProgress& progress,
                                    const std::function<void()>& work) {
    QEventLoop loop;
    bool finished = false;  // touched on this thread only
    std::string failure;
    auto guardedWork = [&] {
        try {
            work();
        } catch (const std::exception& error) {
            failure = error.what();
        }
    };
    std::thread worker;
    try {
        worker = std::thread([&] {
            guardedWork();
            QMetaObject::invokeMethod(
                &loop,
                [&] {
                    finished = true;
                    loop.quit();
                },
                Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        guardedWork();  // no thread to be had: the form waits
        finished = true;
    }
    // Until the progress shows, the form takes no input (what is typed
    // meanwhile comes after the conversion); then the progress dialog blocks
    // the form while the form's events go on.
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<ConversionDialog> dialog;
    QTimer poll;
    poll.setInterval(progressPollMs);
    connect(&poll, &QTimer::timeout, this, [&] {
        if (finished) {
            return;
        }
        if (dialog) {
            dialog->showProgress();
        } else if (clock.elapsed() >= progressDelayMs) {
            dialog = std::make_unique<ConversionDialog>(
                windowTitle(),
                tr("Converting the profile \"%1\"...").arg(fromSystemText(fileName_)), progress,
                this);
            dialog->show();
            loop.quit();  // on with the user's input
        }
    });
    poll.start();
    if (!finished) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!finished) {
        loop.exec();
    }
    poll.stop();
    if (worker.joinable()) {
        worker.join();
    }
    if (!failure.empty()) {
        return tr("Cannot convert the profile \"%1\": %2")
            .arg(fromSystemText(fileName_), QString::fromStdString(failure));
    }
    return {};
}

bool Card2CForm::confirmStep() {
    // A typed list (index -1) gives model 0.
    const int modelNumber = componentModel_->choiceIndex() + 1;
    const std::string source = fileName_;
    const std::string target = convertedProfilePath(source);
    auto inRange = [](int count) { return count >= minProfileLevels && count <= maxProfileLevels; };
    ConversionProgress progress;
    ProfileConversion conversion;
    ConvertedProfile converted;
    const QString failure = runWithProgress(progress, [&] {
        conversion = convertProfile(source, target, modelNumber, &progress, card2CLevels);
        if (conversion.error.empty() && inRange(conversion.levelCount)) {
            converted = readConvertedProfile(target, conversion.levelCount);
        }
    });
    if (!failure.isEmpty()) {
        reportProblem(failure);
        return false;
    }
    if (!conversion.error.empty()) {
        reportProblem(fromSystemText(conversion.error));
        return false;
    }
    const int count = conversion.levelCount;
    if (!inRange(count)) {
        reportProblem(tr("The profile \"%1\" has %2 levels; Card 2C takes %3 to %4 levels.")
                          .arg(fromSystemText(source), QString::fromStdString(showInteger(count)),
                               QString::fromStdString(showInteger(minProfileLevels)),
                               QString::fromStdString(showInteger(maxProfileLevels))));
        return false;
    }
    if (!converted.error.empty()) {
        reportProblem(fromSystemText(converted.error));
        return false;
    }
    record_.levelCount = count;
    record_.profileTitle = profileTitle_;
    record_.convertedPath = target;
    record_.levels = std::move(converted.levels);
    return true;
}

}  // namespace tarvelin
