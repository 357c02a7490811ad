// Standard output for the command-line programs: a stream buffer that writes
// to a C stream and keeps the reason of the first write that failed (a full
// disk, a pipe whose reader has gone), which an ostream's state does not
// tell; and SIGPIPE ignored, so that such a write fails with EPIPE and is
// reported instead of ending the program without a word.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <streambuf>

namespace tarvelin {

class StandardOutput : public std::streambuf {
  public:
    explicit StandardOutput(std::FILE* file) : file_(file) {}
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

}  // namespace tarvelin
