// Card 1A: scattering and solar options, and its follow-on lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvelin {

// List indices (-1 when typed) and stored values of the Card 1A form.
struct Card1AChoices {
    int disort = 0;
    int azimuth = 0;
    int streams = 0;
    int solarIrradiance = 0;
    int co2 = 0;
    int solarFile = 0;
    int bandModel = 0;
    int filter = 0;
    int humidity = 0;
    int solarSmoothing = 0;
    float solarConstantFactor = 0.0F;
    std::string waterVapourText;  // in the system's multi-byte encoding
    std::string ozoneText;
};

struct Card1ARecord {
    char disortFlag = 'f';
    char azimuthFlag = 'f';
    int streams = 2;
    char solarFlag = 'f';
    int solarSmoothing = 0;
    float co2MixingRatio = 330.0F;
    std::string waterVapourText;
    std::string ozoneText;
    char solarFileFlag = 'f';
    char bandModelFlag = 'f';
    char filterFlag = 'f';
    char humidityFlag = 'f';
    float solarConstantFactor = 0.0F;
};

// Blanks in front up to 10 bytes; an empty text gives "   1.00000".
std::string padScaleText(std::string_view text);

// A typed streams list (index -1) gives 2 streams, like its first item.
Card1ARecord card1ARecordFrom(const Card1AChoices& choices);

std::string card1ALine(const Card1ARecord& record);

// The solar-file line "1" and the band-model line, as the flags ask.
std::vector<std::string> card1AFollowOnLines(const Card1ARecord& record);

// Card 1A3: the filter-function file name.
std::string filterFileLine(std::string_view fileName);

}  // namespace tarvelin
