#include "core/deck/profile_converter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "core/text/format.h"
#include "core/text/numbers.h"
#include "core/text/text_file.h"

#ifdef _WIN32
#include <filesystem>
#endif

namespace tarvelin {
namespace {

constexpr std::string_view whiteSpace = " \t\r\n\v\f";
// Enough of a faulty line to recognise it; a binary file has no useful lines.
constexpr std::size_t mostShownBytes = 80;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using InputFile = std::unique_ptr<std::FILE, FileCloser>;

std::string inQuotes(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string lineProblem(int lineNumber, std::string_view fileName, const std::string& path,
                        std::string_view expected, std::string_view line) {
    std::string shown(line.substr(0, mostShownBytes));
    if (line.size() > mostShownBytes) {
        shown += "...";
    }
    return "Line " + showInteger(lineNumber) + " of the " + std::string(fileName) + " " +
           inQuotes(path) + " does not hold " + std::string(expected) + ": " + inQuotes(shown);
}

// Every line of a text file without its line end, or why it could not be read.
struct TextLines {
    std::vector<std::string> lines;
    std::string error;
};

TextLines readLines(const std::string& path, std::string_view fileName) {
    TextLines result;
    errno = 0;
    const InputFile file(openTextFile(path, TextMode::read));
    if (!file) {
        result.error = fileProblem("Cannot open the " + std::string(fileName), path, errno);
        return result;
    }
    std::string line;
    int c = 0;
    while ((c = std::getc(file.get())) != EOF) {
        if (c == '\n') {
            result.lines.push_back(std::move(line));
            line.clear();
        } else {
            line.push_back(static_cast<char>(c));
        }
    }
    if (std::ferror(file.get())) {
        // A directory opens for reading here and fails at the first read.
        result.error = fileProblem("Cannot read the " + std::string(fileName), path, errno);
        return result;
    }
    if (!line.empty()) {
        result.lines.push_back(std::move(line));  // the last line may lack its line end
    }
    return result;
}

std::string_view trimmedEnd(std::string_view line) {
    const auto end = line.find_last_not_of(whiteSpace);
    return end == std::string_view::npos ? std::string_view() : line.substr(0, end + 1);
}

bool isBlank(std::string_view line) {
    return line.find_first_not_of(whiteSpace) == std::string_view::npos;
}

// A source line: exactly four numbers separated by white space.
std::optional<std::array<float, 4>> sourceLevel(std::string_view line) {
    std::array<float, 4> values{};
    std::size_t count = 0;
    std::size_t pos = line.find_first_not_of(whiteSpace);
    while (pos != std::string_view::npos) {
        const std::size_t end = std::min(line.find_first_of(whiteSpace, pos), line.size());
        const auto value = readReal(line.substr(pos, end - pos));
        if (!value || count == values.size()) {
            return std::nullopt;
        }
        values[count++] = *value;
        pos = line.find_first_not_of(whiteSpace, end);
    }
    if (count != values.size()) {
        return std::nullopt;
    }
    return values;
}

std::string convertedLine(const std::array<float, 4>& v, int m) {
    return formatText("%10.3f %10.2e %10.2e %10.2e%10.2e %10.2eABH%d%d%d%d%d%d%d%d%d%d%d%d\n",
                      {v[1], v[0], v[2], v[3], 0.0, 0.0, m, m, m, m, m, m, m, m, m, m, m, m});
}

bool writeLines(const std::string& path, const std::vector<std::string>& lines,
                std::string& error) {
    errno = 0;
    std::FILE* file = openTextFile(path, TextMode::write);
    if (!file) {
        error = fileProblem("Cannot create the converted profile file", path, errno);
        return false;
    }
    int errorNumber = 0;
    for (const std::string& line : lines) {
        if (std::fwrite(line.data(), 1, line.size(), file) != line.size()) {
            errorNumber = errno != 0 ? errno : EIO;
            break;
        }
    }
    errno = 0;
    if (std::fclose(file) != 0 && errorNumber == 0) {
        errorNumber = errno != 0 ? errno : EIO;
    }
    if (errorNumber != 0) {
        error = fileProblem("Cannot write the converted profile file", path, errorNumber);
        return false;
    }
    return true;
}

bool isDigitAt(std::string_view text, std::size_t pos) {
    return pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]));
}

