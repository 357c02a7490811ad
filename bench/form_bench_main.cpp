// Opening the card forms, each beside the same dialog built with bare Qt,
// and redrawing the Results window's plot beside a bare polyline.
// Runs on the platform Qt is given (QT_QPA_PLATFORM, e.g. offscreen or xcb).
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include "bench/comparison.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Settings of its own: the forms open with their deck lines shown,
    // whatever the user chose.
    const QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    return tarvelin::bench::runComparisons(
        argc, argv,
        {tarvelin::bench::registerFormComparisons, tarvelin::bench::registerPlotComparisons});
}
