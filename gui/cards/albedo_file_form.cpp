/*
 * Collects the spectral albedo file name and curve for Cards 4L1 and 4L2, binding each line edit
 * to a field of the record and naming it by its deck field. deckLines writes the 4L1 line, then
 * the 4L2 line.
 */
#include "gui/cards/albedo_file_form.h"

#include <QLineEdit>
#include <QPushButton>

namespace tarvelin {

AlbedoFileForm::AlbedoFileForm(QWidget* parent)
    : RecordForm("Modtran 4v Input Card 4L1 and 4L2", parent) {
    QLineEdit* fileName = addField("The File Name of the Spectral Albedo:");
    QLineEdit* curve = addField("Number or Name of a Spectral albedo curve:");
    addButton("NEXT", ButtonRole::Confirm);
    addButton("Cancel", ButtonRole::Cancel);
    // "Browse" sits beside the file name field and only ever changes the file name.
    QPushButton* browseButton = addButtonBeside(fileName, "Browse");
    connect(browseButton, &QPushButton::clicked, this, &AlbedoFileForm::browse);

    bindField(curve, &record_.curve);
    bindField(fileName, &record_.fileName);
    setDeckFields("4L1", {{fileName, "SALBFL"}});
    setDeckFields("4L2", {{curve, "CSALB"}});
}

FormDeckLines AlbedoFileForm::deckLines(const AlbedoFileRecord& record) const {
    return cardLines({{card4L1Line(record), "4L1"}, {card4L2Line(record), "4L2"}});
}

void AlbedoFileForm::browse() {
    // With no file chosen, the record and the fields are left as they were.
    if (const auto chosen = chooseDeckFileName()) {
        record_.fileName = *chosen;
        // Every field shows its stored value again: a curve typed but not yet
        // stored is lost.
        showStoredValues();
    }
}

}  // namespace tarvelin
