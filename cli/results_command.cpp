/*
 * Reads Modtran result files and prints, for each, a summary and the run's verdict, or writes one
 * file's table as CSV, or all files as one JSON document. readOptions turns the arguments into
 * Options, throwing UsageError; each FILE becomes a Source, and runSummary, runCsv or runJson
 * reads the sources through sinks (SummarySink, CsvSink, JsonSink) that take blocks and rows as
 * the reader meets them. CSV and JSON read each file twice: first through StructureSink for its
 * blocks and columns, then through the sink that writes; Source keeps standard input for that
 * second read. Output for -o goes through Destination, which commits the file whole or discards
 * it. The exit status is the largest of the files' statuses; a thrown int is a status whose reason
 * is already on standard error.
 */
#include "cli/results_command.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>

#include "cli/collect_command.h"
#include "cli/file_output.h"
#include "core/reading/shown_text.h"
#include "core/results/results_reader.h"
#include "core/results/results_text.h"
#include "core/results/run_verdict.h"
#include "core/text/staged_file.h"

namespace tarvelin {
namespace {

// Printed for --help, and after the problem of every usage error.
const char* const usage =
    "Usage: tarvelin-results [--csv | --json] [-o FILE] [--columns NAMES] [--wavelength]\n"
    "                        [FILE...]\n"
    "Says what Modtran's result files hold: the spectral table (tape7, R.tp7), the\n"
    "slit-degraded table (tape7.scn, R.7sc), plot data (pltout, R.plt, R.psc) and the\n"
    "listing (tape6, R.tp6), each read by the columns Modtran wrote it in. Other names\n"
    "are read by what they hold. With no FILE, reads the run in the current folder:\n"
    "tape7 and tape6, or the files modroot.in names. A FILE of - is standard input,\n"
    "shown as <stdin> (./- names a file called -).\n"
    "\n"
    "  --csv             write one file's table as CSV: the header's names (two words\n"
    "                    joined with _), a column \"block\" first when it holds more\n"
    "                    than one block, each number as written, an empty cell for a\n"
    "                    blank field\n"
    "  --json            write the files, their tables and problems as one JSON document\n"
    "  -o, --output FILE write the CSV or JSON to FILE (whole, or not at all)\n"
    "  --columns NAMES   only these columns, in this order: FREQ,TOTAL_RAD\n"
    "  --wavelength      add WAVELENGTH_UM, the wavelength in micrometres, after FREQ\n"
    "  --collect RUNS.csv... -o OUT.csv|OUT.nc\n"
    "                    gather the runs tarvelin-run listed into one table\n"
    "                    (tarvelin-results --collect --help says more)\n"
    "  --help            show this help and exit\n"
    "  --version         show the version and exit\n"
    "\n"
    "Exit status: 0 when every file is read and whole, 1 when a run failed (errors in\n"
    "the listing, a table without rows or without its closing -9999.), 2 for a usage\n"
    "error, a file that cannot be read or does not fit its layout, or output that\n"
    "cannot be written.\n";

// Summary is the default when neither --csv nor --json is given.
enum class Output { summary, csv, json };

struct Options {
    Output output = Output::summary;
    // A value of "-" writes to standard output, as Destination treats it like no -o.
    std::optional<std::string> outputFile;
    // Names as given, matched later by sameColumnName and kept in this order; a name may appear
    // twice.
    std::vector<std::string> columns;  // empty: every column
    bool wavelength = false;
    std::vector<std::string> files;
    // Set from whether files was empty before the run's own files were added, so printRunVerdict
    // may judge a table that has no listing.
    bool runInFolder = false;  // no FILE given
};

// Thrown by option reading, column choice and opening the -o file; runResultsCommand prints the
// problem and the usage and returns resultsExitUnreadable.
struct UsageError {
    std::string problem;
};

// Splits at commas and trims spaces at both ends; a piece of only spaces is dropped, so " FREQ ,
// ,TOTAL_RAD" gives FREQ and TOTAL_RAD.
std::vector<std::string> splitNames(const std::string& text) {
    std::vector<std::string> names;
    std::stringstream stream(text);
    std::string name;
    while (std::getline(stream, name, ',')) {
        const std::size_t first = name.find_first_not_of(' ');
        if (first != std::string::npos) {
            names.push_back(name.substr(first, name.find_last_not_of(' ') - first + 1));
        }
    }
    return names;
}

// Null when the command ends with --help or --version.
std::optional<Options> readOptions(const std::vector<std::string>& arguments, std::ostream& out) {
    Options options;
    int outputOptions = 0;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Takes the value from "--option=VALUE", else from the next argument, advancing i so the
        // loop does not read that value as an argument; an option that ends the command line is a
        // usage error.
        const auto value = [&](const std::string& option) {
            const std::string prefix = option + "=";
            if (argument.rfind(prefix, 0) == 0) {
                return argument.substr(prefix.size());
            }
            if (i + 1 == arguments.size()) {
                throw UsageError{option + " needs a value"};
            }
            return arguments[++i];
        };
        // An option matches alone or with "=value" attached; "-o" is compared only alone, so
        // "-o=x" is an unknown option.
        const auto is = [&](const char* option) {
            return argument == option || argument.rfind(std::string(option) + "=", 0) == 0;
        };
        // After "--", an empty argument, one not starting with '-', or "-" alone (standard input)
        // is a file; "./-" names a file called -.
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            options.files.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--csv") {
            options.output = Output::csv;
            // Both options are counted, so a repeated --csv is rejected after the loop just as
            // --csv with --json is.
            ++outputOptions;
        } else if (argument == "--json") {
            options.output = Output::json;
            ++outputOptions;
        } else if (argument == "-o" || is("--output")) {
            options.outputFile = value(argument == "-o" ? "-o" : "--output");
        } else if (is("--columns")) {
            options.columns = splitNames(value("--columns"));
            if (options.columns.empty()) {
                throw UsageError{"--columns names no column"};
            }
        } else if (argument == "--wavelength") {
            options.wavelength = true;
        } else if (argument == "--help" || argument == "-h") {
            out << usage;
            return std::nullopt;
        } else if (argument == "--version") {
            out << "tarvelin-results " TARVELIN_VERSION "\n";
            return std::nullopt;
        } else {
            throw UsageError{"unknown option " + quotedText(argument)};
        }
    }
    if (outputOptions > 1) {
        throw UsageError{"give at most one of --csv and --json"};
    }
    // Checked only after the loop, so the order of the options does not matter.
    if (options.output == Output::summary &&
        (options.outputFile || !options.columns.empty() || options.wavelength)) {
        throw UsageError{"-o, --columns and --wavelength go with --csv or --json"};
    }
    options.runInFolder = options.files.empty();
    if (options.runInFolder) {
        // With no FILE, the run's table is always read; its listing only when it exists, and never
        // for CSV, which takes one file.
        const RunFiles run = findRunFiles(".");
        const std::string table = run.table.lexically_normal().string();
        const std::string listing = run.listing.lexically_normal().string();
        options.files.push_back(table);
        std::error_code absent;
        // The error_code keeps exists from throwing; when it cannot tell, it returns false and the
        // listing is left out.
        if (options.output != Output::csv && std::filesystem::exists(run.listing, absent)) {
            options.files.push_back(listing);
        }
    }
    // Comes after the run's own files are added, so a folder run with --csv stays at one file.
    if (options.output == Output::csv && options.files.size() > 1) {
        throw UsageError{"--csv writes the table of one file, not of " +
                         std::to_string(options.files.size())};
    }
    return options;
}

