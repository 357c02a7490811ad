// Card 2: aerosol options.
#pragma once

#include <string>

#include "core/cards/choice_table.h"

namespace tarvelin {

// The Card 2 form's lists: each writes its item's position, a typed list -1.
struct Card2Lists {
    ChoiceTable<int> aerosol;
    ChoiceTable<int> season;
    ChoiceTable<int> background;
    ChoiceTable<int> airMass;
    ChoiceTable<int> vsa;
};
const Card2Lists& card2Lists();

// The Card 2 form as it opens.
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

// Which wind fields stay usable for an aerosol model once its list loses focus.
struct WindFieldsUsable {
    bool windSpeed;
    bool windSpeed24h;
};
WindFieldsUsable windFieldsFor(int aerosolModel);

}  // namespace tarvelin
