#include "core/cards/card1_record.h"

#include "core/cards/deck_layouts.h"
#include "core/text/format.h"

namespace tarvelin {
namespace {

char modelModeFor(int index) {
    switch (index) {
        case 1:
            return 'K';
        case 2:
            return 'L';
        default:
            return 'T';
    }
}

int tape6OutputFor(int index) {
    switch (index) {
        case 2:
            return -1;
        case 3:
            return -2;
        default:
            return index;
    }
}

}  // namespace

Card1Record card1RecordFrom(const Card1Choices& choices) {
    Card1Record record;
    record.modelMode = modelModeFor(choices.modtran);
    record.speed = choices.speed == 0 ? 'S' : 'M';
    record.atmosphereModel = choices.atmosphericProfile;
    record.pathType = choices.atmosphericPath + 1;
    record.executionMode = choices.executionMode;
    record.scatteringMode = choices.scatteringMode;
    record.im = choices.im;
    record.tape6Output = tape6OutputFor(choices.tape6Output);
    record.boundaryTemperature = choices.boundaryTemperature;
    record.surfaceChoice = choices.surfaceChoice;
    record.albedoValue = choices.albedoValue;
    if (choices.surfaceChoice == surfaceBrdf) {
        record.surfaceText = choices.brdfOrLamber == 0 ? brdfSurfaceText : lamberSurfaceText;
    } else if (choices.surfaceChoice == surfaceIce) {
        record.surfaceCurve = -31;
    } else if (choices.surfaceChoice >= surfaceFreshSnow &&
               choices.surfaceChoice <= surfaceBurntGrass) {
        record.surfaceCurve = -choices.surfaceChoice;
    }
    return record;
}

std::string card1Line(const Card1Record& r) {
    if (r.surfaceChoice == surfaceBrdf) {
        return formatText(
            layouts::card1Text,
            {r.modelMode, r.speed, r.atmosphereModel, r.pathType, r.executionMode, r.scatteringMode,
             1, 1, 1, 1, 1, 1, 1, r.im, r.tape6Output, r.boundaryTemperature, r.surfaceText});
    }
    if (r.surfaceChoice == surfaceValue) {
        return formatText(
            layouts::card1Value,
            {r.modelMode, r.speed, r.atmosphereModel, r.pathType, r.executionMode, r.scatteringMode,
             1, 1, 1, 1, 1, 1, 1, r.im, r.tape6Output, r.boundaryTemperature, r.albedoValue});
    }
    return formatText(
        layouts::card1Curve,
        {r.modelMode, r.speed, r.atmosphereModel, r.pathType, r.executionMode, r.scatteringMode, 1,
         1, 1, 1, 1, 1, 1, r.im, r.tape6Output, r.boundaryTemperature, r.surfaceCurve});
}

}  // namespace tarvelin
