#include "gui/cards/filter_file_form.h"

#include <QLineEdit>
#include <QPushButton>

#include "gui/forms/file_chooser.h"

namespace tarvelin {

FilterFileForm::FilterFileForm(QWidget* parent) : CardForm("Tarvelin Card 1a3", parent) {
    addButton("Next", ButtonRole::Confirm);
    addButton("Cancel", ButtonRole::Cancel);
    QLineEdit* fileName = addField("The Filter Function File Name:");
    QPushButton* browse = addButtonBeside(fileName, "Browse");
    connect(browse, &QPushButton::clicked, this, &FilterFileForm::browse);
    storeText(fileName, &fileName_);
}

void FilterFileForm::browse() {
    if (const auto chosen = chooseFileToOpen(this)) {
        fileName_ = toSystemText(*chosen);
        showStoredValues();
    }
}

}  // namespace tarvelin
