// The user's profile for Card 2C: a file of four numbers per line, rewritten
// beside it in the Card 2C1 layout and read back for the deck.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/cards/card2c_record.h"

namespace tarvelin {

// Card 2C takes 1 to 36 levels.
inline constexpr int minProfileLevels = 1;
inline constexpr int maxProfileLevels = 36;

// The converted file's name: "n" in front of the source's file name, in the
// same folder ("/data/prof.txt" gives "/data/nprof.txt"). Paths are in the
// system's multi-byte encoding.
std::string convertedProfilePath(const std::string& sourcePath);

struct ProfileConversion {
    int levelCount = 0;  // lines written
    std::string error;   // why nothing was converted; empty when converted
};

// Checks every line of the source first (blank lines are skipped, every
// other line holds exactly four numbers), then writes one converted line per
// level for the component model number. A source with a faulty line, or one
// that cannot be read, leaves the target untouched.
ProfileConversion convertProfile(const std::string& sourcePath, const std::string& targetPath,
                                 int modelNumber);

struct ConvertedProfile {
    std::vector<ProfileLevel> levels;
    std::string error;  // empty when all `levelCount` levels were read
};

// Reads the first `levelCount` levels of a converted file: six numbers and
// the word that follows them.
ConvertedProfile readConvertedProfile(const std::string& path, int levelCount);

}  // namespace tarvelin
