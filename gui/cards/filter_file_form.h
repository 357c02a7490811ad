// Card 1A3: the name of the filter-function file.
#pragma once

#include <string>

#include "gui/forms/card_form.h"

namespace tarvelin {

class FilterFileForm : public CardForm {
    Q_OBJECT
  public:
    explicit FilterFileForm(QWidget* parent = nullptr);

    // In the system's multi-byte encoding; written as it stands, never opened.
    const std::string& fileName() const { return fileName_; }

  private:
    void browse();

    std::string fileName_;
};

}  // namespace tarvelin
