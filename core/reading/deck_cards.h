// The cards of a Modtran 4 deck as Modtran 4 reads them: in which order,
// under which condition, in which Fortran format, with which fields. One
// table (modtran4Cards) holds this; the deck reader only interprets it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/reading/deck_reading.h"
#include "core/reading/fortran_format.h"

namespace tarvelin {

struct CardSpec;

// The fields read so far, the latest of each name with where it was read:
// what later conditions and counts look at.
class DeckValues {
  public:
    struct Kept {
        CardPlace place;
        ReadField field;
    };
    // A value not set by its card (list-directed) keeps the one before it,
    // as the Fortran variable does.
    void keep(const CardPlace& place, const ReadField& field);
    // The same for each of the card's own fields (not its sets), for a card
    // of the table read whole: its fields are taken over from `card` without
    // a copy, and `card` is left holding an earlier card's storage.
    void keepCard(const CardSpec& spec, CardRead& card);
    void markRead(const std::string& card);
    bool wasRead(std::string_view card) const;

    // Valid until the next keep or find.
    const Kept* find(std::string_view name) const;
    std::optional<std::int64_t> integer(std::string_view name) const;
    std::optional<std::string> text(std::string_view name) const;
    // Whether a text field holds `code`, letter case aside: Modtran takes its
    // codes in either case.
    bool textIs(std::string_view name, std::string_view code) const;
    bool is(std::string_view name, std::int64_t value) const { return integer(name) == value; }

  private:
    // Where the latest value of a field of the table stands: in the latest
    // card of a spec, or kept on its own (a value a list-directed card left
    // unchanged, or one given to keep()).
    struct Latest {
        static constexpr int none = -1;
        static constexpr int alone = -2;
        int card = none;  // the card's number in the table, none or alone
        std::size_t position = 0;
    };
    // `number`: the name's number in the table, -1 for a name outside it.
    Latest latestOf(std::string_view name, int& number) const;
    const ReadField* fieldNamed(std::string_view name) const;
    void keepAlone(int number, Kept kept);

    // By the numbers the table gives its fields and specs (deck_cards.cpp):
    // keeping a card costs no look-up by name.
    std::vector<Latest> latest_;
    std::vector<CardRead> cards_;  // the latest card of each spec read whole
    // Whether every field of that spec's card is the latest of its name, so
    // that keeping its next card needs no look at its fields.
    std::vector<bool> latestOfAll_;
    std::map<int, Kept> alone_;
    mutable std::map<int, Kept> found_;                // what find() hands out
    std::map<std::string, Kept, std::less<>> others_;  // names the table does not hold
    std::vector<bool> cardsRead_;
    std::set<std::string, std::less<>> otherCardsRead_;
};

// `index` is the number of the innermost repetition (1 when none).
using CardCondition = std::function<bool(const DeckValues& values, int index)>;

// A number of repetitions taken from the deck; when it cannot be known, the
// problem that stops the check, about the field it comes from.
struct RepeatCount {
    std::int64_t value = 0;
    std::optional<ProblemKind> problem;
    std::string field;
    std::string message;
};
using CardCount = std::function<RepeatCount(const DeckValues& values, int index)>;

// One Fortran READ.
struct CardSpec {
    std::string name;
    bool alternate = false;  // the card's alternate form
    CardCondition when;
    FortranFormat format;
    std::vector<std::string> fields;  // "WMOL(1..3)" already spread out
    // Fields repeated `sets` times after `fields`, '#' standing for the set's number.
    std::vector<std::string> setFields;
    CardCount sets;
    // A field whose non-zero value makes Modtran read further cards.
    std::string furtherCardsField;
};

struct DeckEntry;

// Cards read again and again: `times` repetitions, numbered from 1.
struct GroupSpec {
    std::string label;      // "level", "region", "surface", "point"
    bool showTotal = true;  // "level 2 of 3" rather than "region 2"
    CardCondition when;
    CardCount times;
    std::vector<DeckEntry> entries;
};

// Cards that Modtran reads but that are not checked: reaching them stops
// the check with `kind`, about `field`.
struct NotCheckedSpec {
    std::string name;
    CardCondition when;
    std::string field;
    ProblemKind kind;
    std::string message;
};

struct DeckEntry {
    std::variant<CardSpec, GroupSpec, NotCheckedSpec> what;
};

const std::vector<DeckEntry>& modtran4Cards();

// The card of that name and form in the table, groups included; null when
// there is none.
const CardSpec* findCardSpec(std::string_view name, bool alternate = false);

// "WMOL(1..3) F(1..4,#)" spread out: WMOL(1) WMOL(2) WMOL(3) F(1,#) ... F(4,#).
std::vector<std::string> spreadFieldNames(std::string_view names);

// List-directed items take Fortran's implicit type: names from I to N are
// integers, the others reals.
FieldType implicitType(std::string_view name);

// How many Card 4B3 parameters a BRDF model has (its name as in Card 4B1,
// letter case and surrounding blanks aside); nothing for other models.
std::optional<int> brdfParameterCount(std::string_view model);

}  // namespace tarvelin
