#include "core/cards/card1a_record.h"

#include "core/cards/deck_layouts.h"
#include "core/text/format.h"

namespace tarvelin {
namespace {

char flag(int index) {
    return index == 1 ? 't' : 'f';
}

int streamsFor(int index) {
    switch (index) {
        case 1:
            return 4;
        case 2:
            return 8;
        case 3:
            return 16;
        default:
            return 2;
    }
}

}  // namespace

std::string padScaleText(std::string_view text) {
    if (text.empty()) {
        return "   1.00000";
    }
    std::string padded(text);
    if (padded.size() < 10) {
        padded.insert(0, 10 - padded.size(), ' ');
    }
    return padded;
}

Card1ARecord card1ARecordFrom(const Card1AChoices& c) {
    Card1ARecord r;
    r.disortFlag = flag(c.disort);
    r.azimuthFlag = flag(c.azimuth);
    r.streams = streamsFor(c.streams);
    r.solarFlag = flag(c.solarIrradiance);
    r.solarSmoothing = c.solarSmoothing;
    r.co2MixingRatio = c.co2 == 0 ? 330.0F : 365.0F;
    r.waterVapourText = padScaleText(c.waterVapourText);
    r.ozoneText = padScaleText(c.ozoneText);
    r.solarFileFlag = r.solarFlag == 'f' ? 'f' : flag(c.solarFile);
    r.bandModelFlag = flag(c.bandModel);
    r.filterFlag = flag(c.filter);
    r.humidityFlag = flag(c.humidity);
    r.solarConstantFactor = c.solarConstantFactor;
    return r;
}

std::string card1ALine(const Card1ARecord& r) {
    return formatText(layouts::card1A,
                      {r.disortFlag, r.azimuthFlag, r.streams, r.solarFlag, r.solarSmoothing,
                       r.co2MixingRatio, r.waterVapourText, r.ozoneText, r.solarFileFlag,
                       r.bandModelFlag, r.filterFlag, r.humidityFlag, r.solarConstantFactor});
}

std::vector<std::string> card1AFollowOnLines(const Card1ARecord& r) {
    std::vector<std::string> lines;
    if (r.solarFileFlag == 't' && r.solarFlag == 't') {
        lines.emplace_back(layouts::card1A1);
    }
    if (r.bandModelFlag == 't') {
        lines.emplace_back(layouts::card1A2);
    }
    return lines;
}

std::string filterFileLine(std::string_view fileName) {
    return formatText(layouts::card1A3, {fileName});
}

}  // namespace tarvelin
