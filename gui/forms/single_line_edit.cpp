#include "gui/forms/single_line_edit.h"

#include <QValidator>
#include <algorithm>

namespace tarvelin {
namespace {

bool isLineBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// Every change of the text passes through the validator, whatever its source,
// and may be rewritten there.
class FirstLineValidator : public QValidator {
  public:
    using QValidator::QValidator;

    State validate(QString& text, int& cursor) const override {
        const auto lineBreak = std::find_if(text.cbegin(), text.cend(), isLineBreak);
        if (lineBreak == text.cend()) {
            return Acceptable;
        }
        // The field held no line break before, so the break came with the text
        // just inserted, which ends at the cursor: drop from the break to there.
        const int cut = static_cast<int>(lineBreak - text.cbegin());
        const int insertedEnd = cursor > cut ? cursor : static_cast<int>(text.size());
        text.remove(cut, insertedEnd - cut);
        cursor = cut;
        return Acceptable;
    }
};

}  // namespace

SingleLineEdit::SingleLineEdit(QWidget* parent) : QLineEdit(parent) {
    setValidator(new FirstLineValidator(this));
}

}  // namespace tarvelin
