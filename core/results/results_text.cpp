/*
 * Turns read results into text: fields for CSV, numbers for export taken from their Fortran field
 * text, diagnostic lines of the form name:line:column, and a readable summary of a ResultsFile.
 * summaryLines is where these meet. It takes the file and one BlockOverview per block, built
 * either all at once by overviewOf from a block's columns or row by row through take. It writes a
 * headline with the reading's verdict, a few lines for each block, the listing's messages and the
 * problems. For export, a number keeps its written digits where possible: exportedNumber turns
 * Fortran exponents into E form, and jsonNumber falls back to the shortest form that reads back to
 * the same double.
 */
#include "core/results/results_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/reading/shown_text.h"

namespace tarvelin {

std::string csvField(std::string_view text) {
    // Text is quoted only when it holds a comma, a quote, CR or LF; inside the quotes each quote
    // is doubled, so a"b becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c == '"' ? "\"\"" : std::string(1, c);
    }
    return quoted + "\"";
}

std::string exportedNumber(std::string_view written) {
    std::string text;
    text.reserve(written.size() + 1);
    for (std::size_t i = 0; i < written.size(); ++i) {
        const char c = written[i];
        // A blank stands in before the first character, so a leading sign is never taken for an
        // exponent.
        const char before = i > 0 ? written[i - 1] : ' ';
        // D or d becomes E, so "1.0D+03" gives "1.0E+03"; the '+' stays as it is because it
        // follows the D, not a digit.
        if (c == 'D' || c == 'd') {
            text += 'E';
        } else if ((c == '+' || c == '-') && ((before >= '0' && before <= '9') || before == '.')) {
            text += 'E';
            text += c;
        } else {
            text += c;
        }
    }
    return text;
}

namespace {

// JSON's number: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool isJsonNumber(std::string_view text) {
    // Reads left to right with one cursor i; digits() advances it and returns how many digits it
    // passed. The text must be used up exactly, so surrounding blanks fail.
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
        }
        return i - start;
    };
    if (i < text.size() && text[i] == '-') {
        ++i;
    }
    const std::size_t start = i;
    const std::size_t whole = digits();
    // Rejects an empty whole part ("-", ".5") and a leading zero before more digits ("01").
    if (whole == 0 || (whole > 1 && text[start] == '0')) {
        return false;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (digits() == 0) {
            return false;
        }
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        if (digits() == 0) {
            return false;
        }
    }
    return i == text.size();
}

}  // namespace

std::string jsonNumber(std::string_view written, double value) {
    // The blank test comes before the NaN test, so any value that isBlank accepts is written as
    // null.
    if (isBlank(value)) {
        return "null";
    }
    if (std::isnan(value)) {
        return "\"NaN\"";
    }
    if (std::isinf(value)) {
        return value < 0 ? "\"-Infinity\"" : "\"Infinity\"";
    }
    const std::string text = exportedNumber(written);
    // Written text that is still not a JSON number, such as "+1.5", " 2.0" or ".5", is replaced by
    // the value's shortest round-trip form, here "1.5", "2" and "0.5".
    return isJsonNumber(text) ? text : exactNumber(value);
}

std::string shortNumber(double value, int digits) {
    char text[64];
    // With general format and a precision, to_chars picks fixed or scientific notation and keeps
    // at most `digits` significant digits; 64 chars is enough for any double.
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
    return std::string(text, end.ptr);
}

std::string exactNumber(double value) {
    char text[64];
    // With no format, to_chars gives the shortest text that reads back to exactly this double.
    const auto end = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end.ptr);
}

std::optional<double> micrometres(double wavenumber) {
    // The negated test also turns away NaN along with zero and negative wavenumbers; for example
    // 1000 cm-1 gives 1e4 / 1000 = 10 micrometres.
    if (!(wavenumber > 0.0) || std::isinf(wavenumber)) {
        return std::nullopt;
    }
    return 1e4 / wavenumber;
}

