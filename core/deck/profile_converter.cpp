/*
 * Converts a profile file of four numbers per line into the fixed-column lines of a converted
 * profile, and reads such converted lines back. convertProfile reads the source line by line,
 * turns each non-blank line into one converted line in ConvertedWriter's buffer, and checks the
 * whole source before anything is committed. The writer keeps everything in memory unless the
 * accepted range is larger than levelsKeptInMemory, in which case it streams full chunks to a
 * staged file. ConversionProgress is shared with another thread: cancel and beginCommit race on
 * one state, and exactly one of them wins. readConvertedProfile parses lines the way
 * "%f%f%f%f%f%f%s" would.
 */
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

namespace fs = std::filesystem;

// White space as "%f" skips it: " \t\r\n\v\f".
bool isWhiteSpace(char c) {
    // '\t' through '\r' covers tab, LF, VT, FF and CR, so together with space these are the six
    // characters.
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

// unique_ptr calls the deleter only for a non-null pointer, so a failed open is never passed to
// fclose, while every early return closes an opened file.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using InputFile = std::unique_ptr<std::FILE, FileCloser>;

// Converted lines are written in pieces of this size.
constexpr std::size_t writeChunk = 64 * 1024;

// Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) about "\"" + text.
std::string inQuotes(std::string_view text) {
    std::string quoted;
    // Two more bytes for the two quotes.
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
        // Tab is kept as it is, and bytes from 0x80 up pass through unchanged; only bytes below
        // 0x20 and DEL are escaped.
        const bool control = (byte < 0x20 && byte != '\t') || byte == 0x7F;
        // Stops before a piece would pass 80 bytes: with 78 bytes shown, a plain byte (79) still
        // fits, but a four-byte escape (82) ends the text.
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
    // "..." is added only when bytes were left out, so the shown text is at most 83 characters
    // before the quotes.
    if (used < line.size()) {
        shown += "...";
    }
    return inQuotes(shown);
}

FileProblem lineProblem(std::int64_t lineNumber, std::string_view fileName, const fs::path& path,
                        std::string_view problem, std::string_view line) {
    return {"Line " + std::to_string(lineNumber) + " of the " + std::string(fileName), path, 0,
            " " + std::string(problem) + ": " + shownStart(line)};
}

FileProblem tooLongProblem(std::int64_t lineNumber, std::string_view fileName, const fs::path& path,
                           std::string_view line) {
    return lineProblem(lineNumber, fileName, path,
                       "is longer than " + std::to_string(longestProfileLine) + " characters",
                       line);
}

// With 5 levels and a range of 2 to 100, this reads " has 5 levels; Card 2C takes 2 to 100
// levels."
FileProblem levelCountProblem(const fs::path& sourcePath, std::int64_t count, LevelRange accepted) {
    return {"The profile", sourcePath, 0,
            " has " + std::to_string(count) + " levels; Card 2C takes " +
                std::to_string(accepted.least) + " to " + std::to_string(accepted.most) +
                " levels."};
}

// Counts here never go below 0; 3000000000 becomes 2147483647.
int clampedCount(std::int64_t count) {
    return static_cast<int>(std::min<std::int64_t>(count, std::numeric_limits<int>::max()));
}

// The size of a plain file; 0 for anything else (a device, a pipe).
std::uint64_t plainFileSize(const fs::path& path) {
    std::error_code error;
    // The error_code overloads do not throw; any error counts as not a plain file.
    if (!fs::is_regular_file(path, error)) {
        return 0;
    }
    // On error file_size returns a value that is not a size, so the error is checked rather than
    // the value.
    const auto size = fs::file_size(path, error);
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
    // "1 2 3 4" gives all four values; "1 2 3" fails the count check below, and a fifth word fails
    // inside the loop even when it is a number.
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
    // Puts the source's second value first, then its first, third and fourth, then two zeros, then
    // "ABH" and the model number twelve times: with model 6 the line ends "ABH666666666666".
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
    ConvertedWriter(const fs::path& source, const fs::path& target, const fs::path& deck,
                    bool streaming)
        : source_(source), target_(target), deck_(deck), streaming_(streaming) {
        // The headroom beyond writeChunk holds the line whose append carries pending_ past
        // writeChunk before writeIfFull empties it.
        pending_.reserve(writeChunk + 2 * longestProfileLine);
    }
    std::string& pending() { return pending_; }
    void writeIfFull() {
        // Without streaming, every converted line stays in memory until finish.
        if (streaming_ && pending_.size() >= writeChunk) {
            write();
        }
    }
    // Puts the converted file in place; nothing when done, else why not.
    std::optional<FileProblem> finish() {
        // Called even with nothing pending, so the target is opened and its same-file checks run
        // before any commit.
        write();
        if (problem_) {
            return problem_;
        }
        if (const int error = file_.commit(); error != 0) {
            return FileProblem{"Cannot write the converted profile file", target_, error};
        }
        return std::nullopt;
    }

  private:
    // Set first so that a failed open is not tried again by later writes; problem_ then stops all
    // writing.
    void open() {
        opened_ = true;
        const int error = file_.open(target_);
        if (error == StagedTextFile::notAPlainFile) {
            problem_ = FileProblem{"The converted profile file", target_, 0,
                                   " is not a plain file: a converted profile replaces only a "
                                   "plain file"};
        } else if (error != 0) {
            problem_ = FileProblem{"Cannot create the converted profile file", target_, error};
        } else if (isSameFile(source_, file_.replaced())) {
            problem_ = FileProblem{"The converted profile file", target_, 0,
                                   " is the profile file " + inQuotes(utf8Path(source_)) +
                                       " itself: converting would overwrite the profile"};
            file_.discard();
        } else if (!deck_.empty() && isSameFile(deck_, file_.replaced())) {
            std::error_code ignored;
            const fs::path deck = fs::absolute(deck_, ignored);
            problem_ = FileProblem{"The converted profile file", target_, 0,
                                   " is the deck file " + inQuotes(utf8Path(deck)) +
                                       " being written: converting would overwrite the deck"};
            file_.discard();
        }
    }
    void write() {
        if (!opened_) {
            open();
        }
        if (!problem_ && !pending_.empty()) {
            // Cleared so that a stale errno is not reported; EIO stands in when fwrite fails
            // without setting errno.
            errno = 0;
            if (std::fwrite(pending_.data(), 1, pending_.size(), file_.file()) != pending_.size()) {
                problem_ = FileProblem{"Cannot write the converted profile file", target_,
                                       errno != 0 ? errno : EIO};
                file_.discard();
            }
        }
        // Cleared even after a failure, so memory does not grow while the rest of the source is
        // still checked.
        pending_.clear();
    }

    // Held by reference: the writer must not outlive the paths it was given, which in
    // convertProfile are that function's parameters.
    const fs::path& source_;
    const fs::path& target_;
    const fs::path& deck_;
    bool streaming_;
    bool opened_ = false;
    StagedTextFile file_;
    std::optional<FileProblem> problem_;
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
    // "  -1.5e+03ABH" reads "-1.5e+03" and leaves pos at 'A'; pos moves only when readReal accepts
    // the text.
    const std::size_t start = skipWhiteSpace(text, pos);
    std::size_t end = skipDigits(text, isSignAt(text, start) ? start + 1 : start);
    if (end < text.size() && text[end] == '.') {
        end = skipDigits(text, end + 1);
    }
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        // The exponent is taken only when a digit follows, as with "%f": "2.0eX" reads 2.0 and
        // leaves "eX".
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
    // A non-blank word must follow the numbers; it runs to the next white space, and anything
    // after it is ignored.
    const std::size_t start = skipWhiteSpace(line, pos);
    if (start == line.size()) {
        return std::nullopt;
    }
    const std::size_t end = skipWord(line, start);
    level.word = std::string(line.substr(start, end - start));
    return level;
}

}  // namespace

