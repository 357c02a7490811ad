// Card 1: derived from the main window's choices at the start of each run.
#pragma once

#include <string>

namespace tarvelin {

// Surface codes kept by the main window (set by its radio buttons).
enum SurfaceCode : int {
    surfaceFreshSnow = 1,
    surfaceBurntGrass = 10,
    surfaceBrdf = 11,
    surfaceIce = 12,
    surfaceValue = 13,
};

// What the main window holds when a run starts. List fields are choice indices
// (-1 when the user typed into the list).
struct Card1Choices {
    int modtran = 0;
    int speed = 0;
    int atmosphericProfile = 6;
    int atmosphericPath = 1;
    int executionMode = 0;
    int scatteringMode = 0;
    int im = 0;
    int tape6Output = 0;
    int brdfOrLamber = -1;
    float boundaryTemperature = 0.0F;
    float albedoValue = 0.0F;
    int surfaceChoice = surfaceValue;
};

inline const std::string brdfSurfaceText = "   BRDF";
inline const std::string lamberSurfaceText = " LAMBER";

struct Card1Record {
    char modelMode = 'T';
    char speed = 'S';
    int atmosphereModel = 0;
    int pathType = 0;
    int executionMode = 0;
    int scatteringMode = 0;
    int im = 0;
    int tape6Output = 0;
    float boundaryTemperature = 0.0F;
    int surfaceChoice = surfaceValue;
    int surfaceCurve = 0;      // curve layout: -1..-10, -31
    float albedoValue = 0.0F;  // value layout
    std::string surfaceText;   // text layout: "   BRDF" or " LAMBER"; empty otherwise
};

// A typed "Modtran:" list (index -1) gives 'T', the band model of the list's
// first item.
Card1Record card1RecordFrom(const Card1Choices& choices);

std::string card1Line(const Card1Record& record);

}  // namespace tarvelin
