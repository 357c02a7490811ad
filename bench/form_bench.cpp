// The card forms on screen, each beside the same dialog built with bare Qt:
// the same window, font, labels, lists with their items, fields and buttons
// in the same layouts, without the forms' mechanism.
// - open/<card>: a form created and shown until the platform has it on
//   screen, then closed.
// - chain/next_form: the forms of a deck run, each confirmed with Enter on its
//   default button, timed from that key press until the next form is on
//   screen (what a user waits for); CPU time is that of the whole run.
// - preview/card1a: after a keystroke, Card 1A's deck lines as its controls
//   stand (the record read from the controls, the lines formatted, the lines
//   read as Modtran 4 reads them), beside formatting the same lines alone.
// Tarvelin's windows carry what the program gives every window (its icon);
// the bare dialogs carry nothing of it. A form's deck lines are one
// QPlainTextEdit of the same size in the bare dialog, holding the same lines.
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>
#include <vector>

#include "bench/comparison.h"
#include "core/cards/card1a_record.h"
#include "gui/cards/card1a_form.h"
#include "gui/cards/card2_form.h"
#include "gui/cards/card3_form.h"
#include "gui/cards/form_prompter.h"
#include "gui/forms/choice_list.h"
#include "gui/forms/deck_lines_preview.h"
#include "gui/main_window/main_form.h"
#include "gui/resources/resources.h"

namespace tarvelin::bench {
namespace {

// The window icon the program's start gives the application, and so every
// window, while it lives.
class ProgramWindows {
  public:
    ProgramWindows() : previous_(QApplication::windowIcon()) {
        QApplication::setWindowIcon(resources::programIcon());
    }
    ~ProgramWindows() { QApplication::setWindowIcon(previous_); }
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

  private:
    QIcon previous_;
};

// Waits until the platform has `widget`'s window on screen, woken by the
// expose event itself: QTest::qWaitForWindowExposed sleeps in 10 ms steps,
// which would round every time measured here up to them.
bool waitUntilExposed(QWidget* widget) {
    QWindow* window = widget->windowHandle();
    if (!window) {
        return false;
    }
    QEventLoop loop;
    struct ExposeWatch : QObject {
        QEventLoop* loop;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
                loop->quit();
            }
            return false;
        }
    } watch;
    watch.loop = &loop;
    window->installEventFilter(&watch);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    if (!window->isExposed()) {
        loop.exec();
    }
    window->removeEventFilter(&watch);
    return window->isExposed();
}

// A form as built, read into plain values: enough to build the same dialog
// with bare Qt widgets, with nothing read from the form while timing.
struct Part {
    enum class Kind { Grid, Row, Column, Stretch, Label, List, Field, Button, Radio, Frame, Text };
    Kind kind = Kind::Stretch;
    QString text;  // a label's, field's, button's or list's text, a frame's title
    QStringList items;
    int index = -1;
    bool enabled = true;
    bool isDefault = false;
    bool autoDefault = false;
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    Qt::Alignment alignment;
    QSize size;               // the deck lines' size, the same in the bare dialog
    std::vector<Part> parts;  // of a layout; a frame's one layout
};

struct Blueprint {
    QString caption;
    QFont font;
    Qt::WindowFlags flags;
    QLayout::SizeConstraint sizeConstraint = QLayout::SetDefaultConstraint;
    Part root;
};

Part readLayout(QLayout* layout);

Part readItem(QLayoutItem* item) {
    if (item->layout()) {
        return readLayout(item->layout());
    }
    Part part;
    part.alignment = item->alignment();
    QWidget* widget = item->widget();
    if (!widget) {
        return part;  // a stretch
    }
    part.enabled = widget->isEnabled();
    if (auto* list = qobject_cast<QComboBox*>(widget)) {
        part.kind = Part::Kind::List;
        for (int i = 0; i < list->count(); ++i) {
            part.items << list->itemText(i);
        }
        part.index = list->currentIndex();
    } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
        part.kind = Part::Kind::Field;
        part.text = field->text();
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        part.kind = Part::Kind::Button;
        part.text = button->text();
        part.isDefault = button->isDefault();
        part.autoDefault = button->autoDefault();
    } else if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
        part.kind = Part::Kind::Radio;
        part.text = radio->text();
    } else if (qobject_cast<DeckLinesPreview*>(widget)) {
        part.kind = Part::Kind::Text;
        part.size = widget->sizeHint();
        if (auto* form = qobject_cast<CardForm*>(widget->parentWidget())) {
            if (const auto read = form->readLinesFromControls()) {
                part.text = QString::fromStdString(linesText(read->lines.lines));
            }
        }
    } else if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
        part.kind = Part::Kind::Frame;
        part.text = frame->title();
        part.parts.push_back(readLayout(frame->layout()));
    } else {
        part.kind = Part::Kind::Label;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            part.text = label->text();
        }
    }
    return part;
}

