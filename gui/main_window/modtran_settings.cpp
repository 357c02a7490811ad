/*
 * Keeps the Modtran program path and DATA folder as text under two keys of the program's settings.
 * It offers a dialog that fills one field for each from those settings, lets each be typed or
 * browsed for, and saves them only after modtranSetupProblem finds nothing wrong. Paths pass
 * through textFromPath when saved and pathFromText when read back, so what the dialog saves is
 * what savedModtranSetup returns.
 */
#include "gui/main_window/modtran_settings.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "gui/forms/card_form.h"
#include "gui/forms/file_chooser.h"
#include "gui/forms/program_settings.h"
#include "gui/resources/resources.h"

namespace tarvelin {
namespace {

// Shared by saving and reading; a changed key would no longer find settings saved under the old
// one.
const QString programKey = QStringLiteral("modtran/program");
const QString dataKey = QStringLiteral("modtran/data");

}  // namespace

ModtranSetup savedModtranSetup() {
    const QSettings settings = programSettings();
    // A key never set reads as an empty string, giving the empty paths the header promises.
    return {pathFromText(settings.value(programKey).toString()),
            pathFromText(settings.value(dataKey).toString())};
}

void saveModtranSetup(const ModtranSetup& setup) {
    QSettings settings = programSettings();
    settings.setValue(programKey, textFromPath(setup.executable));
    settings.setValue(dataKey, textFromPath(setup.data));
}

ModtranSettingsDialog::ModtranSettingsDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(resources::modtranSettingsCaption());
    setWindowIcon(resources::programIcon());
    const ModtranSetup saved = savedModtranSetup();
    auto* grid = new QGridLayout(this);
    // Builds one row of caption, field and Browse button on the given row and returns the field.
    // The folder flag picks the folder chooser over the program chooser.
    const auto addRow = [&](int row, const QString& label, const QString& browseName,
                            const std::filesystem::path& value, bool folder) {
        auto* caption = new QLabel(label, this);
        auto* field = new QLineEdit(textFromPath(value), this);
        field->setAccessibleName(label);
        field->setMinimumWidth(360);
        caption->setBuddy(field);
        auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
        browse->setAccessibleName(browseName);
        // Not an auto-default button, so Enter in a field goes to OK instead of browsing.
        browse->setAutoDefault(false);
        connect(browse, &QPushButton::clicked, this, [this, field, folder, label] {
            const auto chosen = folder ? chooseFolder(this, label, field->text())
                                       : chooseProgram(this, field->text());
            // A cancelled chooser returns nothing and leaves the field as it was.
            if (chosen) {
                field->setText(*chosen);
            }
        });
        grid->addWidget(caption, row, 0);
        grid->addWidget(field, row, 1);
        grid->addWidget(browse, row, 2);
        return field;
    };
    program_ = addRow(0, QStringLiteral("Modtran program:"),
                      QStringLiteral("Browse for the Modtran program"), saved.executable, false);
    data_ = addRow(1, QStringLiteral("DATA folder:"), QStringLiteral("Browse for the DATA folder"),
                   saved.data, true);
    auto* note = new QLabel(
        QStringLiteral("Each run gets a folder of its own beside its deck (runs/NAME-N), with "
                       "the deck as tape5 and DATA linked to this folder."),
        this);
    note->setWordWrap(true);
    grid->addWidget(note, 2, 0, 1, 3);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    for (QAbstractButton* button : buttons->buttons()) {
        // Strips mnemonic markers, for example "&OK" becomes "OK".
        button->setAccessibleName(button->text().remove('&'));
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &ModtranSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ModtranSettingsDialog::reject);
    grid->addWidget(buttons, 3, 0, 1, 3);
}

ModtranSetup ModtranSettingsDialog::shown() const {
    // Trimmed, so spaces around a pasted path do not end up in it.
    return {pathFromText(program_->text().trimmed()), pathFromText(data_->text().trimmed())};
}

void ModtranSettingsDialog::accept() {
    const ModtranSetup setup = shown();
    if (const auto problem = modtranSetupProblem(setup)) {
        QMessageBox::warning(this, windowTitle(), QString::fromStdString(*problem));
        (setup.executable.empty() || problem->find("program") != std::string::npos ? program_
                                                                                   : data_)
            ->setFocus();
        // Returning without QDialog::accept keeps the dialog open and saves nothing.
        return;
    }
    // Saved before closing, so whoever opened the dialog reads the new settings once it returns.
    saveModtranSetup(setup);
    QDialog::accept();
}

}  // namespace tarvelin
