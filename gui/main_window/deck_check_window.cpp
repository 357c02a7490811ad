#include "gui/main_window/deck_check_window.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemWatcher>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/reading/deck_reader.h"
#include "core/reading/deck_report.h"
#include "core/reading/shown_text.h"
#include "core/text/text_file.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

QTextEdit::ExtraSelection markOf(QPlainTextEdit* view, int line, Severity severity) {
    QTextEdit::ExtraSelection mark;
    mark.cursor = QTextCursor(view->document()->findBlockByNumber(line));
    mark.format.setBackground(severity == Severity::error ? QColor(255, 214, 214)
                                                          : QColor(255, 243, 196));
    mark.format.setProperty(QTextFormat::FullWidthSelection, true);
    return mark;
}

// A path as the file system watcher names it.
QString watchedName(const fs::path& path) {
#ifdef Q_OS_WIN
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(path.native().c_str());
#endif
}

}  // namespace

// One reading, in a thread of its own. The thread touches no Qt object: it
// sees only this and the listing it builds, and hands that listing to the
// window by a queued call. Given up, it stops at its next block.
struct DeckCheckWindow::Reading {
    std::atomic<bool> cancelled{false};
    std::atomic<std::uintmax_t> bytesRead{0};
    std::atomic<std::uintmax_t> fileSize{0};
    FileStamp stamp;      // the file as the reading began
    QElapsedTimer clock;  // the window's thread only
    std::thread thread;

    ~Reading() {
        cancelled = true;
        if (thread.joinable()) {
            thread.join();
        }
    }
};

// The listing's lines, with the severity of those that are problems.
struct DeckCheckWindow::Listing : DeckReadSink {
    explicit Listing(std::string fileName) : file(std::move(fileName)) {}

    void card(const CardRead& card) override { add(cardLine(file, card), std::nullopt); }
    void problem(const Problem& problem) override {
        add(problemLine(file, problem), problem.severity);
    }
    // Beyond maxLines only what is `kept` (the verdict) is added.
    void add(std::string line, std::optional<Severity> severity, bool kept = false) {
        constexpr auto longest = static_cast<std::size_t>(maxLines);
        if (lines.size() == longest) {
            lines.emplace_back(
                "... the listing stops here; \"tarvelin-check --list\" shows all of it");
        }
        if (lines.size() > longest && !kept) {
            return;
        }
        if (severity) {
            marks.emplace_back(static_cast<int>(lines.size()), *severity);
        }
        lines.push_back(std::move(line));
    }

    void read(const fs::path& deck, const DeckReadProgress& progress) {
        add("Deck: " + printableText(utf8Path(deck)), std::nullopt);
        try {
            const DeckFileResult result = readDeckFile(deck, *this, progress);
            if (result.stopped) {
                cancelled = true;
                add("... the reading was cancelled here: no verdict", std::nullopt, true);
            } else if (!result.problem) {
                add(verdictLine(file, result.verdict), std::nullopt, true);
            } else {
                add(printableText(result.problem->text()), Severity::error, true);
            }
        } catch (const std::exception& error) {
            add("Cannot check the deck: " + printableText(error.what()), Severity::error, true);
        }
    }

    std::string file;
    std::vector<std::string> lines;
    std::vector<std::pair<int, Severity>> marks;
    bool cancelled = false;
};

DeckCheckWindow::DeckCheckWindow(std::filesystem::path deck, QWidget* parent)
    : QDialog(parent),
      deck_(std::move(deck)),
      view_(new QPlainTextEdit(this)),
      status_(new QLabel(this)),
      progress_(new QProgressBar(this)),
      cancel_(new QPushButton(QStringLiteral("Cancel"), this)),
      watcher_(new QFileSystemWatcher(this)),
      settle_(new QTimer(this)),
      progressTimer_(new QTimer(this)) {
    // Checking again reads the same file, whatever the working folder is by then.
    std::error_code ignored;
    if (auto absolute = std::filesystem::absolute(deck_, ignored); !ignored) {
        deck_ = std::move(absolute);
    }
    setWindowTitle(QStringLiteral("Check tape5"));
    setModal(false);
    setSizeGripEnabled(true);

    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    view_->setFont(font);
    view_->setReadOnly(true);
    view_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view_->setLineWrapMode(QPlainTextEdit::NoWrap);
    view_->setAccessibleName(QStringLiteral("Deck check"));

    status_->setAccessibleName(QStringLiteral("Check status"));
    status_->setWordWrap(true);
    status_->hide();
    progress_->setAccessibleName(QStringLiteral("Reading progress"));
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    progress_->hide();

    auto* again = new QPushButton(QStringLiteral("Check again"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    for (QPushButton* button : {again, close, cancel_}) {
        button->setAccessibleName(button->text());
        button->setAutoDefault(false);
    }
    cancel_->hide();
    connect(again, &QPushButton::clicked, this, &DeckCheckWindow::checkAgain);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(cancel_, &QPushButton::clicked, this, &DeckCheckWindow::cancelReading);

    settle_->setSingleShot(true);
    settle_->setInterval(changeSettleMs);
    connect(settle_, &QTimer::timeout, this, &DeckCheckWindow::checkAgain);
    progressTimer_->setInterval(100);
    connect(progressTimer_, &QTimer::timeout, this, &DeckCheckWindow::showProgress);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &DeckCheckWindow::deckChanged);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &DeckCheckWindow::folderChanged);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(progress_, 1);
    buttons->addWidget(cancel_);
    buttons->addStretch();
    buttons->addWidget(again);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_);
    layout->addWidget(status_);
    layout->addLayout(buttons);
    resize(900, 500);

    checkAgain();
}

