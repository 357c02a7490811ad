#include "core/cards/card2_record.h"

#include "core/cards/deck_layouts.h"
#include "core/text/format.h"

namespace tarvelin {

const Card2Lists& card2Lists() {
    static const Card2Lists lists = {
        {{{"No aerosol or cloud attenuation", 0},
          {"Rural extinction, VIS=23km", 1},
          {"Rual  extinction, VIS=5km", 2},
          {"Navy maritime extinction", 3},
          {"Maritime extinction VIS=23km", 4},
          {"Urban extinction VIS=5km", 5},
          {"Tropospheric Extinction VIS=50km", 6},
          {"User difined awrosol coefficients", 7},
          {"Advective Fog VIS=0.2", 8},
          {"Radiative Fog VIS=0.5", 9},
          {"Desert extinction", 10}},
         noChoice,
         2},
        {{{"Model 0,1,2,4,6,7 Spring_Summer 3,5 Fall_Winter", 0},
          {"Spring_Summer", 1},
          {"Fall_Winter", 2}},
         noChoice},
        {{{"Background stratospheric profile", 0},
          {"Moderate Volcanic profile", 1},
          {"High Volcanic profile FRESH volcanic", 2},
          {"High Volcanic profile AGE volcanic", 3},
          {"Moderate Volcanic profile and Fresh volcanic", 4},
          {"Moderate Volcanic profile and Background stratospheric", 5},
          {"High Volcanic and Background stratospheric", 6},
          {"Extrem Volcanic profile and  Fresh Volcanic", 7}},
         noChoice},
        {{{"Open ocean", 0}, {"Strong continental influence", 1}}, noChoice},
        {{{"Not used", 0}, {"Vertical Structure Algorithm", 1}}, noChoice},
    };
    return lists;
}

std::string card2Line(const Card2Record& r) {
    return formatText(layouts::card2,
                      {r.aerosolModel, r.season, r.stratosphere, r.navyAirMass, 0, r.vsa,
                       r.visualRange, r.windSpeed, r.windSpeed24h, 0.0, r.surfaceAltitude});
}

WindFieldsUsable windFieldsFor(int aerosolModel) {
    constexpr int navyMaritime = 3;
    constexpr int desert = 10;
    if (aerosolModel == navyMaritime) {
        return {true, true};
    }
    if (aerosolModel == desert) {
        return {true, false};
    }
    return {false, false};
}

}  // namespace tarvelin
