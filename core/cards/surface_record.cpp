#include "core/cards/surface_record.h"

#include "core/cards/deck_layouts.h"
#include "core/text/format.h"

namespace tarvelin {

const std::vector<std::string>& brdfModelNames() {
    static const std::vector<std::string> names = {
        "Walthall", "Walthall(a)", "Sine-Walthall",    "Sine-Walthall(a)", "Hapke",
        "Rahman",   "Roujean",     "Pinty-Verstraete", "Ross-Li"};
    return names;
}

SurfaceRecord surfaceRecordFrom(const SurfaceChoices& c) {
    SurfaceRecord r;
    r.surfaceCount = c.nsurf + 1;
    r.groundTemperature = c.groundTemperature;
    const auto& names = brdfModelNames();
    if (c.brdfModel >= 0 && c.brdfModel < static_cast<int>(names.size())) {
        r.brdfModel = names[static_cast<std::size_t>(c.brdfModel)];
    }
    r.gridPoints = c.gridPoints;
    return r;
}

std::string card4ALine(const SurfaceRecord& r) {
    return formatText(layouts::card4A, {r.surfaceCount, r.groundTemperature});
}

std::string card4B1Line(const SurfaceRecord& r) {
    return formatText(layouts::card4B1, {r.brdfModel});
}

std::string card4B2Line(const SurfaceRecord& r) {
    return formatText(layouts::card4B2, {r.gridPoints, 0.0, 0.0});
}

}  // namespace tarvelin
