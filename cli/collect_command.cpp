/*
 * Implements tarvelin-results --collect. The runs tables are read and merged so that each deck
 * keeps its last row, in the order the decks were first listed. Rows not ok are named on err, and
 * the ok ones are looked up in their folders' manifests, which name them, give their swept values
 * and set their order. structureOf then reads every ok tape7 in full to gather the shared columns,
 * the point count and the frequencies. A second pass writes the output: writeCsv streams each
 * table again through LongRowsSink, and writeNetcdf reads each again into arrays. Any failure is
 * thrown as Trouble and caught once at the top, giving exit status 2.
 */
#include "cli/collect_command.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <system_error>
#include <tuple>

#include "cli/file_output.h"
#include "core/reading/shown_text.h"
#include "core/results/results_reader.h"
#include "core/results/results_text.h"
#include "core/run/deck_manifest.h"
#include "core/run/runs_table.h"
#include "core/text/csv_table.h"
#include "core/text/staged_file.h"

#ifdef TARVELIN_HAVE_NETCDF
#include "cli/collect_netcdf.h"
#endif

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

constexpr int collected = 0;
constexpr int someLeftOut = 1;
constexpr int trouble = 2;
// At most this many runs that were not ok are named one by one; the rest are only counted.
constexpr std::size_t leftOutShown = 10;

const char* const usage =
    "Usage: tarvelin-results --collect RUNS.csv... -o OUT.csv|OUT.nc\n"
    "Gathers the runs that RUNS.csv (written by tarvelin-run) lists as ok into one\n"
    "table: for each run its number, its deck and the values tarvelin-deck's manifest\n"
    "gives its swept fields, then its spectrum (tape7) row by row. OUT.csv is one long\n"
    "table, a row for each point of each run (- writes it to standard output); OUT.nc a\n"
    "NetCDF-4 file with the dimensions run and frequency, each tape7 column a variable\n"
    "with its units, the swept fields variables along run. A deck listed more than once\n"
    "counts as its last run; runs not ok are left out and named.\n";

// Thrown from any depth with the message to print. runCollectCommand catches it and returns
// `trouble`.
struct Trouble {
    std::string message;
};

struct Options {
    std::vector<std::string> tables;
    std::string output;
};

fs::path pathOf(const std::string& text) {
    // Built from a u8string, so the argument's bytes are taken as UTF-8 whatever the locale.
    return fs::path(std::u8string(text.begin(), text.end()));
}

std::string shown(const fs::path& path) {
    return quotedText(utf8Path(path));
}

bool endsWith(const std::string& text, const std::string& end) {
    // Checking the size first keeps the compare in range; the match is case sensitive, so
    // "OUT.CSV" is not taken as a .csv.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::optional<Options> readOptions(const std::vector<std::string>& arguments, std::ostream& out) {
    Options options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--collect") {
            // The bare flag only selects this command; its tables come as plain arguments.
            continue;
        }
        if (argument.rfind("--collect=", 0) == 0) {
            // 10 is the length of "--collect=", so "--collect=a.csv" adds "a.csv".
            options.tables.push_back(argument.substr(10));
        } else if (argument == "-o" || argument == "--output") {
            // "-o" as the last argument has no value to take.
            if (i + 1 == arguments.size()) {
                throw Trouble{argument + " needs a value"};
            }
            options.output = arguments[++i];
        } else if (argument.rfind("--output=", 0) == 0) {
            // 9 is the length of "--output=".
            options.output = argument.substr(9);
        } else if (argument == "--help" || argument == "-h") {
            out << usage;
            // Help stops the command: the caller sees no options and returns without reading
            // anything.
            return std::nullopt;
        } else if (!argument.empty() && argument[0] == '-' && argument != "-") {
            throw Trouble{"--collect takes runs tables and -o alone, not " + quotedText(argument)};
        } else {
            options.tables.push_back(argument);
        }
    }
    if (options.tables.empty()) {
        throw Trouble{"--collect: name the runs.csv of tarvelin-run"};
    }
    if (options.output.empty()) {
        throw Trouble{"--collect: name the table to write with -o OUT.csv or -o OUT.nc"};
    }
    // "-" is let through here and later written as CSV to standard output.
    if (options.output != "-" && !endsWith(options.output, ".csv") &&
        !endsWith(options.output, ".nc")) {
        throw Trouble{"-o " + quotedText(options.output) +
                      ": name a .csv file (a table) or a .nc file (NetCDF)"};
    }
    // Refused here, before any table is read, so a build without NetCDF never reaches the empty
    // .nc branch below.
    if (endsWith(options.output, ".nc") && !writesNetcdf()) {
        throw Trouble{"-o " + quotedText(options.output) +
                      ": this tarvelin-results was built without NetCDF (libnetcdf); write a "
                      ".csv file instead"};
    }
    return options;
}

