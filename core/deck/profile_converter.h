// The user's profile for Card 2C: a file of four numbers per line, rewritten
// beside it in the Card 2C1 layout and read back for the deck.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/cards/card2c_record.h"

namespace tarvelin {

// Card 2C takes 1 to 36 levels.
inline constexpr int minProfileLevels = 1;
inline constexpr int maxProfileLevels = 36;
// A profile line is four numbers; a longer line is refused as soon as it is
// seen, so that a wrong file (a binary file, an endless device) is refused
// without being read through.
inline constexpr std::size_t longestProfileLine = 1000;

// The converted file's name: "n" in front of the source's file name, in the
// same folder ("/data/prof.txt" gives "/data/nprof.txt"). Paths are in the
// system's multi-byte encoding.
std::string convertedProfilePath(const std::string& sourcePath);

// Shared with another thread while a conversion runs: how far it has come,
// and a request to stop.
struct ConversionProgress {
    std::atomic<std::uint64_t> bytesRead{0};
    std::atomic<std::uint64_t> bytesTotal{0};  // 0 while the size is not known
    std::atomic<bool> cancelRequested{false};
};

struct ProfileConversion {
    int levelCount = 0;  // lines written
    std::string error;   // why nothing was converted; empty when converted
    bool cancelled = false;
};

// Reads the source line by line (blank lines are skipped, every other line
// holds exactly four numbers) and writes one converted line per level for the
// component model number; memory does not grow with the file. The converted
// lines go to a temporary file beside the target, which takes the target's
// place only when all of the source was converted: a source with a faulty
// line, one that cannot be read, or a cancelled conversion leaves the target
// untouched. A source problem is reported before a target problem.
ProfileConversion convertProfile(const std::string& sourcePath, const std::string& targetPath,
                                 int modelNumber, ConversionProgress* progress = nullptr);

struct ConvertedProfile {
    std::vector<ProfileLevel> levels;
    std::string error;  // empty when all `levelCount` levels were read
};

// Reads the first `levelCount` levels of a converted file: six numbers and
// the word that follows them. Lines after them are not read.
ConvertedProfile readConvertedProfile(const std::string& path, int levelCount);

}  // namespace tarvelin
