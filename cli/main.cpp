// tarvelin-check: the command-line deck checker (no Qt, for machines where
// Modtran runs without a display).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include "cli/check_command.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// Writes to a C stream and keeps the reason of the first write that failed
// (a full disk, a closed pipe), which an ostream's state does not tell.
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

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // A deck read from standard input gets the bytes a file would give.
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    StandardOutput standardOutput(stdout);
    std::ostream out(&standardOutput);
    const int status = tarvelin::runCheckCommand(arguments, stdin, out, std::cerr);
    out.flush();
    if (standardOutput.errorNumber() != 0) {
        // Output that did not arrive is no verdict.
        std::cerr << "tarvelin-check: Cannot write to standard output: "
                  << std::strerror(standardOutput.errorNumber()) << '\n';
        return 2;
    }
    return status;
}
