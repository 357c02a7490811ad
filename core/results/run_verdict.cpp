/*
 * Finds where a run's files sit in its folder and judges the run from its table and listing.
 * findRunFiles takes a root name from modroot.in and builds either the tape names or the root's
 * extensions. judgeRunFolder uses those paths, reads the table through a collector that keeps no
 * values, loads the listing only when it exists, and passes both to judgeRun. judgeRun checks in a
 * fixed order: listing errors, the table's file problem, its first non-note problem, a stopped
 * reading, not a table, an empty block, no blocks. It reports the first failure it meets, or else
 * a count of blocks and points.
 */
#include "core/results/run_verdict.h"

#include <fstream>

#include "core/results/results_reader.h"

namespace tarvelin {

RunFiles findRunFiles(const std::filesystem::path& folder) {
    RunFiles files;
    std::ifstream modroot(folder / "modroot.in");
    std::string line;
    // Only the first non-blank line counts, and only its first word. A missing modroot.in ends the
    // loop at once and leaves the root empty.
    while (modroot && std::getline(modroot, line)) {
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first != std::string::npos) {
            const std::size_t end = line.find_first_of(" \t\r", first);
            files.root = line.substr(first, end == std::string::npos ? end : end - first);
            break;
        }
    }
    if (files.root.empty()) {
        files.listing = folder / "tape6";
        files.table = folder / "tape7";
        files.scanTable = folder / "tape7.scn";
        files.plotData = folder / "pltout";
        files.tape8 = folder / "tape8";
        return files;
    }
    const auto named = [&](const char* extension) {
        return folder / std::filesystem::path(files.root + extension);
    };
    files.listing = named(".tp6");
    files.table = named(".tp7");
    files.scanTable = named(".7sc");
    files.plotData = named(".plt");
    files.scanPlotData = named(".psc");
    files.tape8 = named(".tp8");
    return files;
}

namespace {

std::string counted(std::int64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

RunVerdict judgeRun(const ResultsFile& table, const ResultsFile* listing) {
    RunVerdict verdict;
    // summary copies the text before the text is moved into firstError. The other order would
    // leave summary holding a moved-from string.
    const auto fail = [&](const std::filesystem::path& file, std::int64_t line, std::string text) {
        verdict.summary = text;
        verdict.firstError = RunError{file, line, std::move(text)};
        return verdict;
    };
    // Listing errors come before every table check, so a listing with errors fails the run even
    // when tape7 reads whole. This relies on errors holding at least one entry whenever errorCount
    // is above 0.
    if (listing && listing->listing.errorCount > 0) {
        const ListingMessage& first = listing->listing.errors.front();
        verdict.summary = counted(listing->listing.errorCount, "error", "errors") + " in " +
                          listing->path.filename().string() + ", the first at line " +
                          std::to_string(first.line) + ": " + first.text;
        verdict.firstError = RunError{listing->path, first.line, first.text};
        return verdict;
    }
    if (table.fileProblem) {
        return fail(table.path, 0, table.fileProblem->text());
    }
    for (const ResultsProblem& problem : table.problems) {
        // Notes never fail a run; the first problem of any other kind does, at its own line.
        if (problem.kind != ResultsProblemKind::note) {
            return fail(table.path, problem.line, problem.message);
        }
    }
    if (table.stopped) {
        return fail(table.path, 0, "the reading was stopped");
    }
    if (!table.isTable()) {
        return fail(table.path, 0, "not a table of Modtran's results");
    }
    for (const ResultsBlock& block : table.blocks) {
        if (block.rows == 0) {
            return fail(table.path, block.firstLine,
                        "block " + std::to_string(block.number) + " holds no rows");
        }
    }
    if (table.blocks.empty()) {
        return fail(table.path, 0, "no rows");
    }
    verdict.succeeded = true;
    verdict.summary = counted(static_cast<std::int64_t>(table.blocks.size()), "block", "blocks") +
                      ", " + counted(table.points(), "point", "points") +
                      (table.blocks.size() == 1 ? ", closed by -9999." : ", each closed by -9999.");
    return verdict;
}

RunVerdict judgeRunFolder(const std::filesystem::path& folder) {
    const RunFiles files = findRunFiles(folder);
    ResultsFile table;
    table.path = files.table;
    // Every row read and checked, no value kept: a verdict needs no more.
    ResultsCollector checking(table, false);
    const ResultsReadEnd end = readResultsFile(files.table, checking, ResultsKind::spectralTable);
    // The kind and the file problem come from the read's end, not from the collector.
    table.kind = end.kind;
    table.fileProblem = end.fileProblem;
    std::error_code absent;
    // The error_code overload does not throw. If the check fails, that counts as no listing, and
    // the run is judged on its table alone.
    if (std::filesystem::exists(files.listing, absent)) {
        const ResultsFile listing = loadResultsFile(files.listing, ResultsKind::listing);
        return judgeRun(table, &listing);
    }
    return judgeRun(table);
}

}  // namespace tarvelin
