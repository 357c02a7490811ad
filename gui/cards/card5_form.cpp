/*
 * Offers one choice, the repeat code, written into the record and named IRPT on Card 5; deckLines
 * writes that single line.
 */
#include "gui/cards/card5_form.h"

namespace tarvelin {

Card5Form::Card5Form(QWidget* parent) : RecordForm("Modtran 4v Input Card5", parent) {
    addButton("NEXT", ButtonRole::Confirm);
    addButton("Cancel", ButtonRole::Cancel);
    auto* repeat = addChoice("Control parameter:", repeatChoices(), &record_.repeatCode);
    setDeckFields("5", {{repeat, "IRPT"}});
}

FormDeckLines Card5Form::deckLines(const Card5Record& record) const {
    return cardLines({{card5Line(record), "5"}});
}

}  // namespace tarvelin
