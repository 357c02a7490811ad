#include "gui/cards/brdf_params_form.h"

#include <QLineEdit>

namespace tarvelin {

BrdfParamsForm::BrdfParamsForm(const std::string& brdfModel, QWidget* parent)
    : RecordForm("Modtran 4v Input Card 4b3", parent) {
    QLineEdit* wavelength = addField("Brdf Spectral Wavelength:");
    addNote("(micrometer)");
    beginFrame("BRDF Parameter:");
    QLineEdit* parameter1 = addField("Params 1:");
    QLineEdit* parameter2 = addField("Params 2:");
    QLineEdit* parameter3 = addField("Params 3:");
    QLineEdit* parameter4 = addField("Params 4:");
    endFrame();
    addButton("NEXT", ButtonRole::Confirm);
    addButton("Cancel", ButtonRole::Cancel);

    bindField(parameter1, &record_.parameter1);
    bindField(parameter2, &record_.parameter2);
    bindField(parameter3, &record_.parameter3);
    bindField(parameter4, &record_.parameter4);
    bindField(wavelength, &record_.wavelength);

    parameter4->setEnabled(brdfModelUsesFourthParameter(brdfModel));
}

}  // namespace tarvelin
