#include "gui/forms/card_form.h"

#include <QApplication>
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

#include "core/text/numbers.h"
#include "gui/forms/choice_list.h"
#include "gui/forms/single_line_edit.h"

namespace tarvelin {

std::string toSystemText(const QString& text) {
    return text.toLocal8Bit().toStdString();
}

QString fromSystemText(const std::string& text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

QString fileProblemText(const FileProblem& problem) {
#ifdef Q_OS_WIN
    const QString name = QString::fromStdWString(problem.path.native());
#else
    const QString name = QFile::decodeName(problem.path.native().c_str());
#endif
    return QString::fromUtf8(problem.what) + QStringLiteral(" \"") + name + QStringLiteral("\": ") +
           QString::fromLocal8Bit(problem.reason());
}

CardForm::CardForm(const QString& caption, QWidget* parent) : QDialog(parent) {
    setWindowTitle(caption);
    setFont(QFont(QStringLiteral("宋体"), 9));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    root_ = new QVBoxLayout(this);
    formGrid_ = new QGridLayout;
    grid_ = formGrid_;
    buttonRow_ = new QHBoxLayout;
    buttonRow_->addStretch();
    root_->addLayout(formGrid_);
    root_->addLayout(buttonRow_);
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
    control->installEventFilter(this);
    formOrder_.push_back(control);
}

void CardForm::addRow(const QString& label, QWidget* control) {
    const int row = grid_->rowCount();
    auto* caption = new QLabel(label, this);
    caption->setBuddy(control);
    grid_->addWidget(caption, row, 0);
    grid_->addWidget(control, row, 1);
    addToFormOrder(control, label);
}

ChoiceList* CardForm::addChoice(const QString& label, const QStringList& items, int initialIndex) {
    auto* list = new ChoiceList(items, this);
    list->choose(initialIndex);
    addRow(label, list);
    return list;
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
    grid_->addWidget(note, grid_->rowCount(), 0, 1, 2);
    return note;
}

void CardForm::beginFrame(const QString& title) {
    auto* frame = new QGroupBox(title, this);
    auto* frameGrid = new QGridLayout(frame);
    formGrid_->addWidget(frame, formGrid_->rowCount(), 0, 1, 3);
    grid_ = frameGrid;
}

void CardForm::endFrame() {
    grid_ = formGrid_;
}

void CardForm::storeInteger(QLineEdit* field, std::int32_t* value) {
    storedFields_.push_back({field, Kind::Integer, value});
}

void CardForm::storeReal(QLineEdit* field, float* value) {
    storedFields_.push_back({field, Kind::Real, value});
}

void CardForm::storeRealWithin(QLineEdit* field, float* value, float minimum, float maximum) {
    storedFields_.push_back({field, Kind::Real, value, true, minimum, maximum});
}

void CardForm::storeText(QLineEdit* field, std::string* value) {
    storedFields_.push_back({field, Kind::Text, value});
}

void CardForm::showStoredValues() {
    for (const StoredField& stored : storedFields_) {
        std::string text;
        switch (stored.kind) {
            case Kind::Integer:
                text = showInteger(*static_cast<std::int32_t*>(stored.value));
                break;
            case Kind::Real:
                text = showReal(*static_cast<float*>(stored.value));
                break;
            case Kind::Text:
                stored.field->setText(fromSystemText(*static_cast<std::string*>(stored.value)));
                continue;
        }
        stored.field->setText(QString::fromStdString(text));
    }
}

bool CardForm::storeFields() {
    if (reporting_) {
        return false;  // a message about a field is open already
    }
    for (const StoredField& stored : storedFields_) {
        if (!storeOne(stored)) {
            return false;
        }
    }
    return true;
}

bool CardForm::storeOne(const StoredField& stored) {
    const std::string text = stored.field->text().toStdString();
    const QString name = stored.field->accessibleName();
    switch (stored.kind) {
        case Kind::Text:
            *static_cast<std::string*>(stored.value) = toSystemText(stored.field->text());
            return true;
        case Kind::Integer: {
            const auto value = readInteger(text);
            if (!value) {
                reportUnreadable(stored.field, tr("Please enter an integer in \"%1\".").arg(name));
                return false;
            }
            *static_cast<std::int32_t*>(stored.value) = *value;
            return true;
        }
        case Kind::Real: {
            const auto value = readReal(text);
            if (!value) {
                reportUnreadable(stored.field, tr("Please enter a number in \"%1\".").arg(name));
                return false;
            }
            if (stored.bounded && !(*value >= stored.minimum && *value <= stored.maximum)) {
                reportUnreadable(stored.field,
                                 tr("Please enter a number between %1 and %2 in \"%3\".")
                                     .arg(QString::fromStdString(showReal(stored.minimum)),
                                          QString::fromStdString(showReal(stored.maximum)), name));
                return false;
            }
            *static_cast<float*>(stored.value) = *value;
            return true;
        }
    }
    return false;
}

void CardForm::reportUnreadable(QLineEdit* field, const QString& text) {
    reporting_ = true;
    showWarning(text);
    // Still guarded: the focus move must not store (and report) again.
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
    reporting_ = false;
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
        QTimer::singleShot(0, this, [this] { dropNextPress_ = false; });
    }
}

void CardForm::accept() {
    if (!storeFields() || !confirmStep()) {
        return;
    }
    QDialog::accept();
}

void CardForm::storeOnFocusOut(QWidget* control, std::function<void()> after) {
    control->installEventFilter(this);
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
            if (control == watched && leftControl && !reporting_) {
                storeFields();
                if (after) {
                    after();
                }
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CardForm::showEvent(QShowEvent* event) {
    if (!tabOrderSet_) {
        for (std::size_t i = 1; i < formOrder_.size(); ++i) {
            QWidget::setTabOrder(formOrder_[i - 1], formOrder_[i]);
        }
        tabOrderSet_ = true;
    }
    // Minimising hides a form in the platform's own (spontaneous) events;
    // showing it again may come from the program's side too (QWindow's
    // showNormal), so only a hide from the program closes it.
    if (!open_) {
        open_ = true;
        showStoredValues();
    }
    QDialog::showEvent(event);
}

void CardForm::hideEvent(QHideEvent* event) {
    if (!event->spontaneous()) {
        open_ = false;
    }
    QDialog::hideEvent(event);
}

}  // namespace tarvelin
