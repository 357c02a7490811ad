// The folder the deck is written in, checked before any run.
#pragma once

#include <filesystem>
#include <optional>

#include "core/text/text_file.h"

namespace tarvelin {

// A folder given for the deck, resolved once, so that the folder a run
// writes in is the one that was checked, whatever links or ".." its name
// holds ("a/link/.." is the parent of the link's target, not "a").
struct DeckFolder {
    // The canonical folder (absolute, no links, no "." or ".."); empty when
    // there is a problem.
    std::filesystem::path path;
    // None when a file can be created in the folder; otherwise the folder (as
    // resolved, or as given made absolute when it cannot be resolved) and the
    // system's reason.
    std::optional<FileProblem> problem;
};

// The answer comes from creating and removing a file of its own in the
// resolved folder, so it holds whatever rights the user has (root included)
// and leaves the folder as it was.
DeckFolder resolveDeckFolder(const std::filesystem::path& folder);

}  // namespace tarvelin
