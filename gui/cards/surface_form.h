// Card 4A, Card 4B1 and Card 4B2: surfaces, ground temperature, BRDF model
// and its spectral grid.
#pragma once

#include <string>

#include "core/cards/surface_record.h"
#include "gui/forms/card_form.h"

namespace tarvelin {

class SurfaceForm : public RecordForm<SurfaceRecord> {
    Q_OBJECT
  public:
    // surfaceText: "   BRDF" or " LAMBER", the surface of Card 1.
    explicit SurfaceForm(const std::string& surfaceText, QWidget* parent = nullptr);

  protected:
    // Card 4A, and for a BRDF surface Card 4B1 and Card 4B2.
    FormDeckLines deckLines(const SurfaceRecord& record) const override;

  private:
    bool brdf_;
};

}  // namespace tarvelin
