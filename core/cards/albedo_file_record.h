// Card 4L1 and Card 4L2: spectral albedo file and curve.
#pragma once

#include <string>

namespace tarvelin {

struct AlbedoFileRecord {
    std::string curve;
    std::string fileName;
};

std::string card4L1Line(const AlbedoFileRecord& record);
std::string card4L2Line(const AlbedoFileRecord& record);

}  // namespace tarvelin
