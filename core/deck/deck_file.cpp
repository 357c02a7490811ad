#include "core/deck/deck_file.h"

#include <cerrno>

namespace tarvelin {

DeckFile::DeckFile(std::filesystem::path path) : path_(std::move(path)) {}

DeckFile::~DeckFile() {
    if (file_) {
        std::fclose(file_);
    }
}

void DeckFile::fail(const char* what, int errorNumber) {
    std::error_code ignored;
    const std::filesystem::path shown = std::filesystem::absolute(path_, ignored);
    problem_ = FileProblem{what, shown.empty() ? path_ : shown, errorNumber};
}

bool DeckFile::open() {
    problem_.reset();
    errno = 0;
    file_ = openTextFile(path_, TextMode::write);
    if (!file_) {
        fail("Cannot open the deck file", errno);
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
