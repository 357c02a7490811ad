#include "core/cards/albedo_file_record.h"

#include "core/text/format.h"

namespace tarvelin {

std::string card4L1Line(const AlbedoFileRecord& r) {
    return formatText("%s\n", {r.fileName});
}
std::string card4L2Line(const AlbedoFileRecord& r) {
    return formatText("%s\n", {r.curve});
}

}  // namespace tarvelin
