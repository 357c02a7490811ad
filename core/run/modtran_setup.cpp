/*
 * Reads the program and DATA paths from the two environment variables and checks them in order,
 * program first, then the DATA folder, returning the first problem found as one sentence naming
 * the path.
 */
#include "core/run/modtran_setup.h"

#include <cstdlib>
#include <system_error>

#include "core/reading/shown_text.h"
#include "core/text/text_file.h"

#ifdef _WIN32
#include <cwchar>
#else
#include <unistd.h>
#endif

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

// An unset variable gives an empty path, which modtranSetupProblem reports as not set.
fs::path environmentPath(const char* name) {
#ifdef _WIN32
    // The wide environment holds every name a path may have.
    const std::wstring wide(name, name + std::char_traits<char>::length(name));
    const wchar_t* value = _wgetenv(wide.c_str());
#else
    const char* value = std::getenv(name);
#endif
    return value ? fs::path(value) : fs::path();
}

std::string quoted(const fs::path& path) {
    return quotedText(utf8Path(path));
}

}  // namespace

ModtranSetup modtranSetupFromEnvironment() {
    return {environmentPath(modtranVariable), environmentPath(modtranDataVariable)};
}

std::optional<std::string> modtranSetupProblem(const ModtranSetup& setup) {
    std::error_code error;
    if (setup.executable.empty()) {
        return "No Modtran program is set.";
    }
    // A status that cannot be read has no existing type, so such a path is reported as not
    // existing.
    const fs::file_status program = fs::status(setup.executable, error);
    if (!fs::exists(program)) {
        return "The Modtran program " + quoted(setup.executable) + " does not exist.";
    }
    if (fs::is_directory(program)) {
        return "The Modtran program " + quoted(setup.executable) + " is a folder, not a program.";
    }
    if (!fs::is_regular_file(program)) {
        return "The Modtran program " + quoted(setup.executable) +
               " is not a program: " + notRegularReason(program.type()) + ".";
    }
#ifndef _WIN32
    // access checks the execute right of the real user, the one who starts the program.
    if (::access(setup.executable.c_str(), X_OK) != 0) {
        return "The Modtran program " + quoted(setup.executable) +
               " may not be run: it is not executable (chmod +x gives it the right).";
    }
#endif
    if (setup.data.empty()) {
        return "No DATA folder is set: Modtran reads its band models from it.";
    }
    const fs::file_status data = fs::status(setup.data, error);
    if (!fs::exists(data)) {
        return "The DATA folder " + quoted(setup.data) + " does not exist.";
    }
    if (!fs::is_directory(data)) {
        return "The DATA folder " + quoted(setup.data) + " is not a folder.";
    }
    return std::nullopt;
}

}  // namespace tarvelin
