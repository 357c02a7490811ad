#include "gui/forms/file_chooser.h"

#include <QDir>
#include <QFileDialog>

namespace tarvelin {

namespace {

std::optional<QString> chooseExistingFile(QWidget* parent, const QString& caption,
                                          const QStringList& filters, bool showPatterns,
                                          const QString& folder = QString()) {
    QFileDialog dialog(parent, caption, folder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    if (!showPatterns) {
        dialog.setOption(QFileDialog::HideNameFilterDetails);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

// "*.*" would hide files without an extension outside Windows; "*" matches every file.
#ifdef Q_OS_WIN
const char* const everyFile = "*.*";
#else
const char* const everyFile = "*";
#endif

}  // namespace

std::optional<QString> chooseFileToOpen(QWidget* parent) {
    // The part in the last parentheses is the pattern; the name is shown alone.
    return chooseExistingFile(parent, QString(),
                              {QStringLiteral("TXT Files(*.TXT) (*.txt)"),
                               QStringLiteral("ALL Files(*.*) (%1)").arg(everyFile)},
                              false);
}

std::optional<QString> chooseDeckToOpen(QWidget* parent, const QString& folder) {
    return chooseExistingFile(parent, QStringLiteral("Open deck"),
                              {QStringLiteral("Deck files (*.tp5 tape5)"),
                               QStringLiteral("All files (%1)").arg(everyFile)},
                              true, folder.isEmpty() ? QDir::currentPath() : folder);
}

}  // namespace tarvelin
