#include "gui/forms/choice_list.h"

#include <QCompleter>

#include "gui/forms/single_line_edit.h"

namespace tarvelin {

ChoiceList::ChoiceList(const QStringList& items, QWidget* parent) : QComboBox(parent) {
    auto* edit = new SingleLineEdit(this);
    // setLineEdit() builds a completer over the items unless the edit has one
    // (half the cost of building a list); this list completes nothing,
    // so a bare one stands in until setCompleter(nullptr) below deletes it.
    edit->setCompleter(new QCompleter(edit));
    // Connected before QComboBox's own handlers, so these run first...
    auto guardOn = [this] { matchingTypedText_ = true; };
    connect(edit, &QLineEdit::editingFinished, this, guardOn);
    connect(edit, &QLineEdit::returnPressed, this, guardOn);
    setLineEdit(edit);
    // ...and these after them.
    auto guardOff = [this] { matchingTypedText_ = false; };
    connect(edit, &QLineEdit::editingFinished, this, guardOff);
    connect(edit, &QLineEdit::returnPressed, this, guardOff);

    setInsertPolicy(QComboBox::NoInsert);
    setDuplicatesEnabled(true);
    setCompleter(nullptr);
    setMaxVisibleItems(12);
    addItems(items);

    connect(edit, &QLineEdit::textEdited, this, [this] { typed_ = true; });
    connect(this, &QComboBox::activated, this, [this] {
        if (!matchingTypedText_) {
            typed_ = false;
        }
    });
}

int ChoiceList::choiceIndex() const {
    return typed_ ? -1 : currentIndex();
}

void ChoiceList::typeText(const QString& text) {
    setCurrentIndex(-1);
    lineEdit()->setText(text);
    typed_ = true;
}

void ChoiceList::choose(int index) {
    setCurrentIndex(index);
    if (index < 0) {
        lineEdit()->clear();
    }
    typed_ = false;
}

}  // namespace tarvelin
