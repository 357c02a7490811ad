// Card 4: spectral range, slit function and output flags.
#pragma once

#include "core/cards/card4_record.h"
#include "gui/forms/card_form.h"

namespace tarvelin {

class Card4Form : public CardForm {
    Q_OBJECT
  public:
    explicit Card4Form(QWidget* parent = nullptr);

    const Card4Record& record() const { return record_; }

  protected:
    bool confirmStep() override;

  private:
    ChoiceList* slitList_;
    ChoiceList* yFlagList_;
    ChoiceList* xFlagList_;
    Card4Choices choices_;
    Card4Record record_;
};

}  // namespace tarvelin
