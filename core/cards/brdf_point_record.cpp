#include "core/cards/brdf_point_record.h"

#include "core/text/format.h"

namespace tarvelin {

bool brdfModelUsesFourthParameter(const std::string& brdfModel) {
    return brdfModel != "Rahman" && brdfModel != "Roujean" && brdfModel != "Ross-Li";
}

std::string card4B3Line(const std::string& model, const BrdfPointRecord& r) {
    if (model == "Ross-Li") {
        return formatText("%10.3f%12.5f%12.6f%12.6f%12.6f%12.6f\n",
                          {r.wavelength, r.parameter1, r.parameter2, r.parameter3, 2.0, 1.0});
    }
    if (model == "Rahman" || model == "Roujean") {
        return formatText("%10.3f%12.5f%12.6f%12.6f\n",
                          {r.wavelength, r.parameter1, r.parameter2, r.parameter3});
    }
    return formatText("%10.3f%12.5f%12.6f%12.6f%12.6f\n",
                      {r.wavelength, r.parameter1, r.parameter2, r.parameter3, r.parameter4});
}

}  // namespace tarvelin
