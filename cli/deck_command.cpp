/*
 * Implements tarvelin-deck. It parses the arguments into Options and reads the template deck, plus
 * a CSV table when one is given. Each named field is found in the template, and each value is
 * turned into the field's text before anything is written. With only --set it writes one deck.
 * With --sweep or --table, a RunValues yields each deck's values by number, and writeManyDecks
 * checks every name, then places decks one by one and appends a manifest row for each. Every deck
 * is read back with readDeck. Errors travel as Trouble exceptions, and the context's stop flag is
 * polled throughout.
 */
#include "cli/deck_command.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <variant>

#include "cli/deck_names.h"
#include "core/deck/deck_editor.h"
#include "core/deck/deck_sweep.h"
#include "core/reading/deck_reader.h"
#include "core/reading/deck_report.h"
#include "core/reading/shown_text.h"
#include "core/text/csv_table.h"
#include "core/text/staged_file.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

// Printed by --help. The exit statuses it lists match the returns of writeOneDeck, writeManyDecks
// and runDeckCommand, including 128 plus the signal number.
const char* const usage =
    "Usage: tarvelin-deck TEMPLATE --set CARD.FIELD=VALUE... [-o OUT]\n"
    "       tarvelin-deck TEMPLATE --sweep CARD.FIELD=FROM:TO:STEP... --out-dir DIR\n"
    "       tarvelin-deck TEMPLATE --table PARAMS.csv --out-dir DIR\n"
    "Writes decks from a template deck with fields set by name (as tarvelin-check --list\n"
    "names them: 4.V1, 2.VIS, 4B3(1,2).PARAMS(3)), every other byte kept, and reads each\n"
    "deck back the way Modtran 4 reads it. A TEMPLATE or PARAMS.csv of - reads standard\n"
    "input.\n"
    "\n"
    "  --set CARD.FIELD=VALUE    set a field in every deck\n"
    "  -o OUT                    the one deck's file (- or none: standard output)\n"
    "  --sweep CARD.FIELD=FROM:TO:STEP  or =V1,V2,...: one deck per value; several\n"
    "                            --sweep give every combination, the last varying fastest\n"
    "  --table PARAMS.csv        one deck per row; the header names the fields\n"
    "  --out-dir DIR             the folder of the decks and of manifest.csv\n"
    "  --name PATTERN            the decks' names: {n} the deck's number, {CARD.FIELD} its\n"
    "                            value (default deck-{n}.tp5)\n"
    "  --force                   replace decks and a manifest that exist (regular files only)\n"
    "  --strict                  count a warning as a problem\n"
    "  --shard K/N               write only the K-th of N equal parts of the run\n"
    "  --quiet                   no progress\n"
    "  --help                    show this help and exit\n"
    "  --version                 show the version and exit\n"
    "\n"
    "Exit status: 0 when every deck is written and read cleanly, 1 when some deck has\n"
    "problems (listed), 2 for bad usage, a template that cannot be read, a value a field\n"
    "cannot hold or a folder or file that cannot be written, 130 when stopped by Ctrl+C,\n"
    "143 by SIGTERM.\n";

// {n} in a pattern is the deck's number counted from 1, since every caller passes deck + 1.
const char* const defaultName = "deck-{n}.tp5";

// Thrown anywhere below and caught only in runDeckCommand, which prints the message and returns
// deckExitTrouble.
struct Trouble {
    std::string message;
    bool usage = false;  // the command line is not one: --help is pointed to
};

// Marks the message as a command-line error, so runDeckCommand also points to --help.
Trouble usageTrouble(std::string message) {
    return {std::move(message), true};
}

// A signal that stopped the command before any deck was written.
struct StoppedEarly {
    int signal;
};

// The most decks a run may have.
constexpr std::uint64_t mostDecks = 1'000'000'000'000ULL;
// Names that do not tell decks apart by their numbers are compared all
// together, up to this many (their hashes take 8 bytes each).
constexpr std::uint64_t mostNamesCompared = 10'000'000;
// How many steps of a long check go between two looks at the stop signal.
constexpr std::uint64_t stepsBetweenLooks = 4096;

// One --set or --sweep argument. option keeps the whole argument so that messages about the field
// can quote it.
struct Setting {
    std::string option;  // "--set 4.V1=5000", for messages
    std::string name;
    std::string value;
};

// What parseOptions fills in. parseOptions also refuses mixtures: --sweep with --table, -o with
// many decks, and --out-dir, --name or --shard with a single deck.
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
    // Part shard of shards, both counted from 1. The default 1/1 writes the whole run and the
    // plain manifest.csv.
    std::uint64_t shard = 1;
    std::uint64_t shards = 1;
};

bool startsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