std::size_t skipDigits(std::string_view text, std::size_t pos) {
    while (isDigitAt(text, pos)) {
        ++pos;
    }
    return pos;
}

bool isSignAt(std::string_view text, std::size_t pos) {
    return pos < text.size() && (text[pos] == '+' || text[pos] == '-');
}

// Reads a number as "%f" does: white space, then the longest decimal number,
// so that "0.00e+000ABH666" gives 0 and leaves "ABH666".
std::optional<float> scanReal(std::string_view text, std::size_t& pos) {
    const std::size_t start = std::min(text.find_first_not_of(whiteSpace, pos), text.size());
    std::size_t end = skipDigits(text, isSignAt(text, start) ? start + 1 : start);
    if (end < text.size() && text[end] == '.') {
        end = skipDigits(text, end + 1);
    }
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        const std::size_t exponent = isSignAt(text, end + 1) ? end + 2 : end + 1;
        if (isDigitAt(text, exponent)) {
            end = skipDigits(text, exponent);
        }
    }
    const auto value = readReal(text.substr(start, end - start));
    if (value) {
        pos = end;
    }
    return value;
}

// A converted line read as "%f%f%f%f%f%f%s".
std::optional<ProfileLevel> convertedLevel(std::string_view line) {
    ProfileLevel level;
    std::size_t pos = 0;
    for (float& value : level.values) {
        const auto read = scanReal(line, pos);
        if (!read) {
            return std::nullopt;
        }
        value = *read;
    }
    const std::size_t start = line.find_first_not_of(whiteSpace, pos);
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t end = std::min(line.find_first_of(whiteSpace, start), line.size());
    level.word = std::string(line.substr(start, end - start));
    return level;
}

}  // namespace

std::string convertedProfilePath(const std::string& sourcePath) {
#ifdef _WIN32
    // Searched in wide characters: the second byte of a double-byte
    // character can look like a backslash.
    std::wstring wide = std::filesystem::path(sourcePath).native();
    const auto separator = wide.find_last_of(L"/\\");
    wide.insert(separator == std::wstring::npos ? 0 : separator + 1, L"n");
    return std::filesystem::path(wide).string();
#else
    std::string target = sourcePath;
    const auto separator = target.find_last_of('/');
    target.insert(separator == std::string::npos ? 0 : separator + 1, "n");
    return target;
#endif
}

ProfileConversion convertProfile(const std::string& sourcePath, const std::string& targetPath,
                                 int modelNumber) {
    ProfileConversion result;
    TextLines source = readLines(sourcePath, "profile file");
    if (!source.error.empty()) {
        result.error = std::move(source.error);
        return result;
    }
    std::vector<std::string> converted;
    for (std::size_t i = 0; i < source.lines.size(); ++i) {
        const std::string_view line = source.lines[i];
        if (isBlank(line)) {
            continue;
        }
        const auto level = sourceLevel(line);
        if (!level) {
            result.error = lineProblem(static_cast<int>(i + 1), "profile file", sourcePath,
                                       "four numbers", trimmedEnd(line));
            return result;
        }
        converted.push_back(convertedLine(*level, modelNumber));
    }
    if (!writeLines(targetPath, converted, result.error)) {
        return result;
    }
    result.levelCount = static_cast<int>(converted.size());
    return result;
}

ConvertedProfile readConvertedProfile(const std::string& path, int levelCount) {
    ConvertedProfile result;
    TextLines file = readLines(path, "converted profile file");
    if (!file.error.empty()) {
        result.error = std::move(file.error);
        return result;
    }
    for (int i = 0; i < levelCount; ++i) {
        if (static_cast<std::size_t>(i) >= file.lines.size()) {
            result.error = "The converted profile file " + inQuotes(path) + " ends after " +
                           showInteger(i) + " of " + showInteger(levelCount) + " levels";
            result.levels.clear();
            return result;
        }
        const std::string_view line = file.lines[static_cast<std::size_t>(i)];
        auto level = convertedLevel(line);
        if (!level) {
            result.error = lineProblem(i + 1, "converted profile file", path,
                                       "six numbers and a word", trimmedEnd(line));
            result.levels.clear();
            return result;
        }
        result.levels.push_back(std::move(*level));
    }
    return result;
}

}  // namespace tarvelin
