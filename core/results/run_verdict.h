// Whether a Modtran run succeeded, from what it wrote: its table (tape7)
// holds rows in every block, each closed by its -9999., and its listing
// (tape6) tells of no error. Also where a run's files are in its folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/results/results_file.h"

namespace tarvelin {

// The files of the run in `folder`, existing or not: tape6, tape7,
// tape7.scn, pltout and tape8, or, where modroot.in names a root R (its
// first word), R.tp6, R.tp7, R.7sc, R.plt, R.psc and R.tp8.
struct RunFiles {
    std::string root;  // empty without modroot.in
    std::filesystem::path listing;
    std::filesystem::path table;
    std::filesystem::path scanTable;
    std::filesystem::path plotData;
    std::filesystem::path scanPlotData;  // R.psc; empty without a root
    std::filesystem::path tape8;
};
RunFiles findRunFiles(const std::filesystem::path& folder);

struct RunError {
    std::filesystem::path file;
    std::int64_t line = 0;  // 0: about the whole file
    std::string text;       // the listing's line, or what is wrong with the file
};

struct RunVerdict {
    bool succeeded = false;
    // In one line: "2 blocks, 2002 points, each closed by -9999." or why not.
    std::string summary;
    // The first sign of failure: the listing's first error line, else what
    // the table lacks.
    std::optional<RunError> firstError;
};

// `table` is the run's tape7 as read (its file problem included); `listing`
// its tape6, where there is one.
RunVerdict judgeRun(const ResultsFile& table, const ResultsFile* listing = nullptr);
// The same for the files of the run in `folder` (findRunFiles): a missing
// tape7 fails the run, a missing tape6 is not needed.
RunVerdict judgeRunFolder(const std::filesystem::path& folder);

}  // namespace tarvelin