// "CARD.FIELD=VALUE" split at its first '='.
Setting settingOf(const std::string& option, const std::string& text) {
    // Splits at the first '=', so "4.V1==3" sets 4.V1 to "=3". A missing '=' is refused, and so is
    // a leading '=', which would leave the name empty.
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0) {
        throw usageTrouble(option + " " + quotedText(text) + ": write CARD.FIELD=VALUE");
    }
    return {option + " " + text, text.substr(0, equals), text.substr(equals + 1)};
}

// Returns 0 for anything but 1 to 9 digits, and callers treat 0 as invalid. The nine-digit limit
// keeps the number from overflowing.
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
        // "-" (standard input) and empty arguments are positional. After "--", every argument is
        // positional, even one that starts with '-'.
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            positional.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Help, version and field names print to out and end the parse with no Options, so
        // runDeckCommand only flushes and exits.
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
        // The conditional picks which flag becomes true. Repeating a flag has no further effect.
        if (argument == "--force" || argument == "--strict" || argument == "--quiet") {
            (argument == "--force"    ? options.force
             : argument == "--strict" ? options.strict
                                      : options.quiet) = true;
            continue;
        }
        // An option with a value: "--set X", "--set=X", "-o X".
        std::string option = argument;
        std::optional<std::string> value;
        // The "=value" form is recognised only for options that start with "--". "-o=x" is
        // therefore looked up whole and refused as unknown.
        if (const std::size_t equals = argument.find('=');
            startsWith(argument, "--") && equals != std::string::npos) {
            option = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        static const char* const withValue[] = {"--set",    "--sweep",   "--table", "-o",
                                                "--output", "--out-dir", "--name",  "--shard"};
        if (std::find(std::begin(withValue), std::end(withValue), option) == std::end(withValue)) {
            throw usageTrouble("unknown option " + quotedText(argument));
        }
        // With no "=value", the next argument is taken as the value even if it starts with '-'.
        // "--set --force" therefore sets from the text "--force".
        if (!value) {
            if (i + 1 == arguments.size()) {
                throw usageTrouble(option + " needs a value");
            }
            value = arguments[++i];
        }
        if (option == "--set") {
            options.sets.push_back(settingOf(option, *value));
        } else if (option == "--sweep") {
            options.sweeps.push_back(settingOf(option, *value));
        } else if (option == "--table") {
            // --set and --sweep may repeat, but a second --table is refused. -o, --out-dir and
            // --name simply keep their last value.
            if (!options.table.empty()) {
                throw usageTrouble("give --table once");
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
            // This branch handles --shard. "2/5" gives shard 2 of 5, while "3" has no slash and
            // gets shards 0, so it is refused. "6/5" fails K <= N.
            const std::size_t slash = value->find('/');
            options.shard = shardNumber(std::string_view(*value).substr(0, slash));
            options.shards = slash == std::string::npos
                                 ? 0
                                 : shardNumber(std::string_view(*value).substr(slash + 1));
            if (options.shard < 1 || options.shards < 1 || options.shard > options.shards) {
                throw usageTrouble("--shard " + quotedText(*value) +
                                   ": write K/N, the K-th of N parts, 1 <= K <= N");
            }
        }
    }
    // Exactly one template is needed. Extra positional arguments are counted in the message.
    if (positional.size() != 1) {
        throw usageTrouble(positional.empty() ? "name a template deck"
                                              : "name one template deck, not " +
                                                    std::to_string(positional.size()));
    }
    options.templatePath = positional.front();
    // Many decks are written when --sweep or --table is present. A --set given alongside them
    // becomes a fixed field in every deck.
    const bool many = !options.sweeps.empty() || !options.table.empty();
    if (!options.sweeps.empty() && !options.table.empty()) {
        throw usageTrouble("give --sweep or --table, not both");
    }
    if (many && options.outDir.empty()) {
        throw usageTrouble(std::string(options.table.empty() ? "--sweep" : "--table") +
                           " writes many decks: name their folder with --out-dir");
    }
    if (many && options.output) {
        throw usageTrouble("-o names one deck's file: with --sweep or --table use --out-dir");
    }
    if (!many && (!options.outDir.empty() || options.nameGiven || options.shards > 1)) {
        throw usageTrouble("--out-dir, --name and --shard go with --sweep or --table");
    }
    if (!many && options.sets.empty()) {
        throw usageTrouble("set a field with --set, or give --sweep or --table");
    }
    // Both would read the same context.input stream, so this is refused.
    if (options.templatePath == "-" && options.table == "-") {
        throw usageTrouble("the template and the table cannot both come from standard input");
    }
    return options;
}

std::string errorText(int errorNumber) {
    return std::strerror(errorNumber);
}

// context.stop may be null. A nonzero value is the number of the signal that asked for the stop.
bool stopRequested(const DeckCommandContext& context) {
    return context.stop && *context.stop != 0;
}

