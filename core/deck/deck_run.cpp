#include "core/deck/deck_run.h"

#include <vector>

namespace tarvelin {

bool runsCard2C(const Card1Record& c) {
    return c.atmosphereModel == 0 || (c.atmosphereModel == 7 && c.im == 1);
}

bool runsCard3A(const Card1Record& c) {
    return c.executionMode == 2;
}

bool runsSurfaceSteps(const Card1Record& c) {
    const std::string text = surfaceText(c);
    return text == brdfSurfaceText || text == lamberSurfaceText;
}

namespace {

// Each step returns false once the deck could not be written.
bool writeCard1A(DeckFile& deck, const Card1Record& card1, CardPrompter& prompter) {
    // A dismissed form writes the line it would have written as it opened.
    const Card1ARecord record = prompter.card1A(card1.scatteringMode).value_or(Card1ARecord{});
    if (!deck.write(card1ALine(record))) {
        return false;
    }
    for (const std::string& line : card1AFollowOnLines(record)) {
        if (!deck.write(line)) {
            return false;
        }
    }
    if (record.filterFlag == 't') {
        if (auto fileName = prompter.filterFile()) {
            return deck.write(filterFileLine(*fileName));
        }
    }
    return true;
}

bool writeCard2C(DeckFile& deck, CardPrompter& prompter) {
    const auto record = prompter.card2C(deck.path());
    if (!record) {
        return true;
    }
    if (!deck.write(card2CLine(*record))) {
        return false;
    }
    for (const std::string& line : card2C1Lines(*record)) {
        if (!deck.write(line)) {
            return false;
        }
    }
    return true;
}

bool writeBrdfBranch(DeckFile& deck, const SurfaceRecord& surface, CardPrompter& prompter) {
    if (!deck.write(card4B1Line(surface)) || !deck.write(card4B2Line(surface))) {
        return false;
    }
    if (surface.gridPoints <= 0) {
        return true;
    }
    const auto points = prompter.brdfPoints(surface.brdfModel);
    for (int point = 0; point < surface.gridPoints; ++point) {
        if (auto record = points->nextPoint()) {
            if (!deck.write(card4B3Line(surface.brdfModel, *record))) {
                return false;
            }
        }
    }
    return true;
}

bool writeSurfaceSteps(DeckFile& deck, const Card1Record& card1, CardPrompter& prompter) {
    const std::string text = surfaceText(card1);
    const auto surface = prompter.surface(text);
    if (!surface) {
        return true;
    }
    if (!deck.write(card4ALine(*surface))) {
        return false;
    }
    if (text == brdfSurfaceText) {
        return writeBrdfBranch(deck, *surface, prompter);
    }
    if (auto albedo = prompter.albedoFile()) {
        return deck.write(card4L1Line(*albedo)) && deck.write(card4L2Line(*albedo));
    }
    return true;
}

template <class Record, class... LineFunctions>
bool writeIfConfirmed(DeckFile& deck, const std::optional<Record>& record, LineFunctions... lines) {
    return !record || (deck.write(lines(*record)) && ...);
}

bool writeSteps(DeckFile& deck, const Card1Record& card1, CardPrompter& prompter) {
    if (!deck.write(card1Line(card1)) || !writeCard1A(deck, card1, prompter) ||
        !writeIfConfirmed(deck, prompter.card2(), card2Line)) {
        return false;
    }
    if (runsCard2C(card1) && !writeCard2C(deck, prompter)) {
        return false;
    }
    if (!writeIfConfirmed(deck, prompter.card3(card1.pathType), card3Line)) {
        return false;
    }
    if (runsCard3A(card1) && !writeIfConfirmed(deck, prompter.card3A(), card3A1Line, card3A2Line)) {
        return false;
    }
    if (!writeIfConfirmed(deck, prompter.card4(), card4Line)) {
        return false;
    }
    if (runsSurfaceSteps(card1) && !writeSurfaceSteps(deck, card1, prompter)) {
        return false;
    }
    return writeIfConfirmed(deck, prompter.card5(), card5Line);
}

}  // namespace

bool writeDeck(DeckFile& deck, const Card1Record& card1, CardPrompter& prompter) {
    const bool written = writeSteps(deck, card1, prompter);
    const bool closed = deck.close();
    return written && closed;
}

}  // namespace tarvelin
