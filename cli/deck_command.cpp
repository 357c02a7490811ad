#include "cli/deck_command.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>
#include <system_error>
#include <variant>

#include "core/deck/deck_editor.h"
#include "core/deck/deck_sweep.h"
#include "core/reading/deck_reader.h"
#include "core/reading/deck_report.h"
#include "core/reading/shown_text.h"
#include "core/text/staged_file.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

const char* const usage =
    "Usage: tarvelin-deck TEMPLATE --set CARD.FIELD=VALUE... [-o OUT]\n"
    "       tarvelin-deck TEMPLATE --sweep CARD.FIELD=FROM:TO:STEP... --out-dir DIR\n"
    "       tarvelin-deck TEMPLATE --table PARAMS.csv --out-dir DIR\n"
    "Writes decks from a template deck with fields set by name (as tarvelin-check --list\n"
    "names them: 4.V1, 2.VIS, 4B3(1,2).PARAMS(3)), every other byte kept, and reads each\n"
    "deck back the way Modtran 4 reads it. A TEMPLATE of - reads standard input.\n"
    "\n"
    "  --set CARD.FIELD=VALUE    set a field in every deck\n"
    "  -o OUT                    the one deck's file (- or none: standard output)\n"
    "  --sweep CARD.FIELD=FROM:TO:STEP  or =V1,V2,...: one deck per value; several\n"
    "                            --sweep give every combination, the last varying fastest\n"
    "  --table PARAMS.csv        one deck per row; the header names the fields\n"
    "  --out-dir DIR             the folder of the decks and of manifest.csv\n"
    "  --name PATTERN            the decks' names: {n} the deck's number, {CARD.FIELD} its\n"
    "                            value (default deck-{n}.tp5)\n"
    "  --force                   replace files that exist\n"
    "  --strict                  count a warning as a problem\n"
    "  --shard K/N               write only the K-th of N equal parts of the run\n"
    "  --quiet                   no progress\n"
    "  --help                    show this help and exit\n"
    "  --version                 show the version and exit\n"
    "\n"
    "Exit status: 0 when every deck is written and read cleanly, 1 when some deck has\n"
    "problems (listed), 2 for bad usage, a template that cannot be read or a folder or\n"
    "file that cannot be written, 130 when stopped by Ctrl+C.\n";

const char* const defaultName = "deck-{n}.tp5";

struct Trouble {
    std::string message;
};

struct Setting {
    std::string option;  // "--set 4.V1=5000", for messages
    std::string name;
    std::string value;
};

struct Options {
    std::string templatePath;
    std::vector<Setting> sets;
    std::vector<Setting> sweeps;
    std::string table;
    std::optional<std::string> output;
    std::string outDir;
    std::string name = defaultName;
    bool nameGiven = false;
    bool force = false;
    bool strict = false;
    bool quiet = false;
    std::uint64_t shard = 1;
    std::uint64_t shards = 1;
};

bool startsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

// "CARD.FIELD=VALUE" split at its first '='.
Setting settingOf(const std::string& option, const std::string& text) {
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0) {
        throw Trouble{option + " " + quotedText(text) + ": write CARD.FIELD=VALUE"};
    }
    return {option + " " + text, text.substr(0, equals), text.substr(equals + 1)};
}

std::uint64_t shardNumber(std::string_view digits) {
    std::uint64_t number = 0;
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return 0;
    }
    for (const char c : digits) {
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return number;
}

