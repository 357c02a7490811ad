#include "core/cards/card1_record.h"

#include "core/cards/deck_layouts.h"
#include "core/text/format.h"

namespace tarvelin {

const std::vector<SurfaceButton>& surfaceButtons() {
    static const std::vector<SurfaceButton> buttons = {
        {"BRDF", surfaceBrdf, 0},
        {"Ice", surfaceIce, -31},
        {"Fresh Snow", surfaceFreshSnow, -1},
        {"Forest", surfaceForest, -2},
        {"Farm", surfaceFarm, -3},
        {"Desert", surfaceDesert, -4},
        {"Ocean", surfaceOcean, -5},
        {"Cloud Deck", surfaceCloudDeck, -6},
        {"Old Grass", surfaceOldGrass, -7},
        {"Decayed Grass", surfaceDecayedGrass, -8},
        {"Maple Leaf", surfaceMapleLeaf, -9},
        {"Burnt Grass", surfaceBurntGrass, -10},
        {"Value", surfaceValue, 0},
    };
    return buttons;
}

const Card1Lists& card1Lists() {
    static const Card1Lists lists = {
        {{{"Modtran Band Mode", 'T'}, {"Modtran  correlated-k", 'K'}, {"Lowtran Band Mode", 'L'}},
         'T'},
        {{{"Slow (33 k values", 'S'}, {"Medium (17 k values", 'M'}}, 'M'},
        {{{"Horizontal", 0},
          {"Tropocal", 1},
          {"Mid_Latitued Summer", 2},
          {"Mid_Latitued Winter", 3},
          {"Sub_Arctic Summer", 4},
          {"Sub_Arctic Winter", 5},
          {"US Standard Atmosphere", 6},
          {"Radiosone", 7}},
         noChoice,
         6},
        {{{"YES", 0}, {"NO", 1}}, noChoice},
        {{{"Horizontal", 1}, {"Slant Path", 2}, {"Slant_Path_to Space", 3}}, 0, 1},
        {{{"Transmittance", 0}, {"Thermal Radiance", 1}, {"Radiance", 2}, {"Irradiance", 3}},
         noChoice},
        {{{"Single Scattering", 0}, {"Multiple Scatering", 1}}, noChoice},
        {{{"0", 0}, {"1", 1}}, noChoice},
        {{{"normal output", 0},
          {"minimize output", 1},
          {"additional tape8", -1},
          {"Sepctral cooling", -2}},
         -1},
        {{{"BRDF", brdfSurfaceText}, {"LAMBER", lamberSurfaceText}}, lamberSurfaceText, noChoice},
    };
    return lists;
}

std::string surfaceText(const Card1Record& r) {
    return r.surfaceChoice == surfaceBrdf ? r.brdfOrLamber : std::string();
}

namespace {

int surfaceCurve(int surfaceChoice) {
    for (const SurfaceButton& button : surfaceButtons()) {
        if (button.code == surfaceChoice) {
            return button.curve;
        }
    }
    return 0;
}

}  // namespace

std::string card1Line(const Card1Record& r) {
    if (r.surfaceChoice == surfaceBrdf) {
        return formatText(
            layouts::card1Text,
            {r.modelMode, r.speed, r.atmosphereModel, r.pathType, r.executionMode, r.scatteringMode,
             1, 1, 1, 1, 1, 1, 1, r.im, r.tape6Output, r.boundaryTemperature, r.brdfOrLamber});
    }
    if (r.surfaceChoice == surfaceValue) {
        return formatText(
            layouts::card1Value,
            {r.modelMode, r.speed, r.atmosphereModel, r.pathType, r.executionMode, r.scatteringMode,
             1, 1, 1, 1, 1, 1, 1, r.im, r.tape6Output, r.boundaryTemperature, r.albedoValue});
    }
    return formatText(layouts::card1Curve,
                      {r.modelMode, r.speed, r.atmosphereModel, r.pathType, r.executionMode,
                       r.scatteringMode, 1, 1, 1, 1, 1, 1, 1, r.im, r.tape6Output,
                       r.boundaryTemperature, surfaceCurve(r.surfaceChoice)});
}

}  // namespace tarvelin
