// The program's command line: tarvelin [--help | --version] [FOLDER].
#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>

namespace tarvelin {

struct CommandLine {
    // Set when the program ends at once, without a window, after printing
    // `output` (standard output) and `errors` (standard error).
    std::optional<int> exitStatus;
    QString output;
    QString errors;
    // Where the deck is written: an absolute folder, or empty for the
    // current folder of each run.
    std::filesystem::path deckFolder;
};

// Needs a QCoreApplication (for the program's name and version) but no display.
CommandLine readCommandLine(const QStringList& arguments);

}  // namespace tarvelin