// A deck's line in a tarvelin-deck manifest: where it stands and its values.
struct ManifestEntry {
    std::string file;
    // Compared as a tuple, folder first, then part, then row. manifest.csv has part 0, so its rows
    // come before those of manifest-1-of-N.csv, and part 1 row 500 comes before part 2 row 0.
    std::tuple<std::string, std::uint64_t, std::size_t> order;  // folder, part, row
    std::map<std::string, std::string> values;
};

// The manifests of the folders decks are in: manifest.csv and the parts'
// manifest-K-of-N.csv, each read once.
class Manifests {
  public:
    // A folder is marked as read before its manifests are read, so it is scanned at most once
    // however many decks are looked up in it.
    const ManifestEntry* find(const fs::path& deck) {
        const fs::path folder = deck.parent_path();
        const std::string key = utf8Path(folder);
        if (!read_.count(key)) {
            read_[key] = true;
            readFolder(folder, key);
        }
        // Entries are keyed by the manifest's folder joined with the row's file name and
        // normalised. With an empty folder, "./x" normalises to "x", which matches a deck given as
        // "x".
        const auto found = entries_.find(utf8Path(deck.lexically_normal()));
        return found == entries_.end() ? nullptr : &found->second;
    }
    const std::vector<std::string>& fields() const { return fields_; }

  private:
    void readFolder(const fs::path& folder, const std::string& key) {
        std::error_code error;
        // An error while listing the folder ends the scan quietly, and the folder then adds no
        // entries.
        for (fs::directory_iterator entry(folder.empty() ? fs::path(".") : folder, error), end;
             !error && entry != end; entry.increment(error)) {
            const std::string name = utf8Path(entry->path().filename());
            std::uint64_t part = 0;
            if (name != "manifest.csv") {
                unsigned k = 0;
                unsigned n = 0;
                char tail[8] = {};
                // "%1s" requires at least one character after ".cs", and re-rendering k and n
                // rejects other spellings. For example, "manifest-01-of-3.csv" renders back as
                // "manifest-1-of-3.csv", differs from the name and is skipped.
                if (std::sscanf(name.c_str(), "manifest-%u-of-%u.cs%1s", &k, &n, tail) != 3 ||
                    name != "manifest-" + std::to_string(k) + "-of-" + std::to_string(n) + ".csv") {
                    continue;
                }
                // The part number is K, so parts sort by K within a folder.
                part = k;
            }
            readManifest(entry->path(), key, part);
        }
    }
    void readManifest(const fs::path& path, const std::string& folder, std::uint64_t part) {
        const auto read = readDeckManifest(path);
        if (const auto* problem = std::get_if<FileProblem>(&read)) {
            // A manifest that cannot be read stops the whole collection.
            throw Trouble{problem->text()};
        }
        const DeckManifest& manifest = std::get<DeckManifest>(read);
        for (const std::string& field : manifest.fields) {
            // Fields are kept once each, in the order first met across all manifests read.
            if (std::find(fields_.begin(), fields_.end(), field) == fields_.end()) {
                fields_.push_back(field);
            }
        }
        for (std::size_t row = 0; row < manifest.rows.size(); ++row) {
            ManifestEntry entry;
            entry.file = manifest.rows[row].file;
            entry.order = {folder, part, row};
            for (std::size_t i = 0; i < manifest.fields.size(); ++i) {
                // A row's values are taken to line up with the manifest's fields, index by index.
                entry.values[manifest.fields[i]] = manifest.rows[row].values[i];
            }
            const fs::path deck = (path.parent_path() / pathOf(entry.file)).lexically_normal();
            // A deck listed in more than one manifest keeps the entry read last.
            entries_[utf8Path(deck)] = std::move(entry);
        }
    }

