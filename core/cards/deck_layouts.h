// The layout of every deck line, as a format of formatText (format.h): one
// place for the card records that write them and for the checks of a deck.
#pragma once

#include <string_view>

namespace tarvelin {

namespace layouts {

// Card 1 ends in the surface: a text (BRDF, LAMBER), a value, or a curve.
inline constexpr std::string_view card1Text =
    "%c%c%3d%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d%8.3f%s\n";
inline constexpr std::string_view card1Value =
    "%c%c%3d%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d%8.3f%7.2f\n";
inline constexpr std::string_view card1Curve =
    "%c%c%3d%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d%8.3f%7d\n";
inline constexpr std::string_view card1A = "%c%c%3d%c%4d%10.5f%s%s %c %c %c %c  %10.3f\n";
// Card 1A's follow-on lines are fixed texts.
inline constexpr std::string_view card1A1 = "1\n";
inline constexpr std::string_view card1A2 = "DATA/BMP99_01.BIN\n";
inline constexpr std::string_view card1A3 = "%s\n";
inline constexpr std::string_view card2 =
    "  %3d %4d   %2d%5d%5d%5d%10.5f%10.5f%10.5f%10.5f%10.5f\n";
inline constexpr std::string_view card2C = "%5d%5d%5d%s\n";
inline constexpr std::string_view card2C1 = "%10.3f%10.2e%10.2e%10.2e%10.2e%10.2e%s\n";
inline constexpr std::string_view card3 = "%10.3f%10.3f%10.3f%10.3f%10.3f%10.3f%5d     %10.f\n";
inline constexpr std::string_view card3A1 = "%5d%5d%5d%5d\n";
inline constexpr std::string_view card3A2 = "%10.3f%10.3f%10.3f%10.3f%10.3f%10.3f%10.3f%10.3f\n";
inline constexpr std::string_view card4 = "%10.0f%10.0f%10.0f%10.0f%c%c        %c%daa\n";
inline constexpr std::string_view card4A = "%d%9.3f\n";
inline constexpr std::string_view card4B1 = "%s\n";
inline constexpr std::string_view card4B2 = "%2d%5.2f%5.2f\n";
// Card 4B3 by the BRDF model's number of parameters.
inline constexpr std::string_view card4B3FourParameters = "%10.3f%12.5f%12.6f%12.6f%12.6f\n";
inline constexpr std::string_view card4B3ThreeParameters = "%10.3f%12.5f%12.6f%12.6f\n";
inline constexpr std::string_view card4B3RossLi = "%10.3f%12.5f%12.6f%12.6f%12.6f%12.6f\n";
inline constexpr std::string_view card4L1 = "%s\n";
inline constexpr std::string_view card4L2 = "%s\n";
inline constexpr std::string_view card5 = "%5d\n";

}  // namespace layouts

}  // namespace tarvelin
