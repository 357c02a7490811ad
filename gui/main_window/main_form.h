// The main window: the Card 1 form, from which "NEXT" starts a deck run.
#pragma once

#include <QPointer>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/cards/card1_record.h"
#include "core/deck/deck_run.h"
#include "core/deck/opened_deck.h"
#include "gui/forms/card_form.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarvelin {

class ChoiceList;
class WindowMenu;
class DeckCheckWindow;
class ModtranRunWindow;

// Makes what asks for the cards of a run: the card forms for a user, or a
// script in tests.
using PrompterFactory = std::function<std::unique_ptr<CardPrompter>(QWidget* owner)>;

class MainForm : public RecordForm<Card1Record> {
    Q_OBJECT
  public:
    // The deck is written as "tape5" in `deckFolder`; with none, in the
    // current folder of each run.
    explicit MainForm(PrompterFactory prompterFactory, const std::filesystem::path& deckFolder = {},
                      QWidget* parent = nullptr);
    // Closes the check window with it.
    ~MainForm() override;

    // Where "NEXT" writes the deck.
    const std::filesystem::path& deckPath() const { return deckPath_; }

    // At the end of each run: "确定" is usable only after a run that
    // completed, and a failed run takes it back.
    void setOkEnabled(bool enabled);
    // What asks for the cards of the run starting now: after a deck was
    // opened, the card forms with the deck's records (once; the run after
    // that has the forms open as usual again).
    std::unique_ptr<CardPrompter> makePrompter();

    // "Open deck..." (window menu, Ctrl+O): the platform's chooser, then
    // openDeckFile.
    void openDeck();
    // Reads the deck and, once the user has seen what the forms cannot show
    // of it, shows its Card 1 here and hands its records to the next run.
    // False when nothing changed.
    bool openDeckFile(const std::filesystem::path& deck);
    // Shows a deck already opened (what openDeckFile does after reading).
    void showOpenedDeck(const std::filesystem::path& deck, OpenedDeck opened);
    // The deck whose records the next run hands to the forms; empty when none.
    const std::filesystem::path& openedDeckPath() const { return openedPath_; }
    bool hasOpenedDeck() const { return openedDeck_ != nullptr; }

    // The About box, an item of the window's menu (window_menu.h).
    void openAbout();
    // The check of the deck the way Modtran 4 reads it, in a window beside
    // this one (from the same menu). It is no child of this window, so that
    // the card forms, modal over this window, leave it usable.
    void openDeckCheck();
    DeckCheckWindow* deckCheckWindow() const;

    // At the end of a run, what Modtran 4 does with the whole deck, in one
    // line with a link to the check window and "Run Modtran"; hidden while a
    // run writes.
    void showRunVerdict();
    void hideRunVerdict();

    // "Modtran settings..." (window menu): where Modtran is. True when the
    // settings were confirmed.
    bool openModtranSettings();
    // "Run Modtran" (beside the verdict, window menu, Ctrl+M): runs the deck
    // in a window of its own, once Modtran is set; the window, or nothing
    // when the run could not be asked for (no deck, no Modtran set).
    ModtranRunWindow* runModtran();
    // What a successful run's tape7 is opened with: a Results window on it
    // and its tape6, unless another is set (tests).
    void setResultsOpener(std::function<void(const std::filesystem::path&)> opener) {
        resultsOpener_ = std::move(opener);
    }

  protected:
    FormDeckLines deckLines(const Card1Record& record) const override;

    void showEvent(QShowEvent* event) override;
#ifdef Q_OS_WIN
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
#endif

  private:
    void buildAlbedoFrame();
    void chooseSurface(int code);

    ChoiceList* brdfOrLamber_ = nullptr;
    QLineEdit* albedoValueField_ = nullptr;
    QButtonGroup* surfaceButtons_ = nullptr;
    QPushButton* ok_;
    QWidget* runVerdictLine_;
    QLabel* runVerdict_;
    std::filesystem::path deckPath_;
    QPointer<DeckCheckWindow> deckCheck_;
    PrompterFactory prompterFactory_;
    std::shared_ptr<const OpenedDeck> openedDeck_;
    std::filesystem::path openedPath_;
    WindowMenu* windowMenu_ = nullptr;
    std::function<void(const std::filesystem::path&)> resultsOpener_;
#ifdef Q_OS_WIN
    bool windowMenuExtended_ = false;
#endif
};

}  // namespace tarvelin
