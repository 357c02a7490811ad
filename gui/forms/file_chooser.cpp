/*
 * Opens the platform file dialogs behind the forms' choosers: one existing file, a deck, the
 * Modtran program, a folder, several result files, or a file to write. Each returns paths with
 * native separators, and nothing or an empty list when the user cancels. The single-file open
 * choosers share one helper; the results and save choosers build their own dialogs, for multiple
 * selection and for a default extension.
 */
#include "gui/forms/file_chooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace tarvelin {

namespace {

std::optional<QString> chooseExistingFile(QWidget* parent, const QString& caption,
                                          const QStringList& filters, bool showPatterns,
                                          const QString& folder = QString()) {
    // The dialog is modal and lives only for this call.
    QFileDialog dialog(parent, caption, folder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    // Unless showPatterns is set, the filter names appear without their pattern part.
    if (!showPatterns) {
        dialog.setOption(QFileDialog::HideNameFilterDetails);
    }
    // A cancel, or an accept with no file selected, both give nothing; otherwise the first
    // selected file is returned.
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
    // An empty folder means the current working directory.
    return chooseExistingFile(parent, QStringLiteral("Open deck"),
                              {QStringLiteral("Deck files (*.tp5 tape5)"),
                               QStringLiteral("All files (%1)").arg(everyFile)},
                              true, folder.isEmpty() ? QDir::currentPath() : folder);
}

std::optional<QString> chooseProgram(QWidget* parent, const QString& current) {
    // Opens in the folder that holds the current program, or in the working directory when none is
    // set.
    const QString folder = current.isEmpty() ? QDir::currentPath() : QFileInfo(current).path();
#ifdef Q_OS_WIN
    const QStringList filters = {QStringLiteral("Programs (*.exe)"),
                                 QStringLiteral("All files (%1)").arg(everyFile)};
#else
    // Outside Windows only the match-all filter is offered.
    const QStringList filters = {QStringLiteral("All files (%1)").arg(everyFile)};
#endif
    return chooseExistingFile(parent, QStringLiteral("Modtran program"), filters, true, folder);
}

std::optional<QString> chooseFolder(QWidget* parent, const QString& caption,
                                    const QString& current) {
    // getExistingDirectory returns an empty string on cancel, which becomes nothing here.
    const QString chosen = QFileDialog::getExistingDirectory(
        parent, caption, current.isEmpty() ? QDir::currentPath() : current);
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return QDir::toNativeSeparators(chosen);
}

QStringList chooseResultsToOpen(QWidget* parent, const QString& folder) {
    QFileDialog dialog(parent, QStringLiteral("Open results"),
                       folder.isEmpty() ? QDir::currentPath() : folder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFiles lets several existing files be picked at once.
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(
        {QStringLiteral("Modtran results (tape6 tape7 tape7.scn pltout *.tp6 *.tp7 *.7sc *.plt "
                        "*.psc)"),
         QStringLiteral("All files (%1)").arg(everyFile)});
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    QStringList files;
    for (const QString& file : dialog.selectedFiles()) {
        files << QDir::toNativeSeparators(file);
    }
    return files;
}

std::optional<QString> chooseFileToSave(QWidget* parent, const QString& caption,
                                        const QString& filter, const QString& suggested) {
    QFileDialog dialog(parent, caption);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile accepts a name that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filter);
    // The extension of "(*.png)".
    const qsizetype star = filter.lastIndexOf(QStringLiteral("*."));
    if (star >= 0) {
        dialog.setDefaultSuffix(filter.mid(star + 2, filter.indexOf(')', star) - star - 2));
    }
    // A suggested path sets both the opening folder and the file name.
    dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

}  // namespace tarvelin
