// Card 2: aerosol options.
#pragma once

#include <string>

namespace tarvelin {

struct Card2Record {
    int aerosolModel = 2;
    int season = 0;
    int stratosphere = 0;
    int navyAirMass = 0;
    int vsa = 0;
    float visualRange = 0.0F;
    float windSpeed = 0.0F;
    float windSpeed24h = 0.0F;
    float surfaceAltitude = 0.0F;
};

std::string card2Line(const Card2Record& record);

// Which wind fields stay usable for an aerosol index once its list loses focus.
struct WindFieldsEnabled {
    bool windSpeed;
    bool windSpeed24h;
};
WindFieldsEnabled windFieldsFor(int aerosolIndex);

}  // namespace tarvelin
