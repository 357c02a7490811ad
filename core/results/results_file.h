// What Modtran 4 wrote, as read: the kinds of its result files, the blocks
// of a table with their columns and rows, the errors and warnings of the
// listing (tape6), and the problems met in reading. The reader hands these
// to a ResultsSink as it goes (results_reader.h); a ResultsFile keeps
// everything.
#pragma once

#include <bit>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/reading/deck_reading.h"
#include "core/results/results_layouts.h"
#include "core/text/text_file.h"

namespace tarvelin {

enum class ResultsKind {
    spectralTable,  // tape7, R.tp7
    scanTable,      // tape7.scn, R.7sc: the table degraded by the slit function
    plotData,       // pltout, R.plt, R.psc: x and y
    listing,        // tape6, R.tp6: the listing for people
};

// "spectral table", "slit-degraded table", "plot data", "listing".
const char* resultsKindText(ResultsKind kind);
// By the file's name as Modtran names it (letter case aside): tape7, tape6,
// tape7.scn, pltout, or a root's R.tp7, R.tp6, R.7sc, R.plt, R.psc. Nothing
// for any other name (tape8 included: it is not read).
std::optional<ResultsKind> resultsKindByName(const std::filesystem::path& file);

// A blank field, as a value: a NaN no reading of a number gives.
inline constexpr double blankValue = std::bit_cast<double>(std::uint64_t{0x7FF80000000B1A4Bu});
inline bool isBlank(double value) {
    return std::bit_cast<std::uint64_t>(value) == std::bit_cast<std::uint64_t>(blankValue);
}

// The card echo at the top of a block of tape7 and what it says.
struct CardEcho {
    std::int64_t firstLine = 0;
    std::vector<std::string> lines;  // as they stand, line ends left out
    // As the deck reader reads them: Card 1 from the first line, and the
    // other cards (2, 3, 3A1, 3A2, 4, as Card 1 asks for them) where the
    // echo holds one line for each; empty when Card 1 cannot be read.
    std::vector<CardRead> cards;
};

struct ResultsBlock {
    int number = 0;  // from 1
    std::int64_t firstLine = 0;
    CardEcho echo;
    // IEMSCT, from Card 1 of the echo, or else from the column header; none
    // for plot data.
    std::optional<RunMode> mode;
    bool modeFromEcho = false;
    std::vector<std::string> header;  // the header lines as they stand
    std::int64_t headerLine = 0;
    RowLayout layout;
    std::int64_t rows = 0;
    std::int64_t firstRowLine = 0;
    std::int64_t lastRowLine = 0;
    // A table's block is closed by a line " -9999."; plot data needs none.
    bool closed = false;
    std::int64_t closingLine = 0;
    // Kept by a ResultsFile: one column of values for each of the layout's
    // columns (blankValue for a blank field), none for a column the layout
    // always leaves blank.
    std::vector<std::vector<double>> values;

    // The column of that name ("TOT TRANS" or "TOT_TRANS", letter case
    // aside), or -1.
    int columnNamed(std::string_view name) const;
    // The value in a column and row, or nothing for a blank field.
    std::optional<double> cell(std::size_t column, std::size_t row) const;
};

// One cell of a row as the reader hands it over.
struct ResultsCell {
    std::string_view text;  // the number as written, without the blanks around it; empty: blank
    double value = blankValue;
};

struct ResultsRow {
    std::int64_t line = 0;
    std::int64_t index = 0;                           // in its block, from 0
    std::string_view text;                            // the whole line
    const std::vector<ResultsCell>* cells = nullptr;  // one for each column of the layout
};

// A line of the listing that says the run failed or warns.
struct ListingMessage {
    std::int64_t line = 0;
    std::string text;  // the line, without the blanks around it
};

struct ListingScan {
    std::int64_t lines = 0;
    // The first ones of each, in order (at most maxKept); the counts count all.
    std::vector<ListingMessage> errors;
    std::vector<ListingMessage> warnings;
    std::int64_t errorCount = 0;
    std::int64_t warningCount = 0;
    static constexpr std::size_t maxKept = 1000;
    // The listing holds lines and none of them tells of an error.
    bool ended() const { return lines > 0 && errorCount == 0; }
};

enum class ResultsProblemKind {
    // The file ends before a block is whole (before its rows, or before its
    // closing -9999.), or holds nothing: Modtran stopped, or still writes.
    incomplete,
    // The file is not what its kind writes: a row that does not fit its
    // layout, text where a number stands, no column header. The reading
    // stops there; what was read before stays.
    unreadable,
    // Read, but worth saying: the echo's Card 1 could not be read, so the
    // mode came from the header.
    note,
};

struct ResultsProblem {
    ResultsProblemKind kind = ResultsProblemKind::unreadable;
    std::int64_t line = 0;  // 0: the whole file
    int firstColumn = 0;    // 0: the whole line
    int lastColumn = 0;
    std::string message;
};

// Receives a reading as it goes. A table's block: beginBlock once its
// layout is known, each row, then endBlock; a listing: each message.
class ResultsSink {
  public:
    virtual ~ResultsSink() = default;
    virtual void kind(ResultsKind) {}
    // The file's size, when it is known before the reading.
    virtual void size(std::uintmax_t) {}
    // False: rows are counted and their lines handed over, but their cells
    // are not read (what a first look at a file's blocks needs).
    virtual bool wantsCells() const { return true; }
    virtual void beginBlock(const ResultsBlock&) {}
    virtual void row(const ResultsBlock&, const ResultsRow&) {}
    virtual void endBlock(const ResultsBlock&) {}
    virtual void listingMessage(Severity, const ListingMessage&) {}
    // After a listing's last line: how many lines it has.
    virtual void endListing(std::int64_t) {}
    virtual void problem(const ResultsProblem&) {}
};

// Everything read from one file.
struct ResultsFile {
    std::filesystem::path path;
    std::optional<ResultsKind> kind;  // none when the file could not be read at all
    std::optional<FileProblem> fileProblem;
    bool stopped = false;  // the progress stopped the reading
    std::vector<ResultsBlock> blocks;
    ListingScan listing;
    std::vector<ResultsProblem> problems;

    bool isTable() const { return kind && *kind != ResultsKind::listing; }
    // Read to its end with no unreadable part (what it holds may still be
    // incomplete).
    bool readable() const;
    bool hasProblem(ResultsProblemKind kind) const;
    std::int64_t points() const;
};

// Keeps everything in a ResultsFile; room for a table's values is made from
// the file's size and its first row, so that memory stays near the size of
// the numbers. Without `keepValues`, the blocks are kept without their
// values (what a verdict or a summary needs).
class ResultsCollector : public ResultsSink {
  public:
    explicit ResultsCollector(ResultsFile& file, bool keepValues = true)
        : file_(file), keepValues_(keepValues) {}
    void kind(ResultsKind kind) override { file_.kind = kind; }
    void size(std::uintmax_t bytes) override { size_ = bytes; }
    void beginBlock(const ResultsBlock& block) override;
    void row(const ResultsBlock& block, const ResultsRow& row) override;
    void endBlock(const ResultsBlock& block) override;
    void listingMessage(Severity severity, const ListingMessage& message) override;
    void endListing(std::int64_t lines) override { file_.listing.lines = lines; }
    void problem(const ResultsProblem& problem) override { file_.problems.push_back(problem); }

  private:
    ResultsFile& file_;
    bool keepValues_;
    std::uintmax_t size_ = 0;
    std::uintmax_t bytesSeen_ = 0;
};

}  // namespace tarvelin
