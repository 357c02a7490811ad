// Fortran format texts such as "(2A1,I3,12I5,F8.3,A7)": the edit
// descriptors they hold and where format control reverts to.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelin {

struct EditDescriptor {
    // integer: Iw; real: Fw.d, Ew.d, Dw.d; logical: Lw; text: Aw;
    // skip: nX; nextRecord: '/'; position: Tn, the next field at column n;
    // scale: kP, the scale factor of the reals written after it. Modtran's
    // output layouts use the last two; no card of the deck does.
    enum class Kind { integer, real, logical, text, skip, nextRecord, position, scale };
    Kind kind = Kind::skip;
    char letter = 'X';
    int width = 0;  // columns taken (skipped for nX); the column for Tn; k for kP
    int decimals = 0;

    bool isData() const {
        return kind == Kind::integer || kind == Kind::real || kind == Kind::logical ||
               kind == Kind::text;
    }
    // "I3", "F8.3", "A80", "1X", "/", "T96", "1P".
    std::string name() const;
};

struct FortranFormat {
    std::string text;
    bool listDirected = false;  // "*"
    // Repeat counts unrolled: "(2A1,3(1X,F9.0))" holds A1 A1 1X F9.0 1X F9.0 1X F9.0.
    std::vector<EditDescriptor> descriptors;
    // Where format control goes on, on a new record, when items remain at
    // the final parenthesis: the start of the last top-level parenthesised
    // group (with its repeat count), or the start of the format.
    std::size_t reversionStart = 0;
};

// Takes "*" and formats built of I, F, E, D, L, A (with a width), nX, '/',
// Tn, kP (also before a real: "1PE11.4"), repeat counts and parenthesised
// groups. Throws std::invalid_argument,
// naming the position, for anything else.
FortranFormat parseFortranFormat(std::string_view text);

}  // namespace tarvelin