Part readLayout(QLayout* layout) {
    Part part;
    auto* grid = qobject_cast<QGridLayout*>(layout);
    auto* box = qobject_cast<QBoxLayout*>(layout);
    part.kind = grid                                                 ? Part::Kind::Grid
                : box && box->direction() == QBoxLayout::LeftToRight ? Part::Kind::Row
                                                                     : Part::Kind::Column;
    for (int i = 0; i < layout->count(); ++i) {
        Part child = readItem(layout->itemAt(i));
        if (grid) {
            grid->getItemPosition(i, &child.row, &child.column, &child.rowSpan, &child.columnSpan);
        }
        part.parts.push_back(std::move(child));
    }
    return part;
}

// What the form shows when it opens.
Blueprint blueprintOf(CardForm& form) {
    form.showStoredValues();
    return {form.windowTitle(), form.font(), form.windowFlags(), form.layout()->sizeConstraint(),
            readLayout(form.layout())};
}

class BareDialog : public QDialog {
  public:
    explicit BareDialog(const Blueprint& print, QWidget* parent = nullptr)
        : QDialog(parent, print.flags) {
        setWindowTitle(print.caption);
        setFont(print.font);
        QLayout* root = layout(print.root, this);
        root->setSizeConstraint(print.sizeConstraint);
        setLayout(root);
    }

  private:
    QLayout* layout(const Part& part, QWidget* owner) {
        if (part.kind == Part::Kind::Grid) {
            auto* grid = new QGridLayout;
            for (const Part& child : part.parts) {
                if (isLayout(child)) {
                    grid->addLayout(layout(child, owner), child.row, child.column, child.rowSpan,
                                    child.columnSpan, child.alignment);
                } else if (child.kind != Part::Kind::Stretch) {
                    grid->addWidget(widget(child, owner), child.row, child.column, child.rowSpan,
                                    child.columnSpan, child.alignment);
                }
            }
            return grid;
        }
        auto* box = new QBoxLayout(part.kind == Part::Kind::Row ? QBoxLayout::LeftToRight
                                                                : QBoxLayout::TopToBottom);
        for (const Part& child : part.parts) {
            if (isLayout(child)) {
                box->addLayout(layout(child, owner));
            } else if (child.kind == Part::Kind::Stretch) {
                box->addStretch();
            } else {
                box->addWidget(widget(child, owner), 0, child.alignment);
            }
        }
        return box;
    }

    static bool isLayout(const Part& part) {
        return part.kind == Part::Kind::Grid || part.kind == Part::Kind::Row ||
               part.kind == Part::Kind::Column;
    }

    QWidget* widget(const Part& part, QWidget* owner) {
        QWidget* built = nullptr;
        switch (part.kind) {
            case Part::Kind::List: {
                auto* list = new QComboBox(owner);
                list->setEditable(true);
                list->addItems(part.items);
                list->setCurrentIndex(part.index);
                built = list;
                break;
            }
            case Part::Kind::Field:
                built = new QLineEdit(part.text, owner);
                break;
            case Part::Kind::Button: {
                auto* button = new QPushButton(part.text, owner);
                button->setAutoDefault(part.autoDefault);
                button->setDefault(part.isDefault);
                if (part.isDefault) {
                    connect(button, &QPushButton::clicked, this, &QDialog::accept);
                }
                built = button;
                break;
            }
            case Part::Kind::Radio:
                built = new QRadioButton(part.text, owner);
                break;
            case Part::Kind::Text: {
                auto* text = new QPlainTextEdit(part.text, owner);
                text->setReadOnly(true);
                text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
                text->setFixedSize(part.size);
                built = text;
                break;
            }
            case Part::Kind::Frame: {
                auto* frame = new QGroupBox(part.text, owner);
                frame->setLayout(layout(part.parts.front(), frame));
                built = frame;
                break;
            }
            default:
                built = new QLabel(part.text, owner);
                break;
        }
        built->setEnabled(part.enabled);
        return built;
    }
};

