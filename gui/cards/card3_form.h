// Card 3: the line-of-sight geometry.
#pragma once

#include "core/cards/card3_record.h"
#include "gui/forms/card_form.h"

namespace tarvelin {

class Card3Form : public RecordForm<Card3Record> {
    Q_OBJECT
  public:
    // pathType: index of "Atmospheric Path:" plus 1 (0 when none was selected).
    explicit Card3Form(int pathType, QWidget* parent = nullptr);

  protected:
    FormDeckLines deckLines(const Card3Record& record) const override;
};

}  // namespace tarvelin
