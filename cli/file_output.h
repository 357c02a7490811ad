// Output of the command-line programs: a stream buffer over a C stream that
// keeps the reason of the first write that failed (a full disk, a pipe whose
// reader has gone), which an ostream's state does not tell; SIGPIPE ignored,
// so that such a write fails with EPIPE and is reported instead of ending the
// program without a word; and the main of a command that writes to standard
// output.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace tarvelin {

class FileOutput : public std::streambuf {
  public:
    explicit FileOutput(std::FILE* file) : file_(file) {}
    int errorNumber() const { return errorNumber_; }

  protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        errno = 0;
        return std::fputc(traits_type::to_char_type(c), file_) == EOF ? failed() : c;
    }
    std::streamsize xsputn(const char* text, std::streamsize size) override {
        errno = 0;
        const std::size_t written = std::fwrite(text, 1, static_cast<std::size_t>(size), file_);
        if (written != static_cast<std::size_t>(size)) {
            failed();
        }
        return static_cast<std::streamsize>(written);
    }
    int sync() override {
        errno = 0;
        return std::fflush(file_) == 0 ? 0 : (failed(), -1);
    }

  private:
    int_type failed() {
        if (errorNumber_ == 0) {
            errorNumber_ = errno != 0 ? errno : EIO;
        }
        return traits_type::eof();
    }

    std::FILE* file_;
    int errorNumber_ = 0;
};

// A write to a pipe whose reader has gone fails (EPIPE) instead of ending the
// program by SIGPIPE. Windows has no such signal.
inline void ignoreBrokenPipes() {
#ifndef _WIN32
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

// What a command runs: its arguments (the program name left out), standard
// input, output and errors; returns the exit status.
using CommandRun = int (*)(const std::vector<std::string>& arguments, std::FILE* input,
                           std::ostream& out, std::ostream& err);

// Runs `run` as the program `name`: output that did not arrive is no
// verdict, and ends with status 2 and the reason on standard error.
inline int runCommand(const char* name, CommandRun run, int argc, char** argv) {
#ifdef _WIN32
    // A file read from standard input gets the bytes a file would give.
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    ignoreBrokenPipes();
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    FileOutput standardOutput(stdout);
    std::ostream out(&standardOutput);
    const int status = run(arguments, stdin, out, std::cerr);
    out.flush();
    if (standardOutput.errorNumber() != 0) {
        std::cerr << name << ": Cannot write to standard output: "
                  << std::strerror(standardOutput.errorNumber()) << '\n';
        return 2;
    }
    return status;
}

}  // namespace tarvelin
