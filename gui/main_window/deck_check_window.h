// The check of a deck in a window of its own, beside the main window: every
// card Modtran 4 reads with its fields, the problems marked, and the verdict,
// in a fixed-width font, the text selectable. It is not modal, and the card
// forms of a run do not block it. The deck is read in a thread of its own
// (a reading that takes long shows its progress and can be cancelled), and
// read again whenever the file changes, so that a verdict is never left
// standing for a deck that has changed since.
#pragma once

#include <QDialog>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

class QFileSystemWatcher;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace tarvelin {

class DeckCheckWindow : public QDialog {
    Q_OBJECT
  public:
    explicit DeckCheckWindow(std::filesystem::path deck, QWidget* parent = nullptr);
    // Stops a reading under way and waits for its thread.
    ~DeckCheckWindow() override;

    const std::filesystem::path& deck() const { return deck_; }
    // A reading is under way: the listing shown is not yet the deck's.
    bool isReading() const { return reading_ != nullptr; }

    // The listing stops after this many lines (a deck of any size stays usable).
    static constexpr int maxLines = 20000;
    // A reading that takes longer shows its progress and "Cancel".
    static constexpr int progressDelayMs = 500;
    // Changes of the file this close together are read once (a run writes
    // its deck card by card).
    static constexpr int changeSettleMs = 150;

  public slots:
    // Reads the deck again (after a new run, or an edit); a reading under
    // way is given up for the new one.
    void checkAgain();
    // Stops the reading under way: the listing ends where it stopped,
    // without a verdict.
    void cancelReading();

  signals:
    // The listing now shows the reading just ended (whole, cancelled, or
    // the reason the deck could not be read).
    void readingEnded();

  private:
    struct Reading;
    struct Listing;
    // What identifies the file's content well enough to see it changed.
    struct FileStamp {
        bool exists = false;
        std::uintmax_t size = 0;
        std::filesystem::file_time_type written{};
        bool operator==(const FileStamp&) const = default;
    };

    FileStamp stampNow() const;
    void showListing(int generation, const Listing& listing);
    void showProgress();
    void watchDeck();
    void deckChanged();
    void folderChanged();
    void setStatus(const QString& text);

    std::filesystem::path deck_;
    QPlainTextEdit* view_;
    QLabel* status_;
    QProgressBar* progress_;
    QPushButton* cancel_;
    QFileSystemWatcher* watcher_;
    QTimer* settle_;
    QTimer* progressTimer_;
    std::unique_ptr<Reading> reading_;
    int generation_ = 0;
    // The file as it was when the listing shown was read, and whether it
    // has changed since.
    std::optional<FileStamp> shownStamp_;
    bool changedSinceShown_ = false;
};

// Opens a check window for `deck` and returns it; it is not modal and
// deletes itself when closed.
DeckCheckWindow* openDeckCheckWindow(const std::filesystem::path& deck, QWidget* parent = nullptr);

}  // namespace tarvelin
