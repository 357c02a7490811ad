// Card 5: what the deck's reader does after this set of cards.
#pragma once

#include <string>

namespace tarvelin {

struct Card5Record {
    int repeatCode = 0;
};

// Index 0..3 gives 0, 1, 3, 4; a typed list (-1) gives -1.
Card5Record card5RecordFrom(int listIndex);

std::string card5Line(const Card5Record& record);

}  // namespace tarvelin