// A file named on the command line; standard input is read once and kept,
// as a table may be read twice (its blocks and columns first).
class Source {
  public:
    Source(std::string argument, std::FILE* input)
        : argument_(std::move(argument)), input_(input) {}
    std::string shown() const { return isStandardInput() ? "<stdin>" : argument_; }
    bool isStandardInput() const { return argument_ == "-"; }

    // A named file is read from disk on each call; standard input is read into bytes_ on the first
    // call only, and every later call parses the kept bytes, so the second read sees what the
    // first saw.
    ResultsReadEnd read(ResultsSink& sink) {
        if (!isStandardInput()) {
            return readResultsFile(argument_, sink);
        }
        if (!read_) {
            readInput();
        }
        // A failed read of standard input is reported as the file's problem, without parsing the
        // part that arrived.
        if (inputError_ != 0) {
            ResultsReadEnd end;
            end.fileProblem = FileProblem{"Cannot read", shown(), inputError_};
            return end;
        }
        return readResults(bytes_, std::nullopt, sink);
    }

  private:
    // read_ is set first, so a failed read is not retried and each call reports the same error.
    void readInput() {
        read_ = true;
        // A null input reports EBADF instead of reading.
        if (!input_) {
            inputError_ = EBADF;
            return;
        }
        char buffer[1 << 16];
        std::size_t got = 0;
        // Reads 64 KiB at a time until fread gives nothing; ferror then tells a failure from the
        // end of input, and the failure is kept as EIO, not as errno.
        while ((got = std::fread(buffer, 1, sizeof buffer, input_)) > 0) {
            bytes_.append(buffer, got);
        }
        if (std::ferror(input_)) {
            inputError_ = EIO;
        }
    }

