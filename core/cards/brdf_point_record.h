// Card 4B3: the BRDF parameters at one spectral grid point.
#pragma once

#include <string>

namespace tarvelin {

struct BrdfPointRecord {
    float parameter1 = 0.0F;
    float parameter2 = 0.0F;
    float parameter3 = 0.0F;
    float parameter4 = 0.0F;
    float wavelength = 0.0F;
};

// "Rahman", "Roujean" and "Ross-Li" take three parameters (exact names).
bool brdfModelUsesFourthParameter(const std::string& brdfModel);

std::string card4B3Line(const std::string& brdfModel, const BrdfPointRecord& record);

}  // namespace tarvelin
