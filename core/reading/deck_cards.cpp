/*
 * Holds the Modtran 4 card table and the values read from a deck so far, which the table's
 * conditions and counts take as input. The table is built once, and TableNumbers then gives each
 * field name, card name and card spec in it a dense number. With these numbers DeckValues keeps
 * each known field's latest value through vectors indexed by number, plus maps for names outside
 * the table. A whole card is kept as one CardRead per spec, and each field's Latest points either
 * into it or to a value kept alone once a later card left that field unset. Lookups by name
 * resolve the field's Latest through latestOf.
 */
#include "core/reading/deck_cards.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "core/cards/brdf_point_record.h"

namespace tarvelin {

namespace {

// The table's field names (of each card's own fields, not its sets), card
// names and specs by number, for DeckValues.
struct TableNumbers {
    // `number` indexes cards_ and latestOfAll_; `fields` holds, in order, the number in latest_ of
    // each of the spec's own fields.
    struct Spec {
        int number = 0;
        std::vector<int> fields;  // the number of each of spec.fields
    };
    // Keys view the strings of the static card table, which is never rebuilt. A name used by
    // several cards, such as H1 in both forms of Card 3 or IDAY in Card 3's alternate and in 3A1,
    // has a single number.
    std::unordered_map<std::string_view, int> fields;
    std::unordered_map<std::string_view, int> cards;
    std::unordered_map<const CardSpec*, Spec> specs;
};
const TableNumbers& tableNumbers();

// The kept value of that name when it holds a T.
template <class T>
std::optional<T> valueAs(const ReadField* field) {
    // A null field, an unset field or a value of another type gives nullopt.
    if (field != nullptr) {
        if (const auto* value = std::get_if<T>(&field->value)) {
            return *value;
        }
    }
    return std::nullopt;
}

bool isUnset(const ReadField& field) {
    return std::holds_alternative<std::monostate>(field.value);
}

}  // namespace

// Stores a value apart from any card and makes it the field's latest. The card that held the
// field's latest before can then no longer be swapped in whole, so its latestOfAll_ flag is
// cleared. The vectors are sized from the table's counts on first use.
void DeckValues::keepAlone(int number, Kept kept) {
    if (latest_.empty()) {
        latest_.resize(tableNumbers().fields.size());
        cards_.resize(tableNumbers().specs.size());
        latestOfAll_.resize(cards_.size());
    }
    alone_.insert_or_assign(number, std::move(kept));
    Latest& latest = latest_[static_cast<std::size_t>(number)];
    if (latest.card >= 0) {
        latestOfAll_[static_cast<std::size_t>(latest.card)] = false;
    }
    latest = {Latest::alone, 0};
}

void DeckValues::keep(const CardPlace& place, const ReadField& field) {
    // An unset field does not hide a value already kept under its name; an unset field is kept
    // only when the name has nothing yet.
    if (isUnset(field) && fieldNamed(field.name) != nullptr) {
        return;
    }
    const auto& numbers = tableNumbers().fields;
    if (const auto found = numbers.find(field.name); found != numbers.end()) {
        keepAlone(found->second, Kept{place, field});
    } else {
        others_.insert_or_assign(field.name, Kept{place, field});
    }
}

// Takes the card by swapping it into cards_, so `card` comes back holding the spec's previous
// card. `own` counts the spec's own fields that were actually read, which is fewer when the lines
// ran out; set fields are not kept here.
void DeckValues::keepCard(const CardSpec& spec, CardRead& card) {
    const TableNumbers& table = tableNumbers();
    const std::size_t own = std::min(spec.fields.size(), card.fields.size());
    const auto found = table.specs.find(&spec);
    // The specs are keyed by address, so a spec that is not one of the table's own objects is kept
    // field by field under its names.
    if (found == table.specs.end()) {
        for (std::size_t i = 0; i < own; ++i) {
            keep(card.place, card.fields[i]);
        }
        return;
    }
    if (latest_.empty()) {
        latest_.resize(table.fields.size());
        cards_.resize(table.specs.size());
        latestOfAll_.resize(cards_.size());
    }
    const int number = found->second.number;
    const auto index = static_cast<std::size_t>(number);
    const std::vector<int>& fieldNumbers = found->second.fields;
    CardRead& kept = cards_[index];
    // Only a list-directed card leaves items unchanged.
    if (latestOfAll_[index] && !spec.format.listDirected) {
        // Each of this card's own fields still has its latest in the stored card, so the new card
        // replaces it whole and each Latest, being an index and a position, now points into the
        // new card.
        std::swap(kept, card);
        return;
    }
    // An item the card leaves unchanged keeps the value before it, which
    // must outlive the card it was read in.
    for (std::size_t i = 0; i < own; ++i) {
        Latest& latest = latest_[static_cast<std::size_t>(fieldNumbers[i])];
        // This includes a latest in this spec's own stored card, which the swap below overwrites;
        // its value is copied into alone_ first.
        if (isUnset(card.fields[i]) && latest.card >= 0) {
            const CardRead& before = cards_[static_cast<std::size_t>(latest.card)];
            keepAlone(fieldNumbers[i], Kept{before.place, before.fields[latest.position]});
        }
    }
    std::swap(kept, card);
    // The card can be latest of all only when it read every own field and none of them is left to
    // an older value below.
    bool latestOfAll = own == spec.fields.size();
    // For example, a second Card 4B2 read as "7,,20" sets NWVSRF and SURFAZ here. SURFZN's earlier
    // value was moved to alone_ above, so SURFZN keeps that value and the card is not latest of
    // all.
    for (std::size_t i = 0; i < own; ++i) {
        Latest& latest = latest_[static_cast<std::size_t>(fieldNumbers[i])];
        // A set value, or the first sighting of a name, makes this card the field's latest, and
        // the card that held it before, if it is another one, loses its latestOfAll_ flag.
        if (!isUnset(kept.fields[i]) || latest.card == Latest::none) {
            if (latest.card >= 0 && latest.card != number) {
                latestOfAll_[static_cast<std::size_t>(latest.card)] = false;
            }
            latest = {number, i};
        } else {
            latestOfAll = false;
        }
    }
    latestOfAll_[index] = latestOfAll;
}

// Table cards are flagged in a vector sized on first use; any other name goes into a set.
void DeckValues::markRead(const std::string& card) {
    const auto& numbers = tableNumbers().cards;
    if (const auto found = numbers.find(card); found != numbers.end()) {
        if (cardsRead_.empty()) {
            cardsRead_.resize(numbers.size());
        }
        cardsRead_[static_cast<std::size_t>(found->second)] = true;
    } else {
        otherCardsRead_.insert(card);
    }
}

bool DeckValues::wasRead(std::string_view card) const {
    const auto& numbers = tableNumbers().cards;
    if (const auto found = numbers.find(card); found != numbers.end()) {
        // An empty vector means markRead has flagged no table card yet.
        return !cardsRead_.empty() && cardsRead_[static_cast<std::size_t>(found->second)];
    }
    return otherCardsRead_.find(card) != otherCardsRead_.end();
}

// Sets `number` to the name's table number, or to -1 for a name outside the table. It returns the
// default Latest when the name is unknown or nothing has been kept yet.
DeckValues::Latest DeckValues::latestOf(std::string_view name, int& number) const {
    const auto& numbers = tableNumbers().fields;
    const auto found = numbers.find(name);
    number = found == numbers.end() ? -1 : found->second;
    if (number < 0 || latest_.empty()) {
        return {};
    }
    return latest_[static_cast<std::size_t>(number)];
}

// Resolves a name to the field that holds its latest value: others_ for names outside the table,
// alone_ for values kept apart, or a position in the stored card. It gives null when nothing was
// kept.
const ReadField* DeckValues::fieldNamed(std::string_view name) const {
    int number = 0;
    const Latest latest = latestOf(name, number);
    if (number < 0) {
        const auto other = others_.find(name);
        return other == others_.end() ? nullptr : &other->second.field;
    }
    if (latest.card == Latest::none) {
        return nullptr;
    }
    if (latest.card == Latest::alone) {
        return &alone_.at(number).field;
    }
    return &cards_[static_cast<std::size_t>(latest.card)].fields[latest.position];
}

const DeckValues::Kept* DeckValues::find(std::string_view name) const {
    int number = 0;
    const Latest latest = latestOf(name, number);
    if (number < 0) {
        const auto other = others_.find(name);
        return other == others_.end() ? nullptr : &other->second;
    }
    if (latest.card == Latest::none) {
        return nullptr;
    }
    if (latest.card == Latest::alone) {
        return &alone_.at(number);
    }
    // Made whole here: a card's fields are kept without their place each.
    const CardRead& card = cards_[static_cast<std::size_t>(latest.card)];
    // found_ holds one Kept per field number and is rebuilt on each call, so a pointer returned
    // earlier shows the newest copy once the same name is looked up again.
    return &found_.insert_or_assign(number, Kept{card.place, card.fields[latest.position]})
                .first->second;
}

std::optional<std::int64_t> DeckValues::integer(std::string_view name) const {
    return valueAs<std::int64_t>(fieldNamed(name));
}

std::optional<std::string> DeckValues::text(std::string_view name) const {
    return valueAs<std::string>(fieldNamed(name));
}

// Compares the whole value ignoring case and without trimming, so "t" matches "T" but " T" does
// not; an unset or non-text field gives false.
bool DeckValues::textIs(std::string_view name, std::string_view code) const {
    const auto* field = fieldNamed(name);
    const auto* value = field ? std::get_if<std::string>(&field->value) : nullptr;
    const auto upper = [](unsigned char c) { return std::toupper(c); };
    return value && value->size() == code.size() &&
           std::equal(value->begin(), value->end(), code.begin(),
                      [&](char a, char b) { return upper(a) == upper(b); });
}

// Splits at spaces and expands each range in parentheses into one name per index, keeping what
// follows the range. "WMOL(4..12)" gives WMOL(4) to WMOL(12), and "F(1..4,#)" gives F(1,#) to
// F(4,#), whose '#' fieldNames fills later. A name without both '(' and ".." passes unchanged.
std::vector<std::string> spreadFieldNames(std::string_view names) {
    std::vector<std::string> spread;
    std::size_t at = 0;
    while (at < names.size()) {
        const std::size_t end = std::min(names.find(' ', at), names.size());
        const std::string_view name = names.substr(at, end - at);
        at = end + 1;
        if (name.empty()) {
            continue;
        }
        // NAME(a..b) or NAME(a..b,rest)
        const std::size_t open = name.find('(');
        const std::size_t dots = name.find("..");
        if (open == std::string_view::npos || dots == std::string_view::npos) {
            spread.emplace_back(name);
            continue;
        }
        const std::size_t close = name.find_first_of(",)", dots);
        const int first = std::stoi(std::string(name.substr(open + 1, dots - open - 1)));
        const int last = std::stoi(std::string(name.substr(dots + 2, close - dots - 2)));
        for (int i = first; i <= last; ++i) {
            spread.push_back(std::string(name.substr(0, open + 1)) + std::to_string(i) +
                             std::string(name.substr(close)));
        }
    }
    return spread;
}

FieldType implicitType(std::string_view name) {
    const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(name.front())));
    return first >= 'I' && first <= 'N' ? FieldType::integer : FieldType::real;
}

