// The deck a run is about to empty, kept first: after a deck was opened into
// the forms, its run writes "tape5" anew, and what stood there is copied to
// "tape5.bak" beside it, put in place in one step.
#pragma once

#include <filesystem>
#include <optional>

#include "core/text/text_file.h"

namespace tarvelin {

struct KeptDeck {
    std::optional<std::filesystem::path> copy;  // none when there was nothing to keep
    std::optional<FileProblem> problem;         // the deck could not be kept: leave it as it is
};

// Copies `deck`, when it is a file, byte for byte to "<deck>.bak", replacing
// an earlier copy; a copy that would replace `opened` (the file the forms
// were opened from) takes the next free name "<deck>.bak.1", "<deck>.bak.2"...
KeptDeck keepDeck(const std::filesystem::path& deck, const std::filesystem::path& opened);

}  // namespace tarvelin
