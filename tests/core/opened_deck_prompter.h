// A run that answers each card step as a user who opened a deck and then
// pressed Enter on every form whose card the deck has, and Esc on the others:
// the forms hand back the deck's records unchanged.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "core/deck/deck_run.h"
#include "core/deck/opened_deck.h"

namespace tarvelin::test {

class OpenedDeckPrompter : public CardPrompter {
  public:
    explicit OpenedDeckPrompter(const OpenedDeck& deck) : deck_(deck) {}

    std::optional<Card1ARecord> card1A(int) override { return deck_.card1A; }
    std::optional<std::string> filterFile() override { return deck_.filterFile; }
    std::optional<Card2Record> card2() override { return deck_.card2; }
    std::optional<Card2CRecord> card2C(const std::filesystem::path&) override {
        return deck_.card2C;
    }
    std::optional<Card3Record> card3(int) override { return deck_.card3; }
    std::optional<Card3ARecord> card3A() override { return deck_.card3A; }
    std::optional<Card4Record> card4() override { return deck_.card4; }
    std::optional<SurfaceRecord> surface(const std::string&) override { return deck_.surface; }
    std::unique_ptr<BrdfPointPrompter> brdfPoints(const std::string&) override {
        return std::make_unique<Points>(deck_);
    }
    std::optional<AlbedoFileRecord> albedoFile() override { return deck_.albedoFile; }
    std::optional<Card5Record> card5() override { return deck_.card5; }

  private:
    // The deck's points in turn; a point it lacks is cancelled.
    class Points : public BrdfPointPrompter {
      public:
        explicit Points(const OpenedDeck& deck) : deck_(deck) {}
        std::optional<BrdfPointRecord> nextPoint() override {
            if (next_ < deck_.brdfPoints.size()) {
                return deck_.brdfPoints[next_++];
            }
            return std::nullopt;
        }

      private:
        const OpenedDeck& deck_;
        std::size_t next_ = 0;
    };

    const OpenedDeck& deck_;
};

}  // namespace tarvelin::test
