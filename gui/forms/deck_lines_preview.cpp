/*
 * Shows a form's deck lines under an 80-column ruler and, below them, how the reader takes those
 * lines card by card, with each error and warning listed after its card. FormDeckLines gathers the
 * lines and the cards to read. showReading takes those lines, the controls whose text cannot be
 * read yet and a DeckReading. It refills each read-only view only when its text changed, then
 * rebuilds all highlights: the focused field's columns and each problem's columns in the lines
 * view, and the problem rows in the reading view. Byte columns become character positions through
 * the same local 8-bit decoding used for display. Whether forms show these lines is cached in a
 * function-local static and backed by the program settings.
 */
#include "gui/forms/deck_lines_preview.h"
#include "gui/forms/program_settings.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTextBlock>
#include <QTextCursor>

#include "core/reading/deck_report.h"

namespace tarvelin {

// Only one trailing '\n' is taken off, so "a\n\n" becomes "a\n"; a '\r' before the '\n' stays in
// the line.
void FormDeckLines::addLine(std::string_view line) {
    if (!line.empty() && line.back() == '\n') {
        line.remove_suffix(1);
    }
    lines.emplace_back(line);
}

// Cards are kept in call order, which is the order the reader is given them.
void FormDeckLines::addCard(std::string card, bool whenItsConditionHolds) {
    cards.push_back({std::move(card), whenItsConditionHolds});
}

// Each pair adds its line and then its card, so line i and card i correspond; addCard's flag keeps
// its default of false, so no card here depends on a condition.
FormDeckLines cardLines(std::initializer_list<std::pair<std::string, std::string>> linesAndCards) {
    FormDeckLines lines;
    for (const auto& [line, card] : linesAndCards) {
        lines.addLine(line);
        lines.addCard(card);
    }
    return lines;
}

// Every line, the last one included, ends with '\n': {"a","b"} gives "a\nb\n", and an empty vector
// gives an empty string.
std::string linesText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

// Every severity other than error, not just warning, gets the yellow.
QColor problemColour(Severity severity) {
    return severity == Severity::error ? QColor(255, 214, 214) : QColor(255, 243, 196);
}

namespace {

const QString deckLinesKey = QStringLiteral("forms/showDeckLines");

// Empty until the first read or set; deckLinesShown uses that to read the settings only once and
// to answer from the cache after that.
std::optional<bool>& shownSetting() {
    static std::optional<bool> shown;
    return shown;
}

}  // namespace

bool deckLinesShown() {
    return shownSetting() ? *shownSetting() : readDeckLinesShown();
}

// A missing key counts as shown (default true); the value read replaces whatever was cached.
bool readDeckLinesShown() {
    shownSetting() = programSettings().value(deckLinesKey, true).toBool();
    return *shownSetting();
}

// Cache and settings change together, so later deckLinesShown calls agree with what was written
// without reading it back.
void rememberDeckLinesShown(bool shown) {
    shownSetting() = shown;
    programSettings().setValue(deckLinesKey, shown);
}

namespace {

// The ruler's columns: every line a card reads fits in 80.
constexpr int rulerColumns = 80;
// Beside the ruler: "PARAMS(4) (list-directed, columns 47-58)" in two rows.
constexpr int fieldColumns = 26;
// Height of the reading view in text rows; its text wraps at the widget width, so a longer reading
// scrolls inside these rows.
constexpr int readingRows = 6;

// Deck lines are bytes, so a column counts bytes while the view counts characters; characterAt
// converts between the two through this decoding.
QString fromDeck(const std::string& bytes) {
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The tens row has a digit only at multiples of ten (column 10 gives '1', column 80 gives '8');
// the units row gives column % 10 everywhere (column 13 gives '3'). The two rows are joined with
// '\n'.
QString rulerText() {
    QString tens;
    QString units;
    for (int column = 1; column <= rulerColumns; ++column) {
        tens += column % 10 == 0 ? QChar(u'0' + column / 10 % 10) : QChar(u' ');
        units += QChar(u'0' + column % 10);
    }
    return tens + '\n' + units;
}

// The system fixed-pitch font takes the point size of `like`, so the preview's text is as large as
// the surrounding form's.
QFont fixedFont(const QFont& like) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(like.pointSize());
    return font;
}

// Frame and document margin count once at the top and once at the bottom. For example, lineSpacing
// 16, frame 1 and margin 4 give 6 rows × 16 + 2 × 5 = 106 pixels.
int rowsHeight(const QPlainTextEdit* view, int rows) {
    const int margins =
        2 * (view->frameWidth() + static_cast<int>(view->document()->documentMargin()));
    return rows * view->fontMetrics().lineSpacing() + margins;
}

// The columns first..last (from 1) of a line, as characters of its shown text.
int characterAt(const std::string& line, int column) {
    // Column c starts after c − 1 bytes, clamped to the line's length, so any column past the end
    // maps to the line's end; decoding that prefix yields the character offset. Column 1 gives 0,
    // and column 47 on a 30-byte ASCII line gives 30.
    const std::size_t bytes = std::min(line.size(), static_cast<std::size_t>(column - 1));
    return static_cast<int>(fromDeck(line.substr(0, bytes)).size());
}

// The cursor starts at the block's first character and selects to − from characters starting at
// from. When from >= to, it stays collapsed at the block start, and only a full-width format then
// shows anything.
QTextEdit::ExtraSelection markOf(QPlainTextEdit* view, int block, int from, int to,
                                 const QTextCharFormat& format) {
    QTextEdit::ExtraSelection mark;
    QTextCursor cursor(view->document()->findBlockByNumber(block));
    if (from < to) {
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, from);
        cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, to - from);
    }
    mark.cursor = cursor;
    mark.format = format;
    return mark;
}

