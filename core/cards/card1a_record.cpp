#include "core/cards/card1a_record.h"

#include "core/cards/deck_layouts.h"
#include "core/text/format.h"

namespace tarvelin {

const Card1ALists& card1ALists() {
    const ChoiceTable<char> flags({{"f", 'f'}, {"t", 't'}}, 'f');
    static const Card1ALists lists = {
        flags,
        flags,
        {{{"2", 2}, {"4", 4}, {"8", 8}, {"16", 16}}, 2},
        {{{"5 cm-1 spec_resolution", 'f'}, {"1 cm-1 sepc_resolution", 't'}}, 'f'},
        {{{"0", 330.0F}, {"365", 365.0F}}, 365.0F},
        flags,
        flags,
        flags,
        flags,
    };
    return lists;
}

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

char solarFileFlagWritten(const Card1ARecord& r) {
    return r.solarFlag == 't' && r.solarFileFlag == 't' ? 't' : 'f';
}

std::string card1ALine(const Card1ARecord& r) {
    return formatText(
        layouts::card1A,
        {r.disortFlag, r.azimuthFlag, r.streams, r.solarFlag, r.solarSmoothing, r.co2MixingRatio,
         padScaleText(r.waterVapourText), padScaleText(r.ozoneText), solarFileFlagWritten(r),
         r.bandModelFlag, r.filterFlag, r.humidityFlag, r.solarConstantFactor});
}

std::vector<std::string> card1AFollowOnLines(const Card1ARecord& r) {
    std::vector<std::string> lines;
    if (solarFileFlagWritten(r) == 't') {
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