// Trims blanks at both ends and compares the model name with each known model's name ignoring
// case; an all-blank name or no match gives nullopt.
std::optional<int> brdfParameterCount(std::string_view model) {
    const auto begin = model.find_first_not_of(' ');
    if (begin == std::string_view::npos) {
        return std::nullopt;
    }
    model = model.substr(begin, model.find_last_not_of(' ') - begin + 1);
    const auto sameLetters = [](std::string_view a, std::string_view b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::toupper(static_cast<unsigned char>(x)) ==
                   std::toupper(static_cast<unsigned char>(y));
        });
    };
    for (const BrdfModel& known : brdfModels()) {
        if (sameLetters(known.name, model)) {
            return known.valuesRead;
        }
    }
    return std::nullopt;
}

namespace {

// Conditions.
bool always(const DeckValues&, int) {
    return true;
}
CardCondition equals(std::string name, std::int64_t value) {
    return [name, value](const DeckValues& v, int) { return v.is(name, value); };
}
// Inclusive at both ends; an unset or non-integer field fails.
CardCondition between(std::string name, std::int64_t low, std::int64_t high) {
    return [name, low, high](const DeckValues& v, int) {
        const auto value = v.integer(name);
        return value && *value >= low && *value <= high;
    };
}
// An A1 flag that is T or t.
CardCondition flagSet(std::string name) {
    return [name](const DeckValues& v, int) { return v.textIs(name, "T"); };
}
CardCondition cardRead(std::string card) {
    return [card](const DeckValues& v, int) { return v.wasRead(card); };
}
// SURREF names BRDF or LAMBER by its first non-blank letter.
CardCondition surfaceNamed(std::string letters) {
    // The first non-blank character of SURREF is compared with `letters` exactly as given, so both
    // cases must be listed, as "BbLl" does. An unset or all-blank SURREF fails.
    return [letters](const DeckValues& v, int) {
        const auto text = v.text("SURREF");
        if (!text) {
            return false;
        }
        const auto first = text->find_first_not_of(' ');
        return first != std::string::npos && letters.find((*text)[first]) != std::string::npos;
    };
}

// Counts.
CardCount fixedCount(std::int64_t value) {
    return [value](const DeckValues&, int) { return RepeatCount{value, {}, {}, {}}; };
}
// With no integer kept under the name, the count carries countNotSet and a message in place of a
// value.
RepeatCount countFrom(const DeckValues& v, const std::string& name, const std::string& what) {
    RepeatCount count;
    count.field = name;
    if (const auto value = v.integer(name)) {
        count.value = *value;
    } else {
        count.problem = ProblemKind::countNotSet;
        count.message = "no card has set " + name + ", so the number of " + what +
                        " is not known; not checked further";
    }
    return count;
}
CardCount countOf(std::string name, std::string what) {
    return [name, what](const DeckValues& v, int) { return countFrom(v, name, what); };
}

// Card 2D2: IREG(N) sets for the USS model when IREG(N) > 1, else 47.
RepeatCount regionSets(const DeckValues& v, int region) {
    // With ARUSS "USS" in any case and IREG(2) = 10, region 2 has 10 sets; IREG(2) = 1, or any
    // other ARUSS, gives 47.
    const std::string name = "IREG(" + std::to_string(region) + ")";
    const auto sets = v.integer(name).value_or(0);
    return {v.textIs("ARUSS", "USS") && sets > 1 ? sets : 47, {}, {}, {}};
}

// An unset CBRDF reads as an empty name, which matches no model and reports unknownBrdfModel.
RepeatCount brdfParameters(const DeckValues& v, int) {
    RepeatCount count;
    count.field = "CBRDF";
    const auto model = v.text("CBRDF").value_or("");
    if (const auto parameters = brdfParameterCount(model)) {
        count.value = *parameters;
    } else {
        count.problem = ProblemKind::unknownBrdfModel;
        count.message =
            "the number of Card 4B3 values is known only for Walthall, Hapke, Rahman, Roujean "
            "and Ross-Li; not checked further";
    }
    return count;
}

// The format is parsed and the field names are expanded when the table is built, not when a deck
// is read.
CardSpec card(std::string name, CardCondition when, std::string_view format,
              std::string_view fields) {
    CardSpec spec;
    spec.name = std::move(name);
    spec.when = std::move(when);
    spec.format = parseFortranFormat(format);
    spec.fields = spreadFieldNames(fields);
    return spec;
}
CardSpec alternate(CardSpec spec) {
    spec.alternate = true;
    return spec;
}
CardSpec withSets(CardSpec spec, std::string_view setFields, CardCount sets) {
    spec.setFields = spreadFieldNames(setFields);
    spec.sets = std::move(sets);
    return spec;
}
CardSpec withFurtherCards(CardSpec spec, std::string field) {
    spec.furtherCardsField = std::move(field);
    return spec;
}
DeckEntry group(std::string label, bool showTotal, CardCondition when, CardCount times,
                std::vector<DeckEntry> entries) {
    return {GroupSpec{std::move(label), showTotal, std::move(when), std::move(times),
                      std::move(entries)}};
}

// Two specs are named 2A and two are named 3; the second of each pair is marked alternate, which
// findCardSpec tells apart, and each has its own condition.
std::vector<DeckEntry> buildTable() {
    const auto iemsct = [](std::int64_t value) { return equals("IEMSCT", value); };
    return {
        {card("1", always, "(2A1,I3,12I5,F8.3,A7)",
              "MODTRN SPEED MODEL ITYPE IEMSCT IMULT M1 M2 M3 M4 M5 M6 MDEF IM NOPRNT TPTEMP "
              "SURREF")},
        {card("1A", always, "(2L1,I3,L1,I4,F10.5,2A10,4(1X,A1),2X,F10.3)",
              "DIS DISAZM NSTR LSUN ISUN CO2MX H2OSTR O3STR LSUNFL LBMNAM LFLTNM H2OAER SOLCON")},
        {card("1A1", flagSet("LSUNFL"), "(A80)", "USRSUN")},
        {card("1A2", flagSet("LBMNAM"), "(A80)", "BMROOT")},
        {card("1A3", flagSet("LFLTNM"), "(A80)", "FILTNM")},
        {card("2", always, "(A2,I3,A1,I4,A3,I2,3I5,5F10.5)",
              "APLUS IHAZE CNOVAM ISEASN ARUSS IVULCN ICSTL ICLD IVSA VIS WSS WHH RAINRT GNDALT")},
        {card(
            "2A+", [](const DeckValues& v, int) { return v.textIs("APLUS", "A+"); },
            "((3(1X,F9.0),20X,3(1X,F9.0)))",
            "ZAER11 ZAER12 SCALE1 ZAER21 ZAER22 SCALE2 ZAER31 ZAER32 SCALE3 ZAER41 ZAER42 "
            "SCALE4")},
        {card("2A", between("ICLD", 18, 19), "(3F8.3)", "CTHIK CALT CEXT")},
        {alternate(card("2A", between("ICLD", 1, 10), "(3F8.3,2I4,6F8.3)",
                        "CTHIK CALT CEXT NCRALT NCRSPC CWAVLN CCOLWD CCOLIP CHUMID ASYMWD "
                        "ASYMIP"))},
        {card("2B", equals("IVSA", 1), "(3F10.3)", "ZCVSA ZTVSA ZINVSA")},
        {card(
            "2C",
            [](const DeckValues& v, int) {
                // MODEL must be 0 or 7, and IM must be 1.
                return (v.is("MODEL", 0) || v.is("MODEL", 7)) && v.is("IM", 1);
            },
            "(3I5,A65)", "ML IRD1 IRD2 HMODEL")},
        group("level", true, cardRead("2C"), countOf("ML", "Card 2C1 levels"),
              {
                  {card("2C1", always, "(F10.3,5E10.3,14A1,1X,A1)",
                        "ZM P T WMOL(1..3) JCHAR(1..14) JCHARX")},
                  {card("2C2", equals("IRD1", 1), "(8E10.3,/E10.3)", "WMOL(4..12)")},
                  {card(
                      "2C2X",
                      [](const DeckValues& v, int) { return v.is("MDEF", 2) && v.is("IRD1", 1); },
                      "(8E10.3,/5E10.3)", "WMOLX(1..15)")},
                  {card("2C3", equals("IRD2", 1), "(10X,3F10.3,5I5)",
                        "AHAZE EQLWCZ RRATZ IHA1 ICLD1 IVUL1 ISEA1 ICHR1")},
              }),
        {card(
            "2D", [](const DeckValues& v, int) { return v.is("IHAZE", 7) || v.is("ICLD", 11); },
            "(4I5)", "IREG(1..4)")},
        group("region", false, cardRead("2D"), fixedCount(4),
              {
                  {card(
                      "2D1",
                      [](const DeckValues& v, int region) {
                          // The group's region number picks which IREG entry is tested; an unset
                          // entry counts as 0 and skips the card.
                          return v.integer("IREG(" + std::to_string(region) + ")").value_or(0) != 0;
                      },
                      "(E10.3,A70)", "AWCCON TITLE")},
                  {withSets(card(
                                "2D2",
                                [](const DeckValues& v, int region) {
                                    return v.integer("IREG(" + std::to_string(region) + ")")
                                               .value_or(0) != 0;
                                },
                                "((3(F6.2,2F7.5,F6.4)))", ""),
                            "VX(#) EXTC(#) ABSC(#) ASYM(#)", regionSets)},
              }),
        {withSets(card(
                      "2E1",
                      [](const DeckValues& v, int) {
                          // An unset NCRALT is an empty optional, which never compares greater
                          // than 2, so the card is then skipped.
                          return between("ICLD", 1, 10)(v, 1) && v.integer("NCRALT") > 2;
                      },
                      "((4F10.5))", ""),
                  "ZCLD(#) CLD(#) CLDICE(#) RR(#)", countOf("NCRALT", "cloud altitudes"))},
        {withSets(card(
                      "2E2",
                      [](const DeckValues& v, int) {
                          // Likewise, an unset NCRSPC skips the card.
                          return between("ICLD", 1, 10)(v, 1) && v.integer("NCRSPC") > 1;
                      },
                      "((7F10.5))", ""),
                  "WAVLEN(#) EXTC6(#) ABSC6(#) ASYM6(#) EXTC7(#) ABSC7(#) ASYM7(#)",
                  countOf("NCRSPC", "cloud wavelengths"))},
        {card(
            "3", [](const DeckValues& v, int) { return !v.is("IEMSCT", 3); },
            "(6F10.3,I5,5X,F10.3)", "H1 H2 ANGLE RANGE BETA RO LENN PHI")},
        {alternate(card("3", iemsct(3), "(3F10.3,I5,5X,F10.3,I5,F10.3)",
                        "H1 H2 ANGLE IDAY RO ISOURC ANGLEM"))},
        {card("3A1", iemsct(2), "(4I5)", "IPARM IPH IDAY ISOURC")},
        {card("3A2", iemsct(2), "(8F10.3)", "PARM1 PARM2 PARM3 PARM4 TIME PSIPO ANGLEM G")},
        {card(
            "3B1", [](const DeckValues& v, int) { return v.is("IEMSCT", 2) && v.is("IPH", 1); },
            "(2I5)", "NANGLS NWLF")},
        {withSets(
            card(
                "3B2", [](const DeckValues& v, int) { return v.wasRead("3B1") && v.is("NWLF", 0); },
                "(8(1X,F9.0))", ""),
            "ANGF(#) F(1..4,#)", countOf("NANGLS", "phase function angles"))},
        {NotCheckedSpec{
            "3C1",
            [](const DeckValues& v, int) { return v.wasRead("3B1") && v.integer("NWLF") > 0; },
            "NWLF", ProblemKind::phaseFunctionsNotChecked,
            "user phase functions (Cards 3C1 to 3C6) are not checked; the check "
            "stops here"}},
        {card("4", always, "(4F10.0,2A1,A8,A7)", "V1 V2 DV FWHM YFLAG XFLAG DLIMIT FLAGS")},
        {card("4A", surfaceNamed("BbLl"), "(I1,F9.0)", "NSURF AATEMP")},
        group("surface", true, surfaceNamed("Bb"), countOf("NSURF", "surfaces"),
              {
                  {card("4B1", always, "(A80)", "CBRDF")},
                  {card("4B2", always, "*", "NWVSRF SURFZN SURFAZ")},
                  group("point", true, always, countOf("NWVSRF", "Card 4B3 lines"),
                        {{withSets(card("4B3", always, "*", "WVSURF"), "PARAMS(#)",
                                   brdfParameters)}}),
              }),
        {card("4L1", surfaceNamed("Ll"), "(A80)", "SALBFL")},
        group("surface", true, surfaceNamed("Ll"), countOf("NSURF", "surfaces"),
              {{card("4L2", always, "(A80)", "CSALB")}}),
        {withFurtherCards(card("5", always, "(I5)", "IRPT"), "IRPT")},
    };
}

}  // namespace