// FullWidthSelection makes the background fill the whole row, even for a collapsed cursor.
QTextCharFormat background(const QColor& colour, bool wholeLine) {
    QTextCharFormat format;
    format.setBackground(colour);
    if (wholeLine) {
        format.setProperty(QTextFormat::FullWidthSelection, true);
    }
    return format;
}

// Returns the first match in reading order, or nullptr when that card was not read or lacks the
// field; the pointer points into `reading` and is only valid while it lives.
const ReadField* findField(const DeckReading& reading, const DeckField& wanted) {
    for (const CardRead& card : reading.cards) {
        if (card.place.card == wanted.card) {
            for (const ReadField& field : card.fields) {
                if (field.name == wanted.field) {
                    return &field;
                }
            }
        }
    }
    return nullptr;
}

// False when no field is given.
bool sameField(const std::optional<DeckField>& a, const CardRead& card, const ReadField& field) {
    return a && a->card == card.place.card && a->field == field.name;
}

// The reading as rows of text, each error and warning after its card, with
// the ranges to mark.
struct ReadingText {
    QString text;
    // Offsets into text, from inclusive and to exclusive; each '\n' becomes one block break in the
    // view, which also counts one position, so the offsets can be used there as cursor positions.
    struct Mark {
        int from;
        int to;
        bool wholeLine;
        Severity severity;
    };
    std::vector<Mark> marks;

    // A '\n' goes only between lines, so the text never starts with an empty row; the mark covers
    // the line without its '\n'.
    void addLine(const QString& line, std::optional<Severity> severity = std::nullopt) {
        if (!text.isEmpty()) {
            text += '\n';
        }
        const auto from = static_cast<int>(text.size());
        text += line;
        if (severity) {
            marks.push_back({from, static_cast<int>(text.size()), true, *severity});
        }
    }
    // Continues the current row with no line break; the mark always uses error severity and only
    // covers the appended part.
    void addMarked(const QString& part) {
        const auto from = static_cast<int>(text.size());
        text += part;
        marks.push_back({from, static_cast<int>(text.size()), false, Severity::error});
    }
};

QString cannotBeRead(const UnreadableText& unreadable) {
    return QStringLiteral("cannot be read yet: \"") + unreadable.text + "\" " + unreadable.reason;
}

// The card read last before (or at) a problem's line.
int cardOfProblem(const DeckReading& reading, const Problem& problem) {
    int found = -1;
    for (int i = 0; i < static_cast<int>(reading.cards.size()); ++i) {
        const CardRead& card = reading.cards[static_cast<std::size_t>(i)];
        if (problem.card && card.place.card == problem.card->card &&
            (card.firstLine == 0 || card.firstLine <= problem.line)) {
            found = i;
        }
    }
    return found;
}

