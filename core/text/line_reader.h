// Reading a text file line by line through a buffer of fixed size, so that
// memory does not grow with the file and a line too long to be right is
// refused as soon as it is seen. Each line is handed on as soon as it has
// arrived, also from a pipe that delivers slowly.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

namespace tarvelin {

class LineReader {
  public:
    enum class Result {
        line,     // line() holds the next line, without its line end
        tooLong,  // the next line is longer than `longestLine`; line() holds its start
        end,      // no more lines
        failed,   // reading failed; errorNumber() says why
    };

    // `file` stays open and owned by the caller. It is read through its
    // descriptor: nothing may have been read from it through the stream.
    LineReader(std::FILE* file, std::size_t longestLine);

    Result next();
    std::string_view line() const { return line_; }
    // The number of the line last returned, counting from 1.
    std::int64_t lineNumber() const { return lineNumber_; }
    // Whether the line last returned ended with a line end (a file's last
    // line may not).
    bool lineEnded() const { return lineEnded_; }
    std::uint64_t bytesRead() const { return bytesRead_; }
    int errorNumber() const { return errorNumber_; }

  private:
    void fill();

    std::FILE* file_;
    std::size_t longestLine_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;  // unread bytes are [begin_, end_)
    std::size_t end_ = 0;
    bool atEnd_ = false;
    std::string_view line_;
    std::int64_t lineNumber_ = 0;
    bool lineEnded_ = false;
    std::uint64_t bytesRead_ = 0;
    int errorNumber_ = 0;
};

}  // namespace tarvelin
