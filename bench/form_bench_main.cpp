// Opening the card forms, each beside the same dialog built with bare Qt.
// Runs on the platform Qt is given (QT_QPA_PLATFORM, e.g. offscreen or xcb).
#include <QApplication>

#include "bench/comparison.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    return tarvelin::bench::runComparisons(argc, argv, {tarvelin::bench::registerFormComparisons});
}
