#include "core/deck/deck_file.h"

#include <cerrno>
#include <system_error>

#include "core/reading/deck_reader.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarvelin {

namespace {

namespace fs = std::filesystem;

constexpr const char* cannotOpen = "Cannot open the deck file";

// Why `path` is no deck to write, when it stands and is no regular file: a
// pipe would keep the run waiting for a reader, and a device (a disk, as
// root) would take the deck over what it holds. A folder is left to the
// open, which names the system's reason.
std::optional<std::string> notRegularDeck(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error || !fs::exists(status) || fs::is_regular_file(status) || fs::is_directory(status)) {
        return std::nullopt;
    }
    return notRegularReason(status.type());
}

}  // namespace

DeckFile::DeckFile(std::filesystem::path path) : path_(std::move(path)) {}

DeckFile::~DeckFile() {
    if (file_) {
        std::fclose(file_);
    }
}

void DeckFile::fail(const char* what, int errorNumber, std::string detail) {
    std::error_code ignored;
    const std::filesystem::path shown = std::filesystem::absolute(path_, ignored);
    problem_ = FileProblem{what, shown.empty() ? path_ : shown, errorNumber, std::move(detail)};
}

bool DeckFile::open() {
    problem_.reset();
    if (const auto reason = notRegularDeck(path_)) {
        fail(cannotOpen, 0, ": " + *reason);
        return false;
    }
    errno = 0;
#ifdef _WIN32
    file_ = openTextFile(path_, TextMode::write);
#else
    // Opened without waiting for a reader (a pipe put there since the look
    // above would wait here), and emptied only once it is a regular file.
    const int descriptor = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    struct stat info {};
    if (descriptor >= 0 && ::fstat(descriptor, &info) == 0 && !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        fail(cannotOpen, 0, ": " + notRegularReason(fs::status(path_).type()));
        return false;
    }
    if (descriptor < 0 && errno == ENXIO) {  // a pipe with no reader
        fail(cannotOpen, 0, ": " + notRegularReason(fs::file_type::fifo));
        return false;
    }
    if (descriptor >= 0) {
        const int flags = ::fcntl(descriptor, F_GETFL);
        if (::ftruncate(descriptor, 0) == 0 && flags != -1 &&
            ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0) {
            file_ = ::fdopen(descriptor, "w");
        }
        if (!file_) {
            const int reason = errno;
            ::close(descriptor);
            errno = reason;
        }
    }
#endif
    if (!file_) {
        fail(cannotOpen, errno);
        return false;
    }
    return true;
}

bool DeckFile::write(std::string_view text) {
    if (!file_ || problem_) {
        return false;
    }
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0) {
        fail("Cannot write to the deck file", errno);
        return false;
    }
    return true;
}

bool DeckFile::close() {
    if (!file_) {
        return !problem_;
    }
    errno = 0;
    const int result = std::fclose(file_);
    file_ = nullptr;
    if (result != 0 && !problem_) {
        fail("Cannot write to the deck file", errno);
    }
    return !problem_;
}

}  // namespace tarvelin
