// A text file written under a temporary name beside the file it replaces and
// put in place only when it is complete, in one step: a failed or cancelled
// writer leaves no partial file, and an earlier file of the same name stays
// as it was.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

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

// A file of bytes written whole before it takes its name, for many small
// files in a row: on Linux written with no name at all (O_TMPFILE) and linked
// in place, else under a temporary name beside its target; with no
// flush to the disk (what matters is that no one ever sees a part of a file,
// and that a stopped writer leaves none), and by choice never over a file
// that exists (the name taken in one step, so two writers never share one).
// An unnamed file is linked through /proc; where /proc is not mounted (some
// containers) the file is written under a temporary name instead.
class PlacedFile {
  public:
    PlacedFile() = default;
    PlacedFile(const PlacedFile&) = delete;
    PlacedFile& operator=(const PlacedFile&) = delete;
    // Discards what was not placed.
    ~PlacedFile();

    // Starts the file that is to become `target`. Returns 0 or an error number.
    int open(const std::filesystem::path& target);
    // Returns 0 or an error number.
    int write(std::string_view bytes);
    // Closes the file and gives it its name: 0, EEXIST when a file (or
    // anything) of that name exists and `replace` is not set, or an error
    // number; then nothing is left of the file.
    int place(bool replace);
    void discard();

  private:
    int openNamed();

    int descriptor_ = -1;
    std::filesystem::path target_;
    std::filesystem::path temporary_;  // empty while the file has no name
};

// A file that grows by whole pieces, each written at its end at once (no
// buffer: a reader, or a writer stopped at any moment, finds every piece
// appended so far), for a list kept true while a long run goes. A piece that
// cannot be written whole (a full disk) is taken back.
class AppendedFile {
  public:
    AppendedFile() = default;
    AppendedFile(const AppendedFile&) = delete;
    AppendedFile& operator=(const AppendedFile&) = delete;
    ~AppendedFile();

    // Opens the existing file `path` to append to it. Returns 0 or an error
    // number.
    int open(const std::filesystem::path& path);
    // Returns 0, or an error number; then the file is as it was before.
    int append(std::string_view bytes);

  private:
    int descriptor_ = -1;
    std::int64_t size_ = 0;
};

// Whether two paths name the same existing file, however each is reached
// (links, hard links, "..", another letter case where the system ignores it).
bool isSameFile(const std::filesystem::path& first, const std::filesystem::path& second);

}  // namespace tarvelin
