#include "cli/run_command.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>

#include "core/deck/deck_sweep.h"
#include "core/reading/shown_text.h"
#include "core/run/deck_manifest.h"
#include "core/run/modtran_run.h"
#include "core/run/modtran_setup.h"
#include "core/run/run_folder.h"
#include "core/run/runs_table.h"
#include "core/text/text_file.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const usage =
    "Usage: tarvelin-run DECK... [OPTION...]\n"
    "       tarvelin-run --manifest manifest.csv [OPTION...]\n"
    "Runs Modtran on each deck in a run folder of its own, NAME-N (the deck as tape5,\n"
    "DATA linked to Modtran's data folder), several at once, and lists each run in\n"
    "runs.csv as it ends: the deck, its folder, its status (ok, failed, timed out,\n"
    "cancelled), its seconds, its tape7 and its first error. A run succeeded when its\n"
    "tape7 holds its rows and closing -9999. and neither tape6 nor Modtran's output\n"
    "tells of an error (Modtran ends with status 0 also when it fails).\n"
    "\n"
    "  --manifest FILE    the decks a tarvelin-deck manifest lists (may be repeated)\n"
    "  --jobs N           run N at once (default: the number of processors)\n"
    "  --out-dir DIR      the run folders and runs.csv go into DIR (default: runs/\n"
    "                     beside each deck, runs.csv beside the first deck's runs)\n"
    "  --timeout SECONDS  stop a run that takes longer (default: no limit)\n"
    "  --shard K/N        run only the K-th of N equal parts of the decks, listed in\n"
    "                     runs-K-of-N.csv (for a cluster's job array)\n"
    "  --force            run decks again that runs.csv lists as ok (they are skipped)\n"
    "  --modtran EXE      the Modtran program (default: $TARVELIN_MODTRAN)\n"
    "  --data DIR         Modtran's DATA folder (default: $TARVELIN_MODTRAN_DATA)\n"
    "  --quiet            no progress, only problems\n"
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "Ctrl+C (or SIGTERM) stops the running Modtrans and what they started; they are\n"
    "listed as cancelled. Exit status: 0 when every run succeeded, 1 when some run\n"
    "failed, timed out or could not start, 2 for bad usage, no usable Modtran or a\n"
    "runs.csv that cannot be written, 130 when stopped by Ctrl+C, 143 by SIGTERM.\n";

struct Trouble {
    std::string message;
    bool usage = false;  // the command line is not one: --help is pointed to
};

struct Options {
    std::vector<std::string> decks;
    std::vector<std::string> manifests;
    unsigned jobs = 0;
    std::string outDir;
    long long timeout = 0;
    std::uint64_t shard = 1;
    std::uint64_t shards = 1;
    bool force = false;
    bool quiet = false;
    ModtranSetup setup;
};

