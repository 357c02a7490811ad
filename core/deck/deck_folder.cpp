#include "core/deck/deck_folder.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>

#include "core/text/text_file.h"

namespace tarvelin {

namespace {

constexpr const char* folderProblem = "Cannot write the deck in the folder";

// Creates `path` only when nothing is there yet, never emptying a file.
std::FILE* createNewFile(const std::filesystem::path& path) {
#ifdef _WIN32
    return _wfopen(path.c_str(), L"wx");
#else
    return std::fopen(path.c_str(), "wx");
#endif
}

// 0 when a file of its own could be created (and was removed) in `folder`,
// otherwise the system's reason.
int creationError(const std::filesystem::path& folder) {
    std::random_device random;
    int error = EEXIST;
    for (int attempt = 0; attempt < 8 && error == EEXIST; ++attempt) {
        const std::filesystem::path probe = folder / (".tarvelin-" + std::to_string(random()));
        errno = 0;
        if (std::FILE* file = createNewFile(probe)) {
            std::fclose(file);
            std::error_code ignored;
            std::filesystem::remove(probe, ignored);
            return 0;
        }
        error = errno != 0 ? errno : EIO;
    }
    return error;
}

int errorNumberOf(const std::error_code& error) {
    const std::error_condition condition = error.default_error_condition();
    return condition.category() == std::generic_category() ? condition.value() : EIO;
}

}  // namespace

DeckFolder resolveDeckFolder(const std::filesystem::path& folder) {
    if (folder.empty()) {
        return {{}, FileProblem{folderProblem, folder, ENOENT}};
    }
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(folder, error);
    if (error) {
        std::error_code ignored;
        const std::filesystem::path absolute = std::filesystem::absolute(folder, ignored);
        const std::filesystem::path shown = (absolute.empty() ? folder : absolute).lexically_normal();
        // Trying to create a file says best why the name leads nowhere
        // (missing, or a file where a folder should be).
        const int reason = creationError(folder);
        return {{}, FileProblem{folderProblem, shown, reason != 0 ? reason : errorNumberOf(error)}};
    }
    if (const int reason = creationError(resolved); reason != 0) {
        return {{}, FileProblem{folderProblem, resolved, reason}};
    }
    return {resolved, {}};
}

}  // namespace tarvelin
