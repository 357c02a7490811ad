/*
 * makeRunFolder makes the runs folder, takes the first free numbered folder named after the deck,
 * copies the deck in as tape5 and links DATA inside it to the data folder; a failure after the
 * numbered folder exists removes it again. linkFolder makes a directory symlink on POSIX and a
 * junction on Windows, both to an absolute, lexically normalised target. Failures come back as
 * errno numbers inside a FileProblem or as the return value.
 */
#include "core/run/run_folder.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <winioctl.h>

#include <vector>
#endif

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

// The error number behind a std::error_code of the file system library.
int errorNumberOf(const std::error_code& error) {
    // A generic error code's value already is the errno number.
    if (error.category() == std::generic_category()) {
        return error.value();
    }
    // Other codes, such as Windows system errors, are mapped through their default condition;
    // those with no errno equivalent become EIO.
    const std::error_condition condition = error.default_error_condition();
    return condition.category() == std::generic_category() && condition.value() != 0
               ? condition.value()
               : EIO;
}

#ifdef _WIN32
// A mount point's reparse data: the target as the system names it
// ("\??\C:\..."), then as shown, each ending with a null.
int makeJunction(const fs::path& target, const fs::path& link) {
    const std::wstring substitute = L"\\??\\" + target.wstring();
    const std::wstring shown = target.wstring();
    // Lengths are in bytes without the ending null, held in WORDs as the reparse data requires.
    const auto substituteBytes = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
    const auto shownBytes = static_cast<WORD>(shown.size() * sizeof(wchar_t));
    // Tag, data length, reserved; then the mount point's four offsets and
    // lengths and the two names with their nulls.
    const std::size_t dataLength =
        4 * sizeof(WORD) + substituteBytes + shownBytes + 2 * sizeof(wchar_t);
    // The header, a DWORD tag and two WORDs for data length and reserved, then the data itself.
    std::vector<unsigned char> buffer(sizeof(DWORD) + 2 * sizeof(WORD) + dataLength, 0);
    unsigned char* at = buffer.data();
    const auto put = [&at](const void* value, std::size_t size) {
        std::memcpy(at, value, size);
        at += size;
    };
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    const WORD length = static_cast<WORD>(dataLength);
    const WORD zero = 0;
    // The shown name starts after the substitute name and its null.
    const WORD shownOffset = static_cast<WORD>(substituteBytes + sizeof(wchar_t));
    put(&tag, sizeof tag);
    put(&length, sizeof length);
    put(&zero, sizeof zero);
    put(&zero, sizeof zero);  // the substitute name's offset
    put(&substituteBytes, sizeof substituteBytes);
    put(&shownOffset, sizeof shownOffset);
    put(&shownBytes, sizeof shownBytes);
    put(substitute.c_str(), substituteBytes + sizeof(wchar_t));
    put(shown.c_str(), shownBytes + sizeof(wchar_t));

    // A junction is set on an empty folder, so the folder is made first.
    if (!CreateDirectoryW(link.c_str(), nullptr)) {
        return GetLastError() == ERROR_ALREADY_EXISTS ? EEXIST : EACCES;
    }
    // FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder, and FILE_FLAG_OPEN_REPARSE_POINT
    // opens the folder itself.
    HANDLE handle = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    DWORD returned = 0;
    const bool made =
        handle != INVALID_HANDLE_VALUE &&
        DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, buffer.data(),
                        static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
    }
    if (!made) {
        // Removed so that no plain empty DATA folder stays where the link should be.
        RemoveDirectoryW(link.c_str());
        return EACCES;
    }
    return 0;
}
#endif

}  // namespace

// A deck at /work/haze.tp5 gives /work/runs.
fs::path defaultRunsFolder(const fs::path& deck) {
    return deck.parent_path() / "runs";
}

int linkFolder(const fs::path& target, const fs::path& link) {
    std::error_code error;
    const fs::path absolute = fs::absolute(target, error);
    if (error) {
        return errorNumberOf(error);
    }
#ifdef _WIN32
    // Junction targets must be absolute; the normalised path also drops any "." or ".." parts.
    return makeJunction(absolute.lexically_normal(), link);
#else
    fs::create_directory_symlink(absolute.lexically_normal(), link, error);
    return error ? errorNumberOf(error) : 0;
#endif
}

std::variant<fs::path, FileProblem> makeRunFolder(const fs::path& deck, const fs::path& data,
                                                  const fs::path& runsFolder) {
    std::error_code error;
    fs::create_directories(runsFolder, error);
    if (error) {
        return FileProblem{"Cannot make the folder of the runs", runsFolder, errorNumberOf(error)};
    }
    // Only a deck file name with no stem falls back to the whole file name.
    const fs::path stem = deck.filename().stem().empty() ? deck.filename() : deck.filename().stem();
    fs::path folder;
    // Tries haze-1, haze-2 and so on; create_directory returns false without an error when the
    // folder exists, so the next number is tried.
    for (unsigned number = 1;; ++number) {
        folder = runsFolder / fs::path(stem).concat("-" + std::to_string(number));
        if (fs::create_directory(folder, error)) {
            break;
        }
        if (error) {
            return FileProblem{"Cannot make the run folder", folder, errorNumberOf(error)};
        }
        // After a million taken names the search stops, reporting the last name as already
        // existing.
        if (number == 1'000'000) {
            return FileProblem{"Cannot make the run folder", folder, EEXIST};
        }
    }
    const auto undo = [&](FileProblem problem) {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        return problem;
    };
    // The folder is new and empty, so copy_file finds no tape5 there to refuse.
    fs::copy_file(deck, folder / "tape5", error);
    if (error) {
        return undo(FileProblem{"Cannot copy the deck", deck, errorNumberOf(error)});
    }
    // A nonzero result is the errno number of the link that failed.
    if (const int linked = linkFolder(data, folder / "DATA")) {
        return undo(FileProblem{"Cannot link the DATA folder in", folder, linked});
    }
    return folder;
}

}  // namespace tarvelin
