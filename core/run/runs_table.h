// runs.csv: one row for each run of Modtran as it ends (the deck, its run
// folder, how it ended, its seconds, its tape7 and its first error),
// appended and on the disk at once, so that however a run of many decks
// stops, the table lists exactly the runs that ended. Paths are written
// relative to the table's folder, so that the table moves with its runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/run/modtran_run.h"
#include "core/text/text_file.h"

namespace tarvelin {

// deck,folder,status,seconds,tape7,first_error
extern const char* const runsTableHeader;

struct RunsRow {
    std::filesystem::path deck;  // as read: resolved against the table's folder
    std::filesystem::path folder;
    RunStatus status = RunStatus::failed;
    double seconds = 0;
    std::filesystem::path table;
    std::string firstError;
    std::int64_t line = 0;  // in the table, from 1
};

// A table's rows, in order. A missing table has none; a table that cannot be
// read, or whose header or a row is not one of runs.csv, is a FileProblem.
struct RunsTable {
    std::vector<RunsRow> rows;
    std::optional<FileProblem> problem;
};
RunsTable readRunsTable(const std::filesystem::path& path);

// Appends rows to runs.csv, starting it with its header where it is new or
// empty. Each row is written whole in one write at the file's end, or not
// at all (a full disk: the file is cut back to where it was).
class RunsTableWriter {
  public:
    RunsTableWriter() = default;
    RunsTableWriter(const RunsTableWriter&) = delete;
    RunsTableWriter& operator=(const RunsTableWriter&) = delete;
    ~RunsTableWriter();

    // Returns 0 or an error number.
    int open(const std::filesystem::path& path);
    int append(const std::filesystem::path& deck, const RunOutcome& outcome);
    const std::filesystem::path& path() const { return path_; }

  private:
    int write(const std::string& bytes);

    std::filesystem::path path_;
    int descriptor_ = -1;
};

// A path as written in runs.csv: relative to `base` where it can be, with
// '/' between its parts, UTF-8; and back.
std::string runsTablePath(const std::filesystem::path& path, const std::filesystem::path& base);
std::filesystem::path pathFromRunsTable(const std::string& text, const std::filesystem::path& base);

}  // namespace tarvelin
