// Card 2: aerosol options; the wind fields follow the aerosol model.
#pragma once

#include "core/cards/card2_record.h"
#include "gui/forms/card_form.h"

class QLineEdit;

namespace tarvelin {

class Card2Form : public RecordForm<Card2Record> {
    Q_OBJECT
  public:
    explicit Card2Form(QWidget* parent = nullptr);

  protected:
    FormDeckLines deckLines(const Card2Record& record) const override;

  private:
    void disableUnusedWindFields();
    void disableWindField(QLineEdit* field, float storedValue);

    CodedChoiceList<int>* aerosol_;
    QLineEdit* windSpeed_;
    QLineEdit* windSpeed24h_;
};

}  // namespace tarvelin
