// The manifest tarvelin-deck writes beside a sweep's decks (manifest.csv, or
// manifest-K-of-N.csv for a part): each deck's file, the values of the swept
// fields, and its reading's verdict. Read to run the decks and to put each
// run's values beside its spectrum.
#pragma once

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "core/text/text_file.h"

namespace tarvelin {

struct DeckManifest {
    std::vector<std::string> fields;  // the swept fields' names, "2.VIS"
    struct Row {
        std::string file;                 // beside the manifest
        std::vector<std::string> values;  // one for each field, as written
    };
    std::vector<Row> rows;
};

// A manifest that cannot be read, or is not one (its first column is not
// "file"), is a FileProblem.
std::variant<DeckManifest, FileProblem> readDeckManifest(const std::filesystem::path& path);

// The whole of a regular file, or why not (a folder, a pipe, a device are
// refused without being read); `what` begins the problem's words.
std::variant<std::string, FileProblem> readWholeFile(const std::filesystem::path& path,
                                                     const std::string& what);

}  // namespace tarvelin
