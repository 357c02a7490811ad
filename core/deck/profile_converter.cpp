#include "core/deck/profile_converter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>

#include "core/text/format.h"
#include "core/text/line_reader.h"
#include "core/text/numbers.h"
#include "core/text/staged_file.h"
#include "core/text/text_file.h"

namespace tarvelin {
namespace {

// White space as "%f" skips it: " \t\r\n\v\f".
bool isWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The position of the first character at or after `pos` that is not (or is)
// white space, or the end of `text`.
std::size_t skipWhiteSpace(std::string_view text, std::size_t pos) {
    while (pos < text.size() && isWhiteSpace(text[pos])) {
        ++pos;
    }
    return pos;
}
std::size_t skipWord(std::string_view text, std::size_t pos) {
    while (pos < text.size() && !isWhiteSpace(text[pos])) {
        ++pos;
    }
    return pos;
}

// Enough of a faulty line's start to recognise it; a binary file has no
// useful lines.
constexpr std::size_t mostShownBytes = 80;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using InputFile = std::unique_ptr<std::FILE, FileCloser>;

// Converted lines are written in pieces of this size.
constexpr std::size_t writeChunk = 64 * 1024;

// Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) about "\"" + text.
std::string inQuotes(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted += text;
    quoted += '"';
    return quoted;
}

// The start of a faulty line as the message shows it: control characters
// (a binary file's) as \xNN, so that the message stays readable.
std::string shownStart(std::string_view line) {
    std::string shown;
    std::size_t used = 0;
    for (; used < line.size(); ++used) {
        const auto byte = static_cast<unsigned char>(line[used]);
        const bool control = (byte < 0x20 && byte != '\t') || byte == 0x7F;
        if (shown.size() + (control ? 4 : 1) > mostShownBytes) {
            break;
        }
        if (control) {
            constexpr char hex[] = "0123456789ABCDEF";
            shown += "\\x";
            shown += hex[byte >> 4];
            shown += hex[byte & 0xF];
        } else {
            shown += static_cast<char>(byte);
        }
    }
    if (used < line.size()) {
        shown += "...";
    }
    return inQuotes(shown);
}

std::string lineProblem(std::int64_t lineNumber, std::string_view fileName, const std::string& path,
                        std::string_view problem, std::string_view line) {
    return "Line " + std::to_string(lineNumber) + " of the " + std::string(fileName) + " " +
           inQuotes(path) + " " + std::string(problem) + ": " + shownStart(line);
}

std::string tooLongProblem(std::int64_t lineNumber, std::string_view fileName,
                           const std::string& path, std::string_view line) {
    return lineProblem(lineNumber, fileName, path,
                       "is longer than " + std::to_string(longestProfileLine) + " characters",
                       line);
}

std::string levelCountProblem(const std::string& sourcePath, std::int64_t count,
                              LevelRange accepted) {
    return "The profile " + inQuotes(sourcePath) + " has " + std::to_string(count) +
           " levels; Card 2C takes " + std::to_string(accepted.least) + " to " +
           std::to_string(accepted.most) + " levels.";
}

int clampedCount(std::int64_t count) {
    return static_cast<int>(std::min<std::int64_t>(count, std::numeric_limits<int>::max()));
}

// The size of a plain file; 0 for anything else (a device, a pipe).
std::uint64_t plainFileSize(const std::string& path) {
    std::error_code error;
    const std::filesystem::path file(path);
    if (!std::filesystem::is_regular_file(file, error)) {
        return 0;
    }
    const auto size = std::filesystem::file_size(file, error);
    return error ? 0 : size;
}

std::string_view trimmedEnd(std::string_view line) {
    while (!line.empty() && isWhiteSpace(line.back())) {
        line.remove_suffix(1);
    }
    return line;
}

bool isBlank(std::string_view line) {
    return skipWhiteSpace(line, 0) == line.size();
}

// A source line: exactly four numbers separated by white space.
std::optional<std::array<float, 4>> sourceLevel(std::string_view line) {
    std::array<float, 4> values{};
    std::size_t count = 0;
    for (std::size_t pos = skipWhiteSpace(line, 0); pos < line.size();) {
        const std::size_t end = skipWord(line, pos);
        const auto value = readReal(line.substr(pos, end - pos));
        if (!value || count == values.size()) {
            return std::nullopt;
        }
        values[count++] = *value;
        pos = skipWhiteSpace(line, end);
    }
    if (count != values.size()) {
        return std::nullopt;
    }
    return values;
}

void appendConvertedLine(std::string& out, const std::array<float, 4>& v, int m) {
    appendFormatted(out, "%10.3f %10.2e %10.2e %10.2e%10.2e %10.2eABH%d%d%d%d%d%d%d%d%d%d%d%d\n",
                    {v[1], v[0], v[2], v[3], 0.0, 0.0, m, m, m, m, m, m, m, m, m, m, m, m});
}

// Writes the converted lines into a file that replaces the target only when
// finished. The first failure is kept and stops the writing, so that the
// source is still checked to its end. No file is created before the lines
// are written out: at the end, or, when streaming, whenever they fill the
// write buffer.
class ConvertedWriter {
  public:
    ConvertedWriter(const std::string& source, const std::string& target, bool streaming)
        : source_(source), target_(target), streaming_(streaming) {
        pending_.reserve(writeChunk + 2 * longestProfileLine);
    }
    std::string& pending() { return pending_; }
    void writeIfFull() {
        if (streaming_ && pending_.size() >= writeChunk) {
            write();
        }
    }
    // Puts the converted file in place; empty when done, else why not.
    std::string finish() {
        write();
        if (!problem_.empty()) {
            return problem_;
        }
        const int error = file_.commit();
        return error == 0 ? std::string()
                          : fileProblem("Cannot write the converted profile file", target_, error);
    }