std::string problemLine(const std::string& file, const ResultsProblem& problem) {
    std::string line = printableName(file) + ":";
    // The column is shown only when there is a line, giving "name:12:7: error: ..." or just "name:
    // note: ..." when the line is 0.
    if (problem.line > 0) {
        line += std::to_string(problem.line) + ":";
        if (problem.firstColumn > 0) {
            line += std::to_string(problem.firstColumn) + ":";
        }
    }
    line += problem.kind == ResultsProblemKind::note ? " note: " : " error: ";
    return line + printableText(problem.message);
}

std::string listingLine(const std::string& file, Severity severity, const ListingMessage& message) {
    return printableName(file) + ":" + std::to_string(message.line) + ": " +
           (severity == Severity::error ? "error: " : "warning: ") + printableText(message.text);
}

ReadingVerdict readingVerdict(const ResultsFile& file) {
    if (!file.readable()) {
        return ReadingVerdict::unreadable;
    }
    // A block with no rows counts as a failed run even when nothing else went wrong.
    const bool empty = std::any_of(file.blocks.begin(), file.blocks.end(),
                                   [](const ResultsBlock& block) { return block.rows == 0; });
    if (empty || file.hasProblem(ResultsProblemKind::incomplete) || file.listing.errorCount > 0) {
        return ReadingVerdict::runFailed;
    }
    return ReadingVerdict::whole;
}

const char* readingVerdictText(ReadingVerdict verdict) {
    switch (verdict) {
        case ReadingVerdict::whole:
            return "whole";
        case ReadingVerdict::runFailed:
            return "the run failed";
        case ReadingVerdict::unreadable:
            return "unreadable";
    }
    return "";
}

void BlockOverview::take(const std::vector<ResultsCell>& cells) {
    // The flags only grow: a row longer than any seen before adds entries, and flags already set
    // are never cleared.
    anyValue.resize(std::max(anyValue.size(), cells.size()), false);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (!isBlank(cells[i].value)) {
            anyValue[i] = true;
        }
    }
    // Only the first cell, the x value, feeds the range, and only when it is finite.
    if (!cells.empty() && std::isfinite(cells[0].value)) {
        least = std::min(least, cells[0].value);
        greatest = std::max(greatest, cells[0].value);
    }
}

BlockOverview overviewOf(const ResultsBlock& block) {
    BlockOverview overview;
    overview.anyValue.assign(block.layout.columns.size(), false);
    // values is column by column. Column 0 is scanned in full for the x range; every other column
    // stops at its first non-blank value, since only that one flag is needed.
    for (std::size_t c = 0; c < block.values.size(); ++c) {
        for (const double value : block.values[c]) {
            if (!isBlank(value)) {
                overview.anyValue[c] = true;
                if (c > 0) {
                    break;
                }
            }
            if (c == 0 && std::isfinite(value)) {
                overview.least = std::min(overview.least, value);
                overview.greatest = std::max(overview.greatest, value);
            }
        }
    }
    return overview;
}

