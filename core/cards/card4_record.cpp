#include "core/cards/card4_record.h"

#include "core/cards/deck_layouts.h"
#include "core/text/format.h"

namespace tarvelin {

Card4Record card4RecordFrom(const Card4Choices& c) {
    Card4Record r;
    r.startValue = c.startValue;
    r.endValue = c.endValue;
    r.increment = c.increment;
    r.fwhm = c.fwhm;
    r.yFlag = c.yFlag == 0 ? 't' : 'r';
    r.xFlag = c.xFlag == 1 ? 'm' : c.xFlag == 2 ? 'n' : 'w';
    r.slitCode = c.slit + 2;
    return r;
}

std::string card4Line(const Card4Record& r) {
    return formatText(layouts::card4, {r.startValue, r.endValue, r.increment, r.fwhm, r.yFlag,
                                       r.xFlag, r.xFlag, r.slitCode});
}

}  // namespace tarvelin
