#include "gui/cards/filter_file_form.h"

#include <QLineEdit>
#include <QPushButton>

namespace tarvelin {

FilterFileForm::FilterFileForm(QWidget* parent) : RecordForm("Tarvelin Card 1a3", parent) {
    addButton("Next", ButtonRole::Confirm);
    addButton("Cancel", ButtonRole::Cancel);
    QLineEdit* fileName = addField("The Filter Function File Name:");
    QPushButton* browse = addButtonBeside(fileName, "Browse");
    connect(browse, &QPushButton::clicked, this, &FilterFileForm::browse);
    bindField(fileName, &record_);
}

void FilterFileForm::browse() {
    if (const auto chosen = chooseDeckFileName()) {
        record_ = *chosen;
        showStoredValues();
    }
}

}  // namespace tarvelin
