/*
 * Edits observer position, day and time for two cards. The day of year is named on Card 3A1, and
 * the latitude, longitude, Greenwich time and path azimuth on Card 3A2. deckLines writes the 3A1
 * line before the 3A2 line, each built from the same record.
 */
#include "gui/cards/card3a_form.h"

#include <QLineEdit>

namespace tarvelin {

Card3AForm::Card3AForm(QWidget* parent) : RecordForm("Modtran 4v1 Input Card 3a1 3a2", parent) {
    QLineEdit* latitude = addField("Observer Latitude:");
    QLineEdit* longitude = addField("Observer Longitude:");
    QLineEdit* dayOfYear = addField("The days of the Year:");
    QLineEdit* greenwichTime = addField("Greenwich time in decimal:");
    QLineEdit* pathAzimuth = addField("Path Azimuth:");
    addButton("NEXT", ButtonRole::Confirm);
    addButton("Cancel", ButtonRole::Cancel);

    bindField(dayOfYear, &record_.dayOfYear);
    bindField(latitude, &record_.observerLatitude);
    bindField(longitude, &record_.observerLongitude);
    bindField(pathAzimuth, &record_.pathAzimuth);
    bindField(greenwichTime, &record_.greenwichTime);
    setDeckFields("3A1", {{dayOfYear, "IDAY"}});
    setDeckFields("3A2", {{latitude, "PARM1"},
                          {longitude, "PARM2"},
                          {greenwichTime, "TIME"},
                          {pathAzimuth, "PSIPO"}});
}

FormDeckLines Card3AForm::deckLines(const Card3ARecord& record) const {
    return cardLines({{card3A1Line(record), "3A1"}, {card3A2Line(record), "3A2"}});
}

}  // namespace tarvelin
