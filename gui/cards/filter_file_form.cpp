/*
 * Edits Card 1A3, the filter function file name. The record is that name itself, so the field and
 * "Browse" each replace the whole record. deckLines writes the one Card 1A3 line.
 */
#include "gui/cards/filter_file_form.h"

#include <QLineEdit>
#include <QPushButton>

#include "core/cards/card1a_record.h"

namespace tarvelin {

FilterFileForm::FilterFileForm(QWidget* parent) : RecordForm("Tarvelin Card 1a3", parent) {
    addButton("Next", ButtonRole::Confirm);
    addButton("Cancel", ButtonRole::Cancel);
    QLineEdit* fileName = addField("The Filter Function File Name:");
    QPushButton* browse = addButtonBeside(fileName, "Browse");
    connect(browse, &QPushButton::clicked, this, &FilterFileForm::browse);
    bindField(fileName, &record_);
    setDeckFields("1A3", {{fileName, "FILTNM"}});
}

FormDeckLines FilterFileForm::deckLines(const std::string& fileName) const {
    return cardLines({{filterFileLine(fileName), "1A3"}});
}

void FilterFileForm::browse() {
    // Cancelling the file choice leaves the name as it was.
    if (const auto chosen = chooseDeckFileName()) {
        record_ = *chosen;
        showStoredValues();
    }
}

}  // namespace tarvelin