std::optional<std::uint64_t> wholeNumber(std::string_view digits) {
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::uint64_t number = 0;
    for (const char c : digits) {
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return number;
}

fs::path pathOf(const std::string& argument) {
    return fs::path(std::u8string(argument.begin(), argument.end()));
}

std::string shown(const fs::path& path) {
    return quotedText(utf8Path(path));
}

// Nothing when the command is done (--help, --version).
std::optional<Options> parseOptions(const std::vector<std::string>& arguments, std::ostream& out) {
    Options options;
    options.setup = modtranSetupFromEnvironment();
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.empty() || argument[0] != '-') {
            options.decks.push_back(argument);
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
            out << "tarvelin-run " TARVELIN_VERSION "\n";
            return std::nullopt;
        }
        if (argument == "--force" || argument == "--quiet") {
            (argument == "--force" ? options.force : options.quiet) = true;
            continue;
        }
        std::string option = argument;
        std::optional<std::string> value;
        if (const std::size_t equals = argument.find('=');
            argument.rfind("--", 0) == 0 && equals != std::string::npos) {
            option = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        static const char* const withValue[] = {"--manifest", "--jobs",    "--out-dir", "--timeout",
                                                "--shard",    "--modtran", "--data"};
        if (std::find(std::begin(withValue), std::end(withValue), option) == std::end(withValue)) {
            throw Trouble{"unknown option " + quotedText(argument), true};
        }
        if (!value) {
            if (i + 1 == arguments.size()) {
                throw Trouble{option + " needs a value", true};
            }
            value = arguments[++i];
        }
        if (option == "--manifest") {
            options.manifests.push_back(*value);
        } else if (option == "--jobs") {
            const auto jobs = wholeNumber(*value);
            if (!jobs || *jobs < 1 || *jobs > 4096) {
                throw Trouble{"--jobs " + quotedText(*value) + ": give a number from 1 to 4096",
                              true};
            }
            options.jobs = static_cast<unsigned>(*jobs);
        } else if (option == "--out-dir") {
            options.outDir = *value;
        } else if (option == "--timeout") {
            const auto seconds = wholeNumber(*value);
            if (!seconds) {
                throw Trouble{
                    "--timeout " + quotedText(*value) + ": give whole seconds (0: no limit)", true};
            }
            options.timeout = static_cast<long long>(*seconds);
        } else if (option == "--shard") {
            const std::size_t slash = value->find('/');
            const auto shard = wholeNumber(std::string_view(*value).substr(0, slash));
            const auto shards = slash == std::string::npos
                                    ? std::nullopt
                                    : wholeNumber(std::string_view(*value).substr(slash + 1));
            if (!shard || !shards || *shard < 1 || *shards < 1 || *shard > *shards) {
                throw Trouble{"--shard " + quotedText(*value) +
                                  ": write K/N, the K-th of N parts, 1 <= K <= N",
                              true};
            }
            options.shard = *shard;
            options.shards = *shards;
        } else if (option == "--modtran") {
            options.setup.executable = pathOf(*value);
        } else {
            options.setup.data = pathOf(*value);
        }
    }
    if (options.decks.empty() && options.manifests.empty()) {
        throw Trouble{"name the decks to run, or a manifest with --manifest", true};
    }
    if (!options.decks.empty() && !options.manifests.empty()) {
        throw Trouble{"give decks or --manifest, not both", true};
    }
    if (options.jobs == 0) {
        options.jobs = std::max(1u, std::thread::hardware_concurrency());
    }
    return options;
}

// The decks a manifest lists: its column "file", beside the manifest.
std::vector<fs::path> manifestDecks(const std::string& manifest) {
    const fs::path path = pathOf(manifest);
    const auto read = readDeckManifest(path);
    if (const auto* problem = std::get_if<FileProblem>(&read)) {
        throw Trouble{problem->text()};
    }
    std::vector<fs::path> decks;
    for (const DeckManifest::Row& row : std::get<DeckManifest>(read).rows) {
        decks.push_back(path.parent_path() / pathOf(row.file));
    }
    return decks;
}

// A deck's identity in runs.csv: its absolute path, normalised.
fs::path identity(const fs::path& deck) {
    std::error_code error;
    const fs::path absolute = fs::absolute(deck, error);
    return (error ? deck : absolute).lexically_normal();
}

std::string minutesAndSeconds(double seconds) {
    const auto whole = static_cast<long long>(seconds + 0.5);
    return std::to_string(whole / 60) + ":" + (whole % 60 < 10 ? "0" : "") +
           std::to_string(whole % 60);
}

// Progress on standard error: every run that did not succeed as a line; on
// a terminal a line redrawn as runs end, else a line every ten seconds.
class Progress {
  public:
    Progress(std::ostream& err, bool terminal, bool quiet, std::size_t total)
        : err_(err), terminal_(terminal), quiet_(quiet), total_(total) {}

