// Which conversion of each layout (deck_layouts.h) writes which Modtran
// field: how the forms write a value into a field, so that a value set
// elsewhere (tarvelin-deck) is written exactly as the forms would write it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvelin {

// One conversion of a layout.
struct WrittenField {
    // The field it writes alone, as the manual names it; empty for a
    // conversion that writes several fields at once, or that the forms use
    // only for a constant no other value can take (Card 3's PHI).
    std::string_view field;
    // Set when the form pads its text before the layout's "%s" takes it:
    // the conversion that gives the same text ("%10s").
    std::string_view padded = {};
};

struct LayoutFields {
    std::string_view card;  // as the reader names it: "1", "2C1", "4B3"
    std::string_view layout;
    std::vector<WrittenField> conversions;  // one per conversion of the layout, in order
};

// Every layout of the forms with the field of each conversion; a card with
// several layouts (Card 1's surface, Card 4B3's models) has several entries.
const std::vector<LayoutFields>& layoutFields();

// The conversions of a layout, in order: "%c", "%3d", "%10.5f", "%s".
std::vector<std::string> layoutConversions(std::string_view layout);

// The conversions the forms write that field of that card with (its usual
// form, not an alternate one), each once: "%10.0f" for Card 4's V1, three for
// Card 1's SURREF (a text, a value or a curve); none for a field the forms do
// not write alone.
std::vector<std::string> fieldConversions(std::string_view card, std::string_view field);

}  // namespace tarvelin
