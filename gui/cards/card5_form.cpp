#include "gui/cards/card5_form.h"

#include "gui/forms/choice_list.h"

namespace tarvelin {

Card5Form::Card5Form(QWidget* parent) : CardForm("Modtran 4v Input Card5", parent) {
    addButton("NEXT", ButtonRole::Confirm);
    addButton("Cancel", ButtonRole::Cancel);
    controlList_ = addChoice("Control parameter:",
                             {"stop program", "read full new data", "new geometry and surface card",
                              "new spectral and surface card"});
}

bool Card5Form::confirmStep() {
    record_ = card5RecordFrom(controlList_->choiceIndex());
    return true;
}

}  // namespace tarvelin
