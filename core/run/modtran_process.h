// A program started in a folder with its standard output and errors into
// files there, watched without blocking, and stopped together with every
// process it started: on Linux it leads a process group of its own, on
// Windows it runs in a job object. Modtran ends with status 0 also when it
// fails, so the exit status only tells a crash; the files tell the rest.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace tarvelin {

struct ProcessEnd {
    bool exited = false;  // with a status (else ended by a signal, or killed)
    int status = 0;       // the exit status, or the signal's number
    // "ended with exit status 3", "was killed by signal 11 (Segmentation fault)"
    std::string text() const;
};

class ModtranProcess {
  public:
    ModtranProcess() = default;
    ModtranProcess(const ModtranProcess&) = delete;
    ModtranProcess& operator=(const ModtranProcess&) = delete;
    // Stops what still runs.
    ~ModtranProcess();

    // Starts `program` with no arguments in `folder`, standard input empty,
    // standard output into `outFile` and errors into `errFile` (made anew).
    // Returns 0 or the error number of what failed (the program not found,
    // not executable, the files not made).
    int start(const std::filesystem::path& program, const std::filesystem::path& folder,
              const std::filesystem::path& outFile, const std::filesystem::path& errFile);
    bool running() const { return running_; }

    // Whether it has ended, within `wait` (zero: a look only). Once it has,
    // what it started and left behind is stopped too, and end() tells how it
    // ended.
    bool finished(std::chrono::milliseconds wait = std::chrono::milliseconds(0));
    const std::optional<ProcessEnd>& end() const { return end_; }

    // Stops the program and everything it started: asked to end, then after
    // `grace` killed. Returns once it has ended.
    void stop(std::chrono::milliseconds grace = std::chrono::milliseconds(2000));

  private:
    void killAll();
    void reap();

    bool running_ = false;
    std::optional<ProcessEnd> end_;
#ifdef _WIN32
    void* process_ = nullptr;
    void* job_ = nullptr;
#else
    int pid_ = -1;
#endif
};

}  // namespace tarvelin
