#include "core/text/staged_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <random>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

int errorOr(int fallback) {
    return errno != 0 ? errno : fallback;
}

bool mayWrite(const fs::path& path) {
#ifdef _WIN32
    return _waccess(path.c_str(), 2) == 0;
#else
    return access(path.c_str(), W_OK) == 0;
#endif
}

// Creates `path` for writing, failing with EEXIST when it exists, so that no
// other file is ever taken over.
std::FILE* createNew(const fs::path& path, StagedTextFile::Bytes bytes) {
#ifdef _WIN32
    const bool text = bytes == StagedTextFile::Bytes::text;
    const int descriptor = _wopen(
        path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | (text ? _O_TEXT : _O_BINARY) | _O_NOINHERIT,
        _S_IREAD | _S_IWRITE);
    std::FILE* file = descriptor < 0 ? nullptr : _wfdopen(descriptor, text ? L"wt" : L"wb");
#else
    (void)bytes;  // no line end to translate
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    std::FILE* file = descriptor < 0 ? nullptr : fdopen(descriptor, "w");
#endif
    if (descriptor >= 0 && !file) {
        const int error = errorOr(EIO);
#ifdef _WIN32
        _close(descriptor);
#else
        ::close(descriptor);
#endif
        std::error_code ignored;
        fs::remove(path, ignored);
        errno = error;
    }
    return file;
}

// Moves `from` onto `to`, replacing it; returns 0 or an error number.
int replaceFile(const fs::path& from, const fs::path& to) {
#ifdef _WIN32
    // rename() refuses an existing target on Windows.
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return 0;
    }
    switch (GetLastError()) {
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        default:
            return EIO;
    }
#else
    errno = 0;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errorOr(EIO);
#endif
}

// A temporary name that another writer is unlikely to pick at the same time
// (creating it exclusively settles the rest).
std::uint32_t randomNumber() {
    static std::atomic<std::uint32_t> count{0};
    try {
        static std::random_device device;
        return device() ^ ++count;
    } catch (const std::exception&) {
        // No entropy source here.
        const auto now =
            static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        return now * 2654435761U + ++count;
    }
}

// Follows `path` while it is a link; relative links are read from the
// link's folder. Returns 0 or an error number (ELOOP for a loop of links).
int followLinks(fs::path& path) {
    constexpr int mostLinks = 40;  // as the system allows in one path
    for (int followed = 0; followed < mostLinks; ++followed) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error))) {
            return 0;
        }
        const fs::path next = fs::read_symlink(path, error);
        if (error) {
            return error.value();
        }
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return ELOOP;
}

// Flushes the stream and writes the file through to the disk, so that the
// file a rename puts in place holds its lines even after a crash.
int flushToDisk(std::FILE* file) {
    errno = 0;
    if (std::fflush(file) != 0 || std::ferror(file)) {
        return errorOr(EIO);
    }
#ifdef _WIN32
    const bool synced = _commit(_fileno(file)) == 0;
#else
    const bool synced = fsync(fileno(file)) == 0;
#endif
    return synced ? 0 : errorOr(EIO);
}

}  // namespace

StagedTextFile::~StagedTextFile() {
    discard();
}

int StagedTextFile::open(const std::filesystem::path& target, Bytes bytes) {
    discard();
    fs::path targetPath(target);
    if (const int error = followLinks(targetPath)) {
        return error;
    }
    std::error_code ignored;
    const fs::file_status status = fs::status(targetPath, ignored);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        return notAPlainFile;
    }
    errno = 0;
    if (fs::exists(status) && !mayWrite(targetPath)) {
        return errorOr(EACCES);
    }
    // A short name of its own: the target's name may be near the longest allowed.
    constexpr int attempts = 100;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, ".tarvelin-%08x.tmp",
                      static_cast<unsigned>(randomNumber()));
        const fs::path temporary = targetPath.parent_path() / name;
        errno = 0;
        file_ = createNew(temporary, bytes);
        if (file_) {
            target_ = targetPath;
            temporary_ = temporary;
            return 0;
        }
        if (errno != EEXIST) {
            return errorOr(EIO);
        }
    }
    return EEXIST;
}

int StagedTextFile::commit() {
    if (!file_) {
        return EBADF;
    }
    int error = flushToDisk(file_);
    errno = 0;
    if (std::fclose(file_) != 0 && error == 0) {
        error = errorOr(EIO);
    }
    file_ = nullptr;
    if (error == 0) {
        error = replaceFile(temporary_, target_);
    }
    if (error != 0) {
        std::error_code ignored;
        fs::remove(temporary_, ignored);
    }
    temporary_.clear();
    return error;
}

void StagedTextFile::discard() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temporary_.empty()) {
        std::error_code ignored;
        fs::remove(temporary_, ignored);
        temporary_.clear();
    }
}

PlacedFile::~PlacedFile() {
    discard();
}

namespace {

// A temporary name for a placed file: a random start, then counted (a
// random number for each of many files costs a system call each).
std::string placedFileName() {
    static const std::uint32_t start = randomNumber();
    static std::atomic<std::uint32_t> count{0};
    char name[40];
    std::snprintf(name, sizeof name, ".tarvelin-%08x-%08x.tmp", static_cast<unsigned>(start),
                  static_cast<unsigned>(count++));
    return name;
}

// Writes all of `bytes` at the descriptor's place: 0 or an error number.
int writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        errno = 0;
#ifdef _WIN32
        const int written =
            _write(descriptor, bytes.data(),
                   static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1 << 30)));
#else
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
#endif
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errorOr(EIO);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