// "Ctrl+C", "SIGTERM": the signal that stopped the command.
std::string signalName(int signal) {
    // Gives the names used in the closing messages. Other signals are shown by number.
    if (signal == SIGINT) {
        return "Ctrl+C";
    }
    return signal == SIGTERM ? "SIGTERM" : "signal " + std::to_string(signal);
}

// Ends the command before any deck is written when a stop was asked for.
void lookForStop(const DeckCommandContext& context) {
    // Throws StoppedEarly, which runDeckCommand reports as "before any deck was written". It is
    // called only from paths that run before writing, or from writeOneDeck after a failed flush.
    if (stopRequested(context)) {
        throw StoppedEarly{*context.stop};
    }
}

// On Windows the path goes through fs::path and _wfopen, so that wide-character names open.
std::FILE* openForReading(const std::string& path) {
#ifdef _WIN32
    return _wfopen(fs::path(path).c_str(), L"rb");
#else
    return std::fopen(path.c_str(), "rb");
#endif
}

// All the bytes of the file `path` (`input` for "-"), the template or the
// table (`what`). A stop asked for while it waits for them ends the command.
std::string readInput(const std::string& path, const std::string& what,
                      const DeckCommandContext& context) {
    // For "-" the context's input stream is read and never closed. Any other path is opened here
    // and closed after reading.
    const std::string shown = path == "-" ? "from standard input" : quotedText(path);
    std::FILE* file = context.input;
    if (path != "-") {
        std::error_code error;
        // A folder is refused before it is opened, so the message names it as a folder.
        if (fs::is_directory(fs::path(path), error)) {
            throw Trouble{"cannot read the " + what + " " + shown + ": it is a folder"};
        }
        errno = 0;
        file = openForReading(path);
        if (!file) {
            // If opening fails while a stop is pending, the command ends as stopped rather than as
            // a read error.
            lookForStop(context);  // a named pipe waited on
            throw Trouble{"cannot read the " + what + " " + shown + ": " +
                          errorText(errno != 0 ? errno : EIO)};
        }
    }
    std::string bytes;
    // A null context.input for "-" becomes EBADF, and the read loop below never runs.
    int error = file ? 0 : EBADF;
    // Reads in 64 KiB chunks. A short read without ferror is the end of the file. EINTR with no
    // stop pending clears the error and reads on. Any other error, or EINTR while stopping, ends
    // the loop.
    for (char buffer[1 << 16]; error == 0;) {
        errno = 0;
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
        bytes.append(buffer, got);
        if (got == sizeof buffer) {
            continue;
        }
        if (!std::ferror(file)) {
            break;
        }
        error = errno != 0 ? errno : EIO;
        if (error == EINTR && !stopRequested(context)) {
            std::clearerr(file);
            error = 0;
        }
    }
    if (file && path != "-") {
        std::fclose(file);
    }
    // A stop is checked before the error is reported, so an interrupted read ends as StoppedEarly.
    lookForStop(context);
    if (error != 0) {
        throw Trouble{"cannot read the " + what + " " + shown + ": " + errorText(error)};
    }
    return bytes;
}

// A field set in the decks, found in the template.
DeckField fieldOf(const DeckTemplate& deck, const std::string& option, const std::string& name) {
    // deck.field returns either the field or the reason it cannot be found. The reason is reported
    // after the option that named the field.
    auto found = deck.field(name);
    if (const auto* why = std::get_if<std::string>(&found)) {
        throw Trouble{option + ": " + *why};
    }
    return std::get<DeckField>(std::move(found));
}

// Converts a value to the text the field will hold, or throws naming the option, the field's
// description and the problem.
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
    // The varying values of the deck with a given number, counted from 0 within the whole run.
    // Callers size the given and texts vectors to the number of varying fields.
    virtual ~RunValues() = default;
    virtual std::uint64_t count() const = 0;
    // The values as given (for names and the manifest).
    virtual void given(std::uint64_t deck, std::vector<std::string>& given) const = 0;
    // As given, and as written.
    virtual void values(std::uint64_t deck, std::vector<std::string>& given,
                        std::vector<std::string>& texts) const = 0;
};

