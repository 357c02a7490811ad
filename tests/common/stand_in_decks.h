// Small decks for runs through modtran-stand-in: a solar and thermal run
// (IEMSCT 2) over 4000..4100 cm-1 in steps of 5 (21 points), its
// visibility set so that decks tell apart.
#pragma once

#include <cstdio>
#include <string>

namespace tarvelin::test {

inline std::string standInDeck(double visibility = 23.0) {
    char vis[16];
    std::snprintf(vis, sizeof vis, "%10.5f", visibility);
    return "TS  6    2    2    0    1    1    1    1    1    1    1    0    0   0.000   0.00\n"
           "ff  2f   0 330.00000   1.00000   1.00000 f f f f       0.000\n"
           "    2    0    0    0    0    0" +
           std::string(vis) +
           "   0.00000   0.00000   0.00000   0.00000\n"
           "   100.000     0.000    45.000     0.000     0.000  6371.230    0              0\n"
           "    1    2  172    0\n"
           "    40.000  -105.250     0.000     0.000    18.500    90.000     0.000     0.000\n"
           "      4000      4100         5        20rw        w4aa\n"
           "    0\n";
}

inline constexpr int standInDeckPoints = 21;

}  // namespace tarvelin::test