int closeDescriptor(int descriptor) {
    errno = 0;
#ifdef _WIN32
    return _close(descriptor) == 0 ? 0 : errorOr(EIO);
#else
    return ::close(descriptor) == 0 ? 0 : errorOr(EIO);
#endif
}

}  // namespace

int PlacedFile::open(const std::filesystem::path& target) {
    discard();
    target_ = target;
#ifdef O_TMPFILE
    // A file with no name until it is linked in place: one entry made in the
    // folder, none removed. It is linked through /proc, so only where /proc
    // is there.
    if (::access("/proc/self/fd", X_OK) == 0) {
        const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
        descriptor_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (descriptor_ >= 0) {
            return 0;
        }
    }
#endif
    return openNamed();
}

int PlacedFile::openNamed() {
    constexpr int attempts = 100;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const fs::path temporary = target_.parent_path() / placedFileName();
        errno = 0;
#ifdef _WIN32
        descriptor_ =
            _wopen(temporary.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                   _S_IREAD | _S_IWRITE);
#else
        descriptor_ = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
#endif
        if (descriptor_ >= 0) {
            temporary_ = temporary;
            return 0;
        }
        if (errno != EEXIST) {
            return errorOr(EIO);
        }
    }
    return EEXIST;
}

int PlacedFile::write(std::string_view bytes) {
    return writeAll(descriptor_, bytes);
}

int PlacedFile::place(bool replace) {
    if (descriptor_ < 0) {
        return EBADF;
    }
    int error = 0;
#ifndef _WIN32
    if (temporary_.empty()) {
        // The file with no name: linked under its name, which fails when the
        // name is taken; to replace, linked under a temporary name first.
        char self[40];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", descriptor_);
        fs::path linked = target_;
        for (int attempt = 0;; ++attempt) {
            errno = 0;
            if (::linkat(AT_FDCWD, self, AT_FDCWD, linked.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                break;
            }
            error = errorOr(EIO);
            if (error != EEXIST || !replace || attempt == 100) {
                break;
            }
            linked = target_.parent_path() / placedFileName();
            error = 0;
        }
        ::close(descriptor_);
        descriptor_ = -1;
        if (error == 0 && linked != target_) {
            error = replaceFile(linked, target_);
            if (error != 0) {
                std::error_code ignored;
                fs::remove(linked, ignored);
            }
        }
        return error;
    }
#endif
    error = closeDescriptor(descriptor_);
    descriptor_ = -1;
    if (error == 0 && replace) {
        error = replaceFile(temporary_, target_);
    } else if (error == 0) {
#ifdef _WIN32
        if (!MoveFileExW(temporary_.c_str(), target_.c_str(), 0)) {
            const DWORD code = GetLastError();
            error = code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS ? EEXIST : EIO;
        }
#else
        // A link fails when the name is taken, where a rename would replace.
        errno = 0;
        error = ::link(temporary_.c_str(), target_.c_str()) == 0 ? 0 : errorOr(EIO);
#endif
    }
    discard();
    return error;
}

void PlacedFile::discard() {
    if (descriptor_ >= 0) {
        closeDescriptor(descriptor_);
        descriptor_ = -1;
    }
    if (!temporary_.empty()) {
        std::error_code ignored;
        fs::remove(temporary_, ignored);
        temporary_.clear();
    }
}

AppendedFile::~AppendedFile() {
    if (descriptor_ >= 0) {
        closeDescriptor(descriptor_);
    }
}

int AppendedFile::open(const std::filesystem::path& path) {
    errno = 0;
#ifdef _WIN32
    descriptor_ = _wopen(path.c_str(), _O_WRONLY | _O_APPEND | _O_BINARY | _O_NOINHERIT);
    size_ = descriptor_ < 0 ? 0 : _lseeki64(descriptor_, 0, SEEK_END);
#else
    descriptor_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    size_ = descriptor_ < 0 ? 0 : ::lseek(descriptor_, 0, SEEK_END);
#endif
    return descriptor_ >= 0 && size_ >= 0 ? 0 : errorOr(EIO);
}

int AppendedFile::append(std::string_view bytes) {
    const int error = descriptor_ < 0 ? EBADF : writeAll(descriptor_, bytes);
    if (error == 0) {
        size_ += static_cast<std::int64_t>(bytes.size());
    } else if (descriptor_ >= 0) {
        // Whatever part of the piece reached the file is taken back.
#ifdef _WIN32
        _chsize_s(descriptor_, size_);
#else
        [[maybe_unused]] const int ignored = ::ftruncate(descriptor_, size_);
#endif
    }
    return error;
}

bool isSameFile(const fs::path& first, const fs::path& second) {
#ifdef _WIN32
    // The C runtime's stat leaves the file number out on Windows.
    struct Identity {
        bool known = false;
        BY_HANDLE_FILE_INFORMATION info{};
    };
    auto identify = [](const fs::path& path) {
        Identity identity;
        const HANDLE handle =
            CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            identity.known = GetFileInformationByHandle(handle, &identity.info) != 0;
            CloseHandle(handle);
        }
        return identity;
    };
    const Identity a = identify(first);
    const Identity b = identify(second);
    return a.known && b.known && a.info.dwVolumeSerialNumber == b.info.dwVolumeSerialNumber &&
           a.info.nFileIndexHigh == b.info.nFileIndexHigh &&
           a.info.nFileIndexLow == b.info.nFileIndexLow;
#else
    struct stat a {};
    struct stat b {};
    return ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
#endif
}

}  // namespace tarvelin
