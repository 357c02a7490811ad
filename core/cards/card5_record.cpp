#include "core/cards/card5_record.h"

#include "core/cards/deck_layouts.h"
#include "core/text/format.h"

namespace tarvelin {

Card5Record card5RecordFrom(int listIndex) {
    constexpr int codes[] = {0, 1, 3, 4};
    if (listIndex >= 0 && listIndex < 4) {
        return {codes[listIndex]};
    }
    return {-1};
}

std::string card5Line(const Card5Record& r) {
    return formatText(layouts::card5, {r.repeatCode});
}

}  // namespace tarvelin
