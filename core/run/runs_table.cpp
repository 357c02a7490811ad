#include "core/run/runs_table.h"

#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/run/deck_manifest.h"
#include "core/text/csv_table.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr const char* lineEnd = "\r\n";
#else
constexpr const char* lineEnd = "\n";
#endif

std::string secondsText(double seconds) {
    char text[32];
    const auto written =
        std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, 3);
    return std::string(text, written.ptr);
}

std::optional<double> secondsOf(const std::string& text) {
    double value = 0;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
    if (read.ec != std::errc() || read.ptr != text.data() + text.size() || !(value >= 0)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

const char* const runsTableHeader = "deck,folder,status,seconds,tape7,first_error";

std::string runsTablePath(const fs::path& path, const fs::path& base) {
    std::error_code error;
    fs::path shown = path;
    const fs::path absolute = fs::absolute(path, error);
    const fs::path absoluteBase = fs::absolute(base.empty() ? fs::path(".") : base, error);
    if (!error) {
        const fs::path relative =
            absolute.lexically_normal().lexically_proximate(absoluteBase.lexically_normal());
        shown = relative.empty() ? absolute : relative;
    }
    const std::u8string text = shown.generic_u8string();
    return std::string(text.begin(), text.end());
}

fs::path pathFromRunsTable(const std::string& text, const fs::path& base) {
    const fs::path path(std::u8string(text.begin(), text.end()));
    return (path.is_absolute() || text.empty() ? path : base / path).lexically_normal();
}

RunsTable readRunsTable(const fs::path& path) {
    RunsTable table;
    std::error_code error;
    if (!fs::exists(path, error)) {
        return table;
    }
    auto read = readWholeFile(path, "Cannot read the table of runs");
    if (auto* problem = std::get_if<FileProblem>(&read)) {
        table.problem = std::move(*problem);
        return table;
    }
    const std::string& bytes = std::get<std::string>(read);
    std::vector<CsvRow> rows;
    std::string why;
    const auto refuse = [&](std::string detail) {
        table.rows.clear();
        table.problem = FileProblem{"The table of runs", path, 0, std::move(detail)};
        return table;
    };
    if (!readCsvTable(bytes, rows, why)) {
        return refuse(" " + why);
    }
    if (rows.empty()) {
        return table;
    }
    std::string header;
    for (const std::string& cell : rows.front()) {
        header += (header.empty() ? "" : ",") + cell;
    }
    if (header != runsTableHeader) {
        return refuse(std::string(" does not begin with the header ") + runsTableHeader +
                      ": it is not a table of runs");
    }
    const fs::path base = path.parent_path();
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const CsvRow& cells = rows[i];
        const std::string at = ", row " + std::to_string(i + 1) + ": ";
        if (cells.size() != 6) {
            return refuse(at + std::to_string(cells.size()) + " cells, not 6");
        }
        const auto status = runStatusOf(cells[2]);
        const auto seconds = secondsOf(cells[3]);
        if (!status || !seconds) {
            return refuse(at + (!status ? "\"" + cells[2] + "\" is no status of a run"
                                        : "\"" + cells[3] + "\" is no number of seconds"));
        }
        table.rows.push_back({pathFromRunsTable(cells[0], base), pathFromRunsTable(cells[1], base),
                              *status, *seconds, pathFromRunsTable(cells[4], base), cells[5],
                              static_cast<std::int64_t>(i + 1)});
    }
    return table;
}

RunsTableWriter::~RunsTableWriter() {
    if (descriptor_ >= 0) {
#ifdef _WIN32
        _close(descriptor_);
#else
        ::close(descriptor_);
#endif
    }
}

int RunsTableWriter::open(const fs::path& path) {
    path_ = path;
    errno = 0;
#ifdef _WIN32
    descriptor_ = _wopen(path.c_str(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                         _S_IREAD | _S_IWRITE);
#else
    descriptor_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
#endif
    if (descriptor_ < 0) {
        return errno != 0 ? errno : EIO;
    }
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (!error && size > 0) {
        return 0;
    }
    return write(std::string(runsTableHeader) + lineEnd);
}

int RunsTableWriter::append(const fs::path& deck, const RunOutcome& outcome) {
    const fs::path base = path_.parent_path();
    const auto shown = [&](const fs::path& path) {
        return path.empty() ? std::string() : csvCell(runsTablePath(path, base));
    };
    return write(shown(deck) + "," + shown(outcome.folder) + "," + runStatusWord(outcome.status) +
                 "," + secondsText(outcome.seconds) + "," + shown(outcome.table) + "," +
                 csvCell(outcome.status == RunStatus::ok ? "" : outcome.firstError) + lineEnd);
}

int RunsTableWriter::write(const std::string& bytes) {
#ifdef _WIN32
    const long long before = _lseeki64(descriptor_, 0, SEEK_END);
    errno = 0;
    const int written = _write(descriptor_, bytes.data(), static_cast<unsigned>(bytes.size()));
    if (written == static_cast<int>(bytes.size())) {
        return 0;
    }
    const int why = errno != 0 ? errno : ENOSPC;
    if (before >= 0) {
        _chsize_s(descriptor_, before);
    }
    return why;
#else
    const off_t before = ::lseek(descriptor_, 0, SEEK_END);
    errno = 0;
    const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
    if (written == static_cast<ssize_t>(bytes.size())) {
        return 0;
    }
    const int why = written < 0 && errno != 0 ? errno : ENOSPC;
    if (before >= 0) {
        [[maybe_unused]] const int cut = ::ftruncate(descriptor_, before);
    }
    return why;
#endif
}

}  // namespace tarvelin