// Returns nothing when the command is done (--help, --version).
std::optional<Options> parseOptions(const std::vector<std::string>& arguments, std::ostream& out) {
    Options options;
    std::vector<std::string> positional;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            positional.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            out << usage;
            return std::nullopt;
        }
        if (argument == "--version") {
            out << "tarvelin-deck " TARVELIN_VERSION "\n";
            return std::nullopt;
        }
        if (argument == "--field-names") {
            // For shell completion, so not in the usage: every CARD.FIELD.
            for (const std::string& name : knownFieldNames()) {
                out << name << '\n';
            }
            return std::nullopt;
        }
        if (argument == "--force" || argument == "--strict" || argument == "--quiet") {
            (argument == "--force"    ? options.force
             : argument == "--strict" ? options.strict
                                      : options.quiet) = true;
            continue;
        }
        // An option with a value: "--set X", "--set=X", "-o X".
        std::string option = argument;
        std::optional<std::string> value;
        if (const std::size_t equals = argument.find('=');
            startsWith(argument, "--") && equals != std::string::npos) {
            option = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        static const char* const withValue[] = {"--set",    "--sweep",   "--table", "-o",
                                                "--output", "--out-dir", "--name",  "--shard"};
        if (std::find(std::begin(withValue), std::end(withValue), option) == std::end(withValue)) {
            throw Trouble{"unknown option " + quotedText(argument)};
        }
        if (!value) {
            if (i + 1 == arguments.size()) {
                throw Trouble{option + " needs a value"};
            }
            value = arguments[++i];
        }
        if (option == "--set") {
            options.sets.push_back(settingOf(option, *value));
        } else if (option == "--sweep") {
            options.sweeps.push_back(settingOf(option, *value));
        } else if (option == "--table") {
            if (!options.table.empty()) {
                throw Trouble{"give --table once"};
            }
            options.table = *value;
        } else if (option == "-o" || option == "--output") {
            options.output = *value;
        } else if (option == "--out-dir") {
            options.outDir = *value;
        } else if (option == "--name") {
            options.name = *value;
            options.nameGiven = true;
        } else {
            const std::size_t slash = value->find('/');
            options.shard = shardNumber(std::string_view(*value).substr(0, slash));
            options.shards = slash == std::string::npos
                                 ? 0
                                 : shardNumber(std::string_view(*value).substr(slash + 1));
            if (options.shard < 1 || options.shards < 1 || options.shard > options.shards) {
                throw Trouble{"--shard " + quotedText(*value) +
                              ": write K/N, the K-th of N parts, 1 <= K <= N"};
            }
        }
    }
    if (positional.size() != 1) {
        throw Trouble{positional.empty()
                          ? "name a template deck"
                          : "name one template deck, not " + std::to_string(positional.size())};
    }
    options.templatePath = positional.front();
    const bool many = !options.sweeps.empty() || !options.table.empty();
    if (!options.sweeps.empty() && !options.table.empty()) {
        throw Trouble{"give --sweep or --table, not both"};
    }
    if (many && options.outDir.empty()) {
        throw Trouble{std::string(options.table.empty() ? "--sweep" : "--table") +
                      " writes many decks: name their folder with --out-dir"};
    }
    if (many && options.output) {
        throw Trouble{"-o names one deck's file: with --sweep or --table use --out-dir"};
    }
    if (!many && (!options.outDir.empty() || options.nameGiven || options.shards > 1)) {
        throw Trouble{"--out-dir, --name and --shard go with --sweep or --table"};
    }
    if (!many && options.sets.empty()) {
        throw Trouble{"set a field with --set, or give --sweep or --table"};
    }
    return options;
}

std::string errorText(int errorNumber) {
    return std::strerror(errorNumber);
}

std::string readTemplate(const std::string& path, std::FILE* input) {
    std::string bytes;
    if (path == "-") {
        char buffer[1 << 16];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, input)) > 0) {
            bytes.append(buffer, got);
        }
        if (std::ferror(input)) {
            throw Trouble{"cannot read the template from standard input"};
        }
        return bytes;
    }
    std::error_code error;
    if (fs::is_directory(fs::path(path), error)) {
        throw Trouble{"cannot read the template " + quotedText(path) + ": it is a folder"};
    }
    errno = 0;
    std::ifstream file(fs::path(path), std::ios::binary);
    if (!file) {
        throw Trouble{"cannot read the template " + quotedText(path) + ": " +
                      errorText(errno != 0 ? errno : EIO)};
    }
    std::ostringstream all;
    all << file.rdbuf();
    if (file.bad()) {
        throw Trouble{"cannot read the template " + quotedText(path)};
    }
    return all.str();
}

