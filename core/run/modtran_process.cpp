/*
 * Starts one program as a child with standard input empty and its standard output and errors going
 * to new files, then follows it through start, finished, stop and the destructor. On POSIX the
 * child leads its own process group, so killAll reaches everything in it with one kill of the
 * negative pid. On Windows the child is put, still suspended, into a job object that kills its
 * members when the job closes. finished records end_ and calls reap only once the child has ended,
 * and reap stops whatever the child left behind before releasing the child's pid or handles.
 * running_ guards each step, so calls on a process that was never started or has already ended
 * return at once.
 */
#include "core/run/modtran_process.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace tarvelin {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// The sleep between looks in the POSIX finished loop: a wait of 25 ms gives about three looks.
constexpr milliseconds pollStep(10);

}  // namespace

// Exited runs give their status in decimal; otherwise the status is read as a Windows exception
// code or a POSIX signal number.
std::string ProcessEnd::text() const {
    if (exited) {
        return "ended with exit status " + std::to_string(status);
    }
#ifdef _WIN32
    char code[16];
    // Cast to unsigned so a negative int status prints its full bit pattern as eight hex digits.
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(status));
    return std::string("was ended by the exception ") + code;
#else
    // strsignal gives the signal's description; when it gives null, only the number is shown.
    const char* name = ::strsignal(status);
    return "was killed by signal " + std::to_string(status) +
           (name ? std::string(" (") + name + ")" : "");
#endif
}

// Zero grace: the group is asked to end and, unless it has already ended at the first look, is
// killed at once.
ModtranProcess::~ModtranProcess() {
    stop(milliseconds(0));
}

#ifdef _WIN32

namespace {

// Maps the few Windows errors that start can meet onto errno values, so start returns the same
// kind of number on both platforms; any other error becomes EIO.
int errorNumberOfWindows(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
            return EACCES;
        case ERROR_BAD_EXE_FORMAT:
            return ENOEXEC;
        default:
            return EIO;
    }
}

// A command line that CreateProcess's parsing gives back as the one
// argument `program`.
std::wstring quotedArgument(const std::wstring& program) {
    // Wrapping the path in double quotes keeps spaces in it from splitting it into several
    // arguments.
    std::wstring quoted = L"\"";
    for (const wchar_t c : program) {
        quoted += c;
    }
    return quoted + L"\"";
}

