#include "core/cards/card2_record.h"

#include "core/cards/deck_layouts.h"
#include "core/text/format.h"

namespace tarvelin {

std::string card2Line(const Card2Record& r) {
    return formatText(layouts::card2,
                      {r.aerosolModel, r.season, r.stratosphere, r.navyAirMass, 0, r.vsa,
                       r.visualRange, r.windSpeed, r.windSpeed24h, 0.0, r.surfaceAltitude});
}

WindFieldsEnabled windFieldsFor(int aerosolIndex) {
    constexpr int navyMaritime = 3;
    constexpr int desert = 10;
    if (aerosolIndex == navyMaritime) {
        return {true, true};
    }
    if (aerosolIndex == desert) {
        return {true, false};
    }
    return {false, false};
}

}  // namespace tarvelin
