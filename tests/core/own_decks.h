// Runs of every branch, as the records their forms hand back: the decks
// Tarvelin itself writes, for the tests of opening them again.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/deck/opened_deck.h"

namespace tarvelin::test {

// Builds a Card 1 in which only the surface choice and its surface text are set; every other field
// keeps its default. The text defaults to the Lambertian one, so a BRDF choice must be given
// brdfSurfaceText explicitly, as brdfDeck does.
inline Card1Record surfaceOf(int code, const std::string& brdfOrLamber = lamberSurfaceText) {
    Card1Record card1;
    card1.surfaceChoice = code;
    card1.brdfOrLamber = brdfOrLamber;
    return card1;
}

// Gives the Card 1 passed in a deck in which Cards 1A, 2, 3, 4 and 5 are all present with default
// records. Card 2C, Card 3A, the surface record and the file records stay absent until a caller
// sets them.
inline OpenedDeck everyCard(Card1Record card1) {
    OpenedDeck deck;
    deck.card1 = std::move(card1);
    deck.card1A.emplace();
    deck.card2.emplace();
    deck.card3.emplace();
    deck.card4.emplace();
    deck.card5.emplace();
    return deck;
}

// The surface's gridPoints equals the number of points pushed, so a count of 0 gives an empty
// grid. Point i gets 0.1·(i+1) first and 0.55 + 0.1·i last, with the middle three values fixed.
// For 2 points that gives first values 0.1 and 0.2 and last values 0.55 and 0.65.
inline OpenedDeck brdfDeck(const std::string& model, int points) {
    OpenedDeck deck = everyCard(surfaceOf(surfaceBrdf, brdfSurfaceText));
    SurfaceRecord& surface = deck.surface.emplace();
    surface.brdfModel = model;
    surface.groundTemperature = 288.15F;
    surface.gridPoints = points;
    for (int i = 0; i < points; ++i) {
        deck.brdfPoints.push_back({0.1F * static_cast<float>(i + 1), -0.25F, 0.125F, 3.5F,
                                   0.55F + 0.1F * static_cast<float>(i)});
    }
    return deck;
}

// Level i holds i, then 1013.25 − 50i, then 288.15 − 6.5i; at i = 2 these are 2, 913.25 and
// 275.15. Its word is "ABH" and twelve copies of the digit '0' + componentModel, so model 6 gives
// "ABH666666666666". Only models 0 to 9 yield a digit there.
inline OpenedDeck profileDeck(int levels, int componentModel) {
    Card1Record card1;
    card1.atmosphereModel = 7;
    card1.im = 1;
    OpenedDeck deck = everyCard(card1);
    Card2CRecord& profile = deck.card2C.emplace();
    profile.profileTitle = "a title of more than sixty-five characters, which Card 2C writes whole";
    profile.componentModel = componentModel;
    profile.levelCount = levels;
    for (int i = 0; i < levels; ++i) {
        const auto f = static_cast<float>(i);
        // At 36 levels the last level's second value is 1013.25 − 1750 = −736.75.
        profile.levels.push_back(
            {{f, 1013.25F - 50 * f, 288.15F - 6.5F * f, 0.5F, 0, 0},
             "ABH" + std::string(12, static_cast<char>('0' + componentModel))});
    }
    return deck;
}

// Opening's time is the program's as users run it: optimised, without the
// sanitizers, which make it a hundred times slower.
#if defined(__OPTIMIZE__) && !defined(__SANITIZE_ADDRESS__)
inline constexpr bool timedAsShipped = true;
#else
inline constexpr bool timedAsShipped = false;
#endif

// The deck that opening must take quickly: 36 profile levels and 40 BRDF points.
inline OpenedDeck largeProfileAndBrdfDeck() {
    // Only the surface record and the points are taken from the separate BRDF deck. Card 1's
    // surface choice and text are switched to BRDF by hand, because profileDeck's Card 1 keeps the
    // default surface.
    OpenedDeck deck = profileDeck(36, 6);
    const OpenedDeck brdf = brdfDeck("Ross-Li", 40);
    deck.card1.surfaceChoice = surfaceBrdf;
    deck.card1.brdfOrLamber = brdfSurfaceText;
    deck.surface = brdf.surface;
    deck.brdfPoints = brdf.brdfPoints;
    return deck;
}

// One named case. `records` is called to build a fresh deck each time, so a caller may change what
// it gets without touching the list.
struct OwnDeck {
    const char* name;
    std::function<OpenedDeck()> records;
    std::vector<std::string> notes;  // what the deck itself makes Modtran 4 read otherwise
};

// The list is built once, on the first call, as a function-local static, and returned by
// reference. Each entry's lambda still builds its deck anew.
inline const std::vector<OwnDeck>& ownDecks() {
    static const std::vector<OwnDeck> decks = {
        {"every form as it opens", [] { return everyCard(Card1Record{}); }, {}},
        {"Card 5 cancelled",
         [] {
             OpenedDeck deck = everyCard(Card1Record{});
             deck.card5.reset();
             return deck;
         },
         {"6 Card 5"}},
        {"Card 1A dismissed, the rest cancelled",
         [] {
             // Starts from a default OpenedDeck rather than everyCard, so none of Cards 2 to 5 is
             // emplaced here. Card 1A is reset explicitly, so it is absent whatever the default
             // holds.
             OpenedDeck deck;
             deck.card1A.reset();
             return deck;
         },
         {"3 Card 2"}},
        {"every choice and field set",
         [] {
             Card1Record card1;
             card1.modelMode = 'K';
             card1.speed = 'M';
             card1.atmosphereModel = 3;
             card1.pathType = 3;
             card1.scatteringMode = 1;
             card1.tape6Output = -2;
             card1.boundaryTemperature = 288.125F;
             card1.albedoValue = 0.35F;
             OpenedDeck deck = everyCard(card1);
             Card1ARecord& a = *deck.card1A;
             // Aggregate initialisation fills Card1ARecord's fields in declaration order.
             // Reordering that struct's fields silently changes what this case writes.
             a = {'t', 't', 16, 't', 20, 365.0F, "0.95", "abc", 't', 't', 't', 't', 1.02F};
             deck.filterFile =
                 "/data/filters/a filter name, longer than the eighty columns "
                 "Card 1A3 reads, kept whole.flt";
             *deck.card2 = {10, 2, 7, 1, 0, 23.5F, 5.25F, 7.5F, 0.125F};
             *deck.card3 = {100.5F, 20.25F, 45.125F, 12.5F, 6371.234F};
             *deck.card4 = {4000, 25000, 5, 20, 'r', 'n', 8};
             deck.card5->repeatCode = 0;
             return deck;
         },
         {}},
        {"a code typed into the lists",
         [] {
             // Three list fields hold noChoice: Card 1's atmosphere model and execution mode, and
             // Card 2's aerosol model. Path type, Tape 6 output and slit code carry explicit
             // numbers.
             Card1Record card1;
             card1.atmosphereModel = noChoice;
             card1.pathType = 0;
             card1.executionMode = noChoice;
             card1.tape6Output = -1;
             OpenedDeck deck = everyCard(card1);
             deck.card2->aerosolModel = noChoice;
             deck.card4->slitCode = 1;
             return deck;
         },
         {}},
        {"Radiance with Card 3A",
         [] {
             Card1Record card1;
             card1.executionMode = 2;
             OpenedDeck deck = everyCard(card1);
             // Card 3A is set only in this deck, together with execution mode 2.
             deck.card3A = Card3ARecord{172, 40, -105.25F, 90, 18.5F};
             return deck;
         },
         {}},
        {"Irradiance",
         [] {
             Card1Record card1;
             card1.executionMode = 3;
             return everyCard(card1);
         },
         {"4 Card 3 (alternate form)"}},
        // The earth radius lands in ISOURC of the alternate Card 3, where its
        // sign stops Modtran 4; the forms still take every card.
        {"Irradiance that Modtran 4 cannot read",
         [] {
             Card1Record card1;
             card1.executionMode = 3;
             OpenedDeck deck = everyCard(card1);
             deck.card3->earthRadius = -6.875F;
             deck.card4->endValue = 25000;
             return deck;
         },
         {"4 Card 3 (alternate form) ISOURC"}},
        {"the Ice curve", [] { return everyCard(surfaceOf(surfaceIce)); }, {}},
        {"Burnt Grass", [] { return everyCard(surfaceOf(surfaceBurntGrass)); }, {}},
        {"a Lambertian surface",
         [] {
             // The choice is BRDF but the text is the Lambertian one. The surface record is
             // present with an empty BRDF model, and an albedo file record is added.
             OpenedDeck deck = everyCard(surfaceOf(surfaceBrdf, lamberSurfaceText));
             SurfaceRecord& surface = deck.surface.emplace();
             surface.brdfModel.clear();
             surface.groundTemperature = 300;
             deck.albedoFile = AlbedoFileRecord{"grass 5", "/data/spec_alb.dat"};
             return deck;
         },
         {}},
        {"Walthall", [] { return brdfDeck("Walthall", 2); }, {}},
        {"Hapke", [] { return brdfDeck("Hapke", 1); }, {}},
        {"Rahman", [] { return brdfDeck("Rahman", 3); }, {}},
        {"Roujean", [] { return brdfDeck("Roujean", 1); }, {}},
        {"Ross-Li", [] { return brdfDeck("Ross-Li", 4); }, {}},
        {"a BRDF grid of no points", [] { return brdfDeck("Ross-Li", 0); }, {}},
        {"36 profile levels", [] { return profileDeck(36, 3); }, {}},
        {"one profile level", [] { return profileDeck(1, 6); }, {}},
    };
    // The same vector is returned on every call.
    return decks;
}

}  // namespace tarvelin::test
