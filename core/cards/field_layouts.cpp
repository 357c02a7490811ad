#include "core/cards/field_layouts.h"

#include <algorithm>

#include "core/cards/deck_layouts.h"

namespace tarvelin {

const std::vector<LayoutFields>& layoutFields() {
    using namespace layouts;
    // Card 1's layouts differ only in the surface's conversion.
    const std::vector<WrittenField> card1Head = {
        {"MODTRN"}, {"SPEED"}, {"MODEL"},  {"ITYPE"},  {"IEMSCT"}, {"IMULT"},
        {"M1"},     {"M2"},    {"M3"},     {"M4"},     {"M5"},     {"M6"},
        {"MDEF"},   {"IM"},    {"NOPRNT"}, {"TPTEMP"}, {"SURREF"}};
    const std::vector<WrittenField> card4B3 = {{"WVSURF"},    {"PARAMS(1)"}, {"PARAMS(2)"},
                                               {"PARAMS(3)"}, {"PARAMS(4)"}, {"PARAMS(5)"}};
    const auto first = [](const std::vector<WrittenField>& fields, std::size_t count) {
        return std::vector<WrittenField>(fields.begin(), fields.begin() + count);
    };
    static const std::vector<LayoutFields> table = {
        {"1", card1Text, card1Head},
        {"1", card1Value, card1Head},
        {"1", card1Curve, card1Head},
        {"1A",
         card1A,
         {{"DIS"},
          {"DISAZM"},
          {"NSTR"},
          {"LSUN"},
          {"ISUN"},
          {"CO2MX"},
          {"H2OSTR", "%10s"},  // right-aligned by the form (padScaleText)
          {"O3STR", "%10s"},
          {"LSUNFL"},
          {"LBMNAM"},
          {"LFLTNM"},
          {"H2OAER"},
          {"SOLCON"}}},
        {"1A3", card1A3, {{"FILTNM"}}},
        {"2",
         card2,
         {{"IHAZE"},
          {"ISEASN"},
          {"IVULCN"},
          {"ICSTL"},
          {"ICLD"},
          {"IVSA"},
          {"VIS"},
          {"WSS"},
          {"WHH"},
          {"RAINRT"},
          {"GNDALT"}}},
        {"2C", card2C, {{"ML"}, {"IRD1"}, {"IRD2"}, {"HMODEL"}}},
        // The last "%s" writes JCHAR(1..14) and JCHARX at once.
        {"2C1", card2C1, {{"ZM"}, {"P"}, {"T"}, {"WMOL(1)"}, {"WMOL(2)"}, {"WMOL(3)"}, {}}},
        // PHI: the forms write only 0, with no decimals ("%10.f"); any other
        // value needs the decimal point of F10.3, which reads "45" as 0.045.
        {"3", card3, {{"H1"}, {"H2"}, {"ANGLE"}, {"RANGE"}, {"BETA"}, {"RO"}, {"LENN"}, {}}},
        {"3A1", card3A1, {{"IPARM"}, {"IPH"}, {"IDAY"}, {"ISOURC"}}},
        {"3A2",
         card3A2,
         {{"PARM1"}, {"PARM2"}, {"PARM3"}, {"PARM4"}, {"TIME"}, {"PSIPO"}, {"ANGLEM"}, {"G"}}},
        // The flags' own columns: XFLAG a second time, the slit code and "aa".
        {"4", card4, {{"V1"}, {"V2"}, {"DV"}, {"FWHM"}, {"YFLAG"}, {"XFLAG"}, {}, {}}},
        {"4A", card4A, {{"NSURF"}, {"AATEMP"}}},
        {"4B1", card4B1, {{"CBRDF"}}},
        {"4B2", card4B2, {{"NWVSRF"}, {"SURFZN"}, {"SURFAZ"}}},
        {"4B3", card4B3FourParameters, first(card4B3, 5)},
        {"4B3", card4B3ThreeParameters, first(card4B3, 4)},
        {"4B3", card4B3RossLi, first(card4B3, 6)},
        {"4L1", card4L1, {{"SALBFL"}}},
        {"4L2", card4L2, {{"CSALB"}}},
        {"5", card5, {{"IRPT"}}},
    };
    return table;
}

std::vector<std::string> layoutConversions(std::string_view layout) {
    std::vector<std::string> conversions;
    for (std::size_t at = 0; at < layout.size(); ++at) {
        if (layout[at] != '%') {
            continue;
        }
        if (at + 1 < layout.size() && layout[at + 1] == '%') {
            ++at;
            continue;
        }
        const std::size_t end = layout.find_first_of("cdefgs", at + 1);
        conversions.emplace_back(layout.substr(at, end - at + 1));
        at = end;
    }
    return conversions;
}

std::vector<std::string> fieldConversions(std::string_view card, std::string_view field) {
    std::vector<std::string> found;
    for (const LayoutFields& entry : layoutFields()) {
        if (entry.card != card) {
            continue;
        }
        const std::vector<std::string> conversions = layoutConversions(entry.layout);
        for (std::size_t i = 0; i < entry.conversions.size() && i < conversions.size(); ++i) {
            const WrittenField& written = entry.conversions[i];
            if (written.field != field) {
                continue;
            }
            std::string conversion =
                written.padded.empty() ? conversions[i] : std::string(written.padded);
            if (std::find(found.begin(), found.end(), conversion) == found.end()) {
                found.push_back(std::move(conversion));
            }
        }
    }
    return found;
}

}  // namespace tarvelin
