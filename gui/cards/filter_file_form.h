// Card 1A3: the name of the filter-function file.
#pragma once

#include <string>

#include "gui/forms/card_form.h"

namespace tarvelin {

// The record is the file name, in the deck's encoding: written as it stands,
// never opened.
class FilterFileForm : public RecordForm<std::string> {
    Q_OBJECT
  public:
    explicit FilterFileForm(QWidget* parent = nullptr);

  protected:
    FormDeckLines deckLines(const std::string& fileName) const override;

  private:
    void browse();
};

}  // namespace tarvelin
