#include "gui/cards/surface_form.h"

#include <QLineEdit>

#include "core/cards/card1_record.h"
#include "gui/forms/choice_list.h"

namespace tarvelin {

namespace {

QStringList brdfModelItems() {
    QStringList items;
    for (const std::string& name : brdfModelNames()) {
        items << QString::fromStdString(name);
    }
    return items;
}

}  // namespace

SurfaceForm::SurfaceForm(const std::string& surfaceText, QWidget* parent)
    : CardForm("Modtran 4v Input Card 4A 4B1 4B2 ", parent) {
    nsurfList_ = addChoice("NSURF:", {"Use the Reflectance properties of the image pixel",
                                      "Define reflectance properties for the area_avreaged "
                                      "ground surface"});
    QLineEdit* groundTemperature = addField("Aera_averaged ground surface temperature:");
    modelList_ = addChoice("Selected the BRDF model:", brdfModelItems());
    QLineEdit* gridPoints = addField("Number of BRDF Spectral Grid Points:");
    addButton("NEXT", ButtonRole::Confirm);
    addButton("Cancel", ButtonRole::Cancel);

    storeReal(groundTemperature, &choices_.groundTemperature);
    storeInteger(gridPoints, &choices_.gridPoints);

    // A Lambertian surface has no BRDF model and no grid.
    if (surfaceText == lamberSurfaceText) {
        modelList_->choose(-1);
        modelList_->setEnabled(false);
        gridPoints->setEnabled(false);
    }
}

bool SurfaceForm::confirmStep() {
    choices_.nsurf = nsurfList_->choiceIndex();
    choices_.brdfModel = modelList_->choiceIndex();
    record_ = surfaceRecordFrom(choices_);
    return true;
}

}  // namespace tarvelin
