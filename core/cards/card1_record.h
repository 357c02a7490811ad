// Card 1: the main window's choices, taken at the start of each run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/cards/choice_table.h"

namespace tarvelin {

// Surface codes kept by the main window (set by its radio buttons).
enum SurfaceCode : int {
    surfaceFreshSnow = 1,
    surfaceForest = 2,
    surfaceFarm = 3,
    surfaceDesert = 4,
    surfaceOcean = 5,
    surfaceCloudDeck = 6,
    surfaceOldGrass = 7,
    surfaceDecayedGrass = 8,
    surfaceMapleLeaf = 9,
    surfaceBurntGrass = 10,
    surfaceBrdf = 11,
    surfaceIce = 12,
    surfaceValue = 13,
};

// A radio button of the "Albedo" frame: the code it sets and, for a fixed
// curve, the integer Card 1 carries in its surface field.
struct SurfaceButton {
    std::string_view label;
    SurfaceCode code;
    int curve;  // 0 when the button does not name a curve
};

// The frame's buttons in form order: "BRDF", the curves from "Ice" to
// "Burnt Grass", then "Value".
const std::vector<SurfaceButton>& surfaceButtons();

inline const std::string brdfSurfaceText = "   BRDF";
inline const std::string lamberSurfaceText = " LAMBER";

// The main window's lists with the Card 1 codes their items stand for.
struct Card1Lists {
    ChoiceTable<char> modtran;              // a typed list gives 'T', like its first item
    ChoiceTable<char> speed;                // anything but the first item gives 'M'
    ChoiceTable<int> atmosphericProfile;    // the list position itself
    ChoiceTable<int> userSupplied;          // never reaches the deck
    ChoiceTable<int> atmosphericPath;       // the position plus 1
    ChoiceTable<int> executionMode;         // the position
    ChoiceTable<int> scatteringMode;        // the position
    ChoiceTable<int> im;                    // the position
    ChoiceTable<int> tape6Output;           // 0, 1, -1, -2; a typed list gives -1
    ChoiceTable<std::string> brdfOrLamber;  // opens with no item; anything but "BRDF" is LAMBER
};
const Card1Lists& card1Lists();

// The main window as it opens.
struct Card1Record {
    char modelMode = 'T';
    char speed = 'S';
    int atmosphereModel = 6;
    int pathType = 2;
    int executionMode = 0;
    int scatteringMode = 0;
    int im = 0;
    int tape6Output = 0;
    float boundaryTemperature = 0.0F;
    int surfaceChoice = surfaceValue;
    std::string brdfOrLamber = lamberSurfaceText;  // what the "BRDF" button writes
    float albedoValue = 0.0F;                      // what the "Value" button writes
};

// "   BRDF" or " LAMBER" when the "BRDF" button is chosen, else empty: the
// surface steps run for these two texts only.
std::string surfaceText(const Card1Record& record);

std::string card1Line(const Card1Record& record);

}  // namespace tarvelin
