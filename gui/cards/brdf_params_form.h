// Card 4B3: the BRDF parameters at one spectral grid point.
#pragma once

#include <string>

#include "core/cards/brdf_point_record.h"
#include "gui/forms/card_form.h"

namespace tarvelin {

// One form serves every grid point of a BRDF branch: each opening shows the
// values the previous one stored, and after a confirmed opening record() is
// that grid point's values.
class BrdfParamsForm : public RecordForm<BrdfPointRecord> {
    Q_OBJECT
  public:
    explicit BrdfParamsForm(const std::string& brdfModel, QWidget* parent = nullptr);

  protected:
    // The line of one grid point, read with the model's number of values.
    FormDeckLines deckLines(const BrdfPointRecord& record) const override;

  private:
    std::string brdfModel_;
};

}  // namespace tarvelin
