// The deck file "tape5": written line by line in text mode.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace tarvelin {

inline constexpr const char* deckFileName = "tape5";

class DeckFile {
  public:
    explicit DeckFile(std::filesystem::path path);
    ~DeckFile();
    DeckFile(const DeckFile&) = delete;
    DeckFile& operator=(const DeckFile&) = delete;

    // Creates or empties the file. On failure error() names the path and why.
    bool open();
    // Appends text ('\n' becomes the platform's line end) and flushes it, so a
    // run cut short keeps its lines. False once anything failed.
    bool write(std::string_view text);
    // False when the last bytes could not be written.
    bool close();

    bool isOpen() const { return file_ != nullptr; }
    const std::string& error() const { return error_; }
    const std::filesystem::path& path() const { return path_; }

  private:
    void fail(const char* what, int errorNumber);

    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
    std::string error_;
};

}  // namespace tarvelin
