// Card 4: spectral range, slit function and output flags.
#pragma once

#include <string>

namespace tarvelin {

inline constexpr float fwhmMinimum = 1.0F;
inline constexpr float fwhmMaximum = 200.0F;

struct Card4Choices {
    int slit = 0;
    int yFlag = 0;
    int xFlag = 0;
    float startValue = 0.0F;
    float endValue = 0.0F;
    float increment = 1.0F;
    float fwhm = 1.0F;
};

struct Card4Record {
    float startValue = 0.0F;
    float endValue = 0.0F;
    float increment = 1.0F;
    float fwhm = 1.0F;
    char yFlag = 't';
    char xFlag = 'w';
    int slitCode = 2;
};

// A typed XFlag list (index -1) gives 'w', the list's first item.
Card4Record card4RecordFrom(const Card4Choices& choices);

std::string card4Line(const Card4Record& record);

}  // namespace tarvelin
