#include "gui/forms/file_chooser.h"

#include <QDir>
#include <QFileDialog>

namespace tarvelin {

std::optional<QString> chooseFileToOpen(QWidget* parent) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The part in the last parentheses is the pattern; the name is shown alone.
#ifdef Q_OS_WIN
    const QString allFiles = QStringLiteral("ALL Files(*.*) (*.*)");
#else
    // "*.*" would hide files without an extension here; "*" matches every file.
    const QString allFiles = QStringLiteral("ALL Files(*.*) (*)");
#endif
    dialog.setNameFilters({QStringLiteral("TXT Files(*.TXT) (*.txt)"), allFiles});
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

}  // namespace tarvelin
