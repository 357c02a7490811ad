// What the fuzz targets of the results reader check, whatever bytes they
// are given: each block, row and problem as the reader hands it over lies in
// the input where it says; every cell's value is its text's; the JSON and
// CSV texts made of the cells stay valid; the same bytes read without their
// cells give the same blocks and rows; and the time stays linear in the
// input's size.
#pragma once

#include <time.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/results/results_reader.h"
#include "core/results/results_text.h"
#include "fuzz/fuzz_check.h"
#include "tests/common/json_syntax.h"

namespace tarvelin::fuzz {

inline double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Processor time allowed for reading `bytes` bytes: far above a reading in
// the sanitizer build, linear in the size.
inline double timeBound(std::size_t bytes) {
    return 0.25 + 50e-6 * static_cast<double>(bytes);
}

// The lines as the reader counts them: LF ends a line, a CR at a line's
// end is part of the line end, a last line without its end counts.
inline std::vector<std::string_view> linesOf(std::string_view bytes) {
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t newline = std::min(bytes.find('\n', at), bytes.size());
        std::size_t end = newline;
        if (end > at && bytes[end - 1] == '\r') {
            --end;
        }
        lines.push_back(bytes.substr(at, end - at));
        at = newline + 1;
    }
    return lines;
}

inline bool hasControlCharacter(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return true;
        }
    }
    return false;
}

inline bool sameValue(double a, double b) {
    return (std::isnan(a) && std::isnan(b) && isBlank(a) == isBlank(b)) || a == b;
}

class CheckingSink : public ResultsSink {
  public:
    explicit CheckingSink(const std::vector<std::string_view>& lines) : lines_(lines) {}

