#include "core/text/text_file.h"

#include <cerrno>
#include <cstring>

namespace tarvelin {

std::FILE* openTextFile(const std::filesystem::path& path, TextMode mode) {
#ifdef _WIN32
    return _wfopen(path.c_str(), mode == TextMode::write ? L"wt" : L"rt");
#else
    return std::fopen(path.c_str(), mode == TextMode::write ? "w" : "r");
#endif
}

std::string fileProblem(std::string_view what, const std::string& path, int errorNumber) {
    return std::string(what) + " \"" + path +
           "\": " + std::strerror(errorNumber != 0 ? errorNumber : EIO);
}

}  // namespace tarvelin
