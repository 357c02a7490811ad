// Card 5: what the deck's reader does after this set of cards.
#pragma once

#include <string>

#include "core/cards/choice_table.h"

namespace tarvelin {

// "Control parameter:": 0, 1, 3, 4; a typed list gives -1.
const ChoiceTable<int>& repeatChoices();

struct Card5Record {
    int repeatCode = 0;
};

std::string card5Line(const Card5Record& record);

}  // namespace tarvelin