ReadingText readingText(const FormDeckLines& lines, const std::vector<UnreadableText>& unreadable,
                        const DeckReading& reading) {
    ReadingText out;
    // Marks which unreadable texts were shown beside their field, so the rest can be listed on
    // rows of their own at the end.
    std::vector<bool> said(unreadable.size(), false);
    auto addProblems = [&](int cardIndex) {
        for (const Problem& problem : reading.problems) {
            if (cardOfProblem(reading, problem) == cardIndex) {
                out.addLine(QString::fromUtf8(problem.severity == Severity::error ? "error: "
                                                                                  : "warning: ") +
                                QString::fromStdString(problemText(problem)),
                            problem.severity);
            }
        }
    };
    for (int i = 0; i < static_cast<int>(reading.cards.size()); ++i) {
        const CardRead& card = reading.cards[static_cast<std::size_t>(i)];
        out.addLine(QString::fromStdString(cardTitle(card.place)) + ':');
        if (card.firstLine == 0) {
            // firstLine 0 stands for a card the reader never reached.
            out.text += QStringLiteral(" not read (the lines end before it)");
        }
        for (const ReadField& field : card.fields) {
            // Fields continue the card's title row; when several unreadable entries name this
            // field, each one is appended in place of the value.
            out.text += ' ' + QString::fromStdString(field.name) + '=';
            bool overridden = false;
            for (std::size_t u = 0; u < unreadable.size(); ++u) {
                if (sameField(unreadable[u].field, card, field)) {
                    out.addMarked('(' + cannotBeRead(unreadable[u]) + ')');
                    said[u] = overridden = true;
                }
            }
            if (!overridden) {
                out.text += QString::fromStdString(shownValue(field.value));
            }
        }
        // "(read stopped)" applies only to a card that was reached but not read to its end.
        if (!card.complete && card.firstLine != 0) {
            out.text += QStringLiteral(" (read stopped)");
        }
        addProblems(i);
    }
    // Problems tied to no shown card come after every card.
    addProblems(-1);
    // An unreadable text not shown beside a field gets its own row: the label stays unmarked and
    // only the reason is marked.
    for (std::size_t u = 0; u < unreadable.size(); ++u) {
        if (!said[u]) {
            out.addLine(unreadable[u].label + ' ');
            out.addMarked(cannotBeRead(unreadable[u]));
        }
    }
    for (const std::string& note : lines.notes) {
        out.addLine(QString::fromStdString(note));
    }
    // The overall verdict is always the last row.
    out.addLine(QString::fromStdString(cardLinesVerdict(reading)));
    return out;
}

QPlainTextEdit* newView(QWidget* parent, const QString& name, const QFont& font) {
    auto* view = new QPlainTextEdit(parent);
    view->setAccessibleName(name);
    view->setFont(font);
    view->setReadOnly(true);
    // Read-only but still selectable, so the text can be copied.
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Selectable and copied with a click, never reached with Tab.
    view->setFocusPolicy(Qt::ClickFocus);
    // After a click has put the focus here, Tab moves it on instead of staying in the view.
    view->setTabChangesFocus(true);
    return view;
}

}  // namespace

DeckLinesPreview::DeckLinesPreview(QWidget* parent) : QWidget(parent) {
    // The font follows the parent's font when there is a parent, otherwise this widget's own.
    const QFont font = fixedFont(parent ? parent->font() : this->font());
    ruler_ = new QLabel(rulerText(), this);
    ruler_->setAccessibleName(QStringLiteral("Deck columns"));
    field_ = new QLabel(this);
    field_->setAccessibleName(QStringLiteral("Focused field"));
    field_->setWordWrap(true);
    lines_ = newView(this, QStringLiteral("Deck lines"), font);
    lines_->setLineWrapMode(QPlainTextEdit::NoWrap);
    lines_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lines_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    reading_ = newView(this, QStringLiteral("How Modtran 4 reads them"), font);
    reading_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    for (QLabel* label : {ruler_, field_}) {
        label->setFont(font);
        label->setTextFormat(Qt::PlainText);
    }

    // The ruler's digits stand over the columns of the lines below them.
    const int indent =
        lines_->frameWidth() + static_cast<int>(lines_->document()->documentMargin());
    // The left margin equals the view's frame plus document margin, so the ruler's column 1 sits
    // over the first character of each line.
    ruler_->setContentsMargins(indent, 0, 0, 0);
    // One digit's advance is the width of a column, which holds because the font is monospace.
    const int columnWidth = lines_->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    field_->setFixedSize(fieldColumns * columnWidth, 2 * lines_->fontMetrics().lineSpacing());
    // Width fits the 80 ruler columns, a 2-column gap and the 26 field columns, plus the indent on
    // both sides; with columnWidth 8 and indent 5 that is 108 × 8 + 10 = 874 pixels. There is no
    // wrapping and there are no scroll bars, so every line must fit.
    lines_->setFixedSize((rulerColumns + 2 + fieldColumns) * columnWidth + 2 * indent,
                         rowsHeight(lines_, lineRows_));
    reading_->setFixedSize(lines_->width(), rowsHeight(reading_, readingRows));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    // Bottom alignment keeps the ruler and the field label right above the lines; rows 1 and 2
    // span both columns.
    grid->addWidget(ruler_, 0, 0, Qt::AlignBottom | Qt::AlignLeft);
    grid->addWidget(field_, 0, 1, Qt::AlignBottom | Qt::AlignRight);
    grid->addWidget(lines_, 1, 0, 1, 2);
    grid->addWidget(reading_, 2, 0, 1, 2);
}