  private:
    void open() {
        opened_ = true;
        const int error = file_.open(target_);
        if (error == StagedTextFile::notAPlainFile) {
            problem_ = "The converted profile file " + inQuotes(target_) +
                       " is not a plain file: a converted profile replaces only a plain file";
        } else if (error != 0) {
            problem_ = fileProblem("Cannot create the converted profile file", target_, error);
        } else if (isSameFile(source_, file_.replaced())) {
            problem_ = "The converted profile file " + inQuotes(target_) + " is the profile file " +
                       inQuotes(source_) + " itself: converting would overwrite the profile";
            file_.discard();
        }
    }
    void write() {
        if (!opened_) {
            open();
        }
        if (problem_.empty() && !pending_.empty()) {
            errno = 0;
            if (std::fwrite(pending_.data(), 1, pending_.size(), file_.file()) != pending_.size()) {
                problem_ = fileProblem("Cannot write the converted profile file", target_,
                                       errno != 0 ? errno : EIO);
                file_.discard();
            }
        }
        pending_.clear();
    }

    const std::string& source_;
    const std::string& target_;
    bool streaming_;
    bool opened_ = false;
    StagedTextFile file_;
    std::string problem_;
    std::string pending_;
};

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
    const std::size_t start = skipWhiteSpace(text, pos);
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
    const std::size_t start = skipWhiteSpace(line, pos);
    if (start == line.size()) {
        return std::nullopt;
    }
    const std::size_t end = skipWord(line, start);
    level.word = std::string(line.substr(start, end - start));
    return level;
}

}  // namespace

std::string cancelledConversionProblem(const std::string& sourcePath) {
    return "The conversion of the profile file " + inQuotes(sourcePath) +
           " was cancelled: nothing was converted";
}

bool ConversionProgress::cancel() {
    int expected = running;
    return state_.compare_exchange_strong(expected, cancelled) || expected == cancelled;
}

bool ConversionProgress::cancelRequested() const {
    return state_.load(std::memory_order_relaxed) == cancelled;
}

