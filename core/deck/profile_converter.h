// The user's profile for Card 2C: a file of four numbers per line, rewritten
// beside it in the Card 2C1 layout and read back for the deck.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cards/card2c_record.h"
#include "core/text/text_file.h"

namespace tarvelin {

// Card 2C takes 1 to 36 levels.
inline constexpr int minProfileLevels = 1;
inline constexpr int maxProfileLevels = 36;
// A profile line is four numbers; a longer line is refused as soon as it is
// seen, so that a wrong file (a binary file, an endless device) is refused
// without being read through.
inline constexpr std::size_t longestProfileLine = 1000;

// The converted file's name: "n" in front of the source's file name, in the
// same folder ("/data/prof.txt" gives "/data/nprof.txt"; on Windows after the
// last '\' or '/').
std::filesystem::path convertedProfilePath(const std::filesystem::path& sourcePath);

// A conversion that accepts at most this many levels keeps its converted
// lines in memory until it is accepted; one that may take more writes them
// as it goes.
inline constexpr std::int64_t levelsKeptInMemory = 1000;

// The level counts a conversion accepts.
struct LevelRange {
    std::int64_t least = 0;
    std::int64_t most = std::numeric_limits<std::int64_t>::max();
    bool holds(std::int64_t count) const { return count >= least && count <= most; }
};
inline constexpr LevelRange card2CLevels{minProfileLevels, maxProfileLevels};

// Shared with another thread while a conversion runs: how far it has come,
// and a request to stop.
class ConversionProgress {
  public:
    std::atomic<std::uint64_t> bytesRead{0};
    std::atomic<std::uint64_t> bytesTotal{0};  // 0 while the size is not known

    // Asks the conversion to stop. True when it will change no file: it had
    // not yet begun to put its converted file in place (it then ends as
    // cancelled when it next looks, which may be after a read that waits).
    // False when it had: it ends soon with its own result.
    bool cancel();
    bool cancelRequested() const;
    // The converter's side: true when it may put its file in place, after
    // which cancel() is refused; false once cancelled.
    bool beginCommit();

  private:
    enum State { running, cancelled, committing };
    std::atomic<int> state_{running};
};

// What a cancelled conversion reports.
FileProblem cancelledConversionProblem(const std::filesystem::path& sourcePath);

struct ProfileConversion {
    // The levels converted; for a source refused for its level count, that
    // count; 0 after any other problem.
    int levelCount = 0;
    std::optional<FileProblem> problem;  // why nothing was converted
    bool cancelled = false;
};

// Reads the source line by line (blank lines are skipped, every other line
// holds exactly four numbers) and converts each level for the component model
// number; memory does not grow with the file. A source whose level count lies
// outside `accepted` is read to its end to count its levels, but its levels
// beyond the most accepted are not converted.
//
// The converted lines take the target's place in one step, and only when the
// whole source was converted and its count accepted; nothing else ever
// changes the target, and nothing is left behind. Where the target is a link,
// the file it names is replaced and the link stays a link. A target that is
// not a plain file (a device, a pipe, a folder) or that is the source itself
// is refused, and so is one that is `deck`, the deck a run is writing (when
// given), however the target reaches it (a link, a hard link, ".."). Within
// `levelsKeptInMemory` (Card 2C's range), no file is created before the
// conversion is accepted: a conversion abandoned while it waits for its
// source leaves nothing. A source problem is reported before a target problem.
ProfileConversion convertProfile(const std::filesystem::path& sourcePath,
                                 const std::filesystem::path& targetPath, int modelNumber,
                                 ConversionProgress* progress = nullptr, LevelRange accepted = {},
                                 const std::filesystem::path& deck = {});

struct ConvertedProfile {
    std::vector<ProfileLevel> levels;
    std::optional<FileProblem> problem;  // none when all `levelCount` levels were read
};

// Reads the first `levelCount` levels of a converted file: six numbers and
// the word that follows them. Lines after them are not read.
ConvertedProfile readConvertedProfile(const std::filesystem::path& path, int levelCount);

}  // namespace tarvelin