template <class Form, class... Inputs>
Blueprint blueprintOfNew(const Inputs&... inputs) {
    Form form(inputs...);
    return blueprintOf(form);
}

// Creates the dialog, shows it until the platform has it on screen, and
// closes and deletes it.
template <class Make>
BenchmarkFunction opening(Make make, bool programWindows) {
    return [make, programWindows](benchmark::State& state) {
        std::unique_ptr<ProgramWindows> program;
        if (programWindows) {
            program = std::make_unique<ProgramWindows>();
        }
        for (auto _ : state) {
            std::unique_ptr<QDialog> dialog = make();
            dialog->show();
            if (!waitUntilExposed(dialog.get())) {
                state.SkipWithError("the dialog was not shown");
                break;
            }
            dialog->close();
        }
    };
}

// Confirms each modal dialog once it is on screen with Enter on its default
// button, as a user does, and times each step from that key press until the
// next dialog is on screen. A chain that stalls (a message, a refused
// confirm) is ended: every 5 s the dialog on top is cancelled.
class ChainDriver : public QObject {
  public:
    // `before` runs on each dialog, untimed, before Enter is pressed.
    explicit ChainDriver(std::function<void(QDialog*)> before = {}) : before_(std::move(before)) {
        qApp->installEventFilter(this);
        stall_.setInterval(5000);
        connect(&stall_, &QTimer::timeout, this, [this] {
            stalled_ = true;
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                dialog->reject();
            }
        });
        stall_.start();
    }
    ~ChainDriver() override { qApp->removeEventFilter(this); }

    int steps() const { return steps_; }
    bool stalled() const { return stalled_; }
    double secondsPerStep() const { return steps_ ? 1e-9 * nanoseconds_ / steps_ : 0.0; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Expose || !watched->isWindowType()) {
            return false;
        }
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog == current_ || dialog->windowHandle() != watched ||
            !static_cast<QWindow*>(watched)->isExposed()) {
            return false;
        }
        if (pressed_) {
            nanoseconds_ += sincePress_.nsecsElapsed();
            ++steps_;
            pressed_ = false;
        }
        current_ = dialog;
        stall_.start();
        // After the expose has been handled, as a user's key comes later.
        QTimer::singleShot(0, this, [this, confirm = QPointer<QDialog>(dialog)] {
            if (confirm) {
                press(confirm);
            }
        });
        return false;
    }

  private:
    void press(QDialog* dialog) {
        if (before_) {
            before_(dialog);
        }
        for (auto* button : dialog->findChildren<QPushButton*>()) {
            if (button->isDefault()) {
                pressed_ = true;
                sincePress_.start();
                QTest::keyClick(button, Qt::Key_Return);
                return;
            }
        }
    }

    std::function<void(QDialog*)> before_;
    QPointer<QDialog> current_;
    QElapsedTimer sincePress_;
    bool pressed_ = false;
    qint64 nanoseconds_ = 0;
    int steps_ = 0;
    QTimer stall_;
    bool stalled_ = false;
};

// Card 4 refuses its opening FWHM of 0; a user types one first.
void typeFwhm(QDialog* dialog) {
    for (auto* field : dialog->findChildren<QLineEdit*>()) {
        if (field->accessibleName() == QStringLiteral("FWHM:")) {
            field->setText(QStringLiteral("1"));
        }
    }
}

// The main window as the program opens it, its deck written in a folder of its
// own, and "NEXT", which runs a deck through the card forms.
struct DeckRunWindow {
    QTemporaryDir folder;
    MainForm window{makeFormPrompter, folder.path().toStdString()};
    QPushButton* next = nullptr;

    DeckRunWindow() {
        for (auto* button : window.findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("NEXT")) {
                next = button;
            }
        }
        window.show();
        waitUntilExposed(&window);
    }
};

