/*
 * Reads a manifest CSV into its field names and rows. readWholeFile loads the bytes or returns a
 * FileProblem, and readDeckManifest parses them, checks the header and shapes each row.
 */
#include "core/run/deck_manifest.h"

#include <cerrno>

#include "core/text/csv_table.h"

namespace tarvelin {

std::variant<std::string, FileProblem> readWholeFile(const std::filesystem::path& path,
                                                     const std::string& what) {
    const RegularFile opened = openRegularFile(path);
    if (!opened.file) {
        // A path that opened but is not a regular file is reported by its type; any other failure
        // is reported by its errno.
        if (opened.refusedType != std::filesystem::file_type::none) {
            return FileProblem{what, path, 0, ": " + notRegularReason(opened.refusedType)};
        }
        return FileProblem{what, path, opened.openError};
    }
    std::string bytes;
    char buffer[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, opened.file)) > 0) {
        bytes.append(buffer, got);
    }
    // The error flag is read before fclose. A read error becomes EIO, and the bytes read so far
    // are dropped.
    const bool failed = std::ferror(opened.file) != 0;
    std::fclose(opened.file);
    if (failed) {
        return FileProblem{what, path, EIO};
    }
    return bytes;
}

std::variant<DeckManifest, FileProblem> readDeckManifest(const std::filesystem::path& path) {
    auto bytes = readWholeFile(path, "Cannot read the manifest");
    if (auto* problem = std::get_if<FileProblem>(&bytes)) {
        return std::move(*problem);
    }
    std::vector<CsvRow> rows;
    std::string why;
    if (!readCsvTable(std::get<std::string>(bytes), rows, why)) {
        return FileProblem{"The manifest", path, 0, " " + why};
    }
    if (rows.empty() || rows.front().empty() || rows.front().front() != "file") {
        return FileProblem{"The manifest", path, 0,
                           " does not begin with the column \"file\": it is not one "
                           "tarvelin-deck writes"};
    }
    const CsvRow& header = rows.front();
    std::size_t end = header.size();
    // Trailing verdict and summary columns are dropped: the header file,A,B,verdict,summary gives
    // the fields A and B.
    if (end >= 3 && header[end - 2] == "verdict" && header[end - 1] == "summary") {
        end -= 2;
    }
    DeckManifest manifest;
    manifest.fields.assign(header.begin() + 1, header.begin() + static_cast<std::ptrdiff_t>(end));
    for (std::size_t i = 1; i < rows.size(); ++i) {
        DeckManifest::Row row{rows[i].front(), {}};
        for (std::size_t field = 1; field < end; ++field) {
            // Short rows are padded with empty values, and cells past end are dropped. A row x,1
            // therefore gives the values "1" and "".
            row.values.push_back(field < rows[i].size() ? rows[i][field] : std::string());
        }
        manifest.rows.push_back(std::move(row));
    }
    return manifest;
}

}  // namespace tarvelin