    std::string argument_;
    std::FILE* input_;
    bool read_ = false;
    std::string bytes_;
    int inputError_ = 0;
};

// Any verdict the switch does not return for falls through to resultsExitUnreadable.
int statusOf(const ResultsFile& file) {
    switch (readingVerdict(file)) {
        case ReadingVerdict::whole:
            return resultsExitWhole;
        case ReadingVerdict::runFailed:
            return resultsExitRunFailed;
        case ReadingVerdict::unreadable:
            break;
    }
    return resultsExitUnreadable;
}

// The file's problem on standard error, its name quoted as the output quotes texts.
void reportFileProblem(std::ostream& err, const std::string& name, const FileProblem& problem) {
    // A non-empty detail stands in for ": reason" and is appended as it is.
    err << "tarvelin-results: " << problem.what << ' ' << quotedText(name)
        << (problem.detail.empty() ? ": " + problem.reason() : problem.detail) << '\n';
}

// A file read as its summary needs: its blocks without their values, and
// an overview of each.
class SummarySink : public ResultsCollector {
  public:
    // Each block opens its own overview, so rows must come after their block's beginBlock, and
    // overviews line up one to one with the file's blocks.
    explicit SummarySink(ResultsFile& file) : ResultsCollector(file, false) {}
    void beginBlock(const ResultsBlock& block) override {
        ResultsCollector::beginBlock(block);
        overviews.emplace_back();
        // One flag per column of the block's layout, all false until a row is taken.
        overviews.back().anyValue.assign(block.layout.columns.size(), false);
    }
    void row(const ResultsBlock&, const ResultsRow& row) override {
        overviews.back().take(*row.cells);
    }
    std::vector<BlockOverview> overviews;
};

// The columns written to a CSV or JSON table.
struct OutputColumn {
    std::string name;  // as the header gives it, words joined with '_'
    std::string unit;
    bool wavelength = false;
};

// The blocks and columns of a file, read without their values.
class StructureSink : public ResultsSink {
  public:
    // Tells the reader this sink takes no cell values, only blocks and columns.
    bool wantsCells() const override { return false; }
    // Columns are gathered over all blocks by joined name, in the order first met, with the unit
    // of their first block. Blocks {FREQ, TOTAL_RAD} then {FREQ, PATH_THERMAL} give FREQ,
    // TOTAL_RAD, PATH_THERMAL; a later block's column with a known name but another unit adds
    // nothing.
    void beginBlock(const ResultsBlock& block) override {
        ++blocks;
        for (const LayoutColumn& column : block.layout.columns) {
            const std::string name = joinedName(column.name);
            const bool known = std::any_of(columns.begin(), columns.end(),
                                           [&](const OutputColumn& c) { return c.name == name; });
            if (!known) {
                columns.push_back({name, column.unit, false});
            }
        }
    }
    // Filled by structureOf with how the structure read ended: its kind and any file problem.
    ResultsReadEnd end;
    int blocks = 0;
    std::vector<OutputColumn> columns;
};

