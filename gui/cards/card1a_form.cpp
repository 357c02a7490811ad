#include "gui/cards/card1a_form.h"

#include "gui/forms/choice_list.h"

namespace tarvelin {

Card1AForm::Card1AForm(int scatteringMode, QWidget* parent)
    : CardForm("Modtran 4v Input card 1a", parent) {
    const QStringList flags = {"f", "t"};
    disort_ = addChoice("DISORT Multiple Scattering Option:", flags);
    azimuth_ = addChoice("Azimuth Dependence Flag:", flags);
    streams_ = addChoice("Numbers of Scattering Stream:", {"2", "4", "8", "16"});
    solarIrradiance_ =
        addChoice("Solar Irradiance:", {"5 cm-1 spec_resolution", "1 cm-1 sepc_resolution"});
    QLineEdit* solarSmoothing = addField("Solar Smothing:");
    co2_ = addChoice("Co2 Mixing Ratio:", {"0", "365"});
    QLineEdit* waterVapour = addField("Vertical Water Vapor:");
    QLineEdit* ozone = addField("Vertical Ozone Column:");
    solarFile_ = addChoice("Read Solar Radiance File:", flags);
    bandModel_ = addChoice("Read Band Model Paramter:", flags);
    filter_ = addChoice("Read Filename Filter Function :", flags);
    humidity_ = addChoice("Aerosol  Modified by Humidity :", flags);
    QLineEdit* solarConstantFactor = addField("Solar Constant Change Factor:");
    addButton("NEXT", ButtonRole::Confirm);
    // This form's "Cancel" does nothing: it is left with Esc or the close box,
    // and the run still writes its Card 1A line.
    addButton("Cancel", ButtonRole::Plain);

    storeInteger(solarSmoothing, &choices_.solarSmoothing);
    storeReal(solarConstantFactor, &choices_.solarConstantFactor);
    storeText(waterVapour, &choices_.waterVapourText);
    storeText(ozone, &choices_.ozoneText);

    if (scatteringMode == 0) {
        for (ChoiceList* list : {disort_, azimuth_, streams_}) {
            list->setEnabled(false);
        }
    }
}

bool Card1AForm::confirmStep() {
    choices_.disort = disort_->choiceIndex();
    choices_.azimuth = azimuth_->choiceIndex();
    choices_.streams = streams_->choiceIndex();
    choices_.solarIrradiance = solarIrradiance_->choiceIndex();
    choices_.co2 = co2_->choiceIndex();
    choices_.solarFile = solarFile_->choiceIndex();
    choices_.bandModel = bandModel_->choiceIndex();
    choices_.filter = filter_->choiceIndex();
    choices_.humidity = humidity_->choiceIndex();
    record_ = card1ARecordFrom(choices_);
    return true;
}

}  // namespace tarvelin
