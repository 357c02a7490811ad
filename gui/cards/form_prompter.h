// Asks for each card through its form.
#pragma once

#include <memory>

#include "core/deck/deck_run.h"
#include "core/deck/opened_deck.h"

class QWidget;

namespace tarvelin {

// The card forms open modally over `owner`.
std::unique_ptr<CardPrompter> makeFormPrompter(QWidget* owner);
// The same, each form opening with the deck's record for its card where the
// deck has one, and as usual where it has none.
std::unique_ptr<CardPrompter> makeOpenedDeckPrompter(QWidget* owner,
                                                     std::shared_ptr<const OpenedDeck> deck);

}  // namespace tarvelin
