/*
 * Edits one Card 4B3 grid point, a wavelength and up to four parameters, for the BRDF model given
 * when the form is built. That model decides whether the fourth parameter is used, and it is
 * passed to the line's writer.
 */
#include "gui/cards/brdf_params_form.h"

#include <QLineEdit>

namespace tarvelin {

BrdfParamsForm::BrdfParamsForm(const std::string& brdfModel, QWidget* parent)
    : RecordForm("Modtran 4v Input Card 4b3", parent), brdfModel_(brdfModel) {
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

    // The fourth parameter stays bound to the record even when disabled, so the field keeps
    // showing the record's value.
    parameter4->setEnabled(brdfModelUsesFourthParameter(brdfModel));
    setDeckFields("4B3", {{wavelength, "WVSURF"},
                          {parameter1, "PARAMS(1)"},
                          {parameter2, "PARAMS(2)"},
                          {parameter3, "PARAMS(3)"}});
    // PARAMS(4) is named on the 4B3 line only when the model reads a fourth value.
    if (brdfModelUsesFourthParameter(brdfModel)) {
        setDeckFields("4B3", {{parameter4, "PARAMS(4)"}});
    }
}

FormDeckLines BrdfParamsForm::deckLines(const BrdfPointRecord& record) const {
    FormDeckLines lines = cardLines({{card4B3Line(brdfModel_, record), "4B3"}});
    // How many values Modtran 4 reads depends on the model Card 4B1 names.
    ReadField model;
    model.name = "CBRDF";
    model.type = FieldType::text;
    model.edit = "A80";
    model.value = brdfModel_;
    // The model is listed before the 4B3 line, under Card 4B1, as an 80-character text field
    // holding the name the form was built with.
    lines.earlier.push_back({CardPlace{"4B1", false, {}}, std::move(model)});
    return lines;
}

}  // namespace tarvelin