// The cells of a CSV file's rows: commas, "quoted" cells ("" for a quote),
// LF or CR LF line ends; empty lines left out.
std::vector<std::vector<std::string>> readTable(const std::string& path) {
    std::string bytes = readTemplate(path, nullptr);
    if (startsWith(bytes, "\xEF\xBB\xBF")) {
        bytes.erase(0, 3);
    }
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string cell;
    bool quoted = false;
    bool anything = false;
    int line = 1;
    const auto endRow = [&] {
        if (anything) {
            row.push_back(cell);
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
            row.push_back(cell);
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
        throw Trouble{"the table " + quotedText(path) + " ends inside a quoted cell (line " +
                      std::to_string(line) + ")"};
    }
    endRow();
    return rows;
}

// A cell of the manifest.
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

// A field set in the decks, found in the template.
DeckField fieldOf(const DeckTemplate& deck, const std::string& option, const std::string& name) {
    auto found = deck.field(name);
    if (const auto* why = std::get_if<std::string>(&found)) {
        throw Trouble{option + ": " + *why};
    }
    return std::get<DeckField>(std::move(found));
}

std::string textFor(const DeckField& field, const std::string& option, const std::string& value) {
    FieldText text = fieldText(field, value);
    if (!text.problem.empty()) {
        throw Trouble{option + ": " + field.description() + ": " + text.problem};
    }
    return std::move(text.text);
}

// The values a deck of the run takes, by its number in the whole run.
class RunValues {
  public:
    virtual ~RunValues() = default;
    virtual std::uint64_t count() const = 0;
    // The values as given (for names and the manifest) and as written.
    virtual void values(std::uint64_t deck, std::vector<std::string>& given,
                        std::vector<std::string>& texts) const = 0;
};

// Every combination of the sweeps' values, the last sweep varying fastest.
class SweepRun : public RunValues {
  public:
    SweepRun(std::vector<DeckField> fields, std::vector<SweepValues> sweeps)
        : fields_(std::move(fields)), sweeps_(std::move(sweeps)) {
        constexpr std::uint64_t most = 1'000'000'000'000ULL;
        for (const SweepValues& sweep : sweeps_) {
            if (sweep.count() > 0 && count_ > most / sweep.count()) {
                throw Trouble{"the sweeps give more than 10^12 decks"};
            }
            count_ *= sweep.count();
        }
    }
    std::uint64_t count() const override { return count_; }
    void values(std::uint64_t deck, std::vector<std::string>& given,
                std::vector<std::string>& texts) const override {
        for (std::size_t i = sweeps_.size(); i-- > 0;) {
            const std::uint64_t count = sweeps_[i].count();
            given[i] = sweeps_[i].value(deck % count);
            texts[i] = fieldText(fields_[i], given[i]).text;
            deck /= count;
        }
    }

  private:
    std::vector<DeckField> fields_;
    std::vector<SweepValues> sweeps_;
    std::uint64_t count_ = 1;
};

class TableRun : public RunValues {
  public:
    TableRun(std::vector<std::vector<std::string>> rows,
             std::vector<std::vector<std::string>> texts)
        : rows_(std::move(rows)), texts_(std::move(texts)) {}
    std::uint64_t count() const override { return rows_.size(); }
    void values(std::uint64_t deck, std::vector<std::string>& given,
                std::vector<std::string>& texts) const override {
        given = rows_[deck];
        texts = texts_[deck];
    }

  private:
    std::vector<std::vector<std::string>> rows_;
    std::vector<std::vector<std::string>> texts_;
};

// The --name pattern: {n} and {CARD.FIELD} of a varying field.
class NamePattern {
  public:
    NamePattern(const std::string& pattern, const std::vector<DeckField>& fields,
                std::uint64_t total) {
        numberWidth_ = std::to_string(std::max<std::uint64_t>(total, 1)).size();
        std::size_t at = 0;
        while (at < pattern.size()) {
            const std::size_t open = pattern.find('{', at);
            pieces_.push_back({pattern.substr(at, open - at), none});
            if (open == std::string::npos) {
                break;
            }
            const std::size_t close = pattern.find('}', open);
            if (close == std::string::npos) {
                throw Trouble{"--name " + quotedText(pattern) + ": a '{' without its '}'"};
            }
            const std::string inside = pattern.substr(open + 1, close - open - 1);
            pieces_.push_back({{}, placeOf(pattern, inside, fields)});
            at = close + 1;
        }
    }
    std::string name(std::uint64_t number, const std::vector<std::string>& given) const {
        std::string name;
        for (const Piece& piece : pieces_) {
            if (piece.field == none) {
                name += piece.text;
            } else if (piece.field == numbered) {
                const std::string digits = std::to_string(number);
                name +=
                    std::string(numberWidth_ - std::min(numberWidth_, digits.size()), '0') + digits;
            } else {
                name += given[piece.field];
            }
        }
        return name;
    }

  private:
    static constexpr std::size_t none = static_cast<std::size_t>(-1);
    static constexpr std::size_t numbered = static_cast<std::size_t>(-2);
    struct Piece {
        std::string text;
        std::size_t field;
    };
    static std::size_t placeOf(const std::string& pattern, const std::string& inside,
                               const std::vector<DeckField>& fields) {
        if (inside == "n") {
            return numbered;
        }
        FieldName name;
        std::string why;
        if (parseFieldName(inside, name, why)) {
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (fields[i].name.text() == name.text()) {
                    return i;
                }
            }
        }
        throw Trouble{"--name " + quotedText(pattern) + ": {" + inside +
                      "} is neither {n} nor a swept field"};
    }
    std::vector<Piece> pieces_;
    std::size_t numberWidth_ = 1;
};

