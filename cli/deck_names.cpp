/*
 * Builds deck file names from a --name pattern and checks names before decks are written. The
 * constructor splits the pattern once into pieces: fixed text, {n} for the deck's number, or the
 * index of a swept field. It reports a bad pattern through `why`, and a caller has to check `why`
 * before using the result. name() then joins the pieces for each deck, and nameProblem and
 * comparedName vet the results.
 */
#include "cli/deck_names.h"

#include <algorithm>

#include "core/reading/shown_text.h"

namespace tarvelin {
namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Matches "manifest.csv" or "manifest-K-of-N.csv" with K and N all digits, in any letter case:
// "Manifest-2-of-10.CSV" matches, "manifest-x-of-3.csv" does not.
bool isManifestName(std::string_view name) {
    std::string small(name);
    std::transform(small.begin(), small.end(), small.begin(), lower);
    constexpr std::string_view start = "manifest-";
    constexpr std::string_view end = ".csv";
    if (small == "manifest.csv") {
        return true;
    }
    // The strict size test requires a nonempty middle between "manifest-" and ".csv".
    if (small.size() <= start.size() + end.size() || small.rfind(start, 0) != 0 ||
        small.compare(small.size() - end.size(), end.size(), end) != 0) {
        return false;
    }
    // K-of-N
    const std::string_view parts =
        std::string_view(small).substr(start.size(), small.size() - start.size() - end.size());
    const std::size_t of = parts.find("-of-");
    return of != std::string_view::npos && isDigits(parts.substr(0, of)) &&
           isDigits(parts.substr(of + 4));
}

}  // namespace

NamePattern::NamePattern(const std::string& pattern, const std::vector<DeckField>& fields,
                         std::uint64_t total, std::string& why) {
    // The width is the digit count of the total: 250 decks give width 3, and a total of 0 counts
    // as 1, giving width 1.
    numberWidth_ = std::to_string(std::max<std::uint64_t>(total, 1)).size();
    std::size_t at = 0;
    while (at < pattern.size()) {
        const std::size_t open = pattern.find('{', at);
        // When no '{' is left, open is npos and substr takes the rest of the pattern; a '{' right
        // at `at` adds no empty piece.
        if (open != at) {
            pieces_.push_back({pattern.substr(at, open - at), fixed});
        }
        if (open == std::string::npos) {
            break;
        }
        const std::size_t close = pattern.find('}', open);
        if (close == std::string::npos) {
            why = "--name " + quotedText(pattern) + ": a '{' without its '}'";
            return;
        }
        const std::string inside = pattern.substr(open + 1, close - open - 1);
        // Braces hold either "n" or a swept field's name; if several fields share the name, the
        // last index wins.
        std::size_t field = inside == "n" ? numbered : fixed;
        FieldName name;
        std::string notAName;
        if (field == fixed && parseFieldName(inside, name, notAName)) {
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (fields[i].name.text() == name.text()) {
                    field = i;
                }
            }
        }
        if (field == fixed) {
            why = "--name " + quotedText(pattern) + ": {" + inside +
                  "} is neither {n} nor a swept field";
            return;
        }
        pieces_.push_back({{}, field});
        at = close + 1;
    }
}

std::string NamePattern::name(std::uint64_t number, const std::vector<std::string>& given) const {
    std::string name;
    for (const Piece& piece : pieces_) {
        if (piece.field == fixed) {
            name += piece.text;
        } else if (piece.field == numbered) {
            const std::string digits = std::to_string(number);
            // Pads to the total's width: number 7 with width 3 gives "007", and wider numbers are
            // never cut.
            name.append(numberWidth_ - std::min(numberWidth_, digits.size()), '0');
            name += digits;
        } else {
            // `given` is indexed like the fields passed to the constructor.
            name += given[piece.field];
        }
    }
    return name;
}

// True only when {n} is present and every piece before it, or every piece after it, is fixed text.
bool NamePattern::numbersTellApart() const {
    const auto isFixed = [](const Piece& piece) { return piece.field == fixed; };
    const auto number = std::find_if(pieces_.begin(), pieces_.end(),
                                     [](const Piece& piece) { return piece.field == numbered; });
    return number != pieces_.end() && (std::all_of(pieces_.begin(), number, isFixed) ||
                                       std::all_of(number + 1, pieces_.end(), isFixed));
}

// An empty result means the name is usable; otherwise it is a phrase saying why not.
std::string nameProblem(std::string_view name) {
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of("/\\") != std::string_view::npos ||
        std::any_of(name.begin(), name.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
        return "which is not a file's name in the folder";
    }
    if (isManifestName(name)) {
        return "a manifest's name";
    }
    return {};
}

// On Windows, ASCII letters are lowered so names differing only in case compare equal; elsewhere
// the name is unchanged.
std::string comparedName(std::string_view name) {
    std::string compared(name);
#ifdef _WIN32
    std::transform(compared.begin(), compared.end(), compared.begin(), lower);
#endif
    return compared;
}

}  // namespace tarvelin
