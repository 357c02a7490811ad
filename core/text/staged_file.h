// A text file written under a temporary name in its target's folder and put
// in place only when it is complete: a failed or cancelled writer leaves no
// partial file, and an earlier file of the same name stays as it was.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace tarvelin {

class StagedTextFile {
  public:
    StagedTextFile() = default;
    StagedTextFile(const StagedTextFile&) = delete;
    StagedTextFile& operator=(const StagedTextFile&) = delete;
    // Discards what was not committed.
    ~StagedTextFile();

    // Creates the temporary file in text mode. A target that exists and is not
    // a plain file (a device such as /dev/null, a link) is written in place;
    // a plain file that may not be written is refused as opening it would be.
    // Returns 0, or the error number of what failed.
    int open(const std::string& target);
    std::FILE* file() const { return file_; }

    // Closes the file and moves it onto the target, replacing an earlier
    // file. Returns 0, or the error number of what failed (then nothing is left).
    int commit();
    // Closes and removes the temporary file.
    void discard();

  private:
    std::FILE* file_ = nullptr;
    std::filesystem::path target_;
    std::filesystem::path temporary_;  // empty when writing the target in place
};

}  // namespace tarvelin
