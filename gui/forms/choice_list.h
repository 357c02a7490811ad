// A drop-down list whose text part can be typed into.
#pragma once

#include <QComboBox>
#include <QStringList>

namespace tarvelin {

// choiceIndex() is the index of the item last chosen (mouse, arrow keys,
// wheel, or choose()), or -1 once the user has typed into the text part since,
// even when the typed text equals an item. Typed text never becomes an item
// and is never completed to one.
class ChoiceList : public QComboBox {
    Q_OBJECT
  public:
    explicit ChoiceList(const QStringList& items, QWidget* parent = nullptr);

    int choiceIndex() const;
    // Selects an item (-1: none, the text part empty).
    void choose(int index);

  private:
    bool typed_ = false;
    // QComboBox matches typed text against the items when editing finishes;
    // that match is not the user's choice.
    bool matchingTypedText_ = false;
};

}  // namespace tarvelin
