// A text field that never holds a line break.
#pragma once

#include <QLineEdit>

namespace tarvelin {

// Text that arrives with line breaks (pasted, dropped, set) is cut at its
// first line break, as a platform's single-line edit control does: one deck
// line can never be split by a field's text.
class SingleLineEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit SingleLineEdit(QWidget* parent = nullptr);
};

}  // namespace tarvelin