    std::map<std::string, bool> read_;
    std::map<std::string, ManifestEntry> entries_;
    std::vector<std::string> fields_;
};

struct Run {
    RunsRow row;
    std::string deckName;  // as the manifest names it, else as runs.csv gives it
    // Points into Manifests' map, whose nodes stay put as entries are added, so it stays valid
    // while `manifests` lives.
    const ManifestEntry* manifest = nullptr;
    // Fixes the order of runs that have no manifest entry.
    std::size_t listed = 0;  // its place among the runs listed
};

struct Column {
    std::string name;  // joined with '_'
    std::string unit;
};

// What the runs' tables hold together: their columns, points and blocks.
struct Structure {
    std::vector<Column> columns;
    bool severalBlocks = false;
    // The largest point count of any run, used as the NetCDF frequency length.
    std::size_t points = 0;
    // The first column of the first run's first block.
    std::vector<double> firstFrequencies;
    // Cleared when a later run's frequencies differ or it has more than one block.
    bool sameFrequencies = true;
};

ResultsFile readTable(const Run& run, bool values) {
    ResultsFile file;
    file.path = run.row.table;
    // `values` is passed on to the collector; both callers ask for the values, which structureOf
    // and writeNetcdf need.
    ResultsCollector collector(file, values);
    const ResultsReadEnd end =
        readResultsFile(run.row.table, collector, ResultsKind::spectralTable);
    file.kind = end.kind;
    file.fileProblem = end.fileProblem;
    if (file.fileProblem) {
        throw Trouble{"the run of " + shown(run.row.deck) + " is listed as ok, but " +
                      file.fileProblem->text()};
    }
    // A table is refused if it cannot be read, holds no block, or is marked incomplete. The reason
    // given is its first problem, or "it holds no rows" when it has none.
    if (!file.readable() || file.blocks.empty() ||
        file.hasProblem(ResultsProblemKind::incomplete)) {
        const std::string why = file.problems.empty()
                                    ? "it holds no rows"
                                    : problemLine(utf8Path(file.path), file.problems.front());
        throw Trouble{"the run of " + shown(run.row.deck) + " is listed as ok, but its tape7 " +
                      shown(run.row.table) + " is not whole: " + why};
    }
    return file;
}

// Reads every run in full. Columns are merged by joined name in the order first met, so a column
// that only some runs have still gets its own place.
Structure structureOf(const std::vector<Run>& runs) {
    Structure structure;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const ResultsFile file = readTable(runs[r], true);
        structure.severalBlocks = structure.severalBlocks || file.blocks.size() > 1;
        structure.points = std::max(structure.points, static_cast<std::size_t>(file.points()));
        for (const ResultsBlock& block : file.blocks) {
            for (const LayoutColumn& column : block.layout.columns) {
                const std::string name = joinedName(column.name);
                if (std::none_of(structure.columns.begin(), structure.columns.end(),
                                 [&](const Column& c) { return c.name == name; })) {
                    structure.columns.push_back({name, column.unit});
                }
            }
        }
        const std::vector<double>& frequencies = file.blocks.front().values.front();
        if (r == 0) {
            structure.firstFrequencies = frequencies;
        } else if (frequencies != structure.firstFrequencies || file.blocks.size() > 1) {
            structure.sameFrequencies = false;
        }
    }
    return structure;
}

