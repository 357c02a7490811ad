#include "gui/cards/card2_form.h"

#include <QLineEdit>

#include "core/text/numbers.h"

namespace tarvelin {

Card2Form::Card2Form(QWidget* parent) : RecordForm("Tarvelin Card2", parent) {
    const Card2Lists& lists = card2Lists();
    Card2Record& r = record_;
    addButton("Next", ButtonRole::Confirm);
    addButton("Cancel", ButtonRole::Cancel);
    aerosol_ = addChoice("Boundary Aerosol Model:", lists.aerosol, &r.aerosolModel);
    auto* season = addChoice("Select Seasonal Aerosol:", lists.season, &r.season);
    auto* background = addChoice("BackGround:", lists.background, &r.stratosphere);
    auto* airMass = addChoice("Navy Air Mass:", lists.airMass, &r.navyAirMass);
    auto* vsa = addChoice("Use of the VSA :", lists.vsa, &r.vsa);
    QLineEdit* visualRange = addField("Visual Range:");
    windSpeed_ = addField("Wind Speed:");
    QLineEdit* surfaceAltitude = addField("Altitude of Surface:");
    windSpeed24h_ = addField("24Hour Wind Speed:");

    bindField(surfaceAltitude, &r.surfaceAltitude);
    bindField(visualRange, &r.visualRange);
    bindField(windSpeed_, &r.windSpeed);
    bindField(windSpeed24h_, &r.windSpeed24h);
    setDeckFields("2", {{aerosol_, "IHAZE"},
                        {season, "ISEASN"},
                        {background, "IVULCN"},
                        {airMass, "ICSTL"},
                        {vsa, "IVSA"},
                        {visualRange, "VIS"},
                        {windSpeed_, "WSS"},
                        {surfaceAltitude, "GNDALT"},
                        {windSpeed24h_, "WHH"}});

    storeOnFocusOut(aerosol_, [this] { disableUnusedWindFields(); });
}

FormDeckLines Card2Form::deckLines(const Card2Record& record) const {
    return cardLines({{card2Line(record), "2"}});
}

void Card2Form::disableUnusedWindFields() {
    // Only ever disabled: a field stays off for the rest of the form, whatever
    // is chosen later, and its value is still written.
    const WindFieldsUsable usable = windFieldsFor(aerosol_->code());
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

}  // namespace tarvelin