// The columns chosen with --columns and --wavelength from those a file has.
std::vector<OutputColumn> chosenColumns(const Options& options,
                                        const std::vector<OutputColumn>& has,
                                        const std::string& file) {
    // Without --columns every column the file has is chosen, in its order; with it, exactly the
    // names given, in their order.
    std::vector<OutputColumn> chosen;
    if (options.columns.empty()) {
        chosen = has;
    }
    for (const std::string& wanted : options.columns) {
        const auto found = std::find_if(has.begin(), has.end(), [&](const OutputColumn& c) {
            return sameColumnName(c.name, wanted);
        });
        // An unknown name is a usage error that lists the names the file has, raised before
        // anything is written.
        if (found == has.end()) {
            std::string names;
            for (const OutputColumn& column : has) {
                names += (names.empty() ? "" : ", ") + column.name;
            }
            throw UsageError{"no column " + quotedText(wanted) + " in " + quotedText(file) +
                             (names.empty() ? "" : "; its columns: " + names)};
        }
        chosen.push_back(*found);
    }
    // The wavelength column goes right after the first chosen cm-1 column, or first when none was
    // chosen: --columns TOTAL_RAD --wavelength gives WAVELENGTH_UM, TOTAL_RAD.
    if (options.wavelength) {
        const auto frequency = std::find_if(chosen.begin(), chosen.end(),
                                            [](const OutputColumn& c) { return c.unit == "cm-1"; });
        const bool hasFrequency = std::any_of(
            has.begin(), has.end(), [](const OutputColumn& c) { return c.unit == "cm-1"; });
        // The file must have a cm-1 column even when --columns left it out, since the wavelength
        // is computed from it.
        if (!hasFrequency) {
            throw UsageError{"--wavelength: " + quotedText(file) +
                             " has no wavenumber column (FREQ, in cm-1); the x of plot data is in "
                             "the unit Card 4 chose, which the file does not say"};
        }
        chosen.insert(frequency == chosen.end() ? chosen.begin() : frequency + 1,
                      {wavelengthColumn, "um", true});
    }
    return chosen;
}

// Where each chosen column stands in a block: its index, or -1 when the
// block lacks it; the wavelength from the block's wavenumber column.
std::vector<int> columnIndexes(const std::vector<OutputColumn>& columns,
                               const ResultsBlock& block) {
    // The block's first cm-1 column is the wavenumber column; -1 when the block has none.
    int frequency = -1;
    for (std::size_t i = 0; i < block.layout.columns.size(); ++i) {
        if (block.layout.columns[i].unit == "cm-1" && frequency < 0) {
            frequency = static_cast<int>(i);
        }
    }
    std::vector<int> indexes;
    for (const OutputColumn& column : columns) {
        // A wavelength column points at the wavenumber column, so its cell is read there and
        // converted; a name the block lacks gives columnNamed's value for it, which the sinks
        // treat as absent when negative.
        indexes.push_back(column.wavelength ? frequency : block.columnNamed(column.name));
    }
    return indexes;
}

// A blank wavenumber gives no wavelength, written as an empty CSV cell or a JSON null.
std::optional<double> wavelengthOf(const ResultsCell& frequency) {
    return isBlank(frequency.value) ? std::nullopt : micrometres(frequency.value);
}

// Problems are kept for standard error; rows go to the table as they come.
class TableSink : public ResultsCollector {
  public:
    // indexes_ is set anew by each subclass's beginBlock, and line_ is a buffer reused for each
    // row so a row reaches the stream in one write.
    TableSink(ResultsFile& file, std::ostream& out, std::vector<OutputColumn> columns)
        : ResultsCollector(file, false), out_(out), columns_(std::move(columns)) {}

  protected:
    std::ostream& out_;
    std::vector<OutputColumn> columns_;
    std::vector<int> indexes_;
    std::string line_;
};

class CsvSink : public TableSink {
  public:
    CsvSink(ResultsFile& file, std::ostream& out, std::vector<OutputColumn> columns,
            bool blockColumn)
        : TableSink(file, out, std::move(columns)), blockColumn_(blockColumn) {
        // The header is written on construction, before any row; "block" leads only when the file
        // has more than one block.
        line_ = blockColumn_ ? "block" : "";
        for (const OutputColumn& column : columns_) {
            line_ += (line_.empty() ? "" : ",") + csvField(column.name);
        }
        out_ << line_ << '\n';
    }
    void beginBlock(const ResultsBlock& block) override {
        ResultsCollector::beginBlock(block);
        indexes_ = columnIndexes(columns_, block);
    }
    // Each row of every block lines up with the one header.
    void row(const ResultsBlock& block, const ResultsRow& row) override {
        line_.clear();
        if (blockColumn_) {
            line_ += std::to_string(block.number);
        }
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            // The comma comes before the absent check, so a column the block lacks still leaves
            // its empty field: with a block column and columns FREQ, TOTAL_RAD, a block without
            // TOTAL_RAD writes "2,1000.0," for a row.
            if (i > 0 || blockColumn_) {
                line_ += ',';
            }
            if (indexes_[i] < 0) {
                continue;
            }
            const ResultsCell& cell = (*row.cells)[static_cast<std::size_t>(indexes_[i])];
            if (columns_[i].wavelength) {
                if (const auto um = wavelengthOf(cell)) {
                    line_ += shortNumber(*um, 8);
                }
            } else {
                // Numbers are written as the file wrote them, through exportedNumber; only the
                // wavelength is computed.
                line_ += csvField(exportedNumber(cell.text));
            }
        }
        line_ += '\n';
        out_ << line_;
    }

  private:
    bool blockColumn_;
};