// Every combination of the sweeps' values, the last sweep varying fastest.
class SweepRun : public RunValues {
  public:
    SweepRun(std::vector<DeckField> fields, std::vector<SweepValues> sweeps)
        : fields_(std::move(fields)), sweeps_(std::move(sweeps)) {
        for (const SweepValues& sweep : sweeps_) {
            // runCount has already refused products over mostDecks before this constructor runs,
            // so this multiplication cannot overflow.
            count_ *= sweep.count();  // checked by runCount
        }
    }
    std::uint64_t count() const override { return count_; }
    // Reads the deck number as a mixed-radix number, with the last sweep as the lowest digit. With
    // counts 3 and 2, deck 4 gives index 0 of the second sweep, then 4/2 = 2 gives index 2 of the
    // first. Decks 0 to 5 run (0,0), (0,1), (1,0) and on.
    void given(std::uint64_t deck, std::vector<std::string>& given) const override {
        for (std::size_t i = sweeps_.size(); i-- > 0;) {
            const std::uint64_t count = sweeps_[i].count();
            given[i] = sweeps_[i].value(deck % count);
            deck /= count;
        }
    }
    void values(std::uint64_t deck, std::vector<std::string>& given,
                std::vector<std::string>& texts) const override {
        this->given(deck, given);
        for (std::size_t i = 0; i < sweeps_.size(); ++i) {
            // The problem is not checked here, because run tried every value of every sweep with
            // textFor before building this object.
            texts[i] = fieldText(fields_[i], given[i]).text;
        }
    }

  private:
    std::vector<DeckField> fields_;
    std::vector<SweepValues> sweeps_;
    std::uint64_t count_ = 1;
};

class TableRun : public RunValues {
  public:
    // rows holds the table's data rows without the header. texts holds the same cells already
    // turned into field texts, row for row.
    TableRun(std::vector<CsvRow> rows, std::vector<CsvRow> texts)
        : rows_(std::move(rows)), texts_(std::move(texts)) {}
    std::uint64_t count() const override { return rows_.size(); }
    void given(std::uint64_t deck, std::vector<std::string>& given) const override {
        given = rows_[deck];
    }
    void values(std::uint64_t deck, std::vector<std::string>& given,
                std::vector<std::string>& texts) const override {
        given = rows_[deck];
        texts = texts_[deck];
    }

  private:
    std::vector<CsvRow> rows_;
    std::vector<CsvRow> texts_;
};

// The decks the sweeps give, counted before any value is tried: refused at
// once when there are more than a run may have.
std::uint64_t runCount(const std::vector<SweepValues>& sweeps) {
    // Division guards the product: with counts of 10^6 and 10^6 the total is exactly 10^12 and is
    // allowed, while a further sweep of 2 is refused. A sweep with no values makes the count 0.
    std::uint64_t count = 1;
    for (const SweepValues& sweep : sweeps) {
        if (sweep.count() > 0 && count > mostDecks / sweep.count()) {
            throw Trouble{"the sweeps give more than 10^12 decks"};
        }
        count *= sweep.count();
    }
    return count;
}

// Counts a deck's problems and lists them on standard error.
class ProblemLister : public DeckReadSink {
  public:
    // Lists each problem on err, prefixed with the deck's shown name. The cards that were read are
    // ignored.
    ProblemLister(std::ostream& err, std::string name) : err_(err), name_(std::move(name)) {}
    void card(const CardRead&) override {}
    void problem(const Problem& problem) override { err_ << problemLine(name_, problem) << '\n'; }

  private:
    std::ostream& err_;
    std::string name_;
};

// A deck not read through card 5 always counts. Warnings count only under --strict.
bool hasProblems(const DeckVerdict& verdict, bool strict) {
    return !verdict.readThroughCard5 || (strict && verdict.warnings > 0);
}

// The word for the manifest's verdict column. An error wins over warnings.
std::string verdictWord(const DeckVerdict& verdict) {
    if (!verdict.readThroughCard5) {
        return "error";
    }
    return verdict.warnings > 0 ? "warnings" : "clean";
}

// Rounds to whole seconds, so 125.6 gives 126 and then "2:06".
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
    // Looks at the clock only on every 32nd deck, and shows nothing in the first second. A
    // terminal bar is redrawn at most every 0.25 s, other output every 10 s. A bar of 45 of 90
    // decks fills 15 of its 30 cells.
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
        // The bar ends with '\r' redraws and no newline. This newline keeps the next message off
        // the bar's line.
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

// What a file that is not a regular one is, for a message.
std::string notRegularText(fs::file_type type) {
    return type == fs::file_type::directory ? "it is a folder" : notRegularReason(type);
}

// Refuses to replace `path` when it is not a regular file (a named pipe, a
// device, a folder, or a link to one), or, without --force, when it exists.
void checkReplaceable(const fs::path& path, bool force) {
    // A link is judged by what it points to. A dangling link passes the type test but still counts
    // as existing, so without --force it is refused.
    std::error_code error;
    const fs::file_status entry = fs::symlink_status(path, error);
    if (!fs::exists(entry)) {
        return;
    }
    const fs::file_status status = fs::is_symlink(entry) ? fs::status(path, error) : entry;
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        throw Trouble{"cannot write " + quotedText(path.string()) + ": " +
                      notRegularText(status.type())};
    }
    if (!force) {
        throw Trouble{quotedText(path.string()) + " exists: --force replaces it"};
    }
}

