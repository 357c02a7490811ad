// The About box.
#pragma once

#include "gui/forms/card_form.h"

namespace tarvelin {

class AboutForm : public CardForm {
    Q_OBJECT
  public:
    explicit AboutForm(QWidget* parent = nullptr);
};

}  // namespace tarvelin
