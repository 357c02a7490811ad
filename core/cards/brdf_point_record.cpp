#include "core/cards/brdf_point_record.h"

#include "core/cards/deck_layouts.h"
#include "core/text/format.h"

namespace tarvelin {

const std::vector<BrdfModel>& brdfModels() {
    using namespace layouts;
    static const std::vector<BrdfModel> models = {
        {"Walthall", 4, card4B3FourParameters, 4},
        {"Walthall(a)", 4, card4B3FourParameters, std::nullopt},
        {"Sine-Walthall", 4, card4B3FourParameters, std::nullopt},
        {"Sine-Walthall(a)", 4, card4B3FourParameters, std::nullopt},
        {"Hapke", 4, card4B3FourParameters, 4},
        {"Rahman", 3, card4B3ThreeParameters, 3},
        {"Roujean", 3, card4B3ThreeParameters, 3},
        {"Pinty-Verstraete", 4, card4B3FourParameters, std::nullopt},
        {"Ross-Li", 3, card4B3RossLi, 5},
    };
    return models;
}

const BrdfModel* brdfModelNamed(std::string_view name) {
    for (const BrdfModel& model : brdfModels()) {
        if (model.name == name) {
            return &model;
        }
    }
    return nullptr;
}

bool brdfModelUsesFourthParameter(std::string_view brdfModel) {
    const BrdfModel* model = brdfModelNamed(brdfModel);
    return !model || model->formParameters == 4;
}

std::string card4B3Line(std::string_view brdfModel, const BrdfPointRecord& r) {
    const BrdfModel* model = brdfModelNamed(brdfModel);
    const std::string_view layout = model ? model->layout : layouts::card4B3FourParameters;
    // Ross-Li's last two values are fixed; a layout takes only the values it converts.
    if (layout == layouts::card4B3RossLi) {
        return formatText(layout,
                          {r.wavelength, r.parameter1, r.parameter2, r.parameter3, 2.0, 1.0});
    }
    if (layout == layouts::card4B3ThreeParameters) {
        return formatText(layout, {r.wavelength, r.parameter1, r.parameter2, r.parameter3});
    }
    return formatText(layout,
                      {r.wavelength, r.parameter1, r.parameter2, r.parameter3, r.parameter4});
}

}  // namespace tarvelin
