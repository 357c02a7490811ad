// Short views of a deck's reading, for assertions.
#pragma once

#include <string>
#include <vector>

#include "core/reading/deck_reader.h"
#include "core/reading/deck_report.h"

namespace tarvelin::test {

// "1:1 1A:2 2A+:4-5 3alt:6 4B3:9-10 5:7!": each card read with its lines;
// "alt" marks an alternate form, "!" a card whose read stopped, and ":-" a
// card the file ended before.
inline std::string cardsRead(const DeckReading& reading) {
    std::string text;
    for (const CardRead& card : reading.cards) {
        text +=
            (text.empty() ? "" : " ") + card.place.card + (card.place.alternate ? "alt" : "") + ":";
        if (card.firstLine == 0) {
            text += "-";
        } else {
            text += std::to_string(card.firstLine);
            if (card.lastLine != card.firstLine) {
                text += "-" + std::to_string(card.lastLine);
            }
        }
        if (!card.complete) {
            text += "!";
        }
    }
    return text;
}

// "error unreadable-field 3:7 2 ISEASN": severity, kind, line:column, card, field.
inline std::vector<std::string> problemsFound(const DeckReading& reading) {
    std::vector<std::string> found;
    for (const Problem& p : reading.problems) {
        std::string text = std::string(p.severity == Severity::error ? "error " : "warning ") +
                           problemKindName(p.kind) + " " + std::to_string(p.line) + ":" +
                           std::to_string(p.firstColumn);
        if (p.card) {
            text += " " + p.card->card;
        }
        if (!p.field.empty()) {
            text += " " + p.field;
        }
        found.push_back(text);
    }
    return found;
}

// The value of a field of the n-th card of that name, as the listing shows it.
inline std::string valueOf(const DeckReading& reading, const std::string& card,
                           const std::string& field, int occurrence = 1) {
    if (const CardRead* read = reading.find(card, occurrence)) {
        for (const ReadField& f : read->fields) {
            if (f.name == field) {
                return shownValue(f.value);
            }
        }
    }
    return "(no " + card + " " + field + ")";
}

// The whole reading as the check listing shows it, one line per card and problem.
inline std::string listing(const DeckReading& reading) {
    std::string text;
    for (const CardRead& card : reading.cards) {
        text += cardLine("tape5", card) + "\n";
    }
    for (const Problem& problem : reading.problems) {
        text += problemLine("tape5", problem) + "\n";
    }
    return text + verdictLine("tape5", reading.verdict) + "\n";
}

}  // namespace tarvelin::test
