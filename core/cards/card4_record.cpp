#include "core/cards/card4_record.h"

#include "core/cards/deck_layouts.h"
#include "core/text/format.h"

namespace tarvelin {

const Card4Lists& card4Lists() {
    static const Card4Lists lists = {
        {{{"Triangular slit function", 2},
          {"Rectangle slit function", 3},
          {"Gaussian slit function", 4},
          {"Sinc slit function", 5},
          {"Sinc2 slit function", 6},
          {"Hamming slit function", 7},
          {"User supplied function", 8}},
         1},
        {{{"Transmittances in pltout", 't'}, {"Radiances in pltout", 'r'}}, 'r'},
        {{{"wavenumber", 'w'}, {"micrometers", 'm'}, {"nanometers", 'n'}}, 'w'},
    };
    return lists;
}

std::string card4Line(const Card4Record& r) {
    return formatText(layouts::card4, {r.startValue, r.endValue, r.increment, r.fwhm, r.yFlag,
                                       r.xFlag, r.xFlag, r.slitCode});
}

}  // namespace tarvelin
