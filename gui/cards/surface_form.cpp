/*
 * Builds the form for Card 4A, 4B1 and 4B2 and turns its record into their deck lines. The
 * constructor decides once, from Card 1's surface text, whether the BRDF lines are written. A
 * Lambertian surface also disables the model list and the grid field, though both stay bound to
 * the record.
 */
#include "gui/cards/surface_form.h"

#include <QLineEdit>

#include "core/cards/card1_record.h"

namespace tarvelin {

SurfaceForm::SurfaceForm(const std::string& surfaceText, QWidget* parent)
    : RecordForm("Modtran 4v Input Card 4A 4B1 4B2 ", parent),
      brdf_(surfaceText == brdfSurfaceText) {
    const SurfaceLists& lists = surfaceLists();
    SurfaceRecord& r = record_;
    auto* nsurf = addChoice("NSURF:", lists.nsurf, &r.surfaceCount);
    QLineEdit* groundTemperature = addField("Aera_averaged ground surface temperature:");
    auto* modelList = addChoice("Selected the BRDF model:", lists.brdfModel, &r.brdfModel);
    QLineEdit* gridPoints = addField("Number of BRDF Spectral Grid Points:");
    addButton("NEXT", ButtonRole::Confirm);
    addButton("Cancel", ButtonRole::Cancel);

    // Store order is ground temperature, then grid points, so an unreadable temperature stops
    // confirming before the grid is read.
    bindField(groundTemperature, &r.groundTemperature);
    bindField(gridPoints, &r.gridPoints);
    // These pairs let the preview mark, for example, AATEMP in the Card 4A line while the
    // temperature field has the focus.
    setDeckFields("4A", {{nsurf, "NSURF"}, {groundTemperature, "AATEMP"}});
    setDeckFields("4B1", {{modelList, "CBRDF"}});
    setDeckFields("4B2", {{gridPoints, "NWVSRF"}});

    // A Lambertian surface has no BRDF model and no grid.
    if (surfaceText == lamberSurfaceText) {
        modelList->choose(noChoice);
        modelList->setEnabled(false);
        gridPoints->setEnabled(false);
    }
}

FormDeckLines SurfaceForm::deckLines(const SurfaceRecord& record) const {
    // The branch follows Card 1's surface, whatever this form shows.
    if (brdf_) {
        FormDeckLines lines = cardLines({{card4ALine(record), "4A"},
                                         {card4B1Line(record), "4B1"},
                                         {card4B2Line(record), "4B2"}});
        lines.notes.emplace_back(
            "One Card 4B3 line for each grid point follows from the BRDF parameter form.");
        return lines;
    }
    FormDeckLines lines = cardLines({{card4ALine(record), "4A"}});
    lines.notes.emplace_back("Card 4L1 and Card 4L2 follow from the spectral albedo form.");
    return lines;
}

}  // namespace tarvelin
