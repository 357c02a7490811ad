#include "gui/cards/card4_form.h"

#include <QLineEdit>

#include "gui/forms/choice_list.h"

namespace tarvelin {

Card4Form::Card4Form(QWidget* parent) : CardForm("Modtran 4v Input Control Card 4", parent) {
    QLineEdit* initialValue = addField("Initial frequency or wavelength:");
    QLineEdit* finalValue = addField("Final frequency of wavelength:");
    QLineEdit* increment = addField("Frequency or wavelength increment:");
    slitList_ = addChoice("Slit Functin:",
                          {"Triangular slit function", "Rectangle slit function",
                           "Gaussian slit function", "Sinc slit function", "Sinc2 slit function",
                           "Hamming slit function", "User supplied function"});
    QLineEdit* fwhm = addField("FWHM:");
    yFlagList_ = addChoice("YFlag:", {"Transmittances in pltout", "Radiances in pltout"});
    xFlagList_ = addChoice("XFlag:", {"wavenumber", "micrometers", "nanometers"});
    addButton("NEXT", ButtonRole::Confirm);
    addButton("Cancel", ButtonRole::Cancel);

    // The FWHM is tested as soon as it is read, so a FWHM outside 1..200 leaves
    // the increment and the initial value unstored.
    storeReal(finalValue, &choices_.endValue);
    storeRealWithin(fwhm, &choices_.fwhm, fwhmMinimum, fwhmMaximum);
    storeReal(increment, &choices_.increment);
    storeReal(initialValue, &choices_.startValue);
}

bool Card4Form::confirmStep() {
    choices_.slit = slitList_->choiceIndex();
    choices_.yFlag = yFlagList_->choiceIndex();
    choices_.xFlag = xFlagList_->choiceIndex();
    record_ = card4RecordFrom(choices_);
    return true;
}

}  // namespace tarvelin