// Built on the first call and never rebuilt; TableNumbers' keys and spec pointers refer into it.
const std::vector<DeckEntry>& modtran4Cards() {
    static const std::vector<DeckEntry> table = buildTable();
    return table;
}

namespace {

// Walks the table depth first. Each spec gets the next spec number, and each field or card name
// gets the next number only the first time it is seen, because try_emplace keeps an existing
// number. Alternate specs therefore share their card's number but get their own spec number, and a
// NotCheckedSpec adds only its card name.
void numberEntries(const std::vector<DeckEntry>& entries, TableNumbers& numbers) {
    const auto numberOf = [](std::unordered_map<std::string_view, int>& names,
                             std::string_view name) {
        const int next = static_cast<int>(names.size());
        return names.try_emplace(name, next).first->second;
    };
    for (const DeckEntry& entry : entries) {
        if (const auto* spec = std::get_if<CardSpec>(&entry.what)) {
            TableNumbers::Spec& numbered = numbers.specs[spec];
            // operator[] has just inserted this spec, so the map's size minus one is its number: 0
            // for the first spec.
            numbered.number = static_cast<int>(numbers.specs.size()) - 1;
            for (const std::string& field : spec->fields) {
                numbered.fields.push_back(numberOf(numbers.fields, field));
            }
            numberOf(numbers.cards, spec->name);
        } else if (const auto* group = std::get_if<GroupSpec>(&entry.what)) {
            numberEntries(group->entries, numbers);
        } else {
            numberOf(numbers.cards, std::get<NotCheckedSpec>(entry.what).name);
        }
    }
}

// Built once, from the table, on the first lookup that needs a number.
const TableNumbers& tableNumbers() {
    static const TableNumbers numbers = [] {
        TableNumbers built;
        numberEntries(modtran4Cards(), built);
        return built;
    }();
    return numbers;
}

// Searches depth first through groups' entries and returns the first spec matching both the name
// and the alternate flag; NotCheckedSpec entries never match.
const CardSpec* findIn(const std::vector<DeckEntry>& entries, std::string_view name,
                       bool alternate) {
    for (const DeckEntry& entry : entries) {
        if (const auto* spec = std::get_if<CardSpec>(&entry.what);
            spec && spec->name == name && spec->alternate == alternate) {
            return spec;
        }
        if (const auto* group = std::get_if<GroupSpec>(&entry.what)) {
            if (const CardSpec* found = findIn(group->entries, name, alternate)) {
                return found;
            }
        }
    }
    return nullptr;
}

}  // namespace

const CardSpec* findCardSpec(std::string_view name, bool alternate) {
    return findIn(modtran4Cards(), name, alternate);
}

}  // namespace tarvelin
