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

// A file opened for reading in binary (line ends read as they are), only
// when it is a regular file: a named pipe is refused without waiting for a
// writer, and so are folders and devices.
struct RegularFile {
    std::FILE* file = nullptr;  // the caller closes it
    std::uintmax_t size = 0;    // when it was opened
    // Set when the file is there but is not a regular one.
    std::filesystem::file_type refusedType = std::filesystem::file_type::none;
    int openError = 0;  // when neither opened nor refused
};
RegularFile openRegularFile(const std::filesystem::path& path);

// Why a file that is not a regular one is not read: "it is a named pipe,
// not a regular file".
std::string notRegularReason(std::filesystem::file_type type);

// A path as UTF-8 text, never through the system's code page (which cannot
// hold every file name on Windows); what cannot be encoded becomes U+FFFD.
std::string utf8Path(const std::filesystem::path& path);

// What went wrong with a file: the attempt, the file and the reason, either
// the system's (an error number) or the program's own words. Carried as it is
// from the core to the edges, which put it into words with the file's name
// whole (the GUI's fileProblemText, text() for the command line).
struct FileProblem {
    std::string what;  // e.g. "Cannot open the deck file", "Line 3 of the profile file"
    std::filesystem::path path;
    int errorNumber = 0;
    // The program's own words in place of the system's reason: the rest of
    // the sentence after the quoted name (": it is a named pipe, ...",
    // " has 37 levels; ..."), in UTF-8; empty for the system's reason.
    std::string detail = {};

    // The system's reason from the error number (EIO when 0), in the user's
    // language, as UTF-8.
    std::string reason() const;
    // `<what> "<path>": <reason>` or `<what> "<path>"<detail>`, all UTF-8.
    std::string text() const;
};

}  // namespace tarvelin
