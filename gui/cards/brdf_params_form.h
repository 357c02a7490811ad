// Card 4B3: the BRDF parameters at one spectral grid point.
#pragma once

#include <string>

#include "core/cards/brdf_point_record.h"
#include "gui/forms/card_form.h"

namespace tarvelin {

// Opened once per grid point; each opening starts from the values the
// previous one stored.
class BrdfParamsForm : public CardForm {
    Q_OBJECT
  public:
    explicit BrdfParamsForm(const std::string& brdfModel, QWidget* parent = nullptr);

    // The stored values; after a confirmed opening, that grid point's values.
    BrdfPointRecord record() const { return stored_; }

  private:
    BrdfPointRecord stored_;
};

}  // namespace tarvelin
