/*
 * Builds the surface form's choice lists and formats Cards 4A, 4B1 and 4B2 from a SurfaceRecord,
 * each through its layout in deck_layouts.h. The lists are a function-local static, so they are
 * built on the first call to surfaceLists and shared after that.
 */
#include "core/cards/surface_record.h"

#include "core/cards/brdf_point_record.h"
#include "core/cards/deck_layouts.h"
#include "core/text/format.h"

namespace tarvelin {
namespace {

// Each BRDF model from brdfModels() appears under its name and writes that same name; the empty
// string is the value for a typed entry.
ChoiceTable<std::string> brdfModelChoices() {
    const auto& models = brdfModels();
    std::vector<Choice<std::string>> items;
    for (const BrdfModel& model : models) {
        items.push_back({model.name, std::string(model.name)});
    }
    return ChoiceTable<std::string>(std::move(items), std::string());
}

}  // namespace

const SurfaceLists& surfaceLists() {
    static const SurfaceLists lists = {
        {{{"Use the Reflectance properties of the image pixel", 1},
          {"Define reflectance properties for the area_avreaged ground surface", 2}},
         0},
        brdfModelChoices(),
    };
    return lists;
}

std::string card4ALine(const SurfaceRecord& r) {
    return formatText(layouts::card4A, {r.surfaceCount, r.groundTemperature});
}

std::string card4B1Line(const SurfaceRecord& r) {
    return formatText(layouts::card4B1, {r.brdfModel});
}

std::string card4B2Line(const SurfaceRecord& r) {
    // Card 4B2's layout takes three values; the two after the grid-point count are always written
    // as 0.0.
    return formatText(layouts::card4B2, {r.gridPoints, 0.0, 0.0});
}

}  // namespace tarvelin
