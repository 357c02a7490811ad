// Card 1A: scattering and solar options.
#pragma once

#include "core/cards/card1a_record.h"
#include "gui/forms/card_form.h"

namespace tarvelin {

class Card1AForm : public CardForm {
    Q_OBJECT
  public:
    // Under single scattering (mode 0) the DISORT, azimuth and streams lists
    // cannot be changed.
    explicit Card1AForm(int scatteringMode, QWidget* parent = nullptr);

    const Card1ARecord& record() const { return record_; }

  protected:
    bool confirmStep() override;

  private:
    ChoiceList* disort_;
    ChoiceList* azimuth_;
    ChoiceList* streams_;
    ChoiceList* solarIrradiance_;
    ChoiceList* co2_;
    ChoiceList* solarFile_;
    ChoiceList* bandModel_;
    ChoiceList* filter_;
    ChoiceList* humidity_;
    Card1AChoices choices_;  // the stored field values; list indices on confirm
    Card1ARecord record_;
};

}  // namespace tarvelin
