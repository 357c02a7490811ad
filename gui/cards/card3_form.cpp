/*
 * Edits Card 3's line-of-sight geometry. Observer altitude and earth radius are never disabled
 * here, while the path type chosen earlier decides which of target altitude, zenith angle and
 * range can be edited. deckLines writes the single Card 3 line from the record.
 */
#include "gui/cards/card3_form.h"

#include <QLineEdit>

namespace tarvelin {

Card3Form::Card3Form(int pathType, QWidget* parent) : RecordForm("Tarvelin Card 3", parent) {
    beginFrame("Requried Parameter");
    QLineEdit* observerAltitude = addField("Observer Altitude:");
    endFrame();
    beginFrame("Selected Two Parameter Input");
    QLineEdit* targetAltitude = addField("Target Altitude:");
    QLineEdit* zenithAngle = addField("Zenith Angle:");
    QLineEdit* range = addField("Range:");
    endFrame();
    QLineEdit* earthRadius = addField("Radium of Earth:");
    addButton("Next", ButtonRole::Confirm);
    addButton("Cancel", ButtonRole::Cancel);

    bindField(zenithAngle, &record_.zenithAngle);
    bindField(observerAltitude, &record_.observerAltitude);
    bindField(targetAltitude, &record_.targetAltitude);
    bindField(range, &record_.range);
    bindField(earthRadius, &record_.earthRadius);
    setDeckFields("3", {{observerAltitude, "H1"},
                        {targetAltitude, "H2"},
                        {zenithAngle, "ANGLE"},
                        {range, "RANGE"},
                        {earthRadius, "RO"}});

    // A field the path type does not use still writes its stored value.
    const Card3FieldsUsable usable = card3FieldsFor(pathType);
    // Each flag only enables or disables its field; the bindings and deck names set above stay as
    // they are.
    targetAltitude->setEnabled(usable.targetAltitude);
    zenithAngle->setEnabled(usable.zenithAngle);
    range->setEnabled(usable.range);
}

FormDeckLines Card3Form::deckLines(const Card3Record& record) const {
    return cardLines({{card3Line(record), "3"}});
}

}  // namespace tarvelin