// Rows of one run's spectrum, after its values, as tape7 wrote each number.
class LongRowsSink : public ResultsSink {
  public:
    LongRowsSink(std::ostream& out, const std::vector<Column>& columns, bool blockColumn)
        : out_(out), columns_(columns), blockColumn_(blockColumn) {}
    // Must be called before each run's file is streamed, since every row starts with this prefix.
    void startRun(std::string prefix) { prefix_ = std::move(prefix); }
    void beginBlock(const ResultsBlock& block) override {
        indexes_.clear();
        for (const Column& column : columns_) {
            // columnNamed gives a negative index for a collected column this block lacks, and its
            // cell is then left empty.
            indexes_.push_back(block.columnNamed(column.name));
        }
    }
    void row(const ResultsBlock& block, const ResultsRow& row) override {
        line_ = prefix_;
        if (blockColumn_) {
            // The block number is added only when some run has several blocks, matching the
            // header's "block" column.
            line_ += "," + std::to_string(block.number);
        }
        for (const int index : indexes_) {
            line_ += ',';
            if (index >= 0) {
                line_ +=
                    csvCell(exportedNumber((*row.cells)[static_cast<std::size_t>(index)].text));
            }
        }
        line_ += '\n';
        out_ << line_;
    }

  private:
    std::ostream& out_;
    // A reference to the caller's Structure, which must outlive the sink.
    const std::vector<Column>& columns_;
    bool blockColumn_;
    std::string prefix_;
    std::vector<int> indexes_;
    std::string line_;
};

// Empty when the run has no manifest entry or its manifest lacks the field, so the cell is left
// blank.
std::string sweptValue(const Run& run, const std::string& field) {
    if (!run.manifest) {
        return {};
    }
    const auto found = run.manifest->values.find(field);
    return found == run.manifest->values.end() ? std::string() : found->second;
}

void writeCsv(const Options& options, const std::vector<Run>& runs, const Structure& structure,
              const std::vector<std::string>& fields, std::ostream& standardOutput) {
    StagedTextFile staged;
    std::unique_ptr<FileOutput> buffer;
    std::unique_ptr<std::ostream> stream;
    std::ostream* out = &standardOutput;
    const fs::path path = pathOf(options.output);
    if (options.output != "-") {
        // A non-zero result is an error code, and notAPlainFile gets its own wording.
        if (const int opened = staged.open(path)) {
            throw Trouble{"cannot write " + shown(path) + ": " +
                          (opened == StagedTextFile::notAPlainFile
                               ? std::string("it is not a plain file")
                               : FileProblem{"", path, opened}.reason())};
        }
        buffer = std::make_unique<FileOutput>(staged.file());
        stream = std::make_unique<std::ostream>(buffer.get());
        out = stream.get();
    }
    // For example, with one swept field and a single block per run, a row holds the run number,
    // the deck, that field's value and then one cell per collected column.
    std::string header = "run,deck";
    for (const std::string& field : fields) {
        header += "," + csvCell(field);
    }
    if (structure.severalBlocks) {
        header += ",block";
    }
    for (const Column& column : structure.columns) {
        header += "," + csvCell(column.name);
    }
    *out << header << '\n';
    LongRowsSink sink(*out, structure.columns, structure.severalBlocks);
    // Writing stops at the first failure of the stream, leaving later runs unread.
    for (std::size_t r = 0; r < runs.size() && *out; ++r) {
        std::string prefix = std::to_string(r + 1) + "," + csvCell(runs[r].deckName);
        for (const std::string& field : fields) {
            prefix += "," + csvCell(sweptValue(runs[r], field));
        }
        sink.startRun(std::move(prefix));
        // The return value is not checked: structureOf has already read each of these tables
        // through readTable, which throws when one is not whole.
        readResultsFile(runs[r].row.table, sink, ResultsKind::spectralTable);
    }
    out->flush();
    if (!*out) {
        // Uses the buffer's recorded error when it has one, and EIO otherwise (also for standard
        // output).
        const int why = buffer && buffer->errorNumber() != 0 ? buffer->errorNumber() : EIO;
        throw Trouble{"cannot write " +
                      (options.output == "-" ? std::string("to standard output") : shown(path)) +
                      ": " + FileProblem{"", path, why}.reason()};
    }
    if (stream) {
        // Commit happens only when a file was staged, and only after everything was written and
        // flushed without error.
        if (const int committed = staged.commit()) {
            throw Trouble{"cannot write " + shown(path) + ": " +
                          FileProblem{"", path, committed}.reason()};
        }
    }
}

