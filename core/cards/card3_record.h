// Card 3 (line-of-sight geometry), Card 3A1 and Card 3A2 (observer and time).
#pragma once

#include <cstdint>
#include <string>

namespace tarvelin {

struct Card3Record {
    float observerAltitude = 0.0F;
    float targetAltitude = 0.0F;
    float zenithAngle = 0.0F;
    float range = 0.0F;
    float earthRadius = 0.0F;
};

// Which fields of the Card 3 form a path type leaves usable; the others
// still write their stored values.
struct Card3FieldsUsable {
    bool targetAltitude;
    bool zenithAngle;
    bool range;
};
Card3FieldsUsable card3FieldsFor(int pathType);

std::string card3Line(const Card3Record& record);

struct Card3ARecord {
    std::int32_t dayOfYear = 0;
    float observerLatitude = 0.0F;
    float observerLongitude = 0.0F;
    float pathAzimuth = 0.0F;
    float greenwichTime = 0.0F;
};

std::string card3A1Line(const Card3ARecord& record);
std::string card3A2Line(const Card3ARecord& record);

}  // namespace tarvelin
