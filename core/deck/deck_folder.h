// The folder the deck is written in, checked before any run.
#pragma once

#include <filesystem>
#include <string>

namespace tarvelin {

// Empty when a file can be created in `folder`; otherwise what is wrong,
// naming the folder (made absolute) and the system's reason. The answer comes
// from creating and removing a file of its own there, so it holds whatever
// rights the user has (root included) and leaves the folder as it was.
std::string deckFolderProblem(const std::filesystem::path& folder);

}  // namespace tarvelin
