// The program's own settings file (an INI file on every platform, so that
// tests can put it in a folder of their own).
#pragma once

#include <QCoreApplication>
#include <QSettings>

namespace tarvelin {

inline QSettings programSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope,
                     QCoreApplication::organizationName(), QCoreApplication::applicationName());
}

}  // namespace tarvelin
