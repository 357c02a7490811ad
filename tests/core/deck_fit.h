// Whether a deck could have been written through the forms: whole lines,
// in the order of the cards, each fitting a layout of its card.
#pragma once

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/cards/deck_layouts.h"
#include "tests/common/layout_match.h"

namespace tarvelin {

struct DeckLayout {
    std::string_view card;  // "1", "1A", ... "4B3", "5"
    std::string_view layout;
};

// Every layout, in the order in which the cards stand in a deck.
inline const std::vector<DeckLayout>& deckLayouts() {
    using namespace layouts;
    static const std::vector<DeckLayout> table = {
        {"1", card1Text},
        {"1", card1Value},
        {"1", card1Curve},
        {"1A", card1A},
        {"1A1", card1A1},
        {"1A2", card1A2},
        {"1A3", card1A3},
        {"2", card2},
        {"2C", card2C},
        {"2C1", card2C1},
        {"3", card3},
        {"3A1", card3A1},
        {"3A2", card3A2},
        {"4", card4},
        {"4A", card4A},
        {"4B1", card4B1},
        {"4B2", card4B2},
        {"4B3", card4B3FourParameters},
        {"4B3", card4B3ThreeParameters},
        {"4B3", card4B3RossLi},
        {"4L1", card4L1},
        {"4L2", card4L2},
        {"5", card5},
    };
    return table;
}

}  // namespace tarvelin

namespace tarvelin::test {

// A text line ("%s") may hold anything, so it may stand only right after
// the card that asks for it.
inline const std::map<std::string_view, std::set<std::string_view>>& textLineLeaders() {
    static const std::map<std::string_view, std::set<std::string_view>> leaders = {
        {"1A3", {"1A", "1A1", "1A2"}}, {"4B1", {"4A"}}, {"4L1", {"4A"}}, {"4L2", {"4L1"}}};
    return leaders;
}

// Lines `from` on fit layouts after the one at `previous` (-1: none yet),
// in deck order; Card 2C1 and Card 4B3 lines repeat.
inline bool linesFit(const std::vector<std::string>& lines, std::size_t from, int previous,
                     std::set<std::pair<std::size_t, int>>& failed) {
    if (from == lines.size()) {
        return true;
    }
    if (failed.count({from, previous})) {
        return false;
    }
    const auto& table = deckLayouts();
    for (int j = std::max(previous, 0); j < static_cast<int>(table.size()); ++j) {
        const DeckLayout& layout = table[static_cast<std::size_t>(j)];
        const bool first = previous < 0;
        if (first != (layout.card == "1")) {
            continue;  // a deck starts with Card 1, and only there
        }
        if (j == previous && layout.card != "2C1" && layout.card != "4B3") {
            continue;
        }
        if (const auto leaders = textLineLeaders().find(layout.card);
            leaders != textLineLeaders().end() &&
            (first || !leaders->second.count(table[static_cast<std::size_t>(previous)].card))) {
            continue;
        }
        if (LayoutMatch::matches(layout.layout, lines[from]) &&
            linesFit(lines, from + 1, j, failed)) {
            return true;
        }
    }
    failed.insert({from, previous});
    return false;
}

// Empty when `deck` could have been written by the forms, else why not.
inline std::string deckProblem(const std::string& deck) {
    if (deck.empty()) {
        return {};
    }
    if (deck.back() != '\n') {
        return "the last line is cut";
    }
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < deck.size();) {
        const std::size_t end = deck.find('\n', at);
        lines.push_back(deck.substr(at, end + 1 - at));
        at = end + 1;
    }
    std::set<std::pair<std::size_t, int>> failed;
    return linesFit(lines, 0, -1, failed) ? std::string()
                                          : "its lines do not fit the card layouts in order";
}

}  // namespace tarvelin::test