FileProblem cancelledConversionProblem(const fs::path& sourcePath) {
    return {"The conversion of the profile file", sourcePath, 0,
            " was cancelled: nothing was converted"};
}

bool ConversionProgress::cancel() {
    // Succeeds from running, and again when already cancelled; it fails once beginCommit has won,
    // so a late cancel is refused and the file is still written.
    int expected = running;
    return state_.compare_exchange_strong(expected, cancelled) || expected == cancelled;
}

bool ConversionProgress::cancelRequested() const {
    // Relaxed: only the flag itself is read, and no other data depends on it.
    return state_.load(std::memory_order_relaxed) == cancelled;
}

// Succeeds only from running, so a cancel that came first prevents the commit.
bool ConversionProgress::beginCommit() {
    int expected = running;
    return state_.compare_exchange_strong(expected, committing);
}

fs::path convertedProfilePath(const fs::path& sourcePath) {
    // Puts 'n' before the file name: "/data/prof.dat" becomes "/data/nprof.dat" and "prof.dat"
    // becomes "nprof.dat"; on Windows both slashes count as separators.
    fs::path::string_type name = sourcePath.native();
#ifdef _WIN32
    const auto separator = name.find_last_of(L"/\\");
#else
    const auto separator = name.find_last_of('/');
#endif
    name.insert(separator == fs::path::string_type::npos ? 0 : separator + 1, 1,
                fs::path::value_type('n'));
    return name;
}

