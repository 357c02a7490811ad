// Card 4: spectral range, slit function and output flags.
#pragma once

#include <string>

#include "core/cards/choice_table.h"

namespace tarvelin {

inline constexpr float fwhmMinimum = 1.0F;
inline constexpr float fwhmMaximum = 200.0F;

// The Card 4 form's lists. A typed slit list gives 1 (its position -1 plus
// 2), a typed YFlag 'r', a typed XFlag 'w' like its first item.
struct Card4Lists {
    ChoiceTable<int> slit;
    ChoiceTable<char> yFlag;
    ChoiceTable<char> xFlag;
};
const Card4Lists& card4Lists();

// The Card 4 form as it opens.
struct Card4Record {
    float startValue = 0.0F;
    float endValue = 0.0F;
    float increment = 1.0F;
    float fwhm = 1.0F;
    char yFlag = 't';
    char xFlag = 'w';
    int slitCode = 2;
};

std::string card4Line(const Card4Record& record);

}  // namespace tarvelin