// The handle is made inheritable so the child can be given it; the share modes let others read,
// write or delete the file while the child has it open.
HANDLE inheritableFile(const fs::path& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       &inherited, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

int ModtranProcess::start(const fs::path& program, const fs::path& folder, const fs::path& outFile,
                          const fs::path& errFile) {
    std::error_code error;
    const fs::path absoluteProgram = fs::absolute(program, error);
    // The NUL device gives the child an empty standard input.
    HANDLE input = inheritableFile(L"NUL", GENERIC_READ, OPEN_EXISTING);
    HANDLE output = inheritableFile(outFile, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE errors = inheritableFile(errFile, GENERIC_WRITE, CREATE_ALWAYS);
    const auto closeFiles = [&] {
        for (HANDLE handle : {input, output, errors}) {
            if (handle != INVALID_HANDLE_VALUE) {
                CloseHandle(handle);
            }
        }
    };
    if (input == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE ||
        errors == INVALID_HANDLE_VALUE) {
        // Read before closeFiles, whose CloseHandle calls could replace the last error.
        const DWORD why = GetLastError();
        closeFiles();
        return errorNumberOfWindows(why);
    }
    // Only these three handles are handed to the program, none of this
    // process's other ones.
    HANDLE handed[] = {input, output, errors};
    SIZE_T size = 0;
    // This first call, with a null list, only reports the bytes a list of one attribute needs.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<unsigned char> attributes(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = input;
    startup.StartupInfo.hStdOutput = output;
    startup.StartupInfo.hStdError = errors;
    // The handle-list attribute limits inheritance to `handed`, even though CreateProcessW is told
    // to inherit handles.
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size) ||
        !UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handed,
                                   sizeof handed, nullptr, nullptr)) {
        closeFiles();
        return EIO;
    }
    startup.lpAttributeList = list;

    // The job ends everything in it when its last handle closes, so nothing
    // outlives this program either.
    job_ = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    // A job that cannot be made or given the kill-on-close limit is undone with everything made so
    // far, and the child is never created.
    if (!job_ ||
        !SetInformationJobObject(static_cast<HANDLE>(job_), JobObjectExtendedLimitInformation,
                                 &limits, sizeof limits)) {
        DeleteProcThreadAttributeList(list);
        closeFiles();
        if (job_) {
            CloseHandle(static_cast<HANDLE>(job_));
            job_ = nullptr;
        }
        return EIO;
    }
    std::wstring commandLine = quotedArgument(absoluteProgram.wstring());
    PROCESS_INFORMATION started{};
    // CREATE_SUSPENDED keeps the child from running before it is in the job;
    // EXTENDED_STARTUPINFO_PRESENT makes CreateProcessW read the attribute list.
    const BOOL made =
        CreateProcessW(absoluteProgram.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                       CREATE_SUSPENDED | CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr,
                       folder.c_str(), &startup.StartupInfo, &started);
    // Taken at once, before the cleanup calls below can change the last error.
    const DWORD why = GetLastError();
    DeleteProcThreadAttributeList(list);
    // The child holds its own copies of the three handles, so this process's copies are closed
    // whether or not it started.
    closeFiles();
    if (!made) {
        CloseHandle(static_cast<HANDLE>(job_));
        job_ = nullptr;
        return errorNumberOfWindows(why);
    }
    // In the job before it runs, so that whatever it starts is in it too.
    if (!AssignProcessToJobObject(static_cast<HANDLE>(job_), started.hProcess)) {
        // The child is still suspended and has run no code, so ending it here leaves nothing
        // behind.
        TerminateProcess(started.hProcess, 1);
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
        CloseHandle(static_cast<HANDLE>(job_));
        job_ = nullptr;
        return EIO;
    }
    // Only the process handle is kept; the thread handle is no longer needed once the thread runs.
    ResumeThread(started.hThread);
    CloseHandle(started.hThread);
    process_ = started.hProcess;
    running_ = true;
    end_.reset();
    return 0;
}

bool ModtranProcess::finished(milliseconds wait) {
    if (!running_) {
        return true;
    }
    // A zero wait only looks; a timeout or a failed wait both count as not finished.
    if (WaitForSingleObject(static_cast<HANDLE>(process_), static_cast<DWORD>(wait.count())) !=
        WAIT_OBJECT_0) {
        return false;
    }
    DWORD code = 0;
    GetExitCodeProcess(static_cast<HANDLE>(process_), &code);
    // Codes from 0xC0000000 are the exceptions that end a program.
    end_ = ProcessEnd{code < 0xC0000000u, static_cast<int>(code)};
    reap();
    return true;
}

void ModtranProcess::killAll() {
    if (job_) {
        // Ends every process in the job with exit code 1.
        TerminateJobObject(static_cast<HANDLE>(job_), 1);
    }
}

void ModtranProcess::reap() {
    killAll();  // what it started and left behind
    CloseHandle(static_cast<HANDLE>(process_));
    // Closing the last job handle would also kill any members left, by the kill-on-close limit.
    CloseHandle(static_cast<HANDLE>(job_));
    process_ = nullptr;
    job_ = nullptr;
    running_ = false;
}