#ifdef TARVELIN_HAVE_NETCDF
void writeNetcdf(const Options& options, const std::vector<Run>& runs, const Structure& structure,
                 const std::vector<std::string>& fields,
                 const std::vector<std::string>& arguments) {
    // Each run gets one spectrum here, so tables with several blocks are refused before anything
    // is created.
    if (structure.severalBlocks) {
        throw Trouble{"-o " + quotedText(options.output) +
                      ": some run's tape7 holds several blocks (Card 5 repeats the run), and a "
                      "NetCDF file holds one spectrum per run: write a .csv file instead"};
    }
    NetcdfLayout layout;
    layout.runs = runs.size();
    layout.points = structure.points;
    // One frequency axis is shared only when every run has the same one; otherwise
    // sharedFrequencies is left empty.
    if (structure.sameFrequencies) {
        layout.sharedFrequencies = structure.firstFrequencies;
    }
    for (const Column& column : structure.columns) {
        layout.columns.push_back({column.name, column.unit});
    }
    for (const std::string& field : fields) {
        NetcdfSweptField swept{field, {}};
        for (const Run& run : runs) {
            swept.values.push_back(sweptValue(run, field));
        }
        layout.swept.push_back(std::move(swept));
    }
    for (const Run& run : runs) {
        layout.decks.push_back(run.deckName);
        // Each run's folder is written as runsTablePath gives it against the output file's folder.
        layout.folders.push_back(
            runsTablePath(run.row.folder, pathOf(options.output).parent_path()));
    }
    const std::time_t now = std::time(nullptr);
    char stamp[32] = {};
    // The UTC stamp is 20 characters and fits the 32-byte buffer.
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
    layout.history = std::string(stamp) + " tarvelin-results";
    for (const std::string& argument : arguments) {
        layout.history += " " + argument;
    }
    const fs::path path = pathOf(options.output);
    NetcdfWriter writer;
    // Each writer call returns an empty string on success and a problem text otherwise, which
    // becomes a Trouble.
    const auto check = [&](const std::string& problem) {
        if (!problem.empty()) {
            throw Trouble{"cannot write " + shown(path) + ": " + problem};
        }
    };
    check(writer.create(path, layout));
    for (std::size_t r = 0; r < runs.size(); ++r) {
        // Each table is read again here. Every collected column gets this run's values, or an
        // empty vector when the run lacks it.
        const ResultsFile file = readTable(runs[r], true);
        const ResultsBlock& block = file.blocks.front();
        std::vector<std::vector<double>> values;
        for (const Column& column : structure.columns) {
            const int index = block.columnNamed(column.name);
            values.push_back(index >= 0 && static_cast<std::size_t>(index) < block.values.size()
                                 ? block.values[static_cast<std::size_t>(index)]
                                 : std::vector<double>());
        }
        // Runs are put in the sorted order, with r as the run index given to create's layout.
        check(writer.putRun(r, values));
    }
    check(writer.commit());
}
#endif

}  // namespace

// True for "--collect" or any argument starting with "--collect=", wherever it appears.
bool asksForCollection(const std::vector<std::string>& arguments) {
    return std::any_of(arguments.begin(), arguments.end(), [](const std::string& argument) {
        return argument == "--collect" || argument.rfind("--collect=", 0) == 0;
    });
}

bool writesNetcdf() {
#ifdef TARVELIN_HAVE_NETCDF
    return true;
#else
    return false;
#endif
}