// Counts a deck's problems and lists them on standard error.
class ProblemLister : public DeckReadSink {
  public:
    ProblemLister(std::ostream& err, std::string name) : err_(err), name_(std::move(name)) {}
    void card(const CardRead&) override {}
    void problem(const Problem& problem) override { err_ << problemLine(name_, problem) << '\n'; }

  private:
    std::ostream& err_;
    std::string name_;
};

bool hasProblems(const DeckVerdict& verdict, bool strict) {
    return !verdict.readThroughCard5 || (strict && verdict.warnings > 0);
}

std::string verdictWord(const DeckVerdict& verdict) {
    if (!verdict.readThroughCard5) {
        return "error";
    }
    return verdict.warnings > 0 ? "warnings" : "clean";
}

std::string minutesAndSeconds(double seconds) {
    const auto whole = static_cast<long long>(seconds + 0.5);
    return std::to_string(whole / 60) + ":" + (whole % 60 < 10 ? "0" : "") +
           std::to_string(whole % 60);
}

// Progress on standard error for runs longer than a second: a bar redrawn on
// a terminal, otherwise a line every ten seconds.
class Progress {
  public:
    Progress(std::ostream& err, bool terminal, bool quiet, std::uint64_t total)
        : err_(err), terminal_(terminal), quiet_(quiet), total_(total) {}
    void update(std::uint64_t done) {
        if (quiet_ || (done & 31) != 0) {
            return;
        }
        const auto now = Clock::now();
        const double elapsed = seconds(now - start_);
        if (elapsed < 1.0 || seconds(now - shown_) < (terminal_ ? 0.25 : 10.0)) {
            return;
        }
        shown_ = now;
        const double rate = static_cast<double>(done) / elapsed;
        const double left = static_cast<double>(total_ - done) / std::max(rate, 1e-9);
        if (terminal_) {
            constexpr int barWidth = 30;
            const auto filled =
                static_cast<int>(barWidth * done / std::max<std::uint64_t>(total_, 1));
            err_ << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
                 << std::string(static_cast<std::size_t>(barWidth - filled), '-') << "] " << done
                 << "/" << total_ << " decks, " << static_cast<long long>(rate) << "/s, "
                 << minutesAndSeconds(left) << " left  " << std::flush;
            drawn_ = true;
        } else {
            err_ << "tarvelin-deck: " << done << " of " << total_ << " decks written, "
                 << static_cast<long long>(rate) << " a second, about " << minutesAndSeconds(left)
                 << " left\n";
        }
    }
    // Ends the bar's line before other text follows it.
    void end() {
        if (drawn_) {
            err_ << '\n';
            drawn_ = false;
        }
    }

  private:
    using Clock = std::chrono::steady_clock;
    static double seconds(Clock::duration duration) {
        return std::chrono::duration<double>(duration).count();
    }
    std::ostream& err_;
    bool terminal_;
    bool quiet_;
    std::uint64_t total_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point shown_ = start_;
    bool drawn_ = false;
};

bool stopRequested(const DeckCommandContext& context) {
    return context.stop && *context.stop != 0;
}

int writeOneDeck(const Options& options, const DeckEditor& editor,
                 const std::vector<std::string>& texts, const DeckCommandContext& context) {
    std::string bytes;
    editor.write(texts, bytes);
    std::string shown = "<stdout>";
    if (!options.output || *options.output == "-") {
        context.out->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!context.out->flush()) {
            throw Trouble{"cannot write the deck to standard output"};
        }
    } else {
        shown = *options.output;
        PlacedFile file;
        int error = file.open(fs::path(shown));
        error = error != 0 ? error : file.write(bytes);
        error = error != 0 ? error : file.place(options.force);
        if (error == EEXIST) {
            throw Trouble{quotedText(shown) + " exists: --force replaces it"};
        }
        if (error != 0) {
            throw Trouble{"cannot write " + quotedText(shown) + ": " + errorText(error)};
        }
    }
    ProblemLister lister(*context.err, shown);
    const DeckVerdict verdict = readDeck(std::string_view(bytes), lister);
    return hasProblems(verdict, options.strict) ? deckExitProblems : deckExitWritten;
}

