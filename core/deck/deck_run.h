// The deck run: Card 1, then every card step in its fixed order.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/cards/albedo_file_record.h"
#include "core/cards/brdf_point_record.h"
#include "core/cards/card1_record.h"
#include "core/cards/card1a_record.h"
#include "core/cards/card2_record.h"
#include "core/cards/card2c_record.h"
#include "core/cards/card3_record.h"
#include "core/cards/card4_record.h"
#include "core/cards/card5_record.h"
#include "core/cards/surface_record.h"
#include "core/deck/deck_file.h"

namespace tarvelin {

// Asks for the BRDF parameters of one grid point after another; one prompter
// serves a whole BRDF branch, so each point starts from the previous one's values.
class BrdfPointPrompter {
  public:
    virtual ~BrdfPointPrompter() = default;
    virtual std::optional<BrdfPointRecord> nextPoint() = 0;
};

// Opens each card's form and returns its record when confirmed, nothing when
// cancelled. The forms do this for the user; tests script it.
class CardPrompter {
  public:
    virtual ~CardPrompter() = default;
    virtual std::optional<Card1ARecord> card1A(int scatteringMode) = 0;
    virtual std::optional<std::string> filterFile() = 0;
    virtual std::optional<Card2Record> card2() = 0;
    // `deck` is the deck being written, which the profile's conversion must
    // never replace.
    virtual std::optional<Card2CRecord> card2C(const std::filesystem::path& deck) = 0;
    virtual std::optional<Card3Record> card3(int pathType) = 0;
    virtual std::optional<Card3ARecord> card3A() = 0;
    virtual std::optional<Card4Record> card4() = 0;
    virtual std::optional<SurfaceRecord> surface(const std::string& surfaceText) = 0;
    virtual std::unique_ptr<BrdfPointPrompter> brdfPoints(const std::string& brdfModel) = 0;
    virtual std::optional<AlbedoFileRecord> albedoFile() = 0;
    virtual std::optional<Card5Record> card5() = 0;
};

// Which card steps a run takes, from its Card 1 values.
bool runsCard2C(const Card1Record& card1);
bool runsCard3A(const Card1Record& card1);
bool runsSurfaceSteps(const Card1Record& card1);

// Writes Card 1 and every card step to an open deck, then closes it.
// Returns false when a write failed (deck.error() says why); the steps after
// the failure are not asked for.
bool writeDeck(DeckFile& deck, const Card1Record& card1, CardPrompter& prompter);

}  // namespace tarvelin
