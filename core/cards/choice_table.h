// A choice list's items with the code each stands for in the deck, and what a
// text typed into the list (no item selected) stands for. The forms fill their
// lists from these tables and store the code; opening a deck asks the same
// table which item shows a code.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text/numbers.h"

namespace tarvelin {

inline constexpr int noChoice = -1;  // a list with typed text, or nothing selected

// The text that, typed into a list, stands for a code.
inline std::string codeText(int code) {
    return showInteger(code);
}
inline std::string codeText(char code) {
    return std::string(1, code);
}
inline std::string codeText(float code) {
    return showReal(code);
}
inline std::string codeText(const std::string& code) {
    return code;
}

template <class Code>
struct Choice {
    std::string_view label;
    Code code;
};

template <class Code>
class ChoiceTable {
  public:
    // `typedCode` is what the card takes when no item is selected;
    // `initialIndex` is the item a form shows when it opens (noChoice: none).
    ChoiceTable(std::initializer_list<Choice<Code>> items, Code typedCode, int initialIndex = 0)
        : items_(items), typedCode_(std::move(typedCode)), initialIndex_(initialIndex) {}
    ChoiceTable(std::vector<Choice<Code>> items, Code typedCode, int initialIndex = 0)
        : items_(std::move(items)), typedCode_(std::move(typedCode)), initialIndex_(initialIndex) {}

    const std::vector<Choice<Code>>& items() const { return items_; }
    int size() const { return static_cast<int>(items_.size()); }
    int initialIndex() const { return initialIndex_; }
    const Code& typedCode() const { return typedCode_; }

    // The code of a list position; noChoice (or any position without an item)
    // gives the typed code.
    const Code& codeAt(int index) const {
        return index >= 0 && index < size() ? items_[static_cast<std::size_t>(index)].code
                                            : typedCode_;
    }
    const Code& initialCode() const { return codeAt(initialIndex_); }

    // The first item that stands for `code`, or nothing when only typed text
    // (or no text at all) gives it.
    std::optional<int> indexOf(const Code& code) const {
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (items_[i].code == code) {
                return static_cast<int>(i);
            }
        }
        return std::nullopt;
    }
    bool isShown(const Code& code) const { return indexOf(code) || code == typedCode_; }

  private:
    std::vector<Choice<Code>> items_;
    Code typedCode_;
    int initialIndex_;
};

}  // namespace tarvelin
