// Steps for the file chooser that "Browse" opens (a QFileDialog in tests).
#pragma once

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>

#include "tests/gui/ui_driver.h"

namespace tarvelin::test {

// Types `path` into the chooser's file name field and presses Enter, as a
// user does.
inline ModalScript::Step chooseFile(const QString& path) {
    return [path](QWidget* window) {
        auto* chooser = qobject_cast<QFileDialog*>(window);
        ASSERT_NE(chooser, nullptr) << captionOf(window).toStdString();
        auto* name = chooser->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        typeInto(name, path);
        pressKey(chooser, Qt::Key_Return);
        if (chooser->isVisible()) {  // never leave the test waiting on it
            ADD_FAILURE() << "the chooser did not take " << path.toStdString();
            chooser->reject();
        }
    };
}

inline ModalScript::Step cancelChooser() {
    return [](QWidget* window) {
        auto* chooser = qobject_cast<QFileDialog*>(window);
        ASSERT_NE(chooser, nullptr) << captionOf(window).toStdString();
        chooser->reject();
    };
}

}  // namespace tarvelin::test
