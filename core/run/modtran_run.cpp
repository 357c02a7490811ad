/*
 * Carries one run from its setup check to its verdict. start checks the setup, makes the run
 * folder and starts ModtranProcess; poll enforces the timeout and calls finish once the process
 * has ended, and cancel stops the process and finishes it as cancelled. finish hands the folder
 * and the process end to judgeRunOutcome, which combines the folder's RunVerdict, the error lines
 * of the listing and of standard output, and the exit status into a RunOutcome. activity reads the
 * end of the listing for a progress line while the run goes on.
 */
#include "core/run/modtran_run.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <variant>

#include "core/results/results_reader.h"
#include "core/results/run_verdict.h"
#include "core/run/run_folder.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The number of bytes at the end of the listing that activity reads; an earlier line is never
// shown.
constexpr std::uintmax_t activityTail = 4096;

// Strips blanks, tabs and line ends at both ends: "  Computing \r" gives "Computing", an all-blank
// text gives "".
std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

// The error_code overload makes a path that cannot be checked count as absent instead of throwing.
bool isThere(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// The error lines of a listing (tape6, or what Modtran printed), each with
// where it stands.
std::vector<std::string> errorLinesOf(const fs::path& file, const std::string& shown) {
    std::vector<std::string> lines;
    if (!isThere(file)) {
        return lines;
    }
    const ResultsFile listing = loadResultsFile(file, ResultsKind::listing);
    for (const ListingMessage& message : listing.listing.errors) {
        lines.push_back(shown + ", line " + std::to_string(message.line) + ": " + message.text);
    }
    return lines;
}

}  // namespace

// The switch names every enumerator; the last return only covers a value outside them.
const char* runStatusWord(RunStatus status) {
    switch (status) {
        case RunStatus::ok:
            return "ok";
        case RunStatus::failed:
            return "failed";
        case RunStatus::timedOut:
            return "timed out";
        case RunStatus::cancelled:
            return "cancelled";
    }
    return "failed";
}

// The inverse of runStatusWord by a linear search: "timed out" gives timedOut, any other unknown
// word gives nothing.
std::optional<RunStatus> runStatusOf(std::string_view word) {
    for (const RunStatus status :
         {RunStatus::ok, RunStatus::failed, RunStatus::timedOut, RunStatus::cancelled}) {
        if (word == runStatusWord(status)) {
            return status;
        }
    }
    return std::nullopt;
}

RunOutcome judgeRunOutcome(const fs::path& folder, const ProcessEnd& end) {
    RunOutcome outcome;
    outcome.folder = folder;
    const RunFiles files = findRunFiles(folder);
    if (isThere(files.table)) {
        outcome.table = files.table;
    }
    const RunVerdict verdict = judgeRunFolder(folder);
    const std::vector<std::string> listed =
        errorLinesOf(files.listing, files.listing.filename().string());
    const std::vector<std::string> printed =
        errorLinesOf(folder / modtranOutputName, "standard output");
    // The listing's error lines come first, then those from standard output.
    outcome.errorLines = listed;
    outcome.errorLines.insert(outcome.errorLines.end(), printed.begin(), printed.end());
    // A kill by a signal, or any nonzero exit status, is not a normal end.
    const bool normalEnd = end.exited && end.status == 0;
    // ok needs all three: a succeeding verdict, a normal end and no error printed on standard
    // output.
    if (verdict.succeeded && normalEnd && printed.empty()) {
        outcome.status = RunStatus::ok;
        outcome.summary = verdict.summary;
        return outcome;
    }
    outcome.status = RunStatus::failed;
    // The reason is chosen in order: the first error line, then an abnormal end ("Modtran was
    // killed by signal 11 ..."), then the verdict's first error, then its summary.
    if (!outcome.errorLines.empty()) {
        outcome.firstError = outcome.errorLines.front();
    } else if (!normalEnd) {
        outcome.firstError = "Modtran " + end.text();
    } else if (verdict.firstError) {
        const RunError& error = *verdict.firstError;
        outcome.firstError = error.file.filename().string() +
                             (error.line > 0 ? ", line " + std::to_string(error.line) : "") + ": " +
                             error.text;
    } else {
        outcome.firstError = verdict.summary;
    }
    outcome.summary = outcome.firstError;
    return outcome;
}

ModtranRun::ModtranRun(ModtranSetup setup, fs::path deck, fs::path runsFolder,
                       std::chrono::seconds timeout)
    : setup_(std::move(setup)),
      deck_(std::move(deck)),
      runsFolder_(std::move(runsFolder)),
      timeout_(timeout) {}