class JsonSink : public TableSink {
  public:
    // The file's object is built in the order the reader calls: its name here, its kind, each
    // block with its columns and rows, then finish, which closes it; until finish the object stays
    // open.
    JsonSink(ResultsFile& file, std::ostream& out, std::vector<OutputColumn> columns,
             const std::string& name)
        : TableSink(file, out, std::move(columns)) {
        out_ << "\n    {\"file\": " << jsonString(name);
    }
    void kind(ResultsKind kind) override {
        ResultsCollector::kind(kind);
        out_ << ", \"kind\": \"" << resultsKindText(kind) << "\"";
    }
    void beginBlock(const ResultsBlock& block) override {
        ResultsCollector::beginBlock(block);
        indexes_ = columnIndexes(columns_, block);
        // The first block opens the blocks array and later ones are preceded by a comma, so blocks
        // must come numbered from 1.
        out_ << (block.number == 1 ? ", \"blocks\": [" : ",")
             << "\n      {\"block\": " << block.number << ", \"firstLine\": " << block.firstLine
             << ", \"mode\": "
             << (block.mode ? std::to_string(static_cast<int>(*block.mode)) : "null");
        if (block.mode) {
            out_ << ", \"modeText\": \"" << runModeText(*block.mode)
                 << "\", \"modeFromEcho\": " << (block.modeFromEcho ? "true" : "false");
        }
        out_ << ", \"layout\": " << jsonString(block.layout.name);
        if (!block.layout.format.empty()) {
            out_ << ", \"format\": " << jsonString(block.layout.format);
        }
        out_ << ",\n       \"columns\": [";
        bool first = true;
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            // Unlike CSV, a column the block lacks is left out of this block's columns and rows,
            // so each row has as many values as its block lists columns.
            if (indexes_[i] < 0) {
                continue;
            }
            out_ << (first ? "" : ", ") << "{\"name\": " << jsonString(columns_[i].name)
                 << ", \"unit\": " << jsonString(columns_[i].unit);
            if (!columns_[i].wavelength) {
                const LayoutColumn& column =
                    block.layout.columns[static_cast<std::size_t>(indexes_[i])];
                out_ << ", \"firstColumn\": " << column.firstColumn
                     << ", \"lastColumn\": " << column.lastColumn
                     << ", \"edit\": " << jsonString(column.edit)
                     << ", \"alwaysBlank\": " << (column.alwaysBlank ? "true" : "false");
            }
            out_ << "}";
            first = false;
        }
        out_ << "],\n       \"rows\": [";
    }
    void row(const ResultsBlock&, const ResultsRow& row) override {
        // The first row opens the list without a comma; rows are numbered from 0 within their
        // block.
        line_ = row.index == 0 ? "\n        [" : ",\n        [";
        bool first = true;
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            if (indexes_[i] < 0) {
                continue;
            }
            line_ += first ? "" : ", ";
            first = false;
            const ResultsCell& cell = (*row.cells)[static_cast<std::size_t>(indexes_[i])];
            if (columns_[i].wavelength) {
                const auto um = wavelengthOf(cell);
                line_ += um ? shortNumber(*um, 8) : "null";
            } else {
                // jsonNumber gets both the written text and the parsed value.
                line_ += jsonNumber(cell.text, cell.value);
            }
        }
        line_ += "]";
        out_ << line_;
    }
    // Closes the rows and the block's object; the closing line appears only when it is above 0.
    void endBlock(const ResultsBlock& block) override {
        ResultsCollector::endBlock(block);
        out_ << "],\n       \"points\": " << block.rows
             << ", \"closed\": " << (block.closed ? "true" : "false");
        if (block.closingLine > 0) {
            out_ << ", \"closingLine\": " << block.closingLine;
        }
        out_ << "}";
    }

    // What is known only at the end: the listing, the problems, the status.
    void finish(const ResultsFile& file, int status) {
        // The blocks array is opened only when a block began, so it is closed only when the file
        // has blocks.
        if (!file.blocks.empty()) {
            out_ << "]";
        }
        // Only a listing gets its line, error and warning counts and its kept messages.
        if (file.kind == ResultsKind::listing) {
            out_ << ", \"listing\": {\"lines\": " << file.listing.lines
                 << ", \"errorCount\": " << file.listing.errorCount
                 << ", \"warningCount\": " << file.listing.warningCount
                 << ", \"errors\": " << messages(file.listing.errors)
                 << ", \"warnings\": " << messages(file.listing.warnings) << "}";
        }
        out_ << ", \"problems\": [";
        for (std::size_t i = 0; i < file.problems.size(); ++i) {
            const ResultsProblem& problem = file.problems[i];
            out_ << (i == 0 ? "" : ", ") << "{\"kind\": \"" << problemKind(problem.kind)
                 << "\", \"line\": " << problem.line << ", \"firstColumn\": " << problem.firstColumn
                 << ", \"lastColumn\": " << problem.lastColumn
                 << ", \"message\": " << jsonString(problem.message) << "}";
        }
        // A problem that kept the file from being read is listed last as kind "unreadable" with
        // line and columns 0, with a comma only when other problems come before it.
        if (file.fileProblem) {
            out_
                << (file.problems.empty() ? "" : ", ")
                << "{\"kind\": \"unreadable\", \"line\": 0, \"firstColumn\": 0, \"lastColumn\": 0, "
                << "\"message\": " << jsonString(file.fileProblem->text()) << "}";
        }
        out_ << "], \"status\": " << status << ", \"reading\": \""
             << readingVerdictText(readingVerdict(file)) << "\"}";
    }

  private:
    static const char* problemKind(ResultsProblemKind kind) {
        switch (kind) {
            case ResultsProblemKind::incomplete:
                return "incomplete";
            case ResultsProblemKind::unreadable:
                return "unreadable";
            case ResultsProblemKind::note:
                return "note";
        }
        // Reached only for a value outside the enum's named cases.
        return "";
    }
    // Builds a JSON array of the messages, each with its line and text.
    static std::string messages(const std::vector<ListingMessage>& kept) {
        std::string text = "[";
        for (std::size_t i = 0; i < kept.size(); ++i) {
            text += (i == 0 ? "" : ", ") + std::string("{\"line\": ") +
                    std::to_string(kept[i].line) + ", \"text\": " + jsonString(kept[i].text) + "}";
        }
        return text + "]";
    }
};

