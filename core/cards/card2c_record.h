// Card 2C and its Card 2C1 level lines.
#pragma once

#include <string>
#include <vector>

namespace tarvelin {

// One line read back from the converted profile: six numbers and the word
// that starts with "ABH".
struct ProfileLevel {
    float values[6] = {};
    std::string word;
};

struct Card2CRecord {
    int levelCount = 0;
    std::string profileTitle;
    std::string convertedPath;
    std::vector<ProfileLevel> levels;  // read back from convertedPath
};

std::string card2CLine(const Card2CRecord& record);
std::string card2C1Line(const ProfileLevel& level);

}  // namespace tarvelin