// context.outError is optional. When it is missing or returns 0, the message has no reason.
std::string outputProblem(const std::string& where, const DeckCommandContext& context) {
    const int error = context.outError ? context.outError() : 0;
    return "cannot write " + where + (error != 0 ? ": " + errorText(error) : "");
}

#ifndef _WIN32
// The open descriptor that a name of the system's stands for: standard
// output and error, /dev/fd/N; -1 for any other name.
int descriptorNamed(const std::string& name) {
    // "/dev/fd/3" gives 3. Digits beyond nine or other characters give -1, which keeps stoi from
    // overflowing, and "/dev/fd/" alone gives -1 as well.
    if (name == "/dev/stdout") {
        return 1;
    }
    if (name == "/dev/stderr") {
        return 2;
    }
    const std::string_view prefix = "/dev/fd/";
    const std::string_view digits =
        std::string_view(name).substr(std::min(name.size(), prefix.size()));
    if (!startsWith(name, prefix) || digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return -1;
    }
    return std::stoi(std::string(digits));
}

// Writes all of `bytes` to an open descriptor: 0 or an error number.
int writeToDescriptor(int descriptor, std::string_view bytes) {
    // Loops over partial writes. EINTR removes nothing and retries, and any other failure returns
    // errno, or EIO when errno is 0.
    while (!bytes.empty()) {
        errno = 0;
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno != EINTR) {
            return errno != 0 ? errno : EIO;
        }
        bytes.remove_prefix(written < 0 ? 0 : static_cast<std::size_t>(written));
    }
    return 0;
}
#endif

// The one deck: to standard output, to an open descriptor named as a file
// (/dev/stdout, /dev/stderr, /dev/fd/N), or placed whole as a regular file.
int writeOneDeck(const Options& options, const DeckEditor& editor,
                 const std::vector<std::string>& texts, const DeckCommandContext& context) {
    // The deck's bytes are built once. They are sent to the chosen target and then read back from
    // memory, so the verdict judges exactly what was written.
    std::string bytes;
    editor.write(texts, bytes);
    const std::string target = options.output.value_or("-");
#ifdef _WIN32
    const int descriptor = target == "-" ? 1 : -1;  // no names for open descriptors there
#else
    const int descriptor = target == "-" ? 1 : descriptorNamed(target);
#endif
    const std::string shown = descriptor == 1 ? "<stdout>" : target;
    if (descriptor == 1 || descriptor == 2) {
        std::ostream& stream = descriptor == 1 ? *context.out : *context.err;
        stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!stream.flush()) {
            lookForStop(context);  // a write that waited, then was interrupted
            throw Trouble{descriptor == 1 ? outputProblem("the deck to standard output", context)
                                          : "cannot write the deck to standard error"};
        }
    } else if (descriptor >= 0) {
#ifndef _WIN32
        if (const int error = writeToDescriptor(descriptor, bytes)) {
            throw Trouble{"cannot write " + quotedText(target) + ": " + errorText(error)};
        }
#endif
    } else {
        // A regular file is first checked for --force and its type. The bytes then go through
        // PlacedFile, and EEXIST from place means the file exists and --force was not given.
        checkReplaceable(fs::path(target), options.force);
        PlacedFile file;
        int error = file.open(fs::path(target));
        error = error != 0 ? error : file.write(bytes);
        error = error != 0 ? error : file.place(options.force);
        if (error == EEXIST) {
            throw Trouble{quotedText(target) + " exists: --force replaces it"};
        }
        if (error != 0) {
            throw Trouble{"cannot write " + quotedText(target) + ": " + errorText(error)};
        }
    }
    ProblemLister lister(*context.err, shown);
    const DeckVerdict verdict = readDeck(std::string_view(bytes), lister);
    // Problems found on reading back give deckExitProblems. The deck stays written either way.
    return hasProblems(verdict, options.strict) ? deckExitProblems : deckExitWritten;
}

std::string manifestNameOf(const Options& options) {
    // Each part of a sharded run has its own manifest: shard 2 of 5 writes "manifest-2-of-5.csv".
    return options.shards == 1 ? "manifest.csv"
                               : "manifest-" + std::to_string(options.shard) + "-of-" +
                                     std::to_string(options.shards) + ".csv";
}

std::uint64_t nameHash(std::string_view name) {
    std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
    for (const char c : name) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    return hash;
}

