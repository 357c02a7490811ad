#include "core/deck/deck_folder.h"

#include <cerrno>
#include <cstdio>
#include <random>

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

}  // namespace

std::string deckFolderProblem(const std::filesystem::path& folder) {
    if (folder.empty()) {
        return fileProblem(folderProblem, "", ENOENT);
    }
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(folder, ignored);
    // UTF-8, not string(): on Windows that throws for a name outside the code page.
    const std::string shown = utf8Path((absolute.empty() ? folder : absolute).lexically_normal());

    std::random_device random;
    int error = EEXIST;
    for (int attempt = 0; attempt < 8 && error == EEXIST; ++attempt) {
        const std::filesystem::path probe = folder / (".tarvelin-" + std::to_string(random()));
        errno = 0;
        if (std::FILE* file = createNewFile(probe)) {
            std::fclose(file);
            std::filesystem::remove(probe, ignored);
            return {};
        }
        error = errno;
    }
    return fileProblem(folderProblem, shown, error);
}

}  // namespace tarvelin