ProfileConversion convertProfile(const fs::path& sourcePath, const fs::path& targetPath,
                                 int modelNumber, ConversionProgress* progress, LevelRange accepted,
                                 const fs::path& deck) {
    ProfileConversion result;
    auto cancelled = [&] {
        result.problem = cancelledConversionProblem(sourcePath);
        result.cancelled = true;
        return result;
    };
    // Cleared so that openError reflects only this open.
    errno = 0;
    // A pipe with no writer keeps this waiting; a cancel meanwhile is seen after.
    const InputFile source(openTextFile(sourcePath, TextMode::read));
    const int openError = errno;
    // Checked before the open result, so a cancel made during a blocking open is reported as a
    // cancellation.
    if (progress && progress->cancelRequested()) {
        return cancelled();
    }
    if (!source) {
        result.problem = FileProblem{"Cannot open the profile file", sourcePath, openError};
        return result;
    }
    if (progress) {
        // The total is 0 for a source that is not a plain file, such as a pipe.
        progress->bytesTotal.store(plainFileSize(sourcePath), std::memory_order_relaxed);
    }
    // Streams only when the accepted range is larger than what is kept in memory.
    ConvertedWriter writer(sourcePath, targetPath, deck, accepted.most > levelsKeptInMemory);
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
            result.problem = lineProblem(reader.lineNumber(), "profile file", sourcePath,
                                         "does not hold four numbers", trimmedEnd(line));
            return result;
        }
        // Levels beyond accepted.most are still counted and checked but not converted, so the
        // message can report, say, 150 levels where 100 are accepted.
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
    // Checked after the loop, because a line that is too long and a read failure both end it.
    if (read == LineReader::Result::tooLong) {
        result.problem =
            tooLongProblem(reader.lineNumber(), "profile file", sourcePath, reader.line());
        return result;
    }
    if (read == LineReader::Result::failed) {
        result.problem =
            FileProblem{"Cannot read the profile file", sourcePath, reader.errorNumber()};
        return result;
    }
    // Checked only after the whole source is read; nothing has been committed at this point.
    if (!accepted.holds(levels)) {
        result.problem = levelCountProblem(sourcePath, levels, accepted);
        result.levelCount = clampedCount(levels);
        return result;
    }
    // Runs after every check; when a cancel won the race, nothing is committed.
    if (progress && !progress->beginCommit()) {
        return cancelled();
    }
    result.problem = writer.finish();
    if (!result.problem) {
        // On success only; a failed finish leaves levelCount unset.
        result.levelCount = clampedCount(levels);
    }
    return result;
}

// Reads exactly levelCount lines and ignores any that follow; lines are numbered i + 1, so blank
// lines are not skipped as they are in the source.
ConvertedProfile readConvertedProfile(const fs::path& path, int levelCount) {
    ConvertedProfile result;
    errno = 0;
    const InputFile file(openTextFile(path, TextMode::read));
    if (!file) {
        result.problem = FileProblem{"Cannot open the converted profile file", path, errno};
        return result;
    }
    LineReader reader(file.get(), longestProfileLine);
    for (int i = 0; i < levelCount; ++i) {
        const LineReader::Result read = reader.next();
        std::optional<FileProblem> problem;
        if (read == LineReader::Result::end) {
            problem = FileProblem{
                "The converted profile file", path, 0,
                " ends after " + showInteger(i) + " of " + showInteger(levelCount) + " levels"};
        } else if (read == LineReader::Result::tooLong) {
            problem = tooLongProblem(i + 1, "converted profile file", path, reader.line());
        } else if (read == LineReader::Result::failed) {
            problem =
                FileProblem{"Cannot read the converted profile file", path, reader.errorNumber()};
        } else if (auto level = convertedLevel(reader.line())) {
            result.levels.push_back(std::move(*level));
        } else {
            problem =
                lineProblem(i + 1, "converted profile file", path,
                            "does not hold six numbers and a word", trimmedEnd(reader.line()));
        }
        if (problem) {
            result.problem = std::move(problem);
            // Cleared so that a problem never comes with a partial list of levels.
            result.levels.clear();
            return result;
        }
    }
    return result;
}

}  // namespace tarvelin
