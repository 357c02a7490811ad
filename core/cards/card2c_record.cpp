#include "core/cards/card2c_record.h"

#include "core/cards/deck_layouts.h"
#include "core/text/format.h"

namespace tarvelin {

const ChoiceTable<int>& componentModelChoices() {
    static const ChoiceTable<int> choices({{"Tropocal", 1},
                                           {"Mid_Latitued Summer", 2},
                                           {"Mid_Latitued Winter", 3},
                                           {"Sub_Arctic Summer", 4},
                                           {"Sub_Arctic Winter", 5},
                                           {"US Standard Atmosphere", 6}},
                                          0, 5);
    return choices;
}

std::string card2CLine(const Card2CRecord& r) {
    return formatText(layouts::card2C, {r.levelCount, 0, 0, r.profileTitle});
}

std::string card2C1Line(const ProfileLevel& l) {
    const float* v = l.values;
    return formatText(layouts::card2C1, {v[0], v[1], v[2], v[3], v[4], v[5], l.word});
}

namespace {

bool isComponentModel(int model) {
    return model >= 1 && model <= 6;
}

}  // namespace

std::vector<std::string> card2C1Lines(const Card2CRecord& r) {
    std::vector<std::string> lines;
    if (r.deckLevelLines.empty()) {
        for (const ProfileLevel& level : r.levels) {
            lines.push_back(card2C1Line(level));
        }
        return lines;
    }
    const bool changed = isComponentModel(r.deckComponentModel) &&
                         isComponentModel(r.componentModel) &&
                         r.componentModel != r.deckComponentModel;
    for (std::string line : r.deckLevelLines) {
        if (changed) {
            const char from = static_cast<char>('0' + r.deckComponentModel);
            const char to = static_cast<char>('0' + r.componentModel);
            for (std::size_t i = componentDigitsFirstColumn - 1;
                 i < componentDigitsLastColumn && i < line.size(); ++i) {
                line[i] = line[i] == from ? to : line[i];
            }
        }
        lines.push_back(line + '\n');
    }
    return lines;
}

}  // namespace tarvelin
