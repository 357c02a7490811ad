#include "core/cards/card5_record.h"

#include "core/cards/deck_layouts.h"
#include "core/text/format.h"

namespace tarvelin {

const ChoiceTable<int>& repeatChoices() {
    static const ChoiceTable<int> choices({{"stop program", 0},
                                           {"read full new data", 1},
                                           {"new geometry and surface card", 3},
                                           {"new spectral and surface card", 4}},
                                          -1);
    return choices;
}

std::string card5Line(const Card5Record& r) {
    return formatText(layouts::card5, {r.repeatCode});
}

}  // namespace tarvelin
