// Any bytes as a table of tarvelin-deck's: read, or refused with a reason
// (a quoted cell not closed). A table read has no empty row, and written
// again cell by cell as the manifest writes its cells, reads back as the same
// rows.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/csv_table.h"
#include "fuzz/fuzz_check.h"

namespace tarvelin::fuzz {
namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// The rows as a table: their cells as csvCell writes them, a row of one
// empty cell quoted (an empty line is no row), and a byte order mark before
// a first cell that begins with one (the reader takes one off).
std::string tableOf(const std::vector<CsvRow>& rows) {
    std::string table;
    if (!rows.empty() && rows.front().front().rfind(byteOrderMark, 0) == 0) {
        table = byteOrderMark;
    }
    for (const CsvRow& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            table += i == 0 ? "" : ",";
            table += row.size() == 1 && row[i].empty() ? "\"\"" : csvCell(row[i]);
        }
        table += '\n';
    }
    return table;
}

void checkTable(std::string_view bytes) {
    std::vector<CsvRow> rows;
    std::string why;
    if (!readCsvTable(bytes, rows, why)) {
        require(!why.empty(), "a table refused without a reason");
        return;
    }
    for (const CsvRow& row : rows) {
        require(!row.empty(), "an empty row");
    }
    const std::string again = tableOf(rows);
    std::vector<CsvRow> reread;
    require(readCsvTable(again, reread, why), "the table written again is refused: " + why);
    require(reread == rows, "the table written again reads otherwise: " + shown(again));
}

}  // namespace
}  // namespace tarvelin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tarvelin::fuzz::checkTable(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
