// Steps for the file chooser that "Browse" opens (a QFileDialog in tests).
#pragma once

#include <gtest/gtest.h>

#include <QFileDialog>

#include "ui_driver.h"

namespace tarvelin::test {

// Chooses `path` and confirms the chooser.
inline ModalScript::Step chooseFile(const QString& path) {
    return [path](QWidget* window) {
        auto* chooser = qobject_cast<QFileDialog*>(window);
        ASSERT_NE(chooser, nullptr) << captionOf(window).toStdString();
        // The chooser fills in its file name field only while that field
        // does not have the focus.
        chooser->setFocus();
        chooser->selectFile(path);
        static_cast<QDialog*>(chooser)->accept();  // QFileDialog hides accept()
        if (chooser->isVisible()) {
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
