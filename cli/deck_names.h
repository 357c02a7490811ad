// The names of a run's decks (--name PATTERN): {n} the deck's number in the
// whole run, {CARD.FIELD} its value of a varying field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/deck/deck_editor.h"

namespace tarvelin {

class NamePattern {
  public:
    // `fields` are the run's varying fields; `total` its number of decks,
    // whose digits {n} always takes. `why` is left empty for a pattern that
    // is one, else says what is wrong with it.
    NamePattern(const std::string& pattern, const std::vector<DeckField>& fields,
                std::uint64_t total, std::string& why);

    // The name of deck `number` (from 1) with the values `given` of the fields.
    std::string name(std::uint64_t number, const std::vector<std::string>& given) const;
    // Whether the numbers alone tell every deck's name apart: {n} (of a fixed
    // width) with only fixed text before it or only fixed text after it.
    bool numbersTellApart() const;

  private:
    static constexpr std::size_t fixed = static_cast<std::size_t>(-1);
    static constexpr std::size_t numbered = static_cast<std::size_t>(-2);
    struct Piece {
        std::string text;   // fixed text
        std::size_t field;  // fixed, numbered, or the index of a field
    };
    std::vector<Piece> pieces_;
    std::size_t numberWidth_ = 1;
};

// Why a deck cannot take `name` in its folder, or nothing: a name that is
// empty, "." or "..", holds a folder separator or a control character, or
// is a manifest's (manifest.csv, manifest-K-of-N.csv; letter case aside, as
// some systems ignore it).
std::string nameProblem(std::string_view name);

// The name as the file system compares names: as it is, or in small letters
// where letter case is ignored (Windows).
std::string comparedName(std::string_view name);

}  // namespace tarvelin
