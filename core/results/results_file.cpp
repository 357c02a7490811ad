#include "core/results/results_file.h"

#include <algorithm>

namespace tarvelin {

namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), lower);
    return text;
}

}  // namespace

const char* resultsKindText(ResultsKind kind) {
    switch (kind) {
        case ResultsKind::spectralTable:
            return "spectral table";
        case ResultsKind::scanTable:
            return "slit-degraded table";
        case ResultsKind::plotData:
            return "plot data";
        case ResultsKind::listing:
            return "listing";
    }
    return "";
}

std::optional<ResultsKind> resultsKindByName(const std::filesystem::path& file) {
    const std::string name = lowered(file.filename().string());
    const std::string extension = lowered(file.extension().string());
    if (name == "tape7" || extension == ".tp7") {
        return ResultsKind::spectralTable;
    }
    if (name == "tape7.scn" || extension == ".7sc") {
        return ResultsKind::scanTable;
    }
    if (name == "pltout" || extension == ".plt" || extension == ".psc") {
        return ResultsKind::plotData;
    }
    if (name == "tape6" || extension == ".tp6") {
        return ResultsKind::listing;
    }
    return std::nullopt;
}

int ResultsBlock::columnNamed(std::string_view name) const {
    for (std::size_t i = 0; i < layout.columns.size(); ++i) {
        if (sameColumnName(layout.columns[i].name, name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::optional<double> ResultsBlock::cell(std::size_t column, std::size_t row) const {
    if (column >= values.size() || row >= values[column].size() || isBlank(values[column][row])) {
        return std::nullopt;
    }
    return values[column][row];
}

bool ResultsFile::readable() const {
    return kind && !fileProblem && !stopped && !hasProblem(ResultsProblemKind::unreadable);
}

bool ResultsFile::hasProblem(ResultsProblemKind wanted) const {
    return std::any_of(problems.begin(), problems.end(),
                       [wanted](const ResultsProblem& p) { return p.kind == wanted; });
}

std::int64_t ResultsFile::points() const {
    std::int64_t total = 0;
    for (const ResultsBlock& block : blocks) {
        total += block.rows;
    }
    return total;
}

void ResultsCollector::beginBlock(const ResultsBlock& block) {
    ResultsBlock kept = block;
    kept.values.assign(keepValues_ ? block.layout.columns.size() : 0, {});
    file_.blocks.push_back(std::move(kept));
}

void ResultsCollector::row(const ResultsBlock&, const ResultsRow& row) {
    if (!keepValues_) {
        return;
    }
    ResultsBlock& block = file_.blocks.back();
    const std::vector<ResultsCell>& cells = *row.cells;
    bytesSeen_ += row.text.size() + 1;
    if (row.index == 0 && size_ > bytesSeen_) {
        // Rows of one layout are about as long as each other: room for the
        // rest of the file's rows at once, not doubled again and again.
        const std::uintmax_t rows = (size_ - bytesSeen_) / (row.text.size() + 1) + 2;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (!block.layout.columns[i].alwaysBlank) {
                block.values[i].reserve(static_cast<std::size_t>(rows));
            }
        }
    }
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (!block.layout.columns[i].alwaysBlank) {
            block.values[i].push_back(cells[i].value);
        }
    }
}

void ResultsCollector::endBlock(const ResultsBlock& block) {
    ResultsBlock& kept = file_.blocks.back();
    std::vector<std::vector<double>> values = std::move(kept.values);
    kept = block;
    for (std::vector<double>& column : values) {
        // Room made for rows that did not come (a file of several blocks).
        if (column.capacity() > column.size() + column.size() / 8 + 64) {
            column.shrink_to_fit();
        }
    }
    kept.values = std::move(values);
}

void ResultsCollector::listingMessage(Severity severity, const ListingMessage& message) {
    ListingScan& scan = file_.listing;
    auto& kept = severity == Severity::error ? scan.errors : scan.warnings;
    auto& count = severity == Severity::error ? scan.errorCount : scan.warningCount;
    ++count;
    if (kept.size() < ListingScan::maxKept) {
        kept.push_back(message);
    }
}

}  // namespace tarvelin
