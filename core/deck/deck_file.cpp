#include "core/deck/deck_file.h"

#include <cerrno>

#include "core/text/text_file.h"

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
    error_ = fileProblem(what, (shown.empty() ? path_ : shown).string(), errorNumber);
}

bool DeckFile::open() {
    error_.clear();
    errno = 0;
    file_ = openTextFile(path_, TextMode::write);
    if (!file_) {
        fail("Cannot open the deck file", errno);
        return false;
    }
    return true;
}

bool DeckFile::write(std::string_view text) {
    if (!file_ || !error_.empty()) {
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
        return error_.empty();
    }
    errno = 0;
    const int result = std::fclose(file_);
    file_ = nullptr;
    if (result != 0 && error_.empty()) {
        fail("Cannot write to the deck file", errno);
    }
    return error_.empty();
}

}  // namespace tarvelin
