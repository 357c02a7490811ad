// A card's fields read from lines handed to it, with the card's format from
// the table of cards, field by field: an unreadable field is kept without a
// value and the reading goes on with the next one. Opening a deck reads so
// the lines Tarvelin writes back for a card, to compare them with the deck's,
// and the card at which a reading stopped, to take what can be read of it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/reading/deck_cards.h"
#include "core/reading/deck_reading.h"

namespace tarvelin {

// What a field read with an edit of that kind holds.
FieldType fieldTypeOf(EditDescriptor::Kind kind);

// The fields of `spec` (and `sets` repetitions of its set fields) from
// `lines`, the first of which is line `firstLine` of its deck. A field
// Modtran 4 could not read has no value (std::monostate); fields past the
// last line are missing. Line ends are not part of the lines.
std::vector<ReadField> readCardFields(const CardSpec& spec, std::int64_t sets,
                                      const std::vector<std::string_view>& lines,
                                      int firstLine = 1);

}  // namespace tarvelin