bool ModtranRun::start() {
    // Set first, so elapsedSeconds has a start even for a run that fails before Modtran starts.
    started_ = Clock::now();
    // Marks the run ended and failed with the reason as both its first error and summary, so poll
    // then returns true at once.
    const auto cannotStart = [this](std::string why) {
        outcome_.status = RunStatus::failed;
        outcome_.firstError = why;
        outcome_.summary = std::move(why);
        ended_ = true;
        return false;
    };
    if (const auto problem = modtranSetupProblem(setup_)) {
        return cannotStart(*problem);
    }
    auto made = makeRunFolder(deck_, setup_.data, runsFolder_);
    if (const auto* problem = std::get_if<FileProblem>(&made)) {
        return cannotStart(problem->text());
    }
    // Recorded before the process starts, so a run whose start fails still names the folder that
    // was made.
    outcome_.folder = std::get<fs::path>(std::move(made));
    if (const int error =
            process_.start(setup_.executable, outcome_.folder, outcome_.folder / modtranOutputName,
                           outcome_.folder / modtranErrorsName)) {
        return cannotStart(
            FileProblem{"Cannot start the Modtran program", setup_.executable, error}.text());
    }
    return true;
}

bool ModtranRun::poll(std::chrono::milliseconds wait) {
    if (ended_) {
        return true;
    }
    // A timeout of zero means no limit.
    if (timeout_.count() > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            started_ + timeout_ - Clock::now());
        if (left.count() <= 0) {
            // Stopped before finish, so process_.end() holds how the process ended when the
            // verdict is made.
            process_.stop();
            finish(RunStatus::timedOut);
            return true;
        }
        // The wait is cut to the time left: with a 60 s limit, 59.5 s gone and a wait of 2000 ms,
        // it waits 500 ms.
        wait = std::min(wait, left);
    }
    if (process_.finished(wait)) {
        finish(std::nullopt);
    }
    return ended_;
}

void ModtranRun::cancel() {
    if (ended_) {
        return;
    }
    process_.stop();
    finish(RunStatus::cancelled);
}

void ModtranRun::finish(std::optional<RunStatus> stoppedAs) {
    // A missing end, which counts as not exited, gives a default ProcessEnd that judgeRunOutcome
    // reads as an abnormal end.
    const ProcessEnd end = process_.end().value_or(ProcessEnd{});
    // Measured while ended_ is still false, so elapsedSeconds reads the clock; the time is then
    // frozen in outcome_.
    const double seconds = elapsedSeconds();
    outcome_ = judgeRunOutcome(outcome_.folder, end);
    outcome_.seconds = seconds;
    if (stoppedAs) {
        // What it wrote before it was stopped is no result.
        outcome_.status = *stoppedAs;
        outcome_.firstError =
            stoppedAs == RunStatus::timedOut
                ? "stopped at its time limit of " + std::to_string(timeout_.count()) + " s"
                : "stopped before it ended";
        outcome_.summary = outcome_.firstError;
    }
    ended_ = true;
}

double ModtranRun::elapsedSeconds() const {
    // Once the run has ended with a recorded time, that time is returned instead of the clock's.
    if (ended_ && outcome_.seconds > 0) {
        return outcome_.seconds;
    }
    return std::chrono::duration<double>(Clock::now() - started_).count();
}

std::string ModtranRun::activity() const {
    // No folder yet means Modtran has not started, so there is nothing to show.
    if (outcome_.folder.empty()) {
        return {};
    }
    const fs::path listing = findRunFiles(outcome_.folder).listing;
    std::ifstream file(listing, std::ios::binary);
    if (!file) {
        return {};
    }
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    // A listing of 10000 bytes is read from byte 5904; a shorter one is read whole.
    const std::streamoff from =
        std::max<std::streamoff>(0, size - static_cast<std::streamoff>(activityTail));
    file.seekg(from);
    std::string tail(static_cast<std::size_t>(size - from), '\0');
    file.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    // Shrunk to what was actually read, in case the file changed while it was being read.
    tail.resize(static_cast<std::size_t>(file.gcount()));
    std::size_t end = tail.size();
    // Walks the lines backward from the end; a line end at the very end gives an empty line that
    // is skipped.
    while (end > 0) {
        const std::size_t start = tail.rfind('\n', end - 1);
        const std::size_t first = start == std::string::npos ? 0 : start + 1;
        std::string line = trimmed(std::string_view(tail).substr(first, end - first));
        // A line cut at the tail's start is not shown.
        if (!line.empty() && (first > 0 || from == 0)) {
            return line;
        }
        if (start == std::string::npos) {
            break;
        }
        end = start;
    }
    return {};
}

}  // namespace tarvelin
