// A drop-down list whose text part can be typed into.
#pragma once

#include <QComboBox>
#include <QStringList>
#include <string>

#include "core/cards/choice_table.h"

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
    // Puts text into the text part as typing would: no item is selected.
    void typeText(const QString& text);

  private:
    bool typed_ = false;
    // QComboBox matches typed text against the items when editing finishes;
    // that match is not the user's choice.
    bool matchingTypedText_ = false;
};

template <class Code>
QStringList choiceLabels(const ChoiceTable<Code>& table) {
    QStringList labels;
    for (const Choice<Code>& item : table.items()) {
        labels << QString::fromUtf8(item.label.data(), static_cast<qsizetype>(item.label.size()));
    }
    return labels;
}

// A list filled from a table of codes: it opens at the table's initial item
// and answers with the code of what it shows.
template <class Code>
class CodedChoiceList : public ChoiceList {
  public:
    explicit CodedChoiceList(const ChoiceTable<Code>& table, QWidget* parent = nullptr)
        : ChoiceList(choiceLabels(table), parent), table_(table) {
        choose(table.initialIndex());
    }

    Code code() const { return table_.codeAt(choiceIndex()); }

    // Shows the item that stands for `code`, or the code typed in when only
    // typed text stands for it; false (and nothing changed) when neither does.
    bool showCode(const Code& code) {
        if (const auto index = table_.indexOf(code)) {
            choose(*index);
            return true;
        }
        if (code == table_.typedCode()) {
            const std::string text = codeText(code);
            typeText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
            return true;
        }
        return false;
    }

  private:
    const ChoiceTable<Code>& table_;
};

}  // namespace tarvelin
