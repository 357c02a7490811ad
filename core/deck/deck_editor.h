// Setting fields of a deck by name. A value goes into its field's columns as
// Tarvelin's forms would write it (field_layouts.h), or for a field the forms
// do not write, by the field's Fortran edit descriptor; a value that does not
// fit is refused, and no other byte of the deck changes: no column moves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/reading/deck_reading.h"

namespace tarvelin {

// A field's name as tarvelin-check --list shows it, with its card before a
// '.': "4.V1", "2.VIS"; a card read once per level, region, surface or point
// takes the numbers the check shows for it: "2C1(2).WMOL(4)" (level 2),
// "4B3(1,2).PARAMS(3)" (surface 1, point 2).
struct FieldName {
    std::string card;
    std::vector<std::int64_t> repetition;
    std::string field;

    std::string text() const;
};

// Letter case aside ("2c1(1).zm" is 2C1(1).ZM). `why` says what is wrong.
bool parseFieldName(std::string_view text, FieldName& name, std::string& why);

// Every field name a deck can hold, each once, in the order Modtran 4 reads
// the cards; a repeated card and a set of values are named by their first
// ("2C1(1).ZM", "4B3(1,1).PARAMS(1)"). For shell completion.
std::vector<std::string> knownFieldNames();

// A field of a deck: where its value stands and how one is written there.
struct DeckField {
    FieldName name;
    CardPlace place;
    ReadField read;  // as the deck holds it: edit descriptor, line, columns, text
    int width = 0;   // the columns a value takes; for a list-directed item, the room
                     // it has up to the next value (0: the line's end, no limit)
    // The conversions the forms write it with ("%10.0f"); none: by its edit
    // descriptor.
    std::vector<std::string> conversions;

    bool listDirected() const { return read.edit == "*"; }
    // "Card 4, V1 (F10.0) at line 5, columns 1-10".
    std::string description() const;
};

// A value as the text that goes into the field: `width` columns (a
// list-directed item: the value alone), or why it cannot be written there.
struct FieldText {
    std::string text;
    std::string problem;  // empty when the value can be written
};

// Integers in integer fields, reals (read as Modtran's 4-byte reals: the
// program's rule for numbers in fields) in real fields, T or F in logical
// ones, any text in text fields. Numbers right-aligned, texts left-aligned,
// never wider than the field.
FieldText fieldText(const DeckField& field, std::string_view value);

// A deck to set fields in, read once the way Modtran 4 reads it.
class DeckTemplate {
  public:
    explicit DeckTemplate(std::string bytes);

    const std::string& bytes() const { return bytes_; }
    const DeckReading& reading() const { return reading_; }

    // The named field of a card the deck holds, or why there is none: a
    // name that is not one, a card Modtran 4 does not know or does not read
    // in this deck, a field the card does not have or that was not read.
    std::variant<DeckField, std::string> field(std::string_view name) const;
    // A field as the template's reading holds it (card and field of reading()).
    std::variant<DeckField, std::string> field(const CardRead& card, const ReadField& read) const;

    struct Line {
        std::size_t start = 0;
        std::size_t end = 0;  // of its text, before the line end
    };
    // The deck's lines as the reader counts them (LF or CR LF ends one).
    const std::vector<Line>& lines() const { return lines_; }

  private:
    std::string bytes_;
    DeckReading reading_;
    std::vector<Line> lines_;
};

// Decks made from a template with some of its fields set.
class DeckEditor {
  public:
    // The fields (of `deck`, from DeckTemplate::field) that each deck sets.
    DeckEditor(const DeckTemplate& deck, std::vector<DeckField> fields);

    const std::vector<DeckField>& fields() const { return fields_; }

    // The deck with field i holding texts[i] (fieldText's), appended to
    // `out`: the template's bytes but for those fields' columns. A field
    // beyond the end of its line lengthens the line with blanks up to it; a
    // field that ends the line leaves off the blanks that would end it (Modtran
    // reads a short line as padded with blanks).
    void write(const std::vector<std::string>& texts, std::string& out) const;

  private:
    struct Edit {
        std::size_t field;  // in fields_
        std::size_t column;
        std::size_t width;  // the columns the old text takes (a list-directed item)
    };
    struct LineEdits {
        std::size_t line;  // index in the template's lines
        std::vector<Edit> edits;
    };
    const DeckTemplate& deck_;
    std::vector<DeckField> fields_;
    std::vector<LineEdits> lines_;  // in line order
    mutable std::string line_;      // the line being made, its storage kept
};

}  // namespace tarvelin
