// Tables of comma-separated values: the parameter tables tarvelin-deck reads
// and the manifests it writes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvelin {

using CsvRow = std::vector<std::string>;

// The rows of a table's bytes: cells between commas, a cell "quoted" to hold
// commas, quotes ("" for one) and line ends; LF or CR LF ends a row; empty
// lines are left out and a UTF-8 byte order mark at the start is no part of
// the first cell. False, with `why` ("ends inside a quoted cell (line
// 3)"), for a table whose last quoted cell is not closed.
bool readCsvTable(std::string_view bytes, std::vector<CsvRow>& rows, std::string& why);

// `text` as a cell that readCsvTable reads back as it is: quoted when it
// holds a comma, a quote or a line end, or begins or ends with a blank.
std::string csvCell(std::string_view text);

}  // namespace tarvelin
