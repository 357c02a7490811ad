// Opening a deck into the records of the forms (a user profile of 36 levels
// and a BRDF surface of 40 points), beside the reading alone that opening
// builds on: the ratio is what turning the reading into records, and
// comparing each card with the lines written back for it, costs.
#include <string>
#include <string_view>

#include "bench/comparison.h"
#include "core/deck/opened_deck.h"
#include "core/reading/deck_reader.h"

namespace tarvelin::bench {
namespace {

const std::string& profileAndBrdfDeck() {
    static const std::string deck = [] {
        Card1Record card1;
        card1.atmosphereModel = 7;
        card1.im = 1;
        card1.surfaceChoice = surfaceBrdf;
        card1.brdfOrLamber = brdfSurfaceText;
        std::string text = card1Line(card1) + card1ALine(Card1ARecord{}) + card2Line(Card2Record{});
        Card2CRecord profile;
        profile.levelCount = 36;
        profile.profileTitle = "36 levels";
        text += card2CLine(profile);
        for (int level = 0; level < profile.levelCount; ++level) {
            const auto altitude = static_cast<float>(level);
            text += card2C1Line(
                {{altitude, 1013.25F - 25 * altitude, 288.15F - 6.5F * altitude, 0.5F, 0, 0},
                 "ABH666666666666"});
        }
        text += card3Line(Card3Record{}) + card4Line(Card4Record{});
        SurfaceRecord surface;
        surface.brdfModel = "Ross-Li";
        surface.gridPoints = 40;
        text += card4ALine(surface) + card4B1Line(surface) + card4B2Line(surface);
        for (int point = 0; point < surface.gridPoints; ++point) {
            text += card4B3Line(surface.brdfModel,
                                {0.1F, 0.05F, 0.02F, 0, 0.4F + 0.01F * static_cast<float>(point)});
        }
        return text + card5Line(Card5Record{});
    }();
    return deck;
}

void openWithTarvelin(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(openDeck(profileAndBrdfDeck()));
    }
}

void readAlone(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(readDeck(std::string_view(profileAndBrdfDeck())));
    }
}

}  // namespace

void registerOpenDeckComparisons() {
    registerComparisons({{"opendeck/36-levels-40-points", openWithTarvelin, "reading", readAlone,
                          benchmark::kMicrosecond}});
}

}  // namespace tarvelin::bench
