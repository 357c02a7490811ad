// Card 4B3: the BRDF parameters at one spectral grid point, and the BRDF
// models that decide its layout.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelin {

// One BRDF model, as the surface form lists it and Card 4B1 names it.
struct BrdfModel {
    std::string_view name;
    // "Params 1:" to "Params 4:": the fourth is unused by three-parameter models.
    int formParameters;
    std::string_view layout;  // its Card 4B3 line (deck_layouts.h)
    // How many values Modtran 4 reads after the wavelength (the fixed values
    // of Ross-Li included); nothing where that is not known here.
    std::optional<int> valuesRead;
};

// In the order of the surface form's list.
const std::vector<BrdfModel>& brdfModels();
// The model of that exact name (letter case and punctuation count), or null:
// an unknown name, the empty one included, writes the four-parameter line.
const BrdfModel* brdfModelNamed(std::string_view name);

struct BrdfPointRecord {
    float parameter1 = 0.0F;
    float parameter2 = 0.0F;
    float parameter3 = 0.0F;
    float parameter4 = 0.0F;
    float wavelength = 0.0F;
};

bool brdfModelUsesFourthParameter(std::string_view brdfModel);

std::string card4B3Line(std::string_view brdfModel, const BrdfPointRecord& record);

}  // namespace tarvelin