    void ended(const fs::path& deck, const RunOutcome& outcome, std::size_t done,
               std::size_t running, std::size_t failed) {
        if (outcome.status != RunStatus::ok && outcome.status != RunStatus::cancelled) {
            clear();
            err_ << "tarvelin-run: " << printableName(utf8Path(deck)) << ": "
                 << runStatusWord(outcome.status) << ": " << printableText(outcome.firstError)
                 << "\n";
        }
        if (quiet_) {
            return;
        }
        const auto now = Clock::now();
        const double elapsed = std::chrono::duration<double>(now - start_).count();
        if (!terminal_ && std::chrono::duration<double>(now - shown_).count() < 10.0 &&
            done != total_) {
            return;
        }
        shown_ = now;
        const double left =
            done == 0 ? 0
                      : elapsed / static_cast<double>(done) * static_cast<double>(total_ - done);
        std::ostringstream line;
        line << done << " of " << total_ << " runs ended, " << running << " running, " << failed
             << " not ok, " << minutesAndSeconds(elapsed) << " so far, about "
             << minutesAndSeconds(left) << " left";
        if (terminal_) {
            err_ << "\r" << line.str() << "  " << std::flush;
            drawn_ = true;
        } else {
            err_ << "tarvelin-run: " << line.str() << "\n";
        }
    }
    // Ends the redrawn line before other text follows it.
    void clear() {
        if (drawn_) {
            err_ << "\n";
            drawn_ = false;
        }
    }

  private:
    std::ostream& err_;
    bool terminal_;
    bool quiet_;
    std::size_t total_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point shown_ = start_;
    bool drawn_ = false;
};

