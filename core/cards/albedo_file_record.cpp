#include "core/cards/albedo_file_record.h"

#include "core/cards/deck_layouts.h"
#include "core/text/format.h"

namespace tarvelin {

std::string card4L1Line(const AlbedoFileRecord& r) {
    return formatText(layouts::card4L1, {r.fileName});
}
std::string card4L2Line(const AlbedoFileRecord& r) {
    return formatText(layouts::card4L2, {r.curve});
}

}  // namespace tarvelin
