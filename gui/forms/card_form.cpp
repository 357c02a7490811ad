/*
 * Provides what the card forms share. It converts field text to and from the deck's byte encoding
 * and file paths, builds rows in form order, and binds line edits and lists to record members.
 * Bound values are stored on confirm or on focus loss, with one warning per unreadable field. The
 * deck-lines preview is added before a subclass builds its controls, so their signals are
 * connected at the first show. Control changes restart a zero-interval timer that rebuilds the
 * preview. The reporting_ flag keeps a warning, and the focus moves it causes, from storing again.
 */
#include "gui/forms/card_form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFocusEvent>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <initializer_list>

#include "core/text/numbers.h"
#include "gui/forms/file_chooser.h"
#include "gui/forms/single_line_edit.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace tarvelin {

std::optional<std::string> toDeckText(const QString& text) {
#ifdef Q_OS_WIN
    // The ANSI code page: a character it lacks would become '?' without a word.
    const std::wstring wide = text.toStdWString();
    // An empty text returns an empty string at once, because WideCharToMultiByte treats a zero
    // input length as a failure.
    if (wide.empty()) {
        return std::string();
    }
    const int length = static_cast<int>(wide.size());
    BOOL usedDefault = FALSE;
    // UTF-8 carries every character and refuses the default-character test.
    BOOL* defaultTest = GetACP() == CP_UTF8 ? nullptr : &usedDefault;
    const DWORD flags = GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    // This first call has no buffer and only measures; a size of zero or less means the conversion
    // failed.
    const int size =
        WideCharToMultiByte(CP_ACP, flags, wide.data(), length, nullptr, 0, nullptr, defaultTest);
    // usedDefault is set when a character has no exact byte in the code page; WC_NO_BEST_FIT_CHARS
    // keeps such characters from being approximated instead.
    if (size <= 0 || usedDefault) {
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // The second call fills a buffer of the measured size; the default test was already passed by
    // the first call.
    WideCharToMultiByte(CP_ACP, flags, wide.data(), length, bytes.data(), size, nullptr, nullptr);
    return bytes;
#else
    return text.toUtf8().toStdString();  // Qt's 8-bit encoding on Unix is UTF-8
#endif
}

QString fromDeckText(const std::string& text) {
    // The inverse of toDeckText: local 8-bit decoding, which is the ANSI code page on Windows and
    // UTF-8 elsewhere.
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

std::filesystem::path pathFromText(const QString& text) {
#ifdef Q_OS_WIN
    return std::filesystem::path(text.toStdWString());
#else
    // encodeName gives the file system's bytes for the name, which textFromPath turns back with
    // decodeName.
    return std::filesystem::path(QFile::encodeName(text).toStdString());
#endif
}

QString textFromPath(const std::filesystem::path& path) {
#ifdef Q_OS_WIN
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

QString fileProblemText(const FileProblem& problem) {
    // With no detail the reason follows a colon, as in Cannot read "a.dat": then the reason;
    // otherwise the detail follows the closing quote directly.
    const QString said = problem.detail.empty()
                             ? QStringLiteral("\": ") + QString::fromUtf8(problem.reason())
                             : QStringLiteral("\"") + QString::fromUtf8(problem.detail);
    return QString::fromUtf8(problem.what) + QStringLiteral(" \"") + textFromPath(problem.path) +
           said;
}

CardForm::CardForm(const QString& caption, QWidget* parent) : QDialog(parent) {
    setWindowTitle(caption);
    setFont(QFont(QStringLiteral("宋体"), 9));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // root_ stacks the control grid over the button row; the preview and status lines are added to
    // it later.
    root_ = new QVBoxLayout(this);
    formGrid_ = new QGridLayout;
    // grid_ is where the next row goes; between beginFrame and endFrame it points into the frame.
    grid_ = formGrid_;
    buttonRow_ = new QHBoxLayout;
    buttonRow_->addStretch();
    root_->addLayout(formGrid_);
    root_->addLayout(buttonRow_);
    // With a fixed size, the dialog shrinks and grows with the preview instead of leaving empty
    // space.
    root_->setSizeConstraint(QLayout::SetFixedSize);
}

FormResult CardForm::openModal() {
    // Modal over its own window and those it stands over only: a window
    // beside them (the deck check) stays usable.
    setWindowModality(Qt::WindowModal);
    return exec() == QDialog::Accepted ? FormResult::Confirmed : FormResult::Cancelled;
}

void CardForm::addToFormOrder(QWidget* control, const QString& accessibleName) {
    control->setAccessibleName(accessibleName);
    // The filter serves both dropping a press after a warning and storing on focus out.
    control->installEventFilter(this);
    formOrder_.push_back(control);
}

void CardForm::addRow(const QString& label, QWidget* control) {
    // Each row goes below the last one of the current grid; inside a frame, rows count from the
    // frame's top.
    const int row = grid_->rowCount();
    auto* caption = new QLabel(label, this);
    caption->setBuddy(control);
    grid_->addWidget(caption, row, 0);
    grid_->addWidget(control, row, 1);
    addToFormOrder(control, label);
}

QLineEdit* CardForm::addField(const QString& label) {
    auto* field = new SingleLineEdit(this);
    addRow(label, field);
    return field;
}

QPushButton* CardForm::addButton(const QString& text, ButtonRole role) {
    auto* button = new QPushButton(text, this);
    // Enter confirms through the default button only, whichever button has focus.
    button->setAutoDefault(role == ButtonRole::Confirm);
    button->setDefault(role == ButtonRole::Confirm);
    // Plain buttons get no connection here; the form connects them itself.
    if (role == ButtonRole::Confirm) {
        connect(button, &QPushButton::clicked, this, &CardForm::accept);
    } else if (role == ButtonRole::Cancel) {
        connect(button, &QPushButton::clicked, this, &CardForm::reject);
    }
    buttonRow_->addWidget(button);
    addToFormOrder(button, text);
    return button;
}

QPushButton* CardForm::addButtonBeside(QWidget* field, const QString& text) {
    auto* button = new QPushButton(text, this);
    button->setAutoDefault(false);
    // The field may sit in the outer grid while a frame is current, so the outer grid is searched
    // too. A field at row 3 gets its button at row 3, column 2; a field found in neither grid gets
    // a new row.
    int index = grid_->indexOf(field);
    QGridLayout* grid = grid_;
    if (index < 0) {
        grid = formGrid_;
        index = grid->indexOf(field);
    }
    int row = grid->rowCount();
    int column = 0;
    int rowSpan = 0;
    int columnSpan = 0;
    if (index >= 0) {
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    }
    grid->addWidget(button, row, 2);
    addToFormOrder(button, text);
    return button;
}

QLabel* CardForm::addNote(const QString& text) {
    auto* note = new QLabel(text, this);
    // Spans the label and control columns of a new row.
    grid_->addWidget(note, grid_->rowCount(), 0, 1, 2);
    return note;
}

void CardForm::addStatusLine(QWidget* line) {
    root_->addWidget(line);
}

void CardForm::beginFrame(const QString& title) {
    auto* frame = new QGroupBox(title, this);
    auto* frameGrid = new QGridLayout(frame);
    // The frame spans all three columns, leaving room for buttons beside the fields inside it.
    formGrid_->addWidget(frame, formGrid_->rowCount(), 0, 1, 3);
    // Until endFrame, addRow, addNote and addButtonBeside build inside the frame.
    grid_ = frameGrid;
}

void CardForm::endFrame() {
    grid_ = formGrid_;
}

void CardForm::bindField(QLineEdit* field, std::int32_t* value) {
    // Fields are kept in bind order, which is the store order; bounds stay empty except through
    // bindFieldWithin.
    storedFields_.push_back({field, value, std::nullopt});
}

void CardForm::bindField(QLineEdit* field, float* value) {
    storedFields_.push_back({field, value, std::nullopt});
}

void CardForm::bindFieldWithin(QLineEdit* field, float* value, float minimum, float maximum) {
    storedFields_.push_back({field, value, std::pair(minimum, maximum)});
}

void CardForm::bindField(QLineEdit* field, std::string* value) {
    storedFields_.push_back({field, value, std::nullopt});
}

void CardForm::bindField(QLineEdit* field, std::filesystem::path* value) {
    storedFields_.push_back({field, value, std::nullopt});
}

namespace {

// Merges the lambdas into one visitor, so std::visit picks a handler by pointer type; the guide
// below deduces the template arguments.
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

QString shownText(const std::string& text) {
    // The number text from showInteger and showReal is taken as UTF-8.
    return QString::fromStdString(text);
}

}  // namespace

void CardForm::showStoredValues() {
    for (const StoredField& stored : storedFields_) {
        // Strings are decoded from the deck's encoding and paths from the file system's, as
        // readOne stored them.
        stored.field->setText(
            std::visit(Overloaded{
                           [](const std::int32_t* value) { return shownText(showInteger(*value)); },
                           [](const float* value) { return shownText(showReal(*value)); },
                           [](const std::string* value) { return fromDeckText(*value); },
                           [](const std::filesystem::path* value) { return textFromPath(*value); },
                       },
                       stored.value));
    }
}

void CardForm::storeChoices() {
    for (const ChoiceBinding& binding : choiceBindings_) {
        binding.store();
    }
}

bool CardForm::showChoices() {
    bool allShown = true;
    for (const ChoiceBinding& binding : choiceBindings_) {
        // show() comes first, so every list is shown even after one fails; the result is false if
        // any list failed.
        allShown = binding.show() && allShown;
    }
    return allShown;
}

bool CardForm::storeFields() {
    // While a warning is open, focus moves it causes must not start a second report.
    if (reporting_) {
        return false;  // a message about a field is open already
    }
    // Stops at the first unreadable field, leaving that field and every later one unstored.
    for (const StoredField& stored : storedFields_) {
        if (!storeOne(stored)) {
            return false;
        }
    }
    return true;
}

std::optional<CardForm::TextProblem> CardForm::readOne(const StoredField& stored) {
    QLineEdit* field = stored.field;
    const QString name = field->accessibleName();
    // Numbers are parsed from this UTF-8 text; only string fields go through toDeckText.
    const std::string text = field->text().toStdString();
    return std::visit(
        Overloaded{
            [&](std::int32_t* value) -> std::optional<TextProblem> {
                const auto read = readInteger(text);
                if (!read) {
                    return TextProblem{tr("Please enter an integer in \"%1\".").arg(name),
                                       tr("is not an integer")};
                }
                *value = *read;
                return std::nullopt;
            },
            [&](float* value) -> std::optional<TextProblem> {
                const auto read = readReal(text);
                if (!read) {
                    return TextProblem{tr("Please enter a number in \"%1\".").arg(name),
                                       tr("is not a number")};
                }
                // The bounds are inclusive: between 0 and 1, both ends are accepted and 1.5 is
                // refused. Because the test is a negation, a NaN read here fails it too.
                if (const auto& bounds = stored.bounds;
                    bounds && !(*read >= bounds->first && *read <= bounds->second)) {
                    const QString low = shownText(showReal(bounds->first));
                    const QString high = shownText(showReal(bounds->second));
                    return TextProblem{tr("Please enter a number between %1 and %2 in \"%3\".")
                                           .arg(low, high, name),
                                       tr("is not a number between %1 and %2").arg(low, high)};
                }
                *value = *read;
                return std::nullopt;
            },
            [&](std::string* value) -> std::optional<TextProblem> {
                auto deckText = toDeckText(field->text());
                if (!deckText) {
                    return TextProblem{
                        tr("\"%1\" holds a character that the deck's encoding cannot carry.")
                            .arg(name),
                        tr("holds a character that the deck's encoding cannot carry")};
                }
                *value = std::move(*deckText);
                return std::nullopt;
            },
            [&](std::filesystem::path* value) -> std::optional<TextProblem> {
                *value = pathFromText(field->text());
                return std::nullopt;
            },
        },
        stored.value);
}

bool CardForm::storeOne(const StoredField& stored) {
    if (const auto problem = readOne(stored)) {
        reportUnreadable(stored.field, problem->message);
        return false;
    }
    return true;
}

void CardForm::readControls(std::vector<UnreadableText>& unreadable) {
    for (const StoredField& stored : storedFields_) {
        // Unlike storeFields, this reads every field and collects every problem, with no message
        // and no focus change. A readable field is stored even after an unreadable one.
        if (const auto problem = readOne(stored)) {
            // A disabled field writes no card field of its own (the main
            // window's albedo once another surface is chosen).
            unreadable.push_back(
                {stored.field->accessibleName(),
                 stored.field->isEnabled() ? deckFieldOf(stored.field) : std::nullopt,
                 stored.field->text(), problem->reason});
        }
    }
    // Lists are read after the fields and report no problems.
    storeChoices();
}

void CardForm::reportUnreadable(QLineEdit* field, const QString& text) {
    // Set before the warning opens, so the focus leaving the field for the message box does not
    // store again.
    reporting_ = true;
    showWarning(text);
    // Still guarded: the focus move must not store (and report) again.
    field->setFocus(Qt::OtherFocusReason);
    // Selecting the text lets the user retype the value at once.
    field->selectAll();
    reporting_ = false;
}

std::optional<std::string> CardForm::chooseDeckFileName() {
    const auto chosen = chooseFileToOpen(this);
    if (!chosen) {
        return std::nullopt;
    }
    auto name = toDeckText(*chosen);
    // A cancelled file dialog already returned nullopt silently; only a name the encoding cannot
    // carry is reported.
    if (!name) {
        reportProblem(tr("The file name \"%1\" holds a character that the deck's encoding "
                         "cannot carry.")
                          .arg(*chosen));
    }
    return name;
}

void CardForm::reportProblem(const QString& text) {
    reporting_ = true;
    showWarning(text);
    reporting_ = false;
}

void CardForm::showWarning(const QString& text) {
    // A message opened by the focus change of a mouse press (a click on a
    // button that leaves a field) takes that click's release, while the press
    // reaches its button only after the message has closed: the button would
    // stay pressed, so that press is dropped.
    const bool duringPress = QGuiApplication::mouseButtons() != Qt::NoButton;
    QMessageBox::warning(this, windowTitle(), text);
    if (duringPress) {
        dropNextPress_ = true;
        // A zero-delay timer clears the flag, so only a press delivered before it fires is
        // dropped, and later clicks work.
        QTimer::singleShot(0, this, [this] { dropNextPress_ = false; });
    }
}

void CardForm::accept() {
    // Fields are stored first, then lists, then the form's own check runs. A failure leaves the
    // dialog open with what was stored so far.
    if (!storeFields()) {
        return;
    }
    storeChoices();
    if (!confirmStep()) {
        return;
    }
    QDialog::accept();
}

void CardForm::storeOnFocusOut(QWidget* control, std::function<void()> after) {
    control->installEventFilter(this);
    // A control may be registered more than once; each registration runs on its focus out.
    focusOutActions_.emplace_back(control, std::move(after));
}

namespace {

// A control's own parts, such as a list's popup, are separate windows whose
// parent chain leads back to the control.
bool isPartOf(const QWidget* widget, const QObject* control) {
    for (; widget; widget = widget->parentWidget()) {
        if (widget == control) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool CardForm::eventFilter(QObject* watched, QEvent* event) {
    // Drops the first press on any watched control after a warning that opened during a press.
    if (event->type() == QEvent::MouseButtonPress && dropNextPress_) {
        dropNextPress_ = false;
        return true;
    }
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving the window (another window, a message box, a menu) is not
        // leaving the field, nor is moving into the control's own popup.
        const bool leftControl = reason != Qt::ActiveWindowFocusReason &&
                                 reason != Qt::PopupFocusReason &&
                                 !isPartOf(QApplication::focusWidget(), watched);
        for (const auto& [control, after] : focusOutActions_) {
            // While a warning is being reported, focus loss stores nothing.
            if (control == watched && leftControl && !reporting_) {
                storeFields();
                if (after) {
                    after();
                }
            }
        }
    }
    // Every event is passed on except a dropped press.
    return QDialog::eventFilter(watched, event);
}

void CardForm::showEvent(QShowEvent* event) {
    // Runs once at the first show, when the subclass has built every control. The tab order
    // follows form order, and the preview starts following control signals.
    if (!tabOrderSet_) {
        for (std::size_t i = 1; i < formOrder_.size(); ++i) {
            QWidget::setTabOrder(formOrder_[i - 1], formOrder_[i]);
        }
        tabOrderSet_ = true;
        followControls();
    }
    // Minimising hides a form in the platform's own (spontaneous) events;
    // showing it again may come from the program's side too (QWindow's
    // showNormal), so only a hide from the program closes it.
    if (!open_) {
        open_ = true;
        showStoredValues();
    }
    // The lines are there when the form first shows, its size set for them.
    updateDeckLines();
    // Activating the layout now sizes the fixed-size dialog for the preview before it appears.
    layout()->activate();
    QDialog::showEvent(event);
}

void CardForm::hideEvent(QHideEvent* event) {
    if (!event->spontaneous()) {
        open_ = false;
    }
    QDialog::hideEvent(event);
}

CardForm::~CardForm() {
    // QDialog's destructor hides the form, which moves the focus: by then the
    // controls this watch walks are gone.
    disconnect(focusWatch_);
    preview_ = nullptr;
}

void CardForm::addDeckLinesPreview() {
    // RecordForm's constructor calls this before the subclass adds its controls.
    preview_ = new DeckLinesPreview(this);
    preview_->setVisible(deckLinesShown());
    // Under the controls, above the buttons.
    root_->insertWidget(root_->indexOf(buttonRow_), preview_);
    // A zero-interval single shot: changes within one event-loop pass restart it and cause one
    // update.
    previewTimer_ = new QTimer(this);
    previewTimer_->setSingleShot(true);
    previewTimer_->setInterval(0);
    // After the change is done: a click on a surface button reaches its
    // form's handler after the button's own signals.
    connect(previewTimer_, &QTimer::timeout, this, &CardForm::updateDeckLines);
    // Records the form-order control that contains the newly focused widget, so its card field is
    // marked in the preview.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        for (QWidget* control : formOrder_) {
            if (isPartOf(now, control)) {
                focusedControl_ = control;
                scheduleDeckLines();
            }
        }
    });
}

void CardForm::followControls() {
    if (!preview_) {
        return;
    }
    for (QWidget* control : formOrder_) {
        // Only line edits, lists and checkable buttons trigger updates.
        if (auto* field = qobject_cast<QLineEdit*>(control)) {
            connect(field, &QLineEdit::textChanged, this, &CardForm::scheduleDeckLines);
        } else if (auto* list = qobject_cast<QComboBox*>(control)) {
            connect(list, &QComboBox::currentIndexChanged, this, &CardForm::scheduleDeckLines);
            connect(list, &QComboBox::editTextChanged, this, &CardForm::scheduleDeckLines);
        } else if (auto* button = qobject_cast<QAbstractButton*>(control);
                   button && button->isCheckable()) {
            connect(button, &QAbstractButton::toggled, this, &CardForm::scheduleDeckLines);
        }
    }
}

void CardForm::setDeckFields(const std::string& card,
                             std::initializer_list<std::pair<QWidget*, const char*>> fields) {
    for (const auto& [control, field] : fields) {
        // A control listed more than once maps to the first pair added, since deckFieldOf returns
        // the first match.
        deckFields_.push_back({control, DeckField{card, field}});
    }
}

std::optional<DeckField> CardForm::deckFieldOf(const QWidget* control) const {
    for (const auto& [written, field] : deckFields_) {
        if (written == control) {
            return field;
        }
    }
    return std::nullopt;
}

void CardForm::showDeckLines(bool shown) {
    if (!preview_) {
        return;
    }
    preview_->setVisible(shown);
    updateDeckLines();
}

void CardForm::scheduleDeckLines() {
    // A hidden preview is not kept current; showDeckLines updates it when it is shown again.
    if (preview_ && preview_->isVisible()) {
        previewTimer_->start();
    }
}

std::optional<FormLinesReading> CardForm::readLinesFromControls() {
    FormLinesReading read;
    auto lines = deckLinesFromControls(read.unreadable);
    if (!lines) {
        return std::nullopt;
    }
    read.lines = std::move(*lines);
    // Unlike updateDeckLines, this reads every time, whether or not the preview is shown.
    read.reading = readCardLines(linesText(read.lines.lines), read.lines.cards, read.lines.earlier);
    return read;
}

void CardForm::updateDeckLines() {
    // There is nothing to draw while the form or its preview is hidden.
    if (!preview_ || !isVisible() || !preview_->isVisibleTo(this)) {
        return;
    }
    std::vector<UnreadableText> unreadable;
    auto lines = deckLinesFromControls(unreadable);
    if (!lines) {
        return;
    }
    // What the reading depends on: the lines, the cards and the earlier values.
    std::string read = linesText(lines->lines);
    for (const CardToRead& card : lines->cards) {
        read += card.card + (card.whenItsConditionHolds ? "?" : "") + '\n';
    }
    for (const EarlierValue& value : lines->earlier) {
        read += value.field.name + '=' + shownValue(value.field.value) + '\n';
    }
    // Reading is skipped when the key is unchanged, but the preview is still refreshed, so a focus
    // move updates the marked field.
    if (read != readLines_) {
        linesReading_ = readCardLines(linesText(lines->lines), lines->cards, lines->earlier);
        readLines_ = std::move(read);
    }
    preview_->showReading(*lines, unreadable, linesReading_, deckFieldOf(focusedControl_));
}

}  // namespace tarvelin