int run(const Options& options, const RunCommandContext& context) {
    std::ostream& err = *context.err;
    if (const auto problem = modtranSetupProblem(options.setup)) {
        throw Trouble{*problem + (options.setup.executable.empty() || options.setup.data.empty()
                                      ? " Give --modtran EXE and --data DIR, or set "
                                        "TARVELIN_MODTRAN and TARVELIN_MODTRAN_DATA."
                                      : "")};
    }
    std::vector<fs::path> all;
    for (const std::string& deck : options.decks) {
        all.push_back(pathOf(deck));
    }
    for (const std::string& manifest : options.manifests) {
        const std::vector<fs::path> listed = manifestDecks(manifest);
        all.insert(all.end(), listed.begin(), listed.end());
    }
    const DeckRange range = partOf(all.size(), options.shard, options.shards);
    std::vector<fs::path> decks(all.begin() + static_cast<std::ptrdiff_t>(range.first),
                                all.begin() + static_cast<std::ptrdiff_t>(range.end));
    for (const fs::path& deck : decks) {
        std::error_code error;
        const fs::file_status status = fs::status(deck, error);
        if (!fs::exists(status)) {
            throw Trouble{"no deck " + shown(deck)};
        }
        if (!fs::is_regular_file(status)) {
            throw Trouble{"the deck " + shown(deck) + " is not a regular file"};
        }
    }

    // Where the runs and their table go.
    const fs::path firstDeck = all.empty() ? fs::path() : all.front();
    const fs::path outDir = !options.outDir.empty() ? pathOf(options.outDir)
                            : !options.manifests.empty()
                                ? pathOf(options.manifests.front()).parent_path() / "runs"
                                : defaultRunsFolder(firstDeck);
    const fs::path tablePath =
        outDir / (options.shards == 1 ? std::string("runs.csv")
                                      : "runs-" + std::to_string(options.shard) + "-of-" +
                                            std::to_string(options.shards) + ".csv");
    {
        std::error_code error;
        fs::create_directories(outDir, error);
        if (error) {
            throw Trouble{FileProblem{"cannot make the folder of the runs", outDir,
                                      error.default_error_condition().value()}
                              .text()};
        }
    }
    const RunsTable earlier = readRunsTable(tablePath);
    if (earlier.problem) {
        throw Trouble{earlier.problem->text()};
    }
    RunsTableWriter table;
    if (const int error = table.open(tablePath)) {
        throw Trouble{FileProblem{"cannot write the table of runs", tablePath, error}.text()};
    }

    // A deck whose last run succeeded is not run again, unless --force.
    std::set<fs::path> alreadyOk;
    if (!options.force) {
        std::set<fs::path> notOk;
        for (const RunsRow& row : earlier.rows) {
            const fs::path deck = identity(row.deck);
            (row.status == RunStatus::ok ? alreadyOk : notOk).insert(deck);
            (row.status == RunStatus::ok ? notOk : alreadyOk).erase(deck);
        }
    }
    std::deque<fs::path> waiting;
    std::size_t skipped = 0;
    for (const fs::path& deck : decks) {
        if (alreadyOk.count(identity(deck))) {
            ++skipped;
        } else {
            waiting.push_back(deck);
        }
    }
    if (skipped > 0 && !options.quiet) {
        err << "tarvelin-run: " << skipped << (skipped == 1 ? " deck" : " decks")
            << " already ok in " << printableName(utf8Path(tablePath))
            << ", skipped (--force runs them again)\n";
    }

    const auto stopSignal = [&] { return context.stop ? static_cast<int>(*context.stop) : 0; };
    const std::size_t total = waiting.size();
    Progress progress(err, context.errIsTerminal, options.quiet, total);
    std::vector<std::unique_ptr<ModtranRun>> running;
    std::size_t done = 0;
    std::size_t notOk = 0;
    std::optional<std::string> tableProblem;
    const auto record = [&](const ModtranRun& run) {
        ++done;
        notOk += run.outcome().status == RunStatus::ok ? 0 : 1;
        if (const int error = table.append(run.deck(), run.outcome()); error && !tableProblem) {
            tableProblem = FileProblem{"Cannot write the table of runs", tablePath, error}.text();
        }
        progress.ended(run.deck(), run.outcome(), done, running.size(), notOk);
    };
    while (!waiting.empty() || !running.empty()) {
        const bool stopping = stopSignal() != 0 || tableProblem.has_value();
        while (!stopping && !waiting.empty() && running.size() < options.jobs) {
            auto run = std::make_unique<ModtranRun>(options.setup, waiting.front(), outDir,
                                                    std::chrono::seconds(options.timeout));
            waiting.pop_front();
            if (run->start()) {
                running.push_back(std::move(run));
            } else {
                record(*run);
            }
        }
        if (stopping) {
            waiting.clear();
            for (auto& run : running) {
                run->cancel();
            }
        }
        bool anyEnded = false;
        for (std::size_t i = 0; i < running.size();) {
            if (running[i]->poll()) {
                const std::unique_ptr<ModtranRun> ended = std::move(running[i]);
                running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
                record(*ended);
                anyEnded = true;
            } else {
                ++i;
            }
        }
        if (!anyEnded && !running.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    progress.clear();
    const std::string listed = std::to_string(done) + (done == 1 ? " run" : " runs") +
                               " added to " + printableName(utf8Path(tablePath));
    if (tableProblem) {
        err << "tarvelin-run: " << *tableProblem << "; the running Modtrans were stopped\n";
        return runExitTrouble;
    }
    if (const int signal = stopSignal()) {
        err << "tarvelin-run: stopped by " << (signal == SIGINT ? "Ctrl+C" : "SIGTERM")
            << "; the running Modtrans were stopped; " << listed << "\n";
        return 128 + signal;
    }
    if (notOk > 0) {
        err << "tarvelin-run: " << notOk << " of " << done << (done == 1 ? " run" : " runs")
            << " not ok; " << listed << "\n";
        return runExitSomeFailed;
    }
    if (!options.quiet) {
        err << "tarvelin-run: " << (done == 0 ? "nothing to run" : "every run ok") << "; " << listed
            << "\n";
    }
    return runExitAllOk;
}

}  // namespace

int runRunCommand(const std::vector<std::string>& arguments, const RunCommandContext& context) {
    std::ostream& err = *context.err;
    try {
        const std::optional<Options> options = parseOptions(arguments, *context.out);
        if (!options) {
            return context.out->flush() ? runExitAllOk : runExitTrouble;
        }
        return run(*options, context);
    } catch (const Trouble& trouble) {
        err << "tarvelin-run: " << trouble.message << "\n";
        if (trouble.usage) {
            err << "Try tarvelin-run --help.\n";
        }
        return runExitTrouble;
    }
}

}  // namespace tarvelin