namespace {

std::string counted(std::int64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

void describeBlock(std::vector<std::string>& lines, const ResultsBlock& block,
                   const BlockOverview& overview, std::string_view micrometreUnit) {
    // The block ends at the largest of the lines it records, so a line that is absent cannot make
    // the span shorter than the block's last known line.
    std::string line = "  block " + std::to_string(block.number) + ", lines " +
                       std::to_string(block.firstLine) + "-" +
                       std::to_string(std::max({block.closingLine, block.lastRowLine,
                                                block.headerLine, block.firstLine}));
    if (block.mode) {
        line += ": IEMSCT " + std::to_string(static_cast<int>(*block.mode)) + ", " +
                runModeText(*block.mode) +
                (block.modeFromEcho ? " (from the card echo)" : " (from the column header)");
    }
    lines.push_back(line);
    line = "    layout: " + block.layout.name;
    if (!block.layout.format.empty()) {
        line += " " + block.layout.format;
    }
    lines.push_back(line);
    line = "    " + counted(block.rows, "point", "points");
    // The first layout column is the x axis, so the layout must have at least one column.
    const LayoutColumn& x = block.layout.columns.front();
    if (block.rows > 0 && overview.least <= overview.greatest) {
        line += ", " + joinedName(x.name) + " " + shortNumber(overview.least) + " to " +
                shortNumber(overview.greatest);
        if (x.unit == "cm-1") {
            line += " cm-1";
            // Wavelength falls as wavenumber rises, so the greatest wavenumber gives the start;
            // 500 to 2000 cm-1 is shown as 5 to 20 micrometres.
            const auto from = micrometres(overview.greatest);
            const auto to = micrometres(overview.least);
            if (from && to) {
                line += " (" + shortNumber(*from) + " to " + shortNumber(*to) + " " +
                        std::string(micrometreUnit) + ")";
            }
        }
    }
    // A block closed with no recorded closing line gets neither remark.
    if (block.closed && block.closingLine > 0) {
        line += ", closed by -9999. at line " + std::to_string(block.closingLine);
    } else if (!block.closed) {
        line += ", not closed";
    }
    lines.push_back(line);
    line = "    columns:";
    for (std::size_t i = 0; i < block.layout.columns.size(); ++i) {
        const LayoutColumn& column = block.layout.columns[i];
        line += (i == 0 ? " " : ", ") + joinedName(column.name);
        if (!column.unit.empty()) {
            line += " [" + column.unit + "]";
        }
        // A column blank by its layout is told apart from one that only turned out blank in this
        // block's rows; the size test guards against an overview with fewer flags than the layout
        // has columns.
        if (column.alwaysBlank) {
            line += " (blank in this layout)";
        } else if (block.rows > 0 && i < overview.anyValue.size() && !overview.anyValue[i]) {
            line += " (every field blank)";
        }
    }
    lines.push_back(line);
}

}  // namespace

std::vector<std::string> summaryLines(const std::string& name, const ResultsFile& file,
                                      const std::vector<BlockOverview>& overviews,
                                      std::string_view micrometreUnit) {
    std::vector<std::string> lines;
    if (!file.kind) {
        return lines;
    }
    std::string first = printableName(name) + ": " + resultsKindText(*file.kind);
    if (*file.kind == ResultsKind::listing) {
        first += ", " + counted(file.listing.lines, "line", "lines") + ", " +
                 counted(file.listing.errorCount, "error", "errors") + ", " +
                 counted(file.listing.warningCount, "warning", "warnings");
    } else {
        first += ", " + counted(static_cast<std::int64_t>(file.blocks.size()), "block", "blocks") +
                 ", " + counted(file.points(), "point", "points") + "; " +
                 readingVerdictText(readingVerdict(file));
    }
    lines.push_back(first);
    // Blocks and overviews are paired by position, and the output stops at whichever list is
    // shorter.
    for (std::size_t i = 0; i < file.blocks.size() && i < overviews.size(); ++i) {
        describeBlock(lines, file.blocks[i], overviews[i], micrometreUnit);
    }
    // The listing's lines in their order, errors and warnings together.
    std::vector<std::pair<Severity, const ListingMessage*>> messages;
    for (const ListingMessage& message : file.listing.errors) {
        messages.push_back({Severity::error, &message});
    }
    for (const ListingMessage& message : file.listing.warnings) {
        messages.push_back({Severity::warning, &message});
    }
    // The pointers point into file.listing, which stays alive for the whole call.
    std::sort(messages.begin(), messages.end(),
              [](const auto& a, const auto& b) { return a.second->line < b.second->line; });
    for (const auto& [severity, message] : messages) {
        lines.push_back(listingLine(name, severity, *message));
    }
    // The counts cover every message, while the lists may hold fewer; the difference goes on one
    // closing line.
    const std::int64_t notShown = file.listing.errorCount + file.listing.warningCount -
                                  static_cast<std::int64_t>(messages.size());
    if (notShown > 0) {
        lines.push_back(printableName(name) + ": and " + std::to_string(notShown) +
                        " more errors and warnings");
    }
    for (const ResultsProblem& problem : file.problems) {
        lines.push_back(problemLine(name, problem));
    }
    return lines;
}

}  // namespace tarvelin
