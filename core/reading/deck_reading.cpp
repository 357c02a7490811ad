/*
 * Turns a field's read value into the text shown for it, gives each problem kind its JSON name,
 * and finds a card among those collected in a DeckReading by its name and occurrence.
 */
#include "core/reading/deck_reading.h"

#include <charconv>
#include <cmath>

#include "core/reading/shown_text.h"

namespace tarvelin {

std::string shownValue(const FieldValue& value) {
    // A visitor with one call operator for each alternative of FieldValue; std::visit below calls
    // the one matching the type the value holds.
    struct Shown {
        std::string operator()(std::monostate) const { return "(not set by this card)"; }
        std::string operator()(std::int64_t v) const { return std::to_string(v); }
        std::string operator()(bool v) const { return v ? "T" : "F"; }
        std::string operator()(const std::string& v) const { return quotedText(v); }
        std::string operator()(double v) const {
            // NaN and the infinities are spelled out here so they read "NaN", "Infinity" and
            // "-Infinity" rather than std::to_chars' own lowercase "nan" and "inf".
            if (std::isnan(v)) {
                return "NaN";
            }
            if (std::isinf(v)) {
                return v < 0 ? "-Infinity" : "Infinity";
            }
            char digits[64];
            // Reals hold what Modtran's 4-byte reals hold: the shortest text
            // that reads back as the same 4-byte real.
            const auto end =
                std::to_chars(digits, digits + sizeof digits, static_cast<float>(v)).ptr;
            return std::string(digits, end);
        }
    };
    return std::visit(Shown{}, value);
}

const char* problemKindName(ProblemKind kind) {
    switch (kind) {
        case ProblemKind::unreadableField:
            return "unreadable-field";
        case ProblemKind::blankLogical:
            return "blank-logical";
        case ProblemKind::endOfFile:
            return "end-of-file";
        case ProblemKind::unknownBrdfModel:
            return "unknown-brdf-model";
        case ProblemKind::phaseFunctionsNotChecked:
            return "phase-functions-not-checked";
        case ProblemKind::countNotSet:
            return "count-not-set";
        case ProblemKind::carriageReturn:
            return "carriage-return";
        case ProblemKind::impliedDecimals:
            return "implied-decimals";
        case ProblemKind::blanksAsZeros:
            return "blanks-as-zeros";
        case ProblemKind::ignoredText:
            return "ignored-text";
        case ProblemKind::compilerDependent:
            return "compiler-dependent";
        case ProblemKind::linesAfterCard5:
            return "lines-after-card-5";
        case ProblemKind::furtherCardsNotChecked:
            return "further-cards-not-checked";
    }
    // Reached only by a value outside the listed enumerators, such as one cast from an integer.
    return "unknown";
}

const CardRead* DeckReading::find(std::string_view card, int occurrence) const {
    for (const CardRead& read : cards) {
        // occurrence is counted down on each card of that name, and the match that brings it to 0
        // is returned: with occurrence 2, the first "1A1" is passed over and the second is
        // returned. An occurrence of 0 or less never reaches 0, so nothing is found.
        if (read.place.card == card && --occurrence == 0) {
            return &read;
        }
    }
    return nullptr;
}

}  // namespace tarvelin
