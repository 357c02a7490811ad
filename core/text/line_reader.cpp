#include "core/text/line_reader.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tarvelin {
namespace {

constexpr std::size_t chunkSize = 64 * 1024;

// Reads what the file has now, up to `size` bytes: from a pipe or a device
// this returns as soon as anything arrives, where fread would wait for all
// `size` bytes. Text mode applies as with fread. Returns -1 on failure.
long long readAvailable(std::FILE* file, char* into, std::size_t size) {
#ifdef _WIN32
    return _read(_fileno(file), into, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
#else
    ssize_t read = 0;
    do {
        read = ::read(fileno(file), into, size);
    } while (read < 0 && errno == EINTR);
    return read;
#endif
}

}  // namespace

LineReader::LineReader(std::FILE* file, std::size_t longestLine)
    : file_(file), longestLine_(longestLine), buffer_(std::max(chunkSize, 2 * (longestLine + 1))) {}

LineReader::Result LineReader::next() {
    for (;;) {
        const char* unread = buffer_.data() + begin_;
        const std::size_t available = end_ - begin_;
        const auto* lineEnd = static_cast<const char*>(std::memchr(unread, '\n', available));
        const std::size_t length = lineEnd ? static_cast<std::size_t>(lineEnd - unread) : available;
        if (length > longestLine_) {
            ++lineNumber_;
            line_ = std::string_view(unread, longestLine_ + 1);
            begin_ = end_ = 0;  // nothing after this is read
            atEnd_ = true;
            return Result::tooLong;
        }
        if (lineEnd || (atEnd_ && available > 0)) {
            ++lineNumber_;
            line_ = std::string_view(unread, length);
            lineEnded_ = lineEnd != nullptr;
            begin_ += lineEnd ? length + 1 : length;  // the last line may lack its line end
            return Result::line;
        }
        if (atEnd_) {
            line_ = {};
            return errorNumber_ != 0 ? Result::failed : Result::end;
        }
        fill();
    }
}

// Moves the unread bytes to the front and reads more after them.
void LineReader::fill() {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    errno = 0;
    const long long read = readAvailable(file_, buffer_.data() + end_, buffer_.size() - end_);
    if (read <= 0) {
        atEnd_ = true;
        if (read < 0) {
            // A directory opens for reading here and fails at the first read.
            errorNumber_ = errno != 0 ? errno : EIO;
        }
        return;
    }
    end_ += static_cast<std::size_t>(read);
    bytesRead_ += static_cast<std::uint64_t>(read);
}

}  // namespace tarvelin
