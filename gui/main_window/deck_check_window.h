// The check of a deck in a window of its own, beside the main window (not
// modal): every card Modtran 4 reads with its fields, the problems marked,
// and the verdict, in a fixed-width font, the text selectable.
#pragma once

#include <QDialog>
#include <filesystem>

class QPlainTextEdit;

namespace tarvelin {

class DeckCheckWindow : public QDialog {
    Q_OBJECT
  public:
    explicit DeckCheckWindow(std::filesystem::path deck, QWidget* parent = nullptr);

    const std::filesystem::path& deck() const { return deck_; }

    // The listing stops after this many lines (a deck of any size stays usable).
    static constexpr int maxLines = 20000;

  public slots:
    // Reads the deck again (after a new run, or an edit).
    void checkAgain();

  private:
    std::filesystem::path deck_;
    QPlainTextEdit* view_;
};

// Opens a check window for `deck` and returns it; it is not modal and
// deletes itself when closed.
DeckCheckWindow* openDeckCheckWindow(const std::filesystem::path& deck, QWidget* parent = nullptr);

}  // namespace tarvelin