int runCollectCommand(const std::vector<std::string>& arguments, std::ostream& out,
                      std::ostream& err) {
    try {
        const std::optional<Options> options = readOptions(arguments, out);
        if (!options) {
            // Help was asked for: 0 when it could be written, 2 otherwise.
            return out.flush() ? collected : trouble;
        }
        // Each deck's last run, in the order the decks were first listed.
        std::vector<Run> runs;
        std::map<std::string, std::size_t> byDeck;
        for (const std::string& table : options->tables) {
            const RunsTable read = readRunsTable(pathOf(table));
            if (read.problem) {
                throw Trouble{read.problem->text()};
            }
            std::error_code exists;
            // Checked after reading, so a missing table is reported even when reading it raised no
            // problem.
            if (!fs::exists(pathOf(table), exists)) {
                throw Trouble{"no table of runs " + shown(pathOf(table))};
            }
            for (const RunsRow& row : read.rows) {
                // Decks are matched by absolute, normalised path, so "a/tape5" and "./a/tape5" are
                // one deck.
                const std::string key = utf8Path(fs::absolute(row.deck).lexically_normal());
                const auto [at, isNew] = byDeck.try_emplace(key, runs.size());
                if (isNew) {
                    // The first listing fixes the deck's place and its shown name.
                    runs.push_back({row, utf8Path(row.deck), nullptr, runs.size()});
                } else {
                    // A later row replaces the first one, so a deck listed in two tables counts as
                    // its last run while keeping its first place.
                    runs[at->second].row = row;
                }
            }
        }
        std::vector<Run> ok;
        std::vector<const Run*> leftOut;
        for (const Run& run : runs) {
            if (run.row.status == RunStatus::ok) {
                ok.push_back(run);
            } else {
                // Holds pointers into `runs`, which is not changed after this.
                leftOut.push_back(&run);
            }
        }
        for (std::size_t i = 0; i < leftOut.size() && i < leftOutShown; ++i) {
            err << "tarvelin-results: left out: " << printableName(utf8Path(leftOut[i]->row.deck))
                << ": " << runStatusWord(leftOut[i]->row.status) << ": "
                << printableText(leftOut[i]->row.firstError) << '\n';
        }
        if (leftOut.size() > leftOutShown) {
            // For example, 13 runs left out give ten lines followed by "and 3 more".
            err << "tarvelin-results: and " << leftOut.size() - leftOutShown
                << " more runs not ok, left out\n";
        }
        // The runs in the order of their manifests (the order of the sweep),
        // whatever order they ended in; others after them as listed.
        Manifests manifests;
        for (Run& run : ok) {
            // The manifest's own file name replaces the runs.csv spelling as the deck name shown.
            run.manifest = manifests.find(run.row.deck);
            if (run.manifest) {
                run.deckName = run.manifest->file;
            }
        }
        // Runs with a manifest entry come first, ordered by folder, part and row; the others
        // follow in listing order. stable_sort keeps equal runs in their current order.
        std::stable_sort(ok.begin(), ok.end(), [](const Run& a, const Run& b) {
            if ((a.manifest != nullptr) != (b.manifest != nullptr)) {
                return a.manifest != nullptr;
            }
            return a.manifest ? a.manifest->order < b.manifest->order : a.listed < b.listed;
        });
        const Structure structure = structureOf(ok);
        if (endsWith(options->output, ".nc")) {
#ifdef TARVELIN_HAVE_NETCDF
            writeNetcdf(*options, ok, structure, manifests.fields(), arguments);
#endif
        } else {
            writeCsv(*options, ok, structure, manifests.fields(), out);
        }
        // The summary is written only when the output is a file.
        if (options->output != "-") {
            err << "tarvelin-results: " << ok.size() << (ok.size() == 1 ? " run" : " runs")
                << " collected into " << printableName(options->output)
                << (leftOut.empty() ? "" : ", " + std::to_string(leftOut.size()) + " left out")
                << '\n';
        }
        // Exit 1 when any run was left out, even though every ok run was collected.
        return leftOut.empty() ? collected : someLeftOut;
    } catch (const Trouble& problem) {
        err << "tarvelin-results: " << problem.message << '\n';
        return trouble;
    }
}

}  // namespace tarvelin
