// Opening text files and naming what went wrong with them.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace tarvelin {

enum class TextMode { read, write };

// Text mode: '\n' is the platform's line end; writing creates or empties.
std::FILE* openTextFile(const std::filesystem::path& path, TextMode mode);

// `<what> "<path>": <reason>`, the reason from the error number (EIO when 0).
std::string fileProblem(std::string_view what, const std::string& path, int errorNumber);

}  // namespace tarvelin
