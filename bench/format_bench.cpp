// Each card's deck line from Tarvelin's formatter beside snprintf writing the
// same layout and values (snprintf writes two-digit exponents: the time is
// what is compared, not the text).
#include <cstdio>
#include <string>
#include <vector>

#include "bench/comparison.h"
#include "core/cards/brdf_point_record.h"
#include "core/cards/card1_record.h"
#include "core/cards/card1a_record.h"
#include "core/cards/card2_record.h"
#include "core/cards/card2c_record.h"
#include "core/cards/card3_record.h"
#include "core/cards/card4_record.h"
#include "core/cards/card5_record.h"
#include "core/cards/surface_record.h"

namespace tarvelin::bench {
namespace {

template <class Line, class Reference>
Comparison lineComparison(const std::string& card, Line line, Reference reference) {
    return {"format/" + card,
            [line](benchmark::State& state) {
                for (auto _ : state) {
                    std::string text = line();
                    benchmark::DoNotOptimize(text.data());
                }
            },
            "snprintf",
            [reference](benchmark::State& state) {
                char text[512];
                for (auto _ : state) {
                    benchmark::DoNotOptimize(reference(text, sizeof text));
                    benchmark::ClobberMemory();
                }
            }};
}

}  // namespace

void registerFormatComparisons() {
    Card1Record card1;
    card1.atmosphereModel = 6;
    card1.pathType = 2;
    card1.boundaryTemperature = 288.15F;
    card1.albedoValue = 0.35F;
    Card1ARecord card1A;
    card1A.waterVapourText = card1A.ozoneText = "   1.00000";
    card1A.solarConstantFactor = 1.25F;
    Card2Record card2;
    card2.visualRange = 23.5F;
    card2.windSpeed = 7.2F;
    card2.windSpeed24h = 6.1F;
    card2.surfaceAltitude = 0.125F;
    Card2CRecord card2C;
    card2C.levelCount = 36;
    card2C.profileTitle = "my profile";
    ProfileLevel level{{12.5F, 1013.25F, 288.15F, 50.0F, 0.0F, 0.0F}, "ABH666666666666"};
    Card3Record card3;
    card3.observerAltitude = 12.5F;
    card3.targetAltitude = 0.25F;
    card3.zenithAngle = 135.75F;
    card3.range = 42.0F;
    card3.earthRadius = 6371.23F;
    Card3ARecord card3A;
    card3A.dayOfYear = 172;
    card3A.observerLatitude = 47.3769F;
    card3A.observerLongitude = -8.5417F;
    card3A.greenwichTime = 12.5F;
    card3A.pathAzimuth = 271.125F;
    Card4Record card4;
    card4.startValue = 400.0F;
    card4.endValue = 25000.0F;
    card4.increment = 5.0F;
    card4.fwhm = 10.0F;
    SurfaceRecord surface;
    surface.groundTemperature = 295.5F;
    BrdfPointRecord point{0.12F, 0.5F, -0.25F, 0.75F, 0.55F};
    Card5Record card5{3};

    registerComparisons({
        lineComparison(
            "card1", [=] { return card1Line(card1); },
            [=](char* text, std::size_t size) {
                const Card1Record& r = card1;
                return std::snprintf(
                    text, size, "%c%c%3d%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d%8.3f%7.2f\n",
                    r.modelMode, r.speed, r.atmosphereModel, r.pathType, r.executionMode,
                    r.scatteringMode, 1, 1, 1, 1, 1, 1, 1, r.im, r.tape6Output,
                    double(r.boundaryTemperature), double(r.albedoValue));
            }),
        lineComparison(
            "card1A", [=] { return card1ALine(card1A); },
            [=](char* text, std::size_t size) {
                const Card1ARecord& r = card1A;
                return std::snprintf(text, size, "%c%c%3d%c%4d%10.5f%s%s %c %c %c %c  %10.3f\n",
                                     r.disortFlag, r.azimuthFlag, r.streams, r.solarFlag,
                                     r.solarSmoothing, double(r.co2MixingRatio),
                                     r.waterVapourText.c_str(), r.ozoneText.c_str(),
                                     r.solarFileFlag, r.bandModelFlag, r.filterFlag, r.humidityFlag,
                                     double(r.solarConstantFactor));
            }),
        lineComparison(
            "card2", [=] { return card2Line(card2); },
            [=](char* text, std::size_t size) {
                const Card2Record& r = card2;
                return std::snprintf(text, size,
                                     "  %3d %4d   %2d%5d%5d%5d%10.5f%10.5f%10.5f%10.5f%10.5f\n",
                                     r.aerosolModel, r.season, r.stratosphere, r.navyAirMass, 0,
                                     r.vsa, double(r.visualRange), double(r.windSpeed),
                                     double(r.windSpeed24h), 0.0, double(r.surfaceAltitude));
            }),
        lineComparison(
            "card2C", [=] { return card2CLine(card2C); },
            [=](char* text, std::size_t size) {
                return std::snprintf(text, size, "%5d%5d%5d%s\n", card2C.levelCount, 0, 0,
                                     card2C.profileTitle.c_str());
            }),
        lineComparison(
            "card2C1", [=] { return card2C1Line(level); },
            [=](char* text, std::size_t size) {
                const float* v = level.values;
                return std::snprintf(text, size, "%10.3f%10.2e%10.2e%10.2e%10.2e%10.2e%s\n",
                                     double(v[0]), double(v[1]), double(v[2]), double(v[3]),
                                     double(v[4]), double(v[5]), level.word.c_str());
            }),
        lineComparison(
            "card3", [=] { return card3Line(card3); },
            [=](char* text, std::size_t size) {
                const Card3Record& r = card3;
                return std::snprintf(
                    text, size, "%10.3f%10.3f%10.3f%10.3f%10.3f%10.3f%5d     %10.f\n",
                    double(r.observerAltitude), double(r.targetAltitude), double(r.zenithAngle),
                    double(r.range), 0.0, double(r.earthRadius), 0, 0.0);
            }),
        lineComparison(
            "card3A1", [=] { return card3A1Line(card3A); },
            [=](char* text, std::size_t size) {
                return std::snprintf(text, size, "%5d%5d%5d%5d\n", 1, 2, card3A.dayOfYear, 0);
            }),
        lineComparison(
            "card3A2", [=] { return card3A2Line(card3A); },
            [=](char* text, std::size_t size) {
                const Card3ARecord& r = card3A;
                return std::snprintf(text, size,
                                     "%10.3f%10.3f%10.3f%10.3f%10.3f%10.3f%10.3f%10.3f\n",
                                     double(r.observerLatitude), double(r.observerLongitude), 0.0,
                                     0.0, double(r.greenwichTime), double(r.pathAzimuth), 0.0, 0.0);
            }),
        lineComparison(
            "card4", [=] { return card4Line(card4); },
            [=](char* text, std::size_t size) {
                const Card4Record& r = card4;
                return std::snprintf(text, size, "%10.0f%10.0f%10.0f%10.0f%c%c        %c%daa\n",
                                     double(r.startValue), double(r.endValue), double(r.increment),
                                     double(r.fwhm), r.yFlag, r.xFlag, r.xFlag, r.slitCode);
            }),
        lineComparison(
            "card4A", [=] { return card4ALine(surface); },
            [=](char* text, std::size_t size) {
                return std::snprintf(text, size, "%d%9.3f\n", surface.surfaceCount,
                                     double(surface.groundTemperature));
            }),
        lineComparison(
            "card4B3", [=] { return card4B3Line("Ross-Li", point); },
            [=](char* text, std::size_t size) {
                const BrdfPointRecord& r = point;
                return std::snprintf(text, size, "%10.3f%12.5f%12.6f%12.6f%12.6f%12.6f\n",
                                     double(r.wavelength), double(r.parameter1),
                                     double(r.parameter2), double(r.parameter3), 2.0, 1.0);
            }),
        lineComparison(
            "card5", [=] { return card5Line(card5); },
            [=](char* text, std::size_t size) {
                return std::snprintf(text, size, "%5d\n", card5.repeatCode);
            }),
    });
}

}  // namespace tarvelin::bench
