#include "gui/cards/card1a_form.h"

#include <QLineEdit>

namespace tarvelin {

Card1AForm::Card1AForm(int scatteringMode, QWidget* parent)
    : RecordForm("Modtran 4v Input card 1a", parent) {
    const Card1ALists& lists = card1ALists();
    Card1ARecord& r = record_;
    auto* disort = addChoice("DISORT Multiple Scattering Option:", lists.disort, &r.disortFlag);
    auto* azimuth = addChoice("Azimuth Dependence Flag:", lists.azimuth, &r.azimuthFlag);
    auto* streams = addChoice("Numbers of Scattering Stream:", lists.streams, &r.streams);
    addChoice("Solar Irradiance:", lists.solarIrradiance, &r.solarFlag);
    QLineEdit* solarSmoothing = addField("Solar Smothing:");
    addChoice("Co2 Mixing Ratio:", lists.co2, &r.co2MixingRatio);
    QLineEdit* waterVapour = addField("Vertical Water Vapor:");
    QLineEdit* ozone = addField("Vertical Ozone Column:");
    addChoice("Read Solar Radiance File:", lists.solarFile, &r.solarFileFlag);
    addChoice("Read Band Model Paramter:", lists.bandModel, &r.bandModelFlag);
    addChoice("Read Filename Filter Function :", lists.filter, &r.filterFlag);
    addChoice("Aerosol  Modified by Humidity :", lists.humidity, &r.humidityFlag);
    QLineEdit* solarConstantFactor = addField("Solar Constant Change Factor:");
    addButton("NEXT", ButtonRole::Confirm);
    // This form's "Cancel" does nothing: it is left with Esc or the close box,
    // and the run still writes its Card 1A line.
    addButton("Cancel", ButtonRole::Plain);

    bindField(solarSmoothing, &r.solarSmoothing);
    bindField(solarConstantFactor, &r.solarConstantFactor);
    bindField(waterVapour, &r.waterVapourText);
    bindField(ozone, &r.ozoneText);

    if (scatteringMode == 0) {
        for (ChoiceList* list : std::initializer_list<ChoiceList*>{disort, azimuth, streams}) {
            list->setEnabled(false);
        }
    }
}

}  // namespace tarvelin
