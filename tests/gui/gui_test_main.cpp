// UI tests run inside one QApplication (offscreen platform under CTest).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include "gui/forms/guarded_application.h"
#include "tests/gui/test_settings.h"

int main(int argc, char** argv) {
#ifndef Q_OS_WIN
    // No display is needed, also when CTest lists the tests. Windows always
    // has its desktop, and the tests there use its real windows.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
#endif
#ifdef Q_OS_WIN
    // Qt's own file dialog, which the tests fill in like a user; Windows's
    // native one cannot be driven from here.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
#endif
    tarvelin::GuardedApplication app(argc, argv);
    tarvelin::test::keepSettingsApart();
    ::testing::InitGoogleTest(&argc, argv);

    // A modal window nobody answers would hang the test: after a while it is
    // reported and cancelled.
    QPointer<QWidget> watched;
    QElapsedTimer openFor;
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != watched) {
            watched = modal;
            openFor.restart();
            return;
        }
        if (modal && openFor.elapsed() > 10000) {
            ADD_FAILURE() << "modal window left open: " << modal->windowTitle().toStdString();
            if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                dialog->reject();
            } else {
                modal->close();
            }
        }
    });
    watchdog.start(200);
    return RUN_ALL_TESTS();
}
