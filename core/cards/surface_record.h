// Card 4A (surfaces), Card 4B1 and Card 4B2 (BRDF model and grid).
#pragma once

#include <cstdint>
#include <string>

#include "core/cards/choice_table.h"

namespace tarvelin {

// The surface form's lists: NSURF writes its position plus 1 (a typed list
// 0); the BRDF model list writes the model's name (brdf_point_record.h), a
// typed list the empty name.
struct SurfaceLists {
    ChoiceTable<int> nsurf;
    ChoiceTable<std::string> brdfModel;
};
const SurfaceLists& surfaceLists();

// The surface form as it opens for a BRDF surface.
struct SurfaceRecord {
    int surfaceCount = 1;
    float groundTemperature = 0.0F;
    std::string brdfModel = "Walthall";
    std::int32_t gridPoints = 0;
};

std::string card4ALine(const SurfaceRecord& record);
std::string card4B1Line(const SurfaceRecord& record);
std::string card4B2Line(const SurfaceRecord& record);

}  // namespace tarvelin
