// A program run as a child process, for what only a whole process shows: its
// exit status, how it answers a signal, its writes to a pipe whose reader
// has gone. Never waits forever: a child still running after the time given
// is killed and counted as such. POSIX only.
#pragma once

#ifndef _WIN32

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace tarvelin::test {

class ChildProgram {
  public:
    // Where the child's standard output goes.
    enum class Output { devNull, closedPipe };

    // Starts `program` with `arguments`, its standard error into `errFile`.
    ChildProgram(const std::string& program, const std::vector<std::string>& arguments,
                 const std::filesystem::path& errFile, Output output = Output::devNull) {
        std::vector<std::string> all{program};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : all) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        const std::string err = errFile.string();
        int pipeEnds[2] = {-1, -1};
        if (output == Output::closedPipe) {
            if (::pipe(pipeEnds) != 0) {
                return;
            }
            ::close(pipeEnds[0]);  // no reader from the start: a write fails with EPIPE
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only calls that are safe between fork and exec.
            const int out =
                output == Output::closedPipe ? pipeEnds[1] : ::open("/dev/null", O_WRONLY);
            const int errDescriptor = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || errDescriptor < 0 || ::dup2(out, 1) < 0 ||
                ::dup2(errDescriptor, 2) < 0) {
                ::_exit(126);
            }
            // As a shell starts a program: SIGPIPE as the system has it.
            ::signal(SIGPIPE, SIG_DFL);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        if (output == Output::closedPipe) {
            ::close(pipeEnds[1]);
        }
    }
    ~ChildProgram() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            int ignored = 0;
            ::waitpid(pid_, &ignored, 0);
        }
    }
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    bool started() const { return pid_ > 0; }
    void signal(int number) const { ::kill(pid_, number); }

    struct End {
        bool exited = false;  // with a status, not ended by a signal
        int status = -1;
        int signal = 0;         // the signal that ended it
        bool timedOut = false;  // killed after the time given
    };
    End wait(std::chrono::milliseconds limit) {
        End end;
        const auto giveUp = std::chrono::steady_clock::now() + limit;
        int raw = 0;
        while (::waitpid(pid_, &raw, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > giveUp) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &raw, 0);
                end.timedOut = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ended_ = true;
        end.exited = !end.timedOut && WIFEXITED(raw);
        end.status = end.exited ? WEXITSTATUS(raw) : -1;
        end.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
        return end;
    }

  private:
    pid_t pid_ = -1;
    bool ended_ = false;
};

}  // namespace tarvelin::test

#endif
