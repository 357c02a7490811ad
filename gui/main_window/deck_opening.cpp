#include "gui/main_window/deck_opening.h"

#include <QDialogButtonBox>
#include <QEventLoop>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>

#include "core/reading/shown_text.h"
#include "gui/forms/card_form.h"

namespace tarvelin {

DeckNotesDialog::DeckNotesDialog(const std::filesystem::path& deck,
                                 const std::vector<DeckNote>& notes, QWidget* parent)
    : QDialog(parent), list_(new QTreeWidget(this)) {
    setWindowTitle(QStringLiteral("Open deck"));
    setSizeGripEnabled(true);
    auto* intro = new QLabel(
        tr("The deck \"%1\" opens as Modtran 4 reads it. The forms cannot show the following "
           "as the deck has it, and a run writes it back as said:")
            .arg(textFromPath(deck)),
        this);
    intro->setWordWrap(true);

    const QStringList columns = {tr("Line"), tr("Card"), tr("Field"), tr("Value"), tr("Why")};
    list_->setColumnCount(static_cast<int>(columns.size()));
    list_->setHeaderLabels(columns);
    list_->setRootIsDecorated(false);
    list_->setWordWrap(true);
    list_->setAccessibleName(tr("What the forms cannot show"));
    for (const DeckNote& note : notes) {
        auto* item = new QTreeWidgetItem(list_);
        item->setText(0, note.line > 0 ? QString::number(note.line) : QString());
        item->setText(1, QString::fromStdString(note.card));
        item->setText(2, QString::fromStdString(note.field));
        item->setText(3, QString::fromStdString(note.value));
        item->setText(4, QString::fromStdString(note.why));
        item->setToolTip(4, item->text(4));
    }
    for (int column = 0; column < 4; ++column) {
        list_->resizeColumnToContents(column);
    }

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* open = buttons->addButton(tr("Open"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    open->setDefault(true);
    open->setAccessibleName(open->text());
    cancel->setAccessibleName(cancel->text());
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(list_);
    layout->addWidget(buttons);
    resize(960, 420);
    open->setFocus();
}

void noteTextsTheFormsChange(OpenedDeck& deck) {
    for (const DeckText& text : deck.texts) {
        if (toDeckText(fromDeckText(text.text)) == text.text) {
            continue;
        }
        DeckNote note;
        note.line = text.line;
        note.card = text.card;
        note.field = text.field;
        note.value = quotedText(text.text);
        note.why =
            "holds bytes that are no character in the system's encoding: the form shows "
            "others, and writes back what it shows";
        deck.notes.push_back(std::move(note));
    }
    std::stable_sort(
        deck.notes.begin(), deck.notes.end(), [](const DeckNote& a, const DeckNote& b) {
            return static_cast<unsigned>(a.line - 1) < static_cast<unsigned>(b.line - 1);
        });
}

namespace {

constexpr int progressSteps = 1000;
constexpr int progressPollMs = 20;

// What the window and the reading's thread share. The thread touches no Qt
// object; the window waits for it to end, which a cancel makes quick.
struct BackgroundOpening {
    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{false};
    std::atomic<std::uintmax_t> done{0};
    std::atomic<std::uintmax_t> total{0};
    DeckFileOpening result;  // written by the thread before `finished`
    std::string failure;     // an unexpected error
};

// Reads the deck off the window's thread; until the progress shows (after
// half a second) the window takes no input, then the progress dialog blocks
// it. False when cancelled.
bool readInBackground(QWidget& window, const std::filesystem::path& deck,
                      BackgroundOpening& opening) {
    QEventLoop loop;
    auto work = [&opening, &loop, deck] {
        try {
            opening.result =
                openDeckFile(deck, [&opening](std::uintmax_t done, std::uintmax_t total) {
                    opening.done = done;
                    opening.total = total;
                    return !opening.cancelled;
                });
        } catch (const std::exception& error) {
            opening.failure = error.what();
        }
        opening.finished = true;
        // Wakes the window at once; a wait that has not begun yet sees `finished`.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    };
    std::thread thread;
    try {
        thread = std::thread(work);
    } catch (const std::system_error&) {
        work();  // no thread to be had: the window waits
    }

    QProgressDialog progress(QObject::tr("Reading \"%1\"...").arg(textFromPath(deck)), QString(), 0,
                             progressSteps, &window);
    progress.setWindowTitle(QStringLiteral("Open deck"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    auto* cancel = new QPushButton(QProgressDialog::tr("Cancel"));
    cancel->setAccessibleName(cancel->text());
    progress.setCancelButton(cancel);
    // A bar of its own keeps its own range (0 to 100): the dialog's is not passed on.
    auto* bar = new QProgressBar;
    bar->setRange(0, progressSteps);
    progress.setBar(bar);
    progress.setMinimumDuration(deckOpeningProgressDelayMs);
    // It stays until the reading has ended: its own cancel() would hide it
    // at once and leave the window open to input meanwhile.
    QObject::disconnect(&progress, &QProgressDialog::canceled, &progress, nullptr);
    QObject::connect(&progress, &QProgressDialog::canceled, &loop,
                     [&opening] { opening.cancelled = true; });
    QTimer poll;
    poll.setInterval(progressPollMs);
    bool inputExcluded = true;
    // The bar itself is set: the dialog's setValue would process events
    // inside this timer once it shows.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (opening.finished) {
            loop.quit();
            return;
        }
        const std::uintmax_t total = opening.total;
        if (total > 0) {
            const std::uintmax_t done = std::min<std::uintmax_t>(opening.done, total);
            bar->setValue(static_cast<int>(done * progressSteps / total));
        }
        if (inputExcluded && progress.isVisible()) {
            loop.quit();  // on with the progress dialog's own input
        }
    });
    progress.setValue(0);  // the dialog shows itself after its minimum duration
    poll.start();
    if (!opening.finished) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    inputExcluded = false;
    if (!opening.finished) {
        loop.exec();
    }
    poll.stop();
    if (thread.joinable()) {
        thread.join();
    }
    return !opening.cancelled && !opening.result.stopped;
}

}  // namespace

std::optional<OpenedDeck> openDeckForForms(QWidget& window, const std::filesystem::path& deck) {
    BackgroundOpening opening;
    if (!readInBackground(window, deck, opening)) {
        return std::nullopt;
    }
    const QString nothingChanged = QObject::tr("Nothing was changed.");
    if (!opening.failure.empty()) {
        QMessageBox::warning(
            &window, QStringLiteral("Open deck"),
            QObject::tr("Cannot open the deck \"%1\": %2")
                    .arg(textFromPath(deck), QString::fromStdString(opening.failure)) +
                '\n' + nothingChanged);
        return std::nullopt;
    }
    if (opening.result.problem) {
        QMessageBox::warning(&window, QStringLiteral("Open deck"),
                             fileProblemText(*opening.result.problem) + '\n' + nothingChanged);
        return std::nullopt;
    }
    OpenedDeck opened = std::move(*opening.result.deck);
    noteTextsTheFormsChange(opened);
    if (!opened.notes.empty()) {
        DeckNotesDialog notes(deck, opened.notes, &window);
        notes.setWindowModality(Qt::WindowModal);
        if (notes.exec() != QDialog::Accepted) {
            return std::nullopt;
        }
    }
    return opened;
}

}  // namespace tarvelin
