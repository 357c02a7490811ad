// Card 2: aerosol options.
#pragma once

#include "core/cards/card2_record.h"
#include "gui/forms/card_form.h"

namespace tarvelin {

class Card2Form : public CardForm {
    Q_OBJECT
  public:
    explicit Card2Form(QWidget* parent = nullptr);

    const Card2Record& record() const { return record_; }

  protected:
    bool confirmStep() override;

  private:
    void disableUnusedWindFields();
    void disableWindField(QLineEdit* field, float storedValue);

    ChoiceList* aerosol_;
    ChoiceList* season_;
    ChoiceList* background_;
    ChoiceList* airMass_;
    ChoiceList* vsa_;
    QLineEdit* windSpeed_;
    QLineEdit* windSpeed24h_;
    Card2Record record_;  // its reals are the stored field values
};

}  // namespace tarvelin
