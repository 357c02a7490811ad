// The deck file "tape5": written line by line in text mode.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/text/text_file.h"

namespace tarvelin {

inline constexpr const char* deckFileName = "tape5";

class DeckFile {
  public:
    explicit DeckFile(std::filesystem::path path);
    ~DeckFile();
    DeckFile(const DeckFile&) = delete;
    DeckFile& operator=(const DeckFile&) = delete;

    // Creates or empties the file. A file that stands there and is no regular
    // file (a named pipe, a device, a socket) is refused without waiting on
    // it and left as it is. On failure problem() names the path and why.
    bool open();
    // Appends text ('\n' becomes the platform's line end) and flushes it, so a
    // run cut short keeps its lines. False once anything failed.
    bool write(std::string_view text);
    // False when the last bytes could not be written.
    bool close();

    // The first thing that went wrong, if anything did.
    const std::optional<FileProblem>& problem() const { return problem_; }
    // That problem as UTF-8 text; empty when nothing went wrong.
    std::string error() const { return problem_ ? problem_->text() : std::string(); }
    const std::filesystem::path& path() const { return path_; }

  private:
    void fail(const char* what, int errorNumber, std::string detail = {});

    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
    std::optional<FileProblem> problem_;
};

}  // namespace tarvelin
