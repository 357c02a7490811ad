// Card 5: what the deck's reader does after this set of cards.
#pragma once

#include "core/cards/card5_record.h"
#include "gui/forms/card_form.h"

namespace tarvelin {

class Card5Form : public RecordForm<Card5Record> {
    Q_OBJECT
  public:
    explicit Card5Form(QWidget* parent = nullptr);

  protected:
    FormDeckLines deckLines(const Card5Record& record) const override;
};

}  // namespace tarvelin