    void beginBlock(const ResultsBlock& block) override {
        ++blocks;
        require(block.number == blocks,
                "block " + std::to_string(block.number) + " after " + std::to_string(blocks - 1));
        require(!block.layout.columns.empty(), "a layout without columns");
        require(!stopped_, "a block after the reading stopped");
        rowsInBlock_ = 0;
    }
    void row(const ResultsBlock& block, const ResultsRow& row) override {
        require(!stopped_, "a row after the reading stopped");
        require(row.index == rowsInBlock_++, "row " + std::to_string(row.index));
        require(row.line > lastLine_ && row.line <= static_cast<std::int64_t>(lines_.size()),
                "row at line " + std::to_string(row.line) + " after " + std::to_string(lastLine_));
        lastLine_ = row.line;
        require(row.text == lines_[static_cast<std::size_t>(row.line - 1)],
                "row text " + shown(row.text) + " is not line " + std::to_string(row.line));
        const std::vector<ResultsCell>& cells = *row.cells;
        require(cells.size() == block.layout.columns.size(), "a cell count off the layout's");
        std::string json = "[";
        for (std::size_t i = 0; i < cells.size(); ++i) {
            checkCell(block.layout, i, cells[i], row.text);
            json += (i == 0 ? "" : ",") + jsonNumber(cells[i].text, cells[i].value);
            const std::string csv = csvField(exportedNumber(cells[i].text));
            require(csv.find('\n') == std::string::npos || csv.front() == '"',
                    "a CSV cell " + shown(csv));
        }
        const std::string problem = test::JsonSyntax::problemIn(json + "]");
        require(problem.empty(), "invalid JSON row " + shown(json) + ": " + problem);
        ++rows;
    }
    void endBlock(const ResultsBlock& block) override {
        require(block.rows == rowsInBlock_, "a block of " + std::to_string(block.rows) + " rows, " +
                                                std::to_string(rowsInBlock_) + " handed over");
    }
    void listingMessage(Severity severity, const ListingMessage& message) override {
        require(message.line >= 1 && message.line <= static_cast<std::int64_t>(lines_.size()),
                "a listing message at line " + std::to_string(message.line));
        std::string_view line = lines_[static_cast<std::size_t>(message.line - 1)];
        const std::size_t first = line.find_first_not_of(' ');
        line = first == std::string_view::npos ? std::string_view() : line.substr(first);
        line = line.substr(0, line.find_last_not_of(' ') + 1);
        require(message.text == line, "message " + shown(message.text) + " is not its line");
        std::string lower;
        for (const char c : message.text) {
            lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        require(
            lower.find(severity == Severity::error ? "error" : "warning") != std::string::npos ||
                lower.find("does not exist") != std::string::npos,
            "message " + shown(message.text) + " says neither");
        require(!hasControlCharacter(listingLine("file", severity, message)),
                "a raw control character in a listing line");
        ++messages;
    }
    void endListing(std::int64_t lines) override {
        require(lines == static_cast<std::int64_t>(lines_.size()),
                std::to_string(lines) + " lines counted of " + std::to_string(lines_.size()));
    }
    void problem(const ResultsProblem& problem) override {
        require(problem.line >= 0 && problem.line <= static_cast<std::int64_t>(lines_.size()),
                "a problem at line " + std::to_string(problem.line));
        require(problem.firstColumn >= 0 &&
                    (problem.firstColumn == 0 || problem.lastColumn >= problem.firstColumn),
                "a problem in columns " + std::to_string(problem.firstColumn) + "-" +
                    std::to_string(problem.lastColumn));
        require(!problem.message.empty(), "a problem without a message");
        require(!hasControlCharacter(problemLine("file", problem)),
                "a raw control character in " + shown(problemLine("file", problem)));
        if (problem.kind == ResultsProblemKind::unreadable) {
            require(!stopped_, "a second problem that stops the reading");
            stopped_ = true;
        }
    }

    bool stopped() const { return stopped_; }
    int blocks = 0;
    std::int64_t rows = 0;
    std::int64_t messages = 0;

  private:
    void checkCell(const RowLayout& layout, std::size_t i, const ResultsCell& cell,
                   std::string_view line) const {
        const LayoutColumn& column = layout.columns[i];
        if (cell.text.empty()) {
            require(isBlank(cell.value), column.name + ": a blank cell with a value");
            return;
        }
        require(!column.alwaysBlank, column.name + ": a value where the layout writes nothing");
        require(cell.text.data() >= line.data() &&
                    cell.text.data() + cell.text.size() <= line.data() + line.size(),
                column.name + ": a cell's text outside its row");
        require(cell.text.front() != ' ' && cell.text.back() != ' ',
                column.name + ": blanks around " + shown(cell.text));
        const auto value = readFortranNumber(cell.text);
        require(value && sameValue(*value, cell.value),
                column.name + ": " + shown(cell.text) + " and its value differ");
        const auto first = static_cast<int>(cell.text.data() - line.data()) + 1;
        const int last = first + static_cast<int>(cell.text.size()) - 1;
        if (column.lastColumn > 0) {
            require(first >= column.firstColumn && last <= column.lastColumn,
                    column.name + ": " + shown(cell.text) + " outside its columns");
        }
        if (layout.rightAligned) {
            require(last == column.lastColumn,
                    column.name + ": a number that does not end its field");
        }
        // Where the standard library reads the same text, it reads the same value.
        const std::string plain = exportedNumber(cell.text);
        double library = 0.0;
        const char* begin = plain.data() + (plain[0] == '+' ? 1 : 0);
        const auto read = std::from_chars(begin, plain.data() + plain.size(), library);
        if (read.ec == std::errc{} && read.ptr == plain.data() + plain.size() &&
            std::isfinite(library)) {
            require(library == cell.value, column.name + ": " + shown(cell.text) + " read as " +
                                               exactNumber(cell.value) + ", not " +
                                               exactNumber(library));
        }
    }

    const std::vector<std::string_view>& lines_;
    std::int64_t rowsInBlock_ = 0;
    std::int64_t lastLine_ = 0;
    bool stopped_ = false;
};

// Counts blocks and rows only.
class CountingSink : public ResultsSink {
  public:
    bool wantsCells() const override { return false; }
    void beginBlock(const ResultsBlock&) override { ++blocks; }
    void row(const ResultsBlock&, const ResultsRow&) override { ++rows; }
    int blocks = 0;
    std::int64_t rows = 0;
};

inline void checkResults(std::string_view bytes, std::optional<ResultsKind> kind) {
    const std::vector<std::string_view> lines = linesOf(bytes);
    CheckingSink sink(lines);
    const double start = threadSeconds();
    const ResultsReadEnd end = readResults(bytes, kind, sink);
    const double seconds = threadSeconds() - start;
    require(seconds <= timeBound(bytes.size()), "reading " + std::to_string(bytes.size()) +
                                                    " bytes took " + std::to_string(seconds) +
                                                    " s");
    require(end.kind.has_value(), "no kind for bytes in memory");
    require(!kind || end.kind == kind, "another kind than asked for");
    // Every line is read, unless a line that does not fit stopped the reading.
    require(end.lines <= static_cast<std::int64_t>(lines.size()) &&
                (sink.stopped() || end.lines == static_cast<std::int64_t>(lines.size())),
            std::to_string(end.lines) + " lines read of " + std::to_string(lines.size()));

    const ResultsFile file = loadResults(bytes, kind);
    std::int64_t rows = 0;
    for (const ResultsBlock& block : file.blocks) {
        rows += block.rows;
        for (std::size_t c = 0; c < block.values.size(); ++c) {
            const bool blank = block.layout.columns[c].alwaysBlank;
            require(block.values[c].size() == (blank ? 0U : static_cast<std::size_t>(block.rows)),
                    "a column of " + std::to_string(block.values[c].size()) +
                        " values in a block of " + std::to_string(block.rows) + " rows");
        }
    }
    require(rows == sink.rows, "the collected rows differ from those handed over");
    if (!file.hasProblem(ResultsProblemKind::unreadable)) {
        CountingSink counting;
        readResults(bytes, kind, counting);
        require(counting.blocks == sink.blocks && counting.rows == sink.rows,
                "read without its cells, the file has other blocks or rows");
    }
}

}  // namespace tarvelin::fuzz
