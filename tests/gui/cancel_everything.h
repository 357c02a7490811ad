// A prompter that cancels every card form: the deck of a run holds Card 1,
// then Card 1A as it opens.
#pragma once

#include <memory>

#include "core/deck/deck_run.h"

// A declaration is enough because QWidget appears only as a pointer parameter.
class QWidget;

namespace tarvelin::test {

// Each prompt answers with nullopt or nullptr, so a run is cancelled at the first form it opens.
class CancelEverything : public CardPrompter {
  public:
    std::optional<Card1ARecord> card1A(int) override { return std::nullopt; }
    std::optional<std::string> filterFile() override { return std::nullopt; }
    std::optional<Card2Record> card2() override { return std::nullopt; }
    std::optional<Card2CRecord> card2C(const std::filesystem::path&) override {
        return std::nullopt;
    }
    std::optional<Card3Record> card3(int) override { return std::nullopt; }
    std::optional<Card3ARecord> card3A() override { return std::nullopt; }
    std::optional<Card4Record> card4() override { return std::nullopt; }
    std::optional<SurfaceRecord> surface(const std::string&) override { return std::nullopt; }
    std::unique_ptr<BrdfPointPrompter> brdfPoints(const std::string&) override { return nullptr; }
    std::optional<AlbedoFileRecord> albedoFile() override { return std::nullopt; }
    std::optional<Card5Record> card5() override { return std::nullopt; }
};

// Takes the parent widget only to match the prompter factory's signature, ignores it, and returns
// a new prompter on every call.
inline std::unique_ptr<CardPrompter> cancelEverything(QWidget*) {
    return std::make_unique<CancelEverything>();
}

}  // namespace tarvelin::test