int writeManyDecks(const Options& options, const DeckEditor& editor, std::size_t fixedCount,
                   const std::vector<DeckField>& varying, const RunValues& run,
                   std::vector<std::string> texts, const DeckCommandContext& context) {
    std::ostream& err = *context.err;
    const NamePattern pattern(options.name, varying, run.count());
    const fs::path folder(options.outDir);
    std::error_code error;
    fs::create_directories(folder, error);
    if (!fs::is_directory(folder, error)) {
        throw Trouble{"cannot make the folder " + quotedText(options.outDir) +
                      (error ? ": " + error.message() : ": a file has its name")};
    }
    const std::string manifestName = options.shards == 1
                                         ? "manifest.csv"
                                         : "manifest-" + std::to_string(options.shard) + "-of-" +
                                               std::to_string(options.shards) + ".csv";
    const fs::path manifestPath = folder / manifestName;
    PlacedFile manifest;
    if (!options.force && fs::exists(fs::symlink_status(manifestPath, error))) {
        throw Trouble{quotedText(manifestPath.string()) + " exists: --force replaces it"};
    }
    if (const int problem = manifest.open(manifestPath)) {
        throw Trouble{"cannot write in the folder " + quotedText(options.outDir) + ": " +
                      errorText(problem)};
    }
    std::string rows = "file";
    for (const DeckField& field : varying) {
        rows += "," + csvCell(field.name.text());
    }
    rows += ",verdict,summary\n";

    const DeckRange range = partOf(run.count(), options.shard, options.shards);
    Progress progress(err, context.errIsTerminal, options.quiet, range.end - range.first);
    std::vector<std::string> given(varying.size());
    std::vector<std::string> runTexts(varying.size());
    std::string bytes;
    std::uint64_t written = 0;
    std::uint64_t withProblems = 0;
    std::optional<std::string> stoppedBy;
    const auto flushRows = [&](std::size_t atLeast) {
        if (rows.size() >= atLeast) {
            if (const int problem = manifest.write(rows)) {
                throw Trouble{"cannot write " + quotedText(manifestPath.string()) + ": " +
                              errorText(problem)};
            }
            rows.clear();
        }
    };
    for (std::uint64_t deck = range.first; deck < range.end; ++deck) {
        if (stopRequested(context)) {
            stoppedBy = "Ctrl+C";
            break;
        }
        run.values(deck, given, runTexts);
        std::copy(runTexts.begin(), runTexts.end(),
                  texts.begin() + static_cast<std::ptrdiff_t>(fixedCount));
        const std::string name = pattern.name(deck + 1, given);
        if (name.empty() || name == "." || name == ".." ||
            name.find_first_of("/\\") != std::string::npos) {
            stoppedBy = "the name " + quotedText(name) + " of deck " + std::to_string(deck + 1) +
                        " is not a file's name in the folder";
            break;
        }
        bytes.clear();
        editor.write(texts, bytes);
        PlacedFile file;
        const fs::path target = folder / name;
        const std::string shown = target.string();
        int problem = file.open(target);
        problem = problem != 0 ? problem : file.write(bytes);
        problem = problem != 0 ? problem : file.place(options.force);
        if (problem != 0) {
            stoppedBy = problem == EEXIST
                            ? quotedText(shown) + " exists: --force replaces it"
                            : "cannot write " + quotedText(shown) + ": " + errorText(problem);
            break;
        }
        ProblemLister lister(err, shown);
        const DeckVerdict verdict = readDeck(std::string_view(bytes), lister);
        withProblems += hasProblems(verdict, options.strict) ? 1 : 0;
        rows += csvCell(name);
        for (const std::string& value : given) {
            rows += "," + csvCell(value);
        }
        rows += "," + verdictWord(verdict) + "," + csvCell(verdictText(verdict)) + "\n";
        flushRows(1 << 16);
        ++written;
        progress.update(written);
    }
    progress.end();
    flushRows(0);
    if (const int problem = manifest.place(true)) {
        throw Trouble{"cannot write " + quotedText(manifestPath.string()) + ": " +
                      errorText(problem)};
    }
    const std::string listed = std::to_string(written) + (written == 1 ? " deck" : " decks") +
                               " written to " + quotedText(options.outDir) + ", listed in " +
                               manifestName;
    if (stoppedBy) {
        const bool interrupted = *stoppedBy == "Ctrl+C";
        err << "tarvelin-deck: " << (interrupted ? "stopped by Ctrl+C" : *stoppedBy) << "; "
            << listed << "\n";
        return interrupted ? deckExitInterrupted : deckExitTrouble;
    }
    if (withProblems > 0) {
        err << "tarvelin-deck: " << withProblems << " of " << written
            << (written == 1 ? " deck has" : " decks have") << " problems; " << listed << "\n";
        return deckExitProblems;
    }
    if (!options.quiet) {
        err << "tarvelin-deck: " << listed << "\n";
    }
    return deckExitWritten;
}

