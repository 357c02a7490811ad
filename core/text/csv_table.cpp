#include "core/text/csv_table.h"

namespace tarvelin {

bool readCsvTable(std::string_view bytes, std::vector<CsvRow>& rows, std::string& why) {
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (bytes.substr(0, byteOrderMark.size()) == byteOrderMark) {
        bytes.remove_prefix(byteOrderMark.size());
    }
    rows.clear();
    CsvRow row;
    std::string cell;
    bool quoted = false;
    bool anything = false;
    int line = 1;
    const auto endRow = [&] {
        if (anything) {
            row.push_back(std::move(cell));
            rows.push_back(std::move(row));
        }
        row.clear();
        cell.clear();
        anything = false;
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (quoted) {
            if (c == '"' && i + 1 < bytes.size() && bytes[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                line += c == '\n' ? 1 : 0;
                cell += c;
            }
        } else if (c == '"' && cell.empty()) {
            quoted = anything = true;
        } else if (c == ',') {
            row.push_back(std::move(cell));
            cell.clear();
            anything = true;
        } else if (c == '\n' || (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) {
            i += c == '\r' ? 1 : 0;
            endRow();
            ++line;
        } else {
            cell += c;
            anything = true;
        }
    }
    if (quoted) {
        why = "ends inside a quoted cell (line " + std::to_string(line) + ")";
        return false;
    }
    endRow();
    return true;
}

std::string csvCell(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos &&
        (text.empty() || (text.front() != ' ' && text.back() != ' '))) {
        return std::string(text);
    }
    std::string cell = "\"";
    for (const char c : text) {
        cell += c == '"' ? "\"\"" : std::string(1, c);
    }
    return cell + "\"";
}

}  // namespace tarvelin