DeckCheckWindow::~DeckCheckWindow() {
    reading_.reset();  // its thread ends before the window it reports to
}

DeckCheckWindow::FileStamp DeckCheckWindow::stampNow() const {
    FileStamp stamp;
    std::error_code error;
    const fs::file_status status = fs::status(deck_, error);
    stamp.exists = !error && fs::exists(status);
    if (stamp.exists && fs::is_regular_file(status)) {
        stamp.size = fs::file_size(deck_, error);
        stamp.written = fs::last_write_time(deck_, error);
    }
    return stamp;
}

void DeckCheckWindow::checkAgain() {
    settle_->stop();
    reading_.reset();
    watchDeck();
    if (!changedSinceShown_) {
        setStatus({});  // what it said is about the listing being replaced
    }

    auto reading = std::make_unique<Reading>();
    reading->stamp = stampNow();
    reading->clock.start();
    Reading* const inThread = reading.get();
    const int generation = ++generation_;
    auto work = [this, inThread, generation, deck = deck_] {
        auto listing = std::make_shared<Listing>(utf8Path(deck.filename()));
        listing->read(deck, [inThread](std::uintmax_t bytesRead, std::uintmax_t fileSize) {
            inThread->bytesRead = bytesRead;
            inThread->fileSize = fileSize;
            return !inThread->cancelled;
        });
        QMetaObject::invokeMethod(
            this, [this, generation, listing] { showListing(generation, *listing); },
            Qt::QueuedConnection);
    };
    reading_ = std::move(reading);
    try {
        reading_->thread = std::thread(work);
    } catch (const std::system_error&) {
        work();  // no thread to be had: read here, and show it all the same
    }
    progressTimer_->start();
}

void DeckCheckWindow::cancelReading() {
    if (reading_) {
        reading_->cancelled = true;
    }
}

void DeckCheckWindow::showProgress() {
    if (!reading_ || reading_->clock.elapsed() < progressDelayMs) {
        return;
    }
    const std::uintmax_t size = reading_->fileSize;
    const std::uintmax_t read = std::min(reading_->bytesRead.load(), size);
    progress_->setValue(size == 0 ? 0 : static_cast<int>(read * 1000 / size));
    progress_->show();
    cancel_->show();
    if (status_->isHidden()) {
        setStatus(QStringLiteral("Reading the deck..."));
    }
}

void DeckCheckWindow::showListing(int generation, const Listing& listing) {
    if (generation != generation_ || !reading_) {
        return;  // a reading given up for a later one
    }
    const FileStamp stamp = reading_->stamp;
    reading_.reset();
    progressTimer_->stop();
    progress_->hide();
    cancel_->hide();

    QStringList lines;
    lines.reserve(static_cast<qsizetype>(listing.lines.size()));
    for (const std::string& line : listing.lines) {
        lines.append(QString::fromStdString(line));
    }
    view_->setPlainText(lines.join(QLatin1Char('\n')));
    QList<QTextEdit::ExtraSelection> marks;
    for (const auto& [line, severity] : listing.marks) {
        marks.append(markOf(view_, line, severity));
    }
    view_->setExtraSelections(marks);
    shownStamp_ = stamp;
    changedSinceShown_ = false;
    setStatus(listing.cancelled ? QStringLiteral("The reading was cancelled: the listing ends "
                                                 "where it stopped, without a verdict.")
                                : QString());
    if (stampNow() != stamp) {
        deckChanged();  // written to while it was read
    }
    emit readingEnded();
}

void DeckCheckWindow::watchDeck() {
    // The folder tells of a deck created, removed or replaced by another
    // file; the deck itself of every write.
    const QString folder = watchedName(deck_.parent_path());
    std::error_code error;
    if (!watcher_->directories().contains(folder) && fs::is_directory(deck_.parent_path(), error)) {
        watcher_->addPath(folder);
    }
    const QString file = watchedName(deck_);
    const fs::file_status status = fs::status(deck_, error);
    if (!watcher_->files().contains(file) && fs::exists(status) && !fs::is_directory(status)) {
        watcher_->addPath(file);
    }
}

void DeckCheckWindow::deckChanged() {
    changedSinceShown_ = true;
    setStatus(
        QStringLiteral("The deck has changed since this listing was read; reading it "
                       "again..."));
    // Not put off again by each further change: a deck written on and on is
    // still read every so often.
    if (!settle_->isActive()) {
        settle_->start();
    }
}

void DeckCheckWindow::folderChanged() {
    // Other files of the folder change too; only a change of the deck counts.
    const std::optional<FileStamp> latest =
        reading_ ? std::optional<FileStamp>(reading_->stamp) : shownStamp_;
    if (!latest || stampNow() != *latest) {
        deckChanged();
    }
}

void DeckCheckWindow::setStatus(const QString& text) {
    status_->setText(text);
    status_->setVisible(!text.isEmpty());
}

DeckCheckWindow* openDeckCheckWindow(const std::filesystem::path& deck, QWidget* parent) {
    auto* window = new DeckCheckWindow(deck, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

}  // namespace tarvelin
