#include "core/text/staged_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <random>
#include <system_error>

#include "core/text/text_file.h"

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

// Creates `path` for writing in text mode, failing with EEXIST when it exists,
// so that no other file is ever taken over.
std::FILE* createNew(const fs::path& path) {
#ifdef _WIN32
    const int descriptor =
        _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_TEXT | _O_NOINHERIT,
               _S_IREAD | _S_IWRITE);
    std::FILE* file = descriptor < 0 ? nullptr : _wfdopen(descriptor, L"wt");
#else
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

}  // namespace

StagedTextFile::~StagedTextFile() {
    discard();
}

int StagedTextFile::open(const std::string& target) {
    discard();
    const fs::path targetPath(target);
    std::error_code ignored;
    const fs::file_status status = fs::symlink_status(targetPath, ignored);
    errno = 0;
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        file_ = openTextFile(targetPath, TextMode::write);
        return file_ ? 0 : errorOr(EIO);
    }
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
        file_ = createNew(temporary);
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
    errno = 0;
    int error = std::fclose(file_) == 0 ? 0 : errorOr(EIO);
    file_ = nullptr;
    if (!temporary_.empty()) {
        if (error == 0) {
            error = replaceFile(temporary_, target_);
        }
        if (error != 0) {
            std::error_code ignored;
            fs::remove(temporary_, ignored);
        }
        temporary_.clear();
    }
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

}  // namespace tarvelin
