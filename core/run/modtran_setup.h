// Where Modtran is: its program and the DATA folder it reads its band models
// and other data from, and whether both are usable. Kept by the program's
// settings; given to the command lines by options or the environment.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tarvelin {

struct ModtranSetup {
    std::filesystem::path executable;
    std::filesystem::path data;  // the folder each run's DATA links to
};

// The environment's settings for the command lines: TARVELIN_MODTRAN and
// TARVELIN_MODTRAN_DATA (empty where unset).
inline constexpr const char* modtranVariable = "TARVELIN_MODTRAN";
inline constexpr const char* modtranDataVariable = "TARVELIN_MODTRAN_DATA";
ModtranSetup modtranSetupFromEnvironment();

// What makes the setup unusable, in one sentence naming the file or folder
// and what is wrong ("The Modtran program \"/opt/mod4/Mod4.exe\" does not
// exist."), or nothing when both are there: the program a regular file the
// user may run, the data a folder. An empty path is named as not set.
std::optional<std::string> modtranSetupProblem(const ModtranSetup& setup);

}  // namespace tarvelin