// Fills in the time of one chain, or stops the benchmark where it stalled.
bool recordStepTime(benchmark::State& state, const ChainDriver& driver, int expectedSteps) {
    if (driver.stalled() || driver.steps() != expectedSteps) {
        state.SkipWithError("the chain of forms did not run through");
        return false;
    }
    state.SetIterationTime(driver.secondsPerStep());
    return true;
}

// The forms a deck run opens with the main window's opening choices, in turn,
// read once from such a run.
const std::vector<Blueprint>& deckRunForms() {
    static const std::vector<Blueprint> forms = [] {
        ProgramWindows program;
        DeckRunWindow run;
        std::vector<Blueprint> read;
        ChainDriver driver([&read](QDialog* dialog) {
            if (auto* form = qobject_cast<CardForm*>(dialog)) {
                read.push_back(blueprintOf(*form));
            }
            typeFwhm(dialog);
        });
        run.next->click();
        return read;
    }();
    return forms;
}

void tarvelinChain(benchmark::State& state) {
    const int steps = static_cast<int>(deckRunForms().size()) - 1;
    ProgramWindows program;
    DeckRunWindow run;
    for (auto _ : state) {
        ChainDriver driver(typeFwhm);
        run.next->click();
        if (!recordStepTime(state, driver, steps)) {
            break;
        }
    }
}

void bareChain(benchmark::State& state) {
    const std::vector<Blueprint>& forms = deckRunForms();
    QDialog owner;
    owner.show();
    waitUntilExposed(&owner);
    for (auto _ : state) {
        ChainDriver driver;
        for (const Blueprint& form : forms) {
            BareDialog dialog(form, &owner);
            dialog.exec();
        }
        if (!recordStepTime(state, driver, static_cast<int>(forms.size()) - 1)) {
            break;
        }
    }
}

// Card 1A, the card form with the most controls, with every follow-on line
// its flags can call for, stored as its controls stand.
struct Card1AWithFollowOnLines {
    Card1AForm form{1};

    Card1AWithFollowOnLines() {
        for (auto* list : form.findChildren<ChoiceList*>()) {
            const QString name = list->accessibleName();
            if (name == "Solar Irradiance:" || name == "Read Solar Radiance File:" ||
                name == "Read Band Model Paramter:") {
                list->setCurrentIndex(1);  // T
            }
        }
        form.show();
        waitUntilExposed(&form);
        form.accept();
        form.show();
        waitUntilExposed(&form);
    }
};

void previewCard1A(benchmark::State& state) {
    Card1AWithFollowOnLines card1A;
    for (auto _ : state) {
        auto read = card1A.form.readLinesFromControls();
        benchmark::DoNotOptimize(read);
    }
    const auto read = card1A.form.readLinesFromControls();
    if (!read || read->lines.lines.size() != 3 || !read->unreadable.empty()) {
        state.SkipWithError("Card 1A did not give its three lines");
    }
}

void formatCard1A(benchmark::State& state) {
    Card1AWithFollowOnLines card1A;
    const Card1ARecord& record = card1A.form.record();
    for (auto _ : state) {
        std::vector<std::string> lines{card1ALine(record)};
        for (std::string& line : card1AFollowOnLines(record)) {
            lines.push_back(std::move(line));
        }
        benchmark::DoNotOptimize(lines);
    }
}

}  // namespace

void registerFormComparisons() {
    const Blueprint card2 = blueprintOfNew<Card2Form>();
    const Blueprint card3 = blueprintOfNew<Card3Form>(2);
    registerComparisons({
        {"open/card2", opening([] { return std::make_unique<Card2Form>(); }, true), "bare_qt",
         opening([card2] { return std::make_unique<BareDialog>(card2); }, false),
         benchmark::kMicrosecond},
        {"open/card3", opening([] { return std::make_unique<Card3Form>(2); }, true), "bare_qt",
         opening([card3] { return std::make_unique<BareDialog>(card3); }, false),
         benchmark::kMicrosecond},
        {"preview/card1a", previewCard1A, "format_alone", formatCard1A, benchmark::kMicrosecond},
        {"chain/next_form", tarvelinChain, "bare_qt", bareChain, benchmark::kMicrosecond, true},
    });
}

}  // namespace tarvelin::bench
