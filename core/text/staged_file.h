// A text file written under a temporary name beside the file it replaces and
// put in place only when it is complete, in one step: a failed or cancelled
// writer leaves no partial file, and an earlier file of the same name stays
// as it was.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace tarvelin {

class StagedTextFile {
  public:
    // What open() returns for a target that exists and is not a plain file
    // (a device such as /dev/null, a pipe, a folder): such a file is never
    // opened for writing, nor replaced.
    static constexpr int notAPlainFile = -1;

    StagedTextFile() = default;
    StagedTextFile(const StagedTextFile&) = delete;
    StagedTextFile& operator=(const StagedTextFile&) = delete;
    // Discards what was not committed.
    ~StagedTextFile();

    // How the file is written: in text mode ('\n' the platform's line end),
    // or byte for byte.
    enum class Bytes { text, asGiven };

    // Follows the target's links (a link to a link too) to the file they
    // name, and creates the temporary file in that file's folder,
    // so that the link stays a link and the file it names is replaced. A plain
    // file that may not be written is refused as opening it would be.
    // Returns 0, notAPlainFile, or the error number of what failed.
    int open(const std::filesystem::path& target, Bytes bytes = Bytes::text);
    std::FILE* file() const { return file_; }
    // The file commit() replaces: the target with its links followed.
    const std::filesystem::path& replaced() const { return target_; }

    // Flushes the file, writes it through to the disk and closes it, then
    // moves it onto the target, replacing an earlier file. Returns 0, or the
    // error number of the first step that failed; then the temporary file is
    // removed and the target is as it was.
    int commit();
    // Closes and removes the temporary file.
    void discard();

  private:
    std::FILE* file_ = nullptr;
    std::filesystem::path target_;
    std::filesystem::path temporary_;
};

// Whether two paths name the same existing file, however each is reached
// (links, hard links, "..", another letter case where the system ignores it).
bool isSameFile(const std::filesystem::path& first, const std::filesystem::path& second);

}  // namespace tarvelin