// Reads the file into `file` through `sink`, keeping how it ended.
void readInto(Source& source, ResultsFile& file, ResultsSink& sink) {
    // The path, kind, file problem and stop come from how the read ended; the sink fills the rest
    // of `file` while reading.
    const ResultsReadEnd end = source.read(sink);
    file.path = source.shown();
    file.kind = end.kind;
    file.fileProblem = end.fileProblem;
    file.stopped = end.stopped;
}

// Each problem on its own line, then the file problem, as the JSON lists them.
void reportProblems(std::ostream& err, const std::string& name, const ResultsFile& file) {
    for (const ResultsProblem& problem : file.problems) {
        err << problemLine(name, problem) << '\n';
    }
    if (file.fileProblem) {
        reportFileProblem(err, name, *file.fileProblem);
    }
}

// The run's verdict, where the files are one run's table and its listing
// (or the run in the current folder, tape7 alone when it has no tape6).
void printRunVerdict(std::ostream& out, const std::vector<ResultsFile>& files, bool runInFolder) {
    // A verdict is printed only when the files are one spectral table and at most one listing,
    // with no other kind and no file of unknown kind; any other mix prints none.
    const ResultsFile* table = nullptr;
    const ResultsFile* listing = nullptr;
    for (const ResultsFile& file : files) {
        const bool isTable = file.kind == ResultsKind::spectralTable;
        const ResultsFile*& slot = isTable ? table : listing;
        if (!file.kind || (!isTable && file.kind != ResultsKind::listing) || slot) {
            return;
        }
        slot = &file;
    }
    // Without a listing, a table is judged only for the run in the current folder: tape7 and tape6
    // named on the command line are judged, tape7 named alone is not.
    if (table && (listing || runInFolder)) {
        const RunVerdict verdict = judgeRun(*table, listing);
        out << (verdict.succeeded ? "The run succeeded: " : "The run failed: ")
            << printableText(verdict.summary) << "\n";
    }
}