bool ConversionProgress::beginCommit() {
    int expected = running;
    return state_.compare_exchange_strong(expected, committing);
}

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
                                 int modelNumber, ConversionProgress* progress,
                                 LevelRange accepted) {
    ProfileConversion result;
    auto cancelled = [&] {
        result.error = cancelledConversionProblem(sourcePath);
        result.cancelled = true;
        return result;
    };
    errno = 0;
    // A pipe with no writer keeps this waiting; a cancel meanwhile is seen after.
    const InputFile source(openTextFile(sourcePath, TextMode::read));
    const int openError = errno;
    if (progress && progress->cancelRequested()) {
        return cancelled();
    }
    if (!source) {
        result.error = fileProblem("Cannot open the profile file", sourcePath, openError);
        return result;
    }
    if (progress) {
        progress->bytesTotal.store(plainFileSize(sourcePath), std::memory_order_relaxed);
    }
    ConvertedWriter writer(sourcePath, targetPath, accepted.most > levelsKeptInMemory);
    LineReader reader(source.get(), longestProfileLine);
    std::int64_t levels = 0;
    LineReader::Result read;
    while ((read = reader.next()) == LineReader::Result::line) {
        // Each line, as lines may arrive slowly; both are single loads and stores.
        if (progress) {
            progress->bytesRead.store(reader.bytesRead(), std::memory_order_relaxed);
            if (progress->cancelRequested()) {
                return cancelled();
            }
        }
        const std::string_view line = reader.line();
        if (isBlank(line)) {
            continue;
        }
        const auto level = sourceLevel(line);
        if (!level) {
            result.error = lineProblem(reader.lineNumber(), "profile file", sourcePath,
                                       "does not hold four numbers", trimmedEnd(line));
            return result;
        }
        if (++levels <= accepted.most) {
            appendConvertedLine(writer.pending(), *level, modelNumber);
            writer.writeIfFull();
        }
    }
    if (progress) {
        progress->bytesRead.store(reader.bytesRead(), std::memory_order_relaxed);
        if (progress->cancelRequested()) {
            return cancelled();
        }
    }
    if (read == LineReader::Result::tooLong) {
        result.error =
            tooLongProblem(reader.lineNumber(), "profile file", sourcePath, reader.line());
        return result;
    }
    if (read == LineReader::Result::failed) {
        result.error =
            fileProblem("Cannot read the profile file", sourcePath, reader.errorNumber());
        return result;
    }
    if (!accepted.holds(levels)) {
        result.error = levelCountProblem(sourcePath, levels, accepted);
        result.levelCount = clampedCount(levels);
        return result;
    }
    if (progress && !progress->beginCommit()) {
        return cancelled();
    }
    result.error = writer.finish();
    if (result.error.empty()) {
        result.levelCount = clampedCount(levels);
    }
    return result;
}

ConvertedProfile readConvertedProfile(const std::string& path, int levelCount) {
    ConvertedProfile result;
    errno = 0;
    const InputFile file(openTextFile(path, TextMode::read));
    if (!file) {
        result.error = fileProblem("Cannot open the converted profile file", path, errno);
        return result;
    }
    LineReader reader(file.get(), longestProfileLine);
    for (int i = 0; i < levelCount; ++i) {
        const LineReader::Result read = reader.next();
        std::string error;
        if (read == LineReader::Result::end) {
            error = "The converted profile file " + inQuotes(path) + " ends after " +
                    showInteger(i) + " of " + showInteger(levelCount) + " levels";
        } else if (read == LineReader::Result::tooLong) {
            error = tooLongProblem(i + 1, "converted profile file", path, reader.line());
        } else if (read == LineReader::Result::failed) {
            error =
                fileProblem("Cannot read the converted profile file", path, reader.errorNumber());
        } else if (auto level = convertedLevel(reader.line())) {
            result.levels.push_back(std::move(*level));
        } else {
            error = lineProblem(i + 1, "converted profile file", path,
                                "does not hold six numbers and a word", trimmedEnd(reader.line()));
        }
        if (!error.empty()) {
            result.error = std::move(error);
            result.levels.clear();
            return result;
        }
    }
    return result;
}

}  // namespace tarvelin
