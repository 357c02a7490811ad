#include "gui/cards/surface_form.h"

#include <QLineEdit>

#include "core/cards/card1_record.h"

namespace tarvelin {

SurfaceForm::SurfaceForm(const std::string& surfaceText, QWidget* parent)
    : RecordForm("Modtran 4v Input Card 4A 4B1 4B2 ", parent) {
    const SurfaceLists& lists = surfaceLists();
    SurfaceRecord& r = record_;
    addChoice("NSURF:", lists.nsurf, &r.surfaceCount);
    QLineEdit* groundTemperature = addField("Aera_averaged ground surface temperature:");
    auto* modelList = addChoice("Selected the BRDF model:", lists.brdfModel, &r.brdfModel);
    QLineEdit* gridPoints = addField("Number of BRDF Spectral Grid Points:");
    addButton("NEXT", ButtonRole::Confirm);
    addButton("Cancel", ButtonRole::Cancel);

    bindField(groundTemperature, &r.groundTemperature);
    bindField(gridPoints, &r.gridPoints);

    // A Lambertian surface has no BRDF model and no grid.
    if (surfaceText == lamberSurfaceText) {
        modelList->choose(noChoice);
        modelList->setEnabled(false);
        gridPoints->setEnabled(false);
    }
}

}  // namespace tarvelin
