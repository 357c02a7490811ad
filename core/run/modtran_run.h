// One run of Modtran on one deck: its own run folder (run_folder.h),
// Modtran started there (modtran_process.h), watched without blocking, and
// its verdict from what it wrote, since Modtran ends with status 0 also when
// it fails: success is a tape7 with its rows and closing -9999. in every
// block, no error in tape6 or on standard output, and a normal end.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/run/modtran_process.h"
#include "core/run/modtran_setup.h"

namespace tarvelin {

enum class RunStatus { ok, failed, timedOut, cancelled };
// "ok", "failed", "timed out", "cancelled": the words of runs.csv.
const char* runStatusWord(RunStatus status);
std::optional<RunStatus> runStatusOf(std::string_view word);

// The files Modtran's standard output and errors go to, in the run folder.
inline constexpr const char* modtranOutputName = "modtran.out";
inline constexpr const char* modtranErrorsName = "modtran.err";

struct RunOutcome {
    RunStatus status = RunStatus::failed;
    std::filesystem::path folder;  // empty when none was made
    double seconds = 0;
    std::filesystem::path table;  // tape7 (or the root's .tp7), where the run wrote one
    // In one line: the first error (tape6's, standard output's, what tape7
    // lacks, why the run could not start), or the verdict of a run that
    // succeeded ("1 block, 101 points, closed by -9999.").
    std::string summary;
    std::string firstError;  // empty for a run that succeeded
    // The error lines of tape6 and of standard output, each once, in order,
    // with where it stands ("tape6, line 12: Error in ...").
    std::vector<std::string> errorLines;
};

class ModtranRun {
  public:
    // Runs `deck` in a new folder in `runsFolder`; `timeout` zero: none.
    ModtranRun(ModtranSetup setup, std::filesystem::path deck, std::filesystem::path runsFolder,
               std::chrono::seconds timeout = std::chrono::seconds(0));

    // Checks the setup, makes the run folder and starts Modtran. False when
    // the run could not start: then it has ended, failed, with its reason.
    bool start();
    // Whether the run has ended, within `wait`; a run past its timeout is
    // stopped. Once ended, outcome() holds its verdict.
    bool poll(std::chrono::milliseconds wait = std::chrono::milliseconds(0));
    // Stops Modtran and what it started; the run ends cancelled.
    void cancel();

    bool ended() const { return ended_; }
    const RunOutcome& outcome() const { return outcome_; }
    const std::filesystem::path& deck() const { return deck_; }
    const std::filesystem::path& folder() const { return outcome_.folder; }
    double elapsedSeconds() const;
    // What Modtran says it is doing: the last line of tape6 that is not
    // blank, without the blanks around it (empty before it writes one).
    std::string activity() const;

  private:
    // `stoppedAs`: how a run stopped by this program ends; none for one that
    // ended by itself.
    void finish(std::optional<RunStatus> stoppedAs);

    ModtranSetup setup_;
    std::filesystem::path deck_;
    std::filesystem::path runsFolder_;
    std::chrono::seconds timeout_;
    ModtranProcess process_;
    std::chrono::steady_clock::time_point started_;
    bool ended_ = false;
    RunOutcome outcome_;
};

// The verdict of the run in `folder` as if Modtran had just ended there
// with `end`: what ModtranRun gives when a run ends by itself.
RunOutcome judgeRunOutcome(const std::filesystem::path& folder, const ProcessEnd& end);

}  // namespace tarvelin