void DeckLinesPreview::showReading(const FormDeckLines& deckLines,
                                   const std::vector<UnreadableText>& unreadable,
                                   const DeckReading& reading,
                                   const std::optional<DeckField>& focused) {
    const std::vector<std::string>& lines = deckLines.lines;
    QStringList texts;
    for (const std::string& line : lines) {
        texts << fromDeck(line);
    }
    const QString linesShown = texts.join(QLatin1Char('\n'));
    // Setting the text only when it differs keeps the user's selection in the view across updates
    // that change nothing.
    if (lines_->toPlainText() != linesShown) {
        lines_->setPlainText(linesShown);
    }
    // Always at least one row, even when there are no lines.
    if (const int rows = std::max(1, static_cast<int>(lines.size())); rows > lineRows_) {
        lineRows_ = rows;  // grows with the lines, never shrinks while the form is open
        lines_->setFixedHeight(rowsHeight(lines_, lineRows_));
    }

    // The focused field across its columns, each problem across its own.
    QList<QTextEdit::ExtraSelection> marks;
    // Null when nothing is focused or when the focused field was not read.
    const ReadField* field = focused ? findField(reading, *focused) : nullptr;
    // field->line counts from 1; a line outside the shown lines gets no mark.
    if (field && field->line >= 1 && field->line <= static_cast<int>(lines.size())) {
        const std::string& line = lines[static_cast<std::size_t>(field->line - 1)];
        QTextCharFormat format;
        format.setBackground(QColor(205, 226, 255));
        format.setFontUnderline(true);
        // lastColumn + 1 makes the end exclusive: columns 47–58 on an ASCII line give characters
        // 46 to 58, which is 12 characters.
        marks.append(markOf(lines_, field->line - 1, characterAt(line, field->firstColumn),
                            characterAt(line, field->lastColumn + 1), format));
    }
    for (const Problem& problem : reading.problems) {
        if (problem.line < 1 || problem.line > static_cast<int>(lines.size())) {
            continue;
        }
        const std::string& line = lines[static_cast<std::size_t>(problem.line - 1)];
        // firstColumn 0 stands for the whole line; passing 0 and 0 leaves the cursor collapsed,
        // and the full-width format then colours the entire row.
        const bool wholeLine = problem.firstColumn == 0;
        marks.append(markOf(lines_, problem.line - 1,
                            wholeLine ? 0 : characterAt(line, problem.firstColumn),
                            wholeLine ? 0 : characterAt(line, problem.lastColumn + 1),
                            background(problemColour(problem.severity), wholeLine)));
    }
    // Replaces every mark from the previous call.
    lines_->setExtraSelections(marks);
    // The label shows the field's title and columns when it was read, the field's name with " (not
    // read)" when it is focused but absent from the reading, and nothing when no control has the
    // focus.
    field_->setText(field ? QString::fromStdString(fieldTitle(
                                field->name, field->edit, field->firstColumn, field->lastColumn))
                    : focused
                        ? QString::fromStdString(focused->field) + QStringLiteral(" (not read)")
                        : QString());

    const ReadingText text = readingText(deckLines, unreadable, reading);
    if (reading_->toPlainText() != text.text) {
        reading_->setPlainText(text.text);
    }
    QList<QTextEdit::ExtraSelection> readingMarks;
    for (const ReadingText::Mark& mark : text.marks) {
        QTextEdit::ExtraSelection selection;
        // The view now holds exactly text.text, so the mark offsets match its positions.
        selection.cursor = QTextCursor(reading_->document());
        selection.cursor.setPosition(mark.from);
        selection.cursor.setPosition(mark.to, QTextCursor::KeepAnchor);
        selection.format = background(problemColour(mark.severity), mark.wholeLine);
        readingMarks.append(selection);
    }
    reading_->setExtraSelections(readingMarks);
    // A screen reader says what the lines come to.
    lines_->setAccessibleDescription(QString::fromStdString(cardLinesVerdict(reading)));
}

}  // namespace tarvelin
