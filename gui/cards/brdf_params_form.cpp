#include "gui/cards/brdf_params_form.h"

#include <QLineEdit>

namespace tarvelin {

BrdfParamsForm::BrdfParamsForm(const std::string& brdfModel, QWidget* parent)
    : CardForm("Modtran 4v Input Card 4b3", parent) {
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

    storeReal(parameter1, &stored_.parameter1);
    storeReal(parameter2, &stored_.parameter2);
    storeReal(parameter3, &stored_.parameter3);
    storeReal(parameter4, &stored_.parameter4);
    storeReal(wavelength, &stored_.wavelength);

    parameter4->setEnabled(brdfModelUsesFourthParameter(brdfModel));
}

}  // namespace tarvelin
