// Card 4A (surfaces), Card 4B1 and Card 4B2 (BRDF model and grid).
#pragma once

#include <string>
#include <vector>

namespace tarvelin {

// The BRDF model names, in the order of the form's list.
const std::vector<std::string>& brdfModelNames();

struct SurfaceChoices {
    int nsurf = 0;
    int brdfModel = 0;
    float groundTemperature = 0.0F;
    int gridPoints = 0;
};

struct SurfaceRecord {
    int surfaceCount = 1;
    float groundTemperature = 0.0F;
    std::string brdfModel;  // empty when the model list has no selection
    int gridPoints = 0;
};

SurfaceRecord surfaceRecordFrom(const SurfaceChoices& choices);

std::string card4ALine(const SurfaceRecord& record);
std::string card4B1Line(const SurfaceRecord& record);
std::string card4B2Line(const SurfaceRecord& record);

}  // namespace tarvelin
