// Card 1A: scattering and solar options, and its follow-on lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/cards/choice_table.h"

namespace tarvelin {

// The Card 1A form's lists with the codes their items stand for. A typed
// list gives what its first item gives, except the CO2 list (365, like every
// item but the first).
struct Card1ALists {
    ChoiceTable<char> disort;
    ChoiceTable<char> azimuth;
    ChoiceTable<int> streams;
    ChoiceTable<char> solarIrradiance;
    ChoiceTable<float> co2;
    ChoiceTable<char> solarFile;
    ChoiceTable<char> bandModel;
    ChoiceTable<char> filter;
    ChoiceTable<char> humidity;
};
const Card1ALists& card1ALists();

// The Card 1A form as it opens.
struct Card1ARecord {
    char disortFlag = 'f';
    char azimuthFlag = 'f';
    int streams = 2;
    char solarFlag = 'f';
    int solarSmoothing = 0;
    float co2MixingRatio = 330.0F;
    std::string waterVapourText;  // as typed; the line pads it (padScaleText)
    std::string ozoneText;
    char solarFileFlag = 'f';  // as chosen; the line writes 'f' unless solarFlag is 't'
    char bandModelFlag = 'f';
    char filterFlag = 'f';
    char humidityFlag = 'f';
    float solarConstantFactor = 0.0F;
};

// Blanks in front up to 10 bytes; an empty text gives "   1.00000".
std::string padScaleText(std::string_view text);

// The solar-file flag the deck carries: a solar file is read only with the
// 1 cm-1 solar irradiance.
char solarFileFlagWritten(const Card1ARecord& record);

std::string card1ALine(const Card1ARecord& record);

// The solar-file line "1" and the band-model line, as the flags ask.
std::vector<std::string> card1AFollowOnLines(const Card1ARecord& record);

// Card 1A3: the filter-function file name.
std::string filterFileLine(std::string_view fileName);

}  // namespace tarvelin
