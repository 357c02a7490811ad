// What every form shares: building its controls in form order, its stored
// values, storing them in order with the number messages, confirm and cancel.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/text/text_file.h"

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tarvelin {

class ChoiceList;

enum class FormResult { Confirmed, Cancelled };

enum class ButtonRole {
    Confirm,  // the default button: stores, runs the confirm step, closes Confirmed
    Cancel,   // closes Cancelled
    Plain,    // does what its form connects to it
};

// Texts of fields travel to the deck in the system's multi-byte encoding.
std::string toSystemText(const QString& text);
QString fromSystemText(const std::string& text);
// A file's problem for a message, the name taken from the path itself (on
// Windows its wide form: no code page can lose a character of it).
QString fileProblemText(const FileProblem& problem);

class CardForm : public QDialog {
    Q_OBJECT
  public:
    explicit CardForm(const QString& caption, QWidget* parent = nullptr);

    // Opens modally over its parent window and those that window stands over
    // (a form with no parent blocks no other window); Esc and the close box
    // cancel.
    FormResult openModal();

    // Copies the stored values into their fields.
    void showStoredValues();
    // Reads the fields in store order. At the first text that is not a number
    // (or not within bounds) it reports it once, puts the focus back in that
    // field and stops: that field and the later ones keep their values.
    bool storeFields();

    void accept() override;

  protected:
    // Building, in form order, which is also the tab order.
    ChoiceList* addChoice(const QString& label, const QStringList& items, int initialIndex = 0);
    QLineEdit* addField(const QString& label);
    QPushButton* addButton(const QString& text, ButtonRole role);
    // A button in the row of `field` ("Browse").
    QPushButton* addButtonBeside(QWidget* field, const QString& text);
    QLabel* addNote(const QString& text);
    void beginFrame(const QString& title);
    void endFrame();
    // For controls a form lays out itself: joins the tab order and gets an
    // accessible name.
    void addToFormOrder(QWidget* control, const QString& accessibleName);
    QGridLayout* currentGrid() const { return grid_; }

    // Stored values, in store order.
    void storeInteger(QLineEdit* field, std::int32_t* value);
    void storeReal(QLineEdit* field, float* value);
    void storeRealWithin(QLineEdit* field, float* value, float minimum, float maximum);
    void storeText(QLineEdit* field, std::string* value);

    // Stores when `control` loses the keyboard focus within the form, then
    // calls `after` (even when storing stopped at an unreadable number).
    void storeOnFocusOut(QWidget* control, std::function<void()> after = {});

    // The form's own part of confirming (its record's codes). Returning false
    // keeps the form open.
    virtual bool confirmStep() { return true; }

    // A message about this form's input; the focus returns where it was.
    void reportProblem(const QString& text);

    // The stored values are shown when the form opens, not when a minimised
    // form is shown again: what was typed stays.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    enum class Kind { Integer, Real, Text };
    struct StoredField {
        QLineEdit* field;
        Kind kind;
        void* value;
        bool bounded = false;
        float minimum = 0.0F;
        float maximum = 0.0F;
    };
    void addRow(const QString& label, QWidget* control);
    bool storeOne(const StoredField& stored);
    void reportUnreadable(QLineEdit* field, const QString& text);
    void showWarning(const QString& text);

    QVBoxLayout* root_;
    QGridLayout* formGrid_;
    QGridLayout* grid_;
    QHBoxLayout* buttonRow_;
    std::vector<QWidget*> formOrder_;
    std::vector<StoredField> storedFields_;
    std::vector<std::pair<QWidget*, std::function<void()>>> focusOutActions_;
    bool reporting_ = false;
    bool dropNextPress_ = false;
    bool tabOrderSet_ = false;
    bool open_ = false;  // shown, and not hidden by the program since
};

}  // namespace tarvelin
