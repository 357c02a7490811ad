// Card 4L1 and Card 4L2: the spectral albedo file and the curve to use from it.
#pragma once

#include "core/cards/albedo_file_record.h"
#include "gui/forms/card_form.h"

namespace tarvelin {

class AlbedoFileForm : public RecordForm<AlbedoFileRecord> {
    Q_OBJECT
  public:
    explicit AlbedoFileForm(QWidget* parent = nullptr);

  protected:
    FormDeckLines deckLines(const AlbedoFileRecord& record) const override;

  private:
    void browse();
};

}  // namespace tarvelin
