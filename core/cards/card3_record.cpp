#include "core/cards/card3_record.h"

#include "core/cards/deck_layouts.h"
#include "core/text/format.h"

namespace tarvelin {

Card3FieldsUsable card3FieldsFor(int pathType) {
    constexpr int horizontal = 1;
    constexpr int slantPathToSpace = 3;
    if (pathType == horizontal) {
        return {false, false, true};
    }
    if (pathType == slantPathToSpace) {
        return {false, true, false};
    }
    return {true, true, true};
}

std::string card3Line(const Card3Record& r) {
    return formatText(layouts::card3, {r.observerAltitude, r.targetAltitude, r.zenithAngle, r.range,
                                       0.0, r.earthRadius, 0, 0.0});
}

std::string card3A1Line(const Card3ARecord& r) {
    return formatText(layouts::card3A1, {1, 2, r.dayOfYear, 0});
}

std::string card3A2Line(const Card3ARecord& r) {
    return formatText(layouts::card3A2, {r.observerLatitude, r.observerLongitude, 0.0, 0.0,
                                         r.greenwichTime, r.pathAzimuth, 0.0, 0.0});
}

}  // namespace tarvelin
