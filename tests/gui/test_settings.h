// The program's settings kept in a folder of the tests' own: a test that
// hides the deck lines never changes what the user's Tarvelin remembers.
#pragma once

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace tarvelin::test {

inline void keepSettingsApart() {
    static QTemporaryDir folder;
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
}

}  // namespace tarvelin::test