// Refuses the first two decks of the whole run (every part of it) that would
// share a name, as the file system compares names: by their hashes, then
// among the decks whose hashes meet, by the names themselves.
void checkNamesApart(const Options& options, const NamePattern& pattern, const RunValues& run,
                     std::vector<std::string>& given, const DeckCommandContext& context) {
    // Skipped when the pattern's numbers alone keep names distinct. Otherwise it compares the
    // whole run, not just this shard, so two parts cannot write the same name. checkNames has
    // already limited total to mostNamesCompared, which bounds the hash vector.
    if (pattern.numbersTellApart()) {
        return;
    }
    const std::uint64_t total = run.count();
    std::vector<std::uint64_t> hashes(total);
    for (std::uint64_t deck = 0; deck < total; ++deck) {
        if (deck % stepsBetweenLooks == 0) {
            lookForStop(context);
        }
        run.given(deck, given);
        hashes[deck] = nameHash(comparedName(pattern.name(deck + 1, given)));
    }
    std::vector<std::uint64_t> sorted = hashes;
    std::sort(sorted.begin(), sorted.end());
    // No repeated hash means no repeated name, so the common case ends here without building any
    // strings.
    if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) {
        return;
    }
    // The decks whose hashes meet, by name: the first deck whose name
    // another takes, and the first of those.
    std::unordered_map<std::string, std::uint64_t> firstNamed;
    // Only decks whose hash occurs twice or more are named again. The map keeps the first deck
    // seen per compared name, so the message gives the earliest pair in deck order.
    for (std::uint64_t deck = 0; deck < total; ++deck) {
        const auto [low, high] = std::equal_range(sorted.begin(), sorted.end(), hashes[deck]);
        if (high - low < 2) {
            continue;
        }
        run.given(deck, given);
        const std::string name = pattern.name(deck + 1, given);
        const auto [first, isNew] = firstNamed.emplace(comparedName(name), deck);
        if (!isNew) {
            throw Trouble{"--name " + quotedText(options.name) + ": decks " +
                          std::to_string(first->second + 1) + " and " + std::to_string(deck + 1) +
                          " would both be named " + quotedText(name) +
                          " (name them by {n} or by the fields that tell them apart)"};
        }
    }
}

// Every name this part of the run gives, before anything is made: each a
// file's name in the folder and no manifest's, none taken (without --force)
// or taken by what is not a regular file; and no two decks of the run alike.
void checkNames(const Options& options, const NamePattern& pattern, const RunValues& run,
                const DeckRange& range, std::size_t fieldCount, const DeckCommandContext& context) {
    // Refused before any hashing, because checkNamesApart keeps one hash for every deck of the
    // whole run.
    if (!pattern.numbersTellApart() && run.count() > mostNamesCompared) {
        throw Trouble{"--name " + quotedText(options.name) + ": the names of more than " +
                      std::to_string(mostNamesCompared) +
                      " decks are not compared: give it {n} with only fixed text before it or "
                      "after it, as deck-{n}.tp5"};
    }
    const fs::path folder(options.outDir);
    std::error_code error;
    const bool folderExists = fs::is_directory(folder, error);
    std::vector<std::string> given(fieldCount);
    // Only this shard's range is checked against the folder. An existing deck name is refused
    // unless --force is given, and a non-regular file is always refused.
    for (std::uint64_t deck = range.first; deck < range.end; ++deck) {
        if ((deck - range.first) % stepsBetweenLooks == 0) {
            lookForStop(context);
        }
        run.given(deck, given);
        const std::string name = pattern.name(deck + 1, given);
        if (const std::string problem = nameProblem(name); !problem.empty()) {
            throw Trouble{"--name " + quotedText(options.name) + ": deck " +
                          std::to_string(deck + 1) + " would be named " + quotedText(name) + ", " +
                          problem};
        }
        // When the folder does not exist yet, no file in it can be in the way.
        if (folderExists) {
            checkReplaceable(folder / name, options.force);
        }
    }
    checkNamesApart(options, pattern, run, given, context);
}

// The folder as asked for: made when missing, refused when a file has its name.
void makeFolder(const std::string& outDir) {
    // An existing folder is accepted. The second check refuses a path that exists but is not a
    // folder.
    const fs::path folder(outDir);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        throw Trouble{"cannot make the folder " + quotedText(outDir) + ": " + error.message()};
    }
    if (!fs::is_directory(folder, error)) {
        throw Trouble{"cannot make the folder " + quotedText(outDir) + ": a file has its name"};
    }
}

