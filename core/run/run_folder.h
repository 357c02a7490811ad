// The folder a Modtran run works in. Modtran reads "tape5" from its working
// folder and writes its results there under fixed names, so each run gets a
// folder of its own and no earlier result is ever overwritten: runs/NAME-N/
// beside the deck (or in a folder given), never one that exists, holding the
// deck as tape5 and DATA, a link to Modtran's data folder (a symbolic link
// on Linux, a directory junction on Windows).
#pragma once

#include <filesystem>
#include <string>
#include <variant>

#include "core/text/text_file.h"

namespace tarvelin {

// The folder the run folders of `deck` go into when none is given: "runs"
// beside the deck.
std::filesystem::path defaultRunsFolder(const std::filesystem::path& deck);

// Makes `runsFolder` (and its parents) where missing, then the first of
// NAME-1, NAME-2, ... (NAME the deck's name without its extension) that does not exist, made in one
// step so that two runs at once never share one; copies the deck there as tape5 byte for byte and
// links DATA to `data`. A problem leaves nothing of the new folder.
std::variant<std::filesystem::path, FileProblem> makeRunFolder(
    const std::filesystem::path& deck, const std::filesystem::path& data,
    const std::filesystem::path& runsFolder);

// `link` made a link to the folder `target`: a symbolic link, or on
// Windows a directory junction (which needs no privilege). Returns 0 or an
// error number.
int linkFolder(const std::filesystem::path& target, const std::filesystem::path& link);

}  // namespace tarvelin
