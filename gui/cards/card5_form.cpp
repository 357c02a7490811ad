#include "gui/cards/card5_form.h"

namespace tarvelin {

Card5Form::Card5Form(QWidget* parent) : RecordForm("Modtran 4v Input Card5", parent) {
    addButton("NEXT", ButtonRole::Confirm);
    addButton("Cancel", ButtonRole::Cancel);
    addChoice("Control parameter:", repeatChoices(), &record_.repeatCode);
}

}  // namespace tarvelin