int run(const Options& options, const DeckCommandContext& context) {
    const DeckTemplate deck(readTemplate(options.templatePath, context.input));
    std::vector<DeckField> fields;
    std::vector<std::string> texts;
    std::vector<std::string> names;
    const auto add = [&](const std::string& option, const std::string& name) {
        DeckField field = fieldOf(deck, option, name);
        const std::string text = field.name.text();
        if (std::find(names.begin(), names.end(), text) != names.end()) {
            throw Trouble{option + ": " + text + " is set twice"};
        }
        names.push_back(text);
        fields.push_back(std::move(field));
    };
    for (const Setting& set : options.sets) {
        add(set.option, set.name);
        texts.push_back(textFor(fields.back(), set.option, set.value));
    }
    const std::size_t fixedCount = fields.size();
    std::unique_ptr<RunValues> run;
    if (!options.sweeps.empty()) {
        std::vector<SweepValues> sweeps;
        for (const Setting& sweep : options.sweeps) {
            add(sweep.option, sweep.name);
            SweepValues values;
            std::string why;
            if (!values.parse(sweep.value, why)) {
                throw Trouble{sweep.option + ": " + why};
            }
            // Every value is tried before any deck is written.
            for (std::uint64_t i = 0; i < values.count(); ++i) {
                textFor(fields.back(), sweep.option + " (value " + values.value(i) + ")",
                        values.value(i));
            }
            sweeps.push_back(std::move(values));
        }
        run = std::make_unique<SweepRun>(
            std::vector<DeckField>(fields.begin() + static_cast<std::ptrdiff_t>(fixedCount),
                                   fields.end()),
            std::move(sweeps));
    } else if (!options.table.empty()) {
        std::vector<std::vector<std::string>> rows = readTable(options.table);
        if (rows.empty()) {
            throw Trouble{"the table " + quotedText(options.table) +
                          " is empty: its first line names the fields"};
        }
        const std::string where = "--table " + options.table;
        for (const std::string& name : rows.front()) {
            // "4.V1, 2.VIS": the blanks around a name are no part of it.
            const std::size_t first = name.find_first_not_of(' ');
            add(where, first == std::string::npos
                           ? name
                           : name.substr(first, name.find_last_not_of(' ') - first + 1));
        }
        std::vector<std::vector<std::string>> rowTexts;
        for (std::size_t row = 1; row < rows.size(); ++row) {
            const std::string at = where + ", row " + std::to_string(row);
            if (rows[row].size() != rows.front().size()) {
                throw Trouble{at + ": " + std::to_string(rows[row].size()) + " values for " +
                              std::to_string(rows.front().size()) + " fields"};
            }
            std::vector<std::string> cells;
            for (std::size_t i = 0; i < rows[row].size(); ++i) {
                cells.push_back(textFor(fields[fixedCount + i], at, rows[row][i]));
            }
            rowTexts.push_back(std::move(cells));
        }
        rows.erase(rows.begin());
        run = std::make_unique<TableRun>(std::move(rows), std::move(rowTexts));
    }
    const DeckEditor editor(deck, fields);
    if (!run) {
        return writeOneDeck(options, editor, texts, context);
    }
    texts.resize(fields.size());
    return writeManyDecks(
        options, editor, fixedCount,
        std::vector<DeckField>(fields.begin() + static_cast<std::ptrdiff_t>(fixedCount),
                               fields.end()),
        *run, std::move(texts), context);
}

}  // namespace

int runDeckCommand(const std::vector<std::string>& arguments, const DeckCommandContext& context) {
    std::ostream& err = *context.err;
    try {
        const std::optional<Options> options = parseOptions(arguments, *context.out);
        if (!options) {
            return context.out->flush() ? deckExitWritten : deckExitTrouble;
        }
        return run(*options, context);
    } catch (const Trouble& trouble) {
        err << "tarvelin-deck: " << trouble.message << "\n";
        if (trouble.message.find("option") != std::string::npos) {
            err << "Try tarvelin-deck --help.\n";
        }
        return deckExitTrouble;
    }
}

}  // namespace tarvelin
