#include "gui/cards/card2_form.h"

#include <QLineEdit>

#include "core/text/numbers.h"
#include "gui/forms/choice_list.h"

namespace tarvelin {

Card2Form::Card2Form(QWidget* parent) : CardForm("Tarvelin Card2", parent) {
    addButton("Next", ButtonRole::Confirm);
    addButton("Cancel", ButtonRole::Cancel);
    aerosol_ = addChoice("Boundary Aerosol Model:",
                         {"No aerosol or cloud attenuation", "Rural extinction, VIS=23km",
                          "Rual  extinction, VIS=5km", "Navy maritime extinction",
                          "Maritime extinction VIS=23km", "Urban extinction VIS=5km",
                          "Tropospheric Extinction VIS=50km", "User difined awrosol coefficients",
                          "Advective Fog VIS=0.2", "Radiative Fog VIS=0.5", "Desert extinction"},
                         2);
    season_ = addChoice(
        "Select Seasonal Aerosol:",
        {"Model 0,1,2,4,6,7 Spring_Summer 3,5 Fall_Winter", "Spring_Summer", "Fall_Winter"});
    background_ =
        addChoice("BackGround:",
                  {"Background stratospheric profile", "Moderate Volcanic profile",
                   "High Volcanic profile FRESH volcanic", "High Volcanic profile AGE volcanic",
                   "Moderate Volcanic profile and Fresh volcanic",
                   "Moderate Volcanic profile and Background stratospheric",
                   "High Volcanic and Background stratospheric",
                   "Extrem Volcanic profile and  Fresh Volcanic"});
    airMass_ = addChoice("Navy Air Mass:", {"Open ocean", "Strong continental influence"});
    vsa_ = addChoice("Use of the VSA :", {"Not used", "Vertical Structure Algorithm"});
    QLineEdit* visualRange = addField("Visual Range:");
    windSpeed_ = addField("Wind Speed:");
    QLineEdit* surfaceAltitude = addField("Altitude of Surface:");
    windSpeed24h_ = addField("24Hour Wind Speed:");

    storeReal(surfaceAltitude, &record_.surfaceAltitude);
    storeReal(visualRange, &record_.visualRange);
    storeReal(windSpeed_, &record_.windSpeed);
    storeReal(windSpeed24h_, &record_.windSpeed24h);

    storeOnFocusOut(aerosol_, [this] { disableUnusedWindFields(); });
}

void Card2Form::disableUnusedWindFields() {
    // Only ever disabled: a field stays off for the rest of the form, whatever
    // is chosen later, and its value is still written.
    const WindFieldsEnabled usable = windFieldsFor(aerosol_->choiceIndex());
    if (!usable.windSpeed) {
        disableWindField(windSpeed_, record_.windSpeed);
    }
    if (!usable.windSpeed24h) {
        disableWindField(windSpeed24h_, record_.windSpeed24h);
    }
}

void Card2Form::disableWindField(QLineEdit* field, float storedValue) {
    // A disabled field cannot be corrected: one left without a number would
    // refuse every confirm, so it shows the value that will be written.
    if (!readReal(field->text().toStdString())) {
        field->setText(QString::fromStdString(showReal(storedValue)));
    }
    field->setEnabled(false);
}

bool Card2Form::confirmStep() {
    record_.aerosolModel = aerosol_->choiceIndex();
    record_.season = season_->choiceIndex();
    record_.stratosphere = background_->choiceIndex();
    record_.navyAirMass = airMass_->choiceIndex();
    record_.vsa = vsa_->choiceIndex();
    return true;
}

}  // namespace tarvelin