// Writes to the file of -o whole, or to `out`.
class Destination {
  public:
    // With no -o, or -o -, writes go to `out`; otherwise a staged file is opened, and a failure is
    // a usage error raised before anything is written.
    Destination(const std::optional<std::string>& file, std::ostream& out) : out_(&out) {
        if (!file || *file == "-") {
            return;
        }
        path_ = *file;
        const int opened = staged_.open(path_);
        if (opened != 0) {
            throw UsageError{"cannot write " + quotedText(*file) + ": " +
                             (opened == StagedTextFile::notAPlainFile
                                  ? std::string("it is not a plain file")
                                  : FileProblem{"", path_, opened}.reason())};
        }
        // Writes go through FileOutput so a failed write keeps its errno for commit.
        buffer_ = std::make_unique<FileOutput>(staged_.file());
        stream_ = std::make_unique<std::ostream>(buffer_.get());
        out_ = stream_.get();
    }
    std::ostream& stream() { return *out_; }
    // Nothing is written to the file of -o.
    void discard() {
        if (stream_) {
            staged_.discard();
        }
    }
    bool toFile() const { return stream_ != nullptr; }
    // 0, or the reason the file could not be written whole.
    int commit() {
        if (!stream_) {
            return 0;
        }
        stream_->flush();
        if (!*stream_) {
            staged_.discard();
            return buffer_->errorNumber() != 0 ? buffer_->errorNumber() : EIO;
        }
        return staged_.commit();
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::ostream* out_;
    std::filesystem::path path_;
    StagedTextFile staged_;
    std::unique_ptr<FileOutput> buffer_;
    std::unique_ptr<std::ostream> stream_;
};

// Reads every file, printing each one's summary as it goes, then the run's verdict.
int runSummary(const Options& options, std::vector<Source>& sources, std::ostream& out,
               std::ostream& err) {
    int status = resultsExitWhole;
    std::vector<ResultsFile> files;
    for (Source& source : sources) {
        ResultsFile file;
        SummarySink sink(file);
        readInto(source, file, sink);
        if (file.fileProblem) {
            // Standard output is flushed before the error, so the two streams appear in the order
            // they were written.
            out.flush();
            reportFileProblem(err, source.shown(), *file.fileProblem);
        }
        for (const std::string& line : summaryLines(source.shown(), file, sink.overviews, "um")) {
            out << line << '\n';
        }
        // The largest status wins, so one unreadable file outweighs a failed run.
        status = std::max(status, statusOf(file));
        files.push_back(std::move(file));
        // A failed write to standard output ends the command at once with resultsExitUnreadable.
        if (!out.flush()) {
            return resultsExitUnreadable;
        }
    }
    printRunVerdict(out, files, options.runInFolder);
    return out.flush() ? status : resultsExitUnreadable;
}

// The blocks and columns first, for the header; standard input is kept for
// it. For CSV, a file that cannot be read, or a listing, is said and nothing
// is written.
StructureSink structureOf(Source& source, Output output, std::ostream& err) {
    // The first read of the source; the writing sink reads it again, which is why Source keeps
    // standard input.
    StructureSink structure;
    structure.end = source.read(structure);
    if (output != Output::csv) {
        return structure;  // JSON says what it met in the document
    }
    if (structure.end.fileProblem) {
        reportFileProblem(err, source.shown(), *structure.end.fileProblem);
        // The status is thrown to runResultsCommand, which returns it without printing the usage,
        // as the reason is already on standard error.
        throw resultsExitUnreadable;
    }
    if (structure.end.kind == ResultsKind::listing) {
        throw UsageError{quotedText(source.shown()) + " is a listing: it holds no table to write"};
    }
    return structure;
}

int reportUnwritten(std::ostream& err, const Destination& destination, int written) {
    err << "tarvelin-results: Cannot write " << quotedText(destination.path().string()) << ": "
        << FileProblem{"", destination.path(), written}.reason() << '\n';
    return resultsExitUnreadable;
}

// The structure and the columns are settled before Destination opens -o, so a usage error leaves
// no file behind.
int runCsv(const Options& options, Source& source, std::ostream& out, std::ostream& err) {
    const StructureSink structure = structureOf(source, Output::csv, err);
    const std::vector<OutputColumn> columns =
        chosenColumns(options, structure.columns, source.shown());
    Destination destination(options.outputFile, out);
    ResultsFile file;
    // A block column is written only when the structure read found more than one block.
    CsvSink sink(file, destination.stream(), columns, structure.blocks > 1);
    readInto(source, file, sink);
    reportProblems(err, source.shown(), file);
    const int status = statusOf(file);
    // Only a file of -o can be withheld; rows already sent to standard output stay there.
    if (status == resultsExitUnreadable && destination.toFile()) {
        // Rows up to a row that does not fit are no table to hand on.
        destination.discard();
        err << "tarvelin-results: nothing written to " << quotedText(destination.path().string())
            << '\n';
        return status;
    }
    // A failed commit overrides the file's status with resultsExitUnreadable.
    const int written = destination.commit();
    return written != 0 ? reportUnwritten(err, destination, written) : status;
}

// Every file's structure is read and its columns chosen before the destination is opened, so a
// usage error leaves no output at all.
int runJson(const Options& options, std::vector<Source>& sources, std::ostream& out,
            std::ostream& err) {
    // Every file's columns before anything is written: a name no file has is
    // a usage error.
    std::vector<std::vector<OutputColumn>> chosen;
    for (Source& source : sources) {
        const StructureSink structure = structureOf(source, Output::json, err);
        // A listing or an unreadable file gets no columns, so --columns is not checked against it.
        const bool listing =
            structure.end.kind == ResultsKind::listing || structure.end.fileProblem;
        chosen.push_back(listing ? std::vector<OutputColumn>{}
                                 : chosenColumns(options, structure.columns, source.shown()));
    }
    Destination destination(options.outputFile, out);
    std::ostream& json = destination.stream();
    json << "{\"files\": [";
    int status = resultsExitWhole;
    // Stops at the first failed write; the document is closed and commit reports the error.
    for (std::size_t i = 0; i < sources.size() && json; ++i) {
        json << (i == 0 ? "" : ",");
        ResultsFile file;
        JsonSink sink(file, json, chosen[i], sources[i].shown());
        readInto(sources[i], file, sink);
        const int fileStatus = statusOf(file);
        sink.finish(file, fileStatus);
        status = std::max(status, fileStatus);
        // Problems go to standard error after the file's JSON is written, as well as into it.
        reportProblems(err, sources[i].shown(), file);
    }
    json << "\n  ], \"status\": " << status << "}\n";
    const int written = destination.commit();
    return written != 0 ? reportUnwritten(err, destination, written) : status;
}

}  // namespace

int runResultsCommand(const std::vector<std::string>& arguments, std::FILE* input,
                      std::ostream& out, std::ostream& err) {
    // --collect is handled by runCollectCommand before any option here is read.
    if (asksForCollection(arguments)) {
        return runCollectCommand(arguments, out, err);
    }
    try {
        const std::optional<Options> options = readOptions(arguments, out);
        if (!options) {
            // After --help or --version the status depends only on whether that text was written.
            return out.flush() ? resultsExitWhole : resultsExitUnreadable;
        }
        std::vector<Source> sources;
        for (const std::string& file : options->files) {
            sources.emplace_back(file, input);
        }
        switch (options->output) {
            case Output::summary:
                return runSummary(*options, sources, out, err);
            case Output::csv:
                // At least one source exists here: readOptions adds the run's table when no FILE
                // is given, and allows only one for CSV.
                return runCsv(*options, sources.front(), out, err);
            case Output::json:
                return runJson(*options, sources, out, err);
        }
    } catch (const UsageError& usageError) {
        err << "tarvelin-results: " << usageError.problem << "\n" << usage;
    } catch (int status) {  // said already
        return status;
    }
    // Reached after a usage error, giving status 2.
    return resultsExitUnreadable;
}

}  // namespace tarvelin
