#include "core/cards/brdf_point_record.h"

#include "core/cards/deck_layouts.h"
#include "core/text/format.h"

namespace tarvelin {

bool brdfModelUsesFourthParameter(const std::string& brdfModel) {
    return brdfModel != "Rahman" && brdfModel != "Roujean" && brdfModel != "Ross-Li";
}

std::string card4B3Line(const std::string& model, const BrdfPointRecord& r) {
    if (model == "Ross-Li") {
        return formatText(layouts::card4B3RossLi,
                          {r.wavelength, r.parameter1, r.parameter2, r.parameter3, 2.0, 1.0});
    }
    if (model == "Rahman" || model == "Roujean") {
        return formatText(layouts::card4B3ThreeParameters,
                          {r.wavelength, r.parameter1, r.parameter2, r.parameter3});
    }
    return formatText(layouts::card4B3FourParameters,
                      {r.wavelength, r.parameter1, r.parameter2, r.parameter3, r.parameter4});
}

}  // namespace tarvelin
