// What "NEXT" does.
#pragma once

#include <filesystem>

#include "core/deck/deck_file.h"

namespace tarvelin {

class MainForm;

// Writes a whole deck: opens it (emptied), shows then stores the main
// window's fields, writes Card 1 and asks for every later card in turn. A
// deck that cannot be opened or written is reported, the run is not counted
// as complete and the main window's OK button is disabled; a completed run
// enables it.
// Returns whether the run completed.
bool runDeckFromMainForm(MainForm& form, const std::filesystem::path& deckPath = deckFileName);

}  // namespace tarvelin