int writeManyDecks(const Options& options, const DeckEditor& editor, std::size_t fixedCount,
                   const std::vector<DeckField>& varying, const RunValues& run,
                   std::vector<std::string> texts, const DeckCommandContext& context) {
    std::ostream& err = *context.err;
    // Everything is checked before anything is made.
    std::string why;
    // NamePattern reports a bad pattern through why instead of throwing.
    const NamePattern pattern(options.name, varying, run.count(), why);
    if (!why.empty()) {
        throw Trouble{why};
    }
    const fs::path folder(options.outDir);
    std::error_code error;
    // The folder, the manifest and every name are checked before makeFolder, so a refused run
    // creates nothing.
    if (fs::exists(folder, error) && !fs::is_directory(folder, error)) {
        throw Trouble{"cannot make the folder " + quotedText(options.outDir) +
                      ": a file has its name"};
    }
    const std::string manifestName = manifestNameOf(options);
    const fs::path manifestPath = folder / manifestName;
    checkReplaceable(manifestPath, options.force);
    const DeckRange range = partOf(run.count(), options.shard, options.shards);
    checkNames(options, pattern, run, range, varying.size(), context);

    // The manifest: its header at once, then a row as each deck is placed,
    // so that it lists the decks there are however the run ends.
    makeFolder(options.outDir);
    // Cells added one by one: GCC 12 warns wrongly about "," + a temporary string.
    std::string header = "file";
    for (const DeckField& field : varying) {
        header += ',';
        header += csvCell(field.name.text());
    }
    header += ",verdict,summary\n";
    // The header is placed whole under --force's rules, then the file is reopened for appending.
    // The manifest therefore exists listing no decks before the first deck is written.
    AppendedFile manifest;
    {
        PlacedFile start;
        int problem = start.open(manifestPath);
        problem = problem != 0 ? problem : start.write(header);
        problem = problem != 0 ? problem : start.place(options.force);
        problem = problem != 0 ? problem : manifest.open(manifestPath);
        if (problem != 0) {
            throw Trouble{"cannot write " + quotedText(manifestPath.string()) + ": " +
                          errorText(problem)};
        }
    }

    // The total is this shard's deck count, which is what written is compared against.
    Progress progress(err, context.errIsTerminal, options.quiet, range.end - range.first);
    std::vector<std::string> given(varying.size());
    std::vector<std::string> runTexts(varying.size());
    std::string bytes;
    std::string row;
    std::uint64_t written = 0;
    std::uint64_t withProblems = 0;
    std::optional<std::string> stoppedBy;
    int stopSignal = 0;
    for (std::uint64_t deck = range.first; deck < range.end; ++deck) {
        // Polled between decks. A stop keeps the decks already placed and listed, and ends with
        // 128 plus the signal.
        if (stopRequested(context)) {
            stopSignal = *context.stop;
            break;
        }
        run.values(deck, given, runTexts);
        // texts holds the --set texts first, then one slot per varying field, sized by run. Each
        // deck overwrites only the varying slots.
        std::copy(runTexts.begin(), runTexts.end(),
                  texts.begin() + static_cast<std::ptrdiff_t>(fixedCount));
        const std::string name = pattern.name(deck + 1, given);
        bytes.clear();
        editor.write(texts, bytes);
        PlacedFile file;
        const fs::path target = folder / name;
        const std::string shown = target.string();
        int problem = file.open(target);
        problem = problem != 0 ? problem : file.write(bytes);
        problem = problem != 0 ? problem : file.place(options.force);
        // EEXIST means the file exists and --force was not given. The run stops with the decks so
        // far kept and listed.
        if (problem != 0) {
            stoppedBy = problem == EEXIST
                            ? quotedText(shown) + " exists: --force replaces it"
                            : "cannot write " + quotedText(shown) + ": " + errorText(problem);
            break;
        }
        ProblemLister lister(err, shown);
        const DeckVerdict verdict = readDeck(std::string_view(bytes), lister);
        row = csvCell(name);
        for (const std::string& value : given) {
            row += ',';
            row += csvCell(value);
        }
        row += ',';
        row += verdictWord(verdict);
        row += ',';
        row += csvCell(verdictText(verdict));
        row += '\n';
        // If the row cannot be appended, the deck just placed is removed so that every deck on
        // disk is listed.
        if (const int listing = manifest.append(row)) {
            // A deck the manifest does not list is not left behind.
            fs::remove(target, error);
            stoppedBy = "cannot list deck " + std::to_string(deck + 1) + " (" + quotedText(shown) +
                        ") in " + quotedText(manifestPath.string()) + ": " + errorText(listing);
            break;
        }
        withProblems += hasProblems(verdict, options.strict) ? 1 : 0;
        ++written;
        progress.update(written);
    }
    progress.end();
    const std::string listed = std::to_string(written) + (written == 1 ? " deck" : " decks") +
                               " written to " + quotedText(options.outDir) + ", listed in " +
                               manifestName;
    // A stop takes precedence over a write error, and both over problem decks. SIGINT gives 130,
    // as the usage states.
    if (stopSignal != 0) {
        err << "tarvelin-deck: stopped by " << signalName(stopSignal) << "; " << listed << "\n";
        return 128 + stopSignal;
    }
    if (stoppedBy) {
        err << "tarvelin-deck: " << *stoppedBy << "; " << listed << "\n";
        return deckExitTrouble;
    }
    if (withProblems > 0) {
        err << "tarvelin-deck: " << withProblems << " of " << written
            << (written == 1 ? " deck has" : " decks have") << " problems; " << listed << "\n";
        return deckExitProblems;
    }
    // The closing summary is printed even under --quiet when the run ends early or decks have
    // problems.
    if (!options.quiet) {
        err << "tarvelin-deck: " << listed << "\n";
    }
    return deckExitWritten;
}

