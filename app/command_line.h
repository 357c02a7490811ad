// The program's command line: tarvelin [--help | --version] [--open DECK] [FOLDER],
// tarvelin --results FILE..., or tarvelin --open-in-deck-folder DECK (how a
// file manager opens a deck).
#pragma once

#include <QString>
#include <filesystem>
#include <optional>
#include <vector>

namespace tarvelin {

// The arguments as the system hands them over, the program's name first:
// bytes on Linux, where a file name need not be valid text in any encoding,
// and the wide command line on Windows.
using NativeArguments = std::vector<std::filesystem::path::string_type>;

struct CommandLine {
    // Set when the program ends at once, without a window, after printing
    // `output` (standard output) and `errors` (standard error).
    std::optional<int> exitStatus;
    QString output;
    QString errors;
    // Where the deck is written: the canonical folder that was checked (or,
    // with --open-in-deck-folder, the deck's own folder), or empty for the
    // current folder of each run.
    std::filesystem::path deckFolder;
    // --open DECK: the deck opened into the forms as the window opens
    // (absolute; empty when none).
    std::filesystem::path deckToOpen;
    // --results FILE...: the Results window alone, on these files (absolute).
    std::vector<std::filesystem::path> resultsToOpen;
};

// Needs a QCoreApplication (for the program's name and version) but no display.
CommandLine readCommandLine(const NativeArguments& arguments);

// Empty when a window can be opened; otherwise why not. Qt ends a program
// whose platform cannot start with an abort, so this is asked before the
// application object is made: on Linux, with no platform named in
// QT_QPA_PLATFORM, a display must be named in DISPLAY or WAYLAND_DISPLAY.
QString missingDisplay();

// While it lives, a fatal message from Qt (its platform plugin failing to
// start, e.g. a display that cannot be reached) ends the program with the
// message on standard error and status 2 instead of an abort.
class PlatformStartGuard {
  public:
    PlatformStartGuard();
    ~PlatformStartGuard();
    PlatformStartGuard(const PlatformStartGuard&) = delete;
    PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;
};

}  // namespace tarvelin
