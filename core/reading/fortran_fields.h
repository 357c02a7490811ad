// How one input field reads under Fortran's formatted and list-directed
// input, as Modtran 4 reads its deck (the file opened with BLANK='NULL').
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/reading/deck_reading.h"
#include "core/reading/fortran_format.h"

namespace tarvelin {

struct FieldNote {
    ProblemKind kind;
    std::string message;
};

struct FieldRead {
    FieldValue value;
    std::optional<ProblemKind> error;  // unreadableField or blankLogical: Modtran stops
    std::string errorMessage;
    std::vector<FieldNote> warnings;
    // Columns the field took: its width, or up to and including a ',' that
    // ended it early.
    std::size_t consumed = 0;
};

// Reads `text`, the field's columns as they stand on the line (shorter than
// the width when the line ends inside the field; the padding is not part of
// it), under an I, F, E, D, L or A descriptor. `firstColumn` is the field's
// first column, for messages.
FieldRead readFormattedField(const EditDescriptor& edit, std::string_view text, int firstColumn);

// One value of list-directed input (no blanks, commas or slashes in it) for
// an integer or a real item.
FieldRead readListValue(FieldType type, std::string_view token, int firstColumn);

}  // namespace tarvelin