int run(const Options& options, const DeckCommandContext& context) {
    const DeckTemplate deck(readInput(options.templatePath, "template", context));
    std::vector<DeckField> fields;
    std::vector<std::string> texts;
    std::vector<std::string> names;
    // Finds a field in the template and refuses any field named twice across --set, --sweep and
    // the table header. fields then holds the --set fields first and the varying ones after.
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
        // Each --set value is converted at once, so a bad value ends the command before any sweep
        // is parsed.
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
            sweeps.push_back(std::move(values));
        }
        // Refuses an oversized run before any value is tried.
        runCount(sweeps);
        // Every value is tried before any deck is written.
        for (std::size_t s = 0; s < sweeps.size(); ++s) {
            const DeckField& field = fields[fixedCount + s];
            for (std::uint64_t i = 0; i < sweeps[s].count(); ++i) {
                if (i % stepsBetweenLooks == 0) {
                    lookForStop(context);
                }
                const std::string value = sweeps[s].value(i);
                textFor(field, options.sweeps[s].option + " (value " + value + ")", value);
            }
        }
        run = std::make_unique<SweepRun>(
            std::vector<DeckField>(fields.begin() + static_cast<std::ptrdiff_t>(fixedCount),
                                   fields.end()),
            std::move(sweeps));
    } else if (!options.table.empty()) {
        const std::string shown = options.table == "-" ? "-" : quotedText(options.table);
        std::vector<CsvRow> rows;
        std::string why;
        if (!readCsvTable(readInput(options.table, "table", context), rows, why)) {
            throw Trouble{"the table " + shown + " " + why};
        }
        if (rows.empty()) {
            throw Trouble{"the table " + shown + " is empty: its first line names the fields"};
        }
        const std::string where = "--table " + options.table;
        // Only spaces around a header name are trimmed. The header's names become the varying
        // fields in column order.
        for (const std::string& name : rows.front()) {
            // "4.V1, 2.VIS": the blanks around a name are no part of it.
            const std::size_t first = name.find_first_not_of(' ');
            add(where, first == std::string::npos
                           ? name
                           : name.substr(first, name.find_last_not_of(' ') - first + 1));
        }
        std::vector<CsvRow> rowTexts;
        for (std::size_t row = 1; row < rows.size(); ++row) {
            lookForStop(context);
            const std::string at = where + ", row " + std::to_string(row);
            // Row 1 is the first data row. Every row must have exactly as many cells as the
            // header.
            if (rows[row].size() != rows.front().size()) {
                throw Trouble{at + ": " + std::to_string(rows[row].size()) + " values for " +
                              std::to_string(rows.front().size()) + " fields"};
            }
            CsvRow cells;
            for (std::size_t i = 0; i < rows[row].size(); ++i) {
                cells.push_back(textFor(fields[fixedCount + i], at, rows[row][i]));
            }
            rowTexts.push_back(std::move(cells));
        }
        // With the header removed, deck number i takes data row i + 1.
        rows.erase(rows.begin());
        run = std::make_unique<TableRun>(std::move(rows), std::move(rowTexts));
    }
    const DeckEditor editor(deck, fields);
    // Without --sweep or --table there is no run, and the --set texts make the one deck.
    if (!run) {
        return writeOneDeck(options, editor, texts, context);
    }
    // Adds the slots that writeManyDecks fills for each deck.
    texts.resize(fields.size());
    return writeManyDecks(
        options, editor, fixedCount,
        std::vector<DeckField>(fields.begin() + static_cast<std::ptrdiff_t>(fixedCount),
                               fields.end()),
        *run, std::move(texts), context);
}

}  // namespace

// Help, version and field names return no Options, and only a failed flush of their output turns
// into deckExitTrouble. Every Trouble ends in deckExitTrouble, and StoppedEarly in 128 plus the
// signal.
int runDeckCommand(const std::vector<std::string>& arguments, const DeckCommandContext& context) {
    std::ostream& err = *context.err;
    try {
        const std::optional<Options> options = parseOptions(arguments, *context.out);
        if (!options) {
            if (!context.out->flush()) {
                err << "tarvelin-deck: " << outputProblem("to standard output", context) << "\n";
                return deckExitTrouble;
            }
            return deckExitWritten;
        }
        return run(*options, context);
    } catch (const Trouble& trouble) {
        err << "tarvelin-deck: " << trouble.message << "\n";
        if (trouble.usage) {
            err << "Try tarvelin-deck --help.\n";
        }
        return deckExitTrouble;
    } catch (const StoppedEarly& stopped) {
        err << "tarvelin-deck: stopped by " << signalName(stopped.signal)
            << " before any deck was written\n";
        return 128 + stopped.signal;
    }
}

}  // namespace tarvelin
