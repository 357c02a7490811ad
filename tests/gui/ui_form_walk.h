// Using a form as a keyboard user: its tab order with what each control
// shows, choosing list items with the arrow keys, confirming with Enter.
#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <functional>

#include "gui/forms/card_form.h"
#include "tests/gui/ui_driver.h"

namespace tarvelin::test {

// The control a focus widget belongs to (a list's text part is its list).
inline QWidget* controlOf(QWidget* focus) {
    if (focus && !qobject_cast<QComboBox*>(focus) && qobject_cast<QComboBox*>(focus->parent())) {
        return focus->parentWidget();
    }
    return focus;
}

// "Label:=shown text [frame]" for fields and lists, the text for buttons.
inline QString describe(QWidget* control) {
    QString text = control->accessibleName();
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        text += "=" + edit->text();
    } else if (auto* list = qobject_cast<QComboBox*>(control)) {
        text += "=" + list->currentText();
    }
    if (auto* frame = qobject_cast<QGroupBox*>(control->parentWidget())) {
        text += " [" + frame->title() + "]";
    }
    return text;
}

// Every control reached by Tab from `first` until the focus comes back to it.
inline QStringList tabOrderFrom(QWidget* window, QWidget* first) {
    QApplication::setActiveWindow(window);
    first->setFocus(Qt::TabFocusReason);
    QStringList seen;
    for (int i = 0; i < 30; ++i) {
        QWidget* current = controlOf(window->focusWidget());
        if (!current || (i > 0 && current == first)) {
            break;
        }
        seen << describe(current);
        pressKey(window, Qt::Key_Tab);
    }
    return seen;
}

// Moves the list's selection with the arrow keys until `index` is selected.
inline void chooseWithKeys(QWidget* window, QComboBox* list, int index) {
    tabTo(window, list);
    for (int i = 0; i < 20 && list->currentIndex() != index; ++i) {
        pressKey(window, list->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    }
}

// Opens the form modally, lets `input` act on it and presses Enter; succeeds
// when the form closed Confirmed and no other window opened.
inline ::testing::AssertionResult confirmedAfter(CardForm& form,
                                                 const std::function<void(QWidget*)>& input) {
    ModalScript script;
    script.then([&input](QWidget* window) {
        input(window);
        pressKey(window, Qt::Key_Return);
    });
    if (form.openModal() != FormResult::Confirmed) {
        return ::testing::AssertionFailure() << "the form was not confirmed";
    }
    if (!script.finished()) {
        return ::testing::AssertionFailure() << "unexpected windows opened";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace tarvelin::test
