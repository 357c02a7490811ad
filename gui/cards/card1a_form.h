// Card 1A: scattering and solar options.
#pragma once

#include "core/cards/card1a_record.h"
#include "gui/forms/card_form.h"

namespace tarvelin {

class Card1AForm : public RecordForm<Card1ARecord> {
    Q_OBJECT
  public:
    // Under single scattering (mode 0) the DISORT, azimuth and streams lists
    // cannot be changed.
    explicit Card1AForm(int scatteringMode, QWidget* parent = nullptr);

  protected:
    // Card 1A and the follow-on lines its flags call for.
    FormDeckLines deckLines(const Card1ARecord& record) const override;
};

}  // namespace tarvelin
