// Card 4: spectral range, slit function and output flags.
#pragma once

#include "core/cards/card4_record.h"
#include "gui/forms/card_form.h"

namespace tarvelin {

class Card4Form : public RecordForm<Card4Record> {
    Q_OBJECT
  public:
    explicit Card4Form(QWidget* parent = nullptr);

  protected:
    FormDeckLines deckLines(const Card4Record& record) const override;
};

}  // namespace tarvelin