void ModtranProcess::stop(milliseconds) {
    if (!running_) {
        return;
    }
    // Windows has no request to end that a console program must answer.
    killAll();
    // After TerminateJobObject the wait is short; end_ is recorded as not exited whatever the code
    // is.
    WaitForSingleObject(static_cast<HANDLE>(process_), INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(static_cast<HANDLE>(process_), &code);
    end_ = ProcessEnd{false, static_cast<int>(code)};
    reap();
}

#else

int ModtranProcess::start(const fs::path& program, const fs::path& folder, const fs::path& outFile,
                          const fs::path& errFile) {
    std::error_code error;
    // The child changes to `folder` before it starts the program.
    const std::string programPath = fs::absolute(program, error).string();
    const std::string folderPath = folder.string();
    const std::string outPath = fs::absolute(outFile, error).string();
    const std::string errPath = fs::absolute(errFile, error).string();
    // execv takes non-const char pointers, so the absolute program path is copied into a writable
    // buffer and serves as both the path and argv[0].
    std::vector<char> argument0(programPath.begin(), programPath.end());
    argument0.push_back('\0');
    char* const argv[] = {argument0.data(), nullptr};

    // The child writes why it could not start the program here; the end
    // closes unread when the program starts.
    int report[2];
    // O_CLOEXEC closes the write end when execv succeeds, so the parent's read sees end of file on
    // success and an error number on failure.
    if (::pipe2(report, O_CLOEXEC) != 0) {
        return errno;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        const int why = errno;
        ::close(report[0]);
        ::close(report[1]);
        return why;
    }
    if (pid == 0) {
        // Only calls that are safe between fork and exec in a program with
        // threads.
        const auto fail = [&](int why) {
            // _exit leaves at once without the parent's exit handlers or flushing copied stdio
            // buffers; 127 marks a child that could not run the program.
            [[maybe_unused]] const ssize_t written = ::write(report[1], &why, sizeof why);
            ::_exit(127);
        };
        ::setpgid(0, 0);
        // The child inherits the parent's blocked signals, and ignored signals stay ignored across
        // execv, so both are put back to their defaults.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (const int signal : {SIGINT, SIGTERM, SIGPIPE, SIGHUP, SIGQUIT}) {
            ::signal(signal, SIG_DFL);
        }
        // The output paths are absolute, so opening them after chdir still reaches the intended
        // files.
        if (::chdir(folderPath.c_str()) != 0) {
            fail(errno);
        }
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        // dup2 puts the three files on descriptors 0, 1 and 2, where the program expects its
        // standard streams.
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
            ::dup2(err, 2) < 0) {
            fail(errno);
        }
        ::execv(argv[0], argv);
        // Reached only when execv failed.
        fail(errno);
    }
    ::close(report[1]);
    // Also here, so that a stop right after the start reaches the group.
    ::setpgid(pid, pid);
    int why = 0;
    ssize_t got = 0;
    // Retried when a signal interrupts the read before the child writes or closes the pipe.
    do {
        got = ::read(report[0], &why, sizeof why);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    // A whole int means the child failed before execv: it is reaped at once so no zombie stays,
    // and a zero error number still reports failure as EIO.
    if (got == static_cast<ssize_t>(sizeof why)) {
        int ignored = 0;
        ::waitpid(pid, &ignored, 0);
        return why != 0 ? why : EIO;
    }
    // End of file: execv succeeded and the program now runs as pid.
    pid_ = pid;
    running_ = true;
    end_.reset();
    return 0;
}

bool ModtranProcess::finished(milliseconds wait) {
    if (!running_) {
        return true;
    }
    // The deadline is checked only after a look, so a zero wait still looks once.
    const auto giveUp = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // Seen ended but not yet reaped: its number stays its own, and its
        // group's, until what it left behind is stopped.
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == pid_) {
            // si_code tells a normal exit from a kill or a dump; si_status holds the exit status
            // or the signal's number.
            end_ = ProcessEnd{info.si_code == CLD_EXITED, info.si_status};
            reap();
            return true;
        }
        if (std::chrono::steady_clock::now() >= giveUp) {
            return false;
        }
        std::this_thread::sleep_for(pollStep);
    }
}

// The negative pid sends SIGKILL to every process in the child's group.
void ModtranProcess::killAll() {
    ::kill(-pid_, SIGKILL);
}

void ModtranProcess::reap() {
    killAll();  // what it started and left behind
    int ignored = 0;
    // Collects the child's zombie left by finished's WNOWAIT, retrying when a signal interrupts
    // the wait.
    while (::waitpid(pid_, &ignored, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    running_ = false;
}

// With the default 2000 ms the group gets SIGTERM and two seconds to end, then SIGKILL and up to a
// minute more.
void ModtranProcess::stop(milliseconds grace) {
    if (!running_) {
        return;
    }
    ::kill(-pid_, SIGTERM);
    if (!finished(grace)) {
        killAll();
        // A second finished after SIGKILL records end_ as killed by the signal and reaps the
        // group.
        finished(milliseconds(60'000));
    }
}

#endif

}  // namespace tarvelin
