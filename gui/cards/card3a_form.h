// Card 3A1 and Card 3A2: observer position, day and time.
#pragma once

#include "core/cards/card3_record.h"
#include "gui/forms/card_form.h"

namespace tarvelin {

class Card3AForm : public RecordForm<Card3ARecord> {
    Q_OBJECT
  public:
    explicit Card3AForm(QWidget* parent = nullptr);

  protected:
    FormDeckLines deckLines(const Card3ARecord& record) const override;
};

}  // namespace tarvelin
