// What every form shares: building its controls in form order, its stored
// values, storing them in order with the number messages, confirm and cancel.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/text/text_file.h"
#include "gui/forms/choice_list.h"
#include "gui/forms/deck_lines_preview.h"

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace tarvelin {

enum class FormResult { Confirmed, Cancelled };

enum class ButtonRole {
    Confirm,  // the default button: stores, runs the confirm step, closes Confirmed
    Cancel,   // closes Cancelled
    Plain,    // does what its form connects to it
};

// Texts of fields travel to the deck in the system's multi-byte encoding;
// nothing when the text holds a character that encoding cannot carry.
std::optional<std::string> toDeckText(const QString& text);
QString fromDeckText(const std::string& text);
// File names go to the file system whole (wide on Windows, bytes elsewhere).
std::filesystem::path pathFromText(const QString& text);
QString textFromPath(const std::filesystem::path& path);
// A file's problem for a message, the name taken from the path itself (on
// Windows its wide form: no code page can lose a character of it).
QString fileProblemText(const FileProblem& problem);

class CardForm : public QDialog {
    Q_OBJECT
  public:
    explicit CardForm(const QString& caption, QWidget* parent = nullptr);
    ~CardForm() override;

    // Opens modally over its parent window and those that window stands over
    // (a form with no parent blocks no other window); Esc and the close box
    // cancel.
    FormResult openModal();

    // Copies the stored values into their fields.
    void showStoredValues();
    // Reads every bound list into its code (lists keep no stored value: they
    // are read when the form is confirmed).
    void storeChoices();
    // Shows each bound list's code; false when some list cannot show its code.
    bool showChoices();
    // Reads the fields in store order. At the first text that is not a number
    // (or not within bounds) it reports it once, puts the focus back in that
    // field and stops: that field and the later ones keep their values.
    bool storeFields();

    void accept() override;

    // The lines the form would write if confirmed now, and how Modtran 4 reads
    // them; nothing for a form that writes no lines. Stores nothing and shows
    // no message: a text that cannot be read leaves its stored value in the
    // lines and is told in `unreadable`.
    std::optional<FormLinesReading> readLinesFromControls();
    // Shows or hides the deck lines under the controls (the form grows or
    // shrinks with them).
    void showDeckLines(bool shown);

  protected:
    // Building, in form order, which is also the tab order. A list bound to
    // `code` stores the code of its item there when the form is confirmed.
    template <class Code>
    CodedChoiceList<Code>* addChoice(const QString& label, const ChoiceTable<Code>& table,
                                     Code* code = nullptr) {
        auto* list = new CodedChoiceList<Code>(table, this);
        addRow(label, list);
        if (code) {
            bindChoice(list, code);
        }
        return list;
    }
    template <class Code>
    void bindChoice(CodedChoiceList<Code>* list, Code* code) {
        choiceBindings_.push_back({[list, code] { *code = list->code(); },
                                   [list, code] { return list->showCode(*code); }});
    }
    QLineEdit* addField(const QString& label);
    QPushButton* addButton(const QString& text, ButtonRole role);
    // A button in the row of `field` ("Browse").
    QPushButton* addButtonBeside(QWidget* field, const QString& text);
    QLabel* addNote(const QString& text);
    // A line under everything else, the buttons included.
    void addStatusLine(QWidget* line);
    void beginFrame(const QString& title);
    void endFrame();
    // For controls a form lays out itself: joins the tab order and gets an
    // accessible name.
    void addToFormOrder(QWidget* control, const QString& accessibleName);
    QGridLayout* currentGrid() const { return grid_; }

    // Fields bound to their stored values, in store order.
    void bindField(QLineEdit* field, std::int32_t* value);
    void bindField(QLineEdit* field, float* value);
    void bindFieldWithin(QLineEdit* field, float* value, float minimum, float maximum);
    void bindField(QLineEdit* field, std::string* value);  // in the deck's encoding
    void bindField(QLineEdit* field, std::filesystem::path* value);

    // Stores when `control` loses the keyboard focus within the form, then
    // calls `after` (even when storing stopped at an unreadable number).
    void storeOnFocusOut(QWidget* control, std::function<void()> after = {});

    // The form's own part of confirming (its record's codes). Returning false
    // keeps the form open.
    virtual bool confirmStep() { return true; }

    // The deck lines under the controls, updated on every change of a
    // control; shown as the settings say (deckLinesShown).
    void addDeckLinesPreview();
    // The card fields that controls write: the focused one is marked in the lines.
    void setDeckFields(const std::string& card,
                       std::initializer_list<std::pair<QWidget*, const char*>> fields);
    // Reads every bound field and list into its stored value, without a
    // message; a text that cannot be read leaves its value as it was.
    void readControls(std::vector<UnreadableText>& unreadable);
    // The lines as the controls stand (readControls), for a form that writes lines.
    virtual std::optional<FormDeckLines> deckLinesFromControls(
        std::vector<UnreadableText>& unreadable) {
        (void)unreadable;
        return std::nullopt;
    }

    // "Browse": the chosen file's name as the deck will carry it; a name that
    // the deck's encoding cannot carry is refused with a message.
    std::optional<std::string> chooseDeckFileName();

    // A message about this form's input; the focus returns where it was.
    void reportProblem(const QString& text);

    // The stored values are shown when the form opens, not when a minimised
    // form is shown again: what was typed stays.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void addRow(const QString& label, QWidget* control);

  private:
    using StoredValue = std::variant<std::int32_t*, float*, std::string*, std::filesystem::path*>;
    struct StoredField {
        QLineEdit* field;
        StoredValue value;
        std::optional<std::pair<float, float>> bounds;
    };
    struct ChoiceBinding {
        std::function<void()> store;
        std::function<bool()> show;
    };
    // Why a text cannot be stored: the message confirming shows, and its
    // reason for the deck lines ("is not a number").
    struct TextProblem {
        QString message;
        QString reason;
    };
    // Reads the field into its stored value, or says why it cannot.
    std::optional<TextProblem> readOne(const StoredField& stored);
    bool storeOne(const StoredField& stored);
    void reportUnreadable(QLineEdit* field, const QString& text);
    void followControls();
    void scheduleDeckLines();
    void updateDeckLines();
    std::optional<DeckField> deckFieldOf(const QWidget* control) const;
    void showWarning(const QString& text);

    QVBoxLayout* root_;
    QGridLayout* formGrid_;
    QGridLayout* grid_;
    QHBoxLayout* buttonRow_;
    std::vector<QWidget*> formOrder_;
    std::vector<StoredField> storedFields_;
    std::vector<ChoiceBinding> choiceBindings_;
    std::vector<std::pair<QWidget*, std::function<void()>>> focusOutActions_;
    bool reporting_ = false;
    bool dropNextPress_ = false;
    bool tabOrderSet_ = false;
    bool open_ = false;  // shown, and not hidden by the program since

    DeckLinesPreview* preview_ = nullptr;
    QTimer* previewTimer_ = nullptr;
    std::vector<std::pair<QWidget*, DeckField>> deckFields_;
    QWidget* focusedControl_ = nullptr;  // the control of the form that had the focus last
    QMetaObject::Connection focusWatch_;
    // The lines read last and their reading: a change that leaves the lines
    // as they were (the focus moving) reads nothing.
    std::string readLines_;
    DeckReading linesReading_;
};

// A card's form: its controls bound to the members of its record, so that the
// record is the form's values shown and stored.
template <class Record>
class RecordForm : public CardForm {
  public:
    explicit RecordForm(const QString& caption, QWidget* parent = nullptr)
        : CardForm(caption, parent) {
        addDeckLinesPreview();
    }

    const Record& record() const { return record_; }

  protected:
    // The lines a confirmed form with `record` writes, and the cards they are.
    virtual FormDeckLines deckLines(const Record& record) const = 0;

    std::optional<FormDeckLines> deckLinesFromControls(
        std::vector<UnreadableText>& unreadable) override {
        // The controls are read into the record, then the stored values put back.
        Record controls = record_;
        try {
            readControls(unreadable);
        } catch (...) {
            record_ = std::move(controls);
            throw;
        }
        std::swap(controls, record_);
        return deckLines(controls);
    }

    Record record_;
};

}  // namespace tarvelin
