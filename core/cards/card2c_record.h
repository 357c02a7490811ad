// Card 2C and its Card 2C1 level lines.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/cards/choice_table.h"

namespace tarvelin {

// "Other Component Choiced from:": the component model number written after
// "ABH" in every level; a typed list gives 0.
const ChoiceTable<int>& componentModelChoices();

// One line read back from the converted profile: six numbers and the word
// that starts with "ABH".
struct ProfileLevel {
    float values[6] = {};
    std::string word;
};

struct Card2CRecord {
    // What the form shows and stores.
    std::string profileTitle;             // in the deck's encoding
    std::filesystem::path profileSource;  // the user's profile of four numbers per line
    std::int32_t statedLevelCount = 0;    // "Numbers of Level:": the deck counts the levels itself
    int componentModel = 6;

    // What confirming the form makes of the profile.
    int levelCount = 0;
    std::filesystem::path convertedPath;
    std::vector<ProfileLevel> levels;  // read back from convertedPath

    // Opened from a deck: its Card 2C1 lines as they stand (line ends aside),
    // written back while no new profile is converted, and the component
    // model their digits after "ABH" name (0 when they do not name one).
    std::vector<std::string> deckLevelLines;
    int deckComponentModel = 0;
};

std::string card2CLine(const Card2CRecord& record);
std::string card2C1Line(const ProfileLevel& level);
// Every Card 2C1 line the record writes: the converted levels, or else the
// deck's own lines, their component digits changed when another component
// model is chosen.
std::vector<std::string> card2C1Lines(const Card2CRecord& record);

// Where a Card 2C1 line carries its component digits: columns 64 to 75,
// after "ABH" (the last one skipped by Modtran 4).
inline constexpr int componentDigitsFirstColumn = 64;
inline constexpr int componentDigitsLastColumn = 75;

}  // namespace tarvelin
