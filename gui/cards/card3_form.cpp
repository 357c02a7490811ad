#include "gui/cards/card3_form.h"

#include <QLineEdit>

namespace tarvelin {

Card3Form::Card3Form(int pathType, QWidget* parent) : CardForm("Tarvelin Card 3", parent) {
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

    storeReal(zenithAngle, &record_.zenithAngle);
    storeReal(observerAltitude, &record_.observerAltitude);
    storeReal(targetAltitude, &record_.targetAltitude);
    storeReal(range, &record_.range);
    storeReal(earthRadius, &record_.earthRadius);

    // A field the path type does not use still writes its stored value.
    const Card3DisabledFields disabled = card3DisabledFieldsFor(pathType);
    targetAltitude->setDisabled(disabled.targetAltitude);
    zenithAngle->setDisabled(disabled.zenithAngle);
    range->setDisabled(disabled.range);
}

}  // namespace tarvelin
