// A keyboard monkey: the real main window, as the program starts it, gets a
// long random stream of key presses, each sent to whatever has the keyboard
// at that moment (a card form, a message box, the About box, the window's
// menu, an open list), across many runs of the whole chain. File choosers
// are answered with a prepared file or dismissed, as a user does, so that no
// key ever wanders the file system.
//
// The stream is fixed by its seed, printed at the start:
//   TARVELIN_MONKEY_SEED=N    replays a seed (default 20261213)
//   TARVELIN_MONKEY_EVENTS=N  the number of events (default 5000), for a soak
//
// Checked: no crash and no sanitizer report (the asan build runs this too);
// no hang (a watchdog thread ends the test when no event is handled for 60
// s); the program ends only through 确定, 取消, Esc or the close box; after
// every run started with NEXT, tape5 is whole lines in the order of the
// cards, each fitting one of the layouts the card records write with; and a
// deck that reads clean, opened and run again with Enter on every form whose
// card it has, comes back byte for byte.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/deck/opened_deck.h"
#include "gui/cards/form_prompter.h"
#include "gui/forms/guarded_application.h"
#include "gui/main_window/main_form.h"
#include "gui/main_window/run_deck_from_main_form.h"
#include "tests/common/test_folder.h"
#include "tests/core/deck_fit.h"
#include "tests/gui/test_settings.h"
#include "tests/gui/ui_driver.h"
#include "tests/gui/ui_opened_deck.h"

namespace tarvelin::test {
namespace {

std::uint64_t fromEnvironment(const char* name, std::uint64_t fallback) {
    bool ok = false;
    const qulonglong value = qgetenv(name).toULongLong(&ok);
    return ok ? value : fallback;
}

// --- the monkey ---

struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* name;
    int weight;
};

// Enter, Tab and the arrows move through the forms and their lists; text
// goes into fields; Esc, the Menu key and Shift+F10 are rarer.
const std::vector<Key>& keys() {
    static const std::vector<Key> table = {
        {Qt::Key_Tab, Qt::NoModifier, "Tab", 14},
        {Qt::Key_Tab, Qt::ShiftModifier, "Shift+Tab", 5},
        {Qt::Key_Return, Qt::NoModifier, "Enter", 9},
        {Qt::Key_Enter, Qt::KeypadModifier, "keypad Enter", 2},
        {Qt::Key_Space, Qt::NoModifier, "Space", 7},
        {Qt::Key_Escape, Qt::NoModifier, "Esc", 3},
        {Qt::Key_Up, Qt::NoModifier, "Up", 5},
        {Qt::Key_Down, Qt::NoModifier, "Down", 6},
        {Qt::Key_Left, Qt::NoModifier, "Left", 2},
        {Qt::Key_Right, Qt::NoModifier, "Right", 2},
        {Qt::Key_Down, Qt::AltModifier, "Alt+Down", 1},
        {Qt::Key_F4, Qt::NoModifier, "F4", 1},
        {Qt::Key_Backspace, Qt::NoModifier, "Backspace", 3},
        {Qt::Key_Delete, Qt::NoModifier, "Delete", 1},
        {Qt::Key_Home, Qt::NoModifier, "Home", 1},
        {Qt::Key_End, Qt::NoModifier, "End", 1},
        {Qt::Key_Menu, Qt::NoModifier, "Menu", 1},
        {Qt::Key_F10, Qt::ShiftModifier, "Shift+F10", 1},
        {Qt::Key_A, Qt::AltModifier, "Alt+A", 1},
        {Qt::Key_A, Qt::ControlModifier, "Ctrl+A", 1},
        {Qt::Key_C, Qt::ControlModifier, "Ctrl+C", 1},
        {Qt::Key_V, Qt::ControlModifier, "Ctrl+V", 1},
        {Qt::Key_Z, Qt::ControlModifier, "Ctrl+Z", 1},
    };
    return table;
}

// Typed characters: what numbers are made of, letters, and some that are
// not ASCII.
const QString typedCharacters = QStringLiteral("0123456789.-+eE ,abcTtfxyz/\\*é中确Ωß€");

class Monkey {
  public:
    Monkey(std::uint64_t seed, std::uint64_t events, const TestFolder& folder)
        : random_(seed), seed_(seed), events_(events), folder_(folder) {
        prepareFiles();
    }

    void run() {
        std::atomic<bool> done{false};
        std::thread watchdog([&] { watch(done); });
        QObject::connect(qApp, &QCoreApplication::aboutToQuit,
                         [this] { ADD_FAILURE() << "the application quits" << replay(); });
        QTimer::singleShot(0, [this] { tick(); });
        while (sent_ < events_) {
            MainForm form(makeFormPrompter, folder_.path());
            watchMainForm(form);
            form_ = &form;
            ++programStarts_;
            form.openModal();
            form_ = nullptr;
        }
        stopped_ = true;
        done = true;
        watchdog.join();
        std::printf(
            "monkey: %llu events, %d program starts, %d runs (%d with 确定 enabled), %d deck "
            "checks, %d decks opened and run again; windows seen: %s\n",
            static_cast<unsigned long long>(sent_), programStarts_, runs_, completedRuns_,
            deckChecks_, roundTrips_, windowsSeen().c_str());
    }

  private:
    std::string replay() const {
        return " (event " + std::to_string(sent_) + ", " + lastAction_ +
               "; replay with TARVELIN_MONKEY_SEED=" + std::to_string(seed_) +
               " TARVELIN_MONKEY_EVENTS=" + std::to_string(events_) + ")";
    }

    void prepareFiles() {
        std::string levels;
        std::string tooMany;
        for (int i = 0; i < 37; ++i) {
            const std::string line = std::to_string(1013 - 20 * i) + " " + std::to_string(i) + " " +
                                     std::to_string(288 - i) + " 0.5\n";
            levels += i < 3 ? line : std::string();
            tooMany += line;
        }
        answers_ = {
            folder_.write("levels.txt", levels),
            folder_.write("bad line.txt", "1013 0 288 50\n900 1 abc 40\n"),
            folder_.write("37 levels.txt", tooMany),
            folder_.write("剖面.txt", levels),
            folder_.file("missing.txt"),
        };
    }

    void watchMainForm(MainForm& form) {
        for (QPushButton* button : form.findChildren<QPushButton*>()) {
            const QString name = button->accessibleName();
            if (name == QStringLiteral("确定") || name == QStringLiteral("取消")) {
                // Pressed comes before the click that ends the program.
                QObject::connect(button, &QPushButton::pressed, [this] { legitimateEnd_ = true; });
            } else if (name == QStringLiteral("NEXT")) {
                // After the form's own handler: the run has ended here.
                QObject::connect(button, &QPushButton::clicked, [this, &form] {
                    checkDeck();
                    const auto* ok = control<QPushButton>(&form, QStringLiteral("确定"));
                    completedRuns_ += ok->isEnabled() ? 1 : 0;
                    if (!roundTripping_) {
                        roundTripping_ = true;  // no key is sent meanwhile
                        QTimer::singleShot(0, [this] { roundTrip(); });
                    }
                });
                QObject::connect(button, &QPushButton::pressed, [this] { ++runs_; });
            }
        }
        QObject::connect(&form, &QDialog::finished, [this] {
            if (!legitimateEnd_ && !finishing()) {
                ADD_FAILURE() << "the program ended without 确定, 取消, Esc or the close box"
                              << replay();
            }
        });
    }

    void checkDeck() {
        ++deckChecks_;
        const std::string deck = TestFolder::readFile(folder_.path() / "tape5");
        const std::string problem = deckProblem(deck);
        if (!problem.empty()) {
            ADD_FAILURE() << "tape5: " << problem << replay() << "\n" << deck;
        }
    }

    bool finishing() const { return sent_ >= events_; }

    // After a run whose deck reads clean (nothing the forms cannot show),
    // that deck is opened and run again with Enter on every form whose card
    // it has and Esc on the others: the run writes it byte for byte.
    void roundTrip() {
        const std::filesystem::path tape5 = folder_.path() / "tape5";
        const std::string deck = TestFolder::readFile(tape5);
        const std::optional<OpenedDeck> opened = openDeck(deck);
        if (form_ && opened && opened->notes.empty() &&
            QApplication::activeModalWidget() == form_.data()) {
            OpenedDeckAnswers answers(*opened);
            ModalScript script;
            script.leaving(form_);
            for (int forms = 0; forms < answers.formsAsked(); ++forms) {
                script.then(answers.answer());
            }
            script.then(expectMessage(QStringLiteral("is kept as")));  // the deck stood in tape5
            lastAction_ = "opening tape5 and running it again";
            if (!form_->openDeckFile(tape5)) {
                ADD_FAILURE() << "tape5 did not open" << replay();
            }
            runDeckFromMainForm(*form_, form_->deckPath());
            if (!script.finished()) {
                ADD_FAILURE() << "the run after opening tape5 took other forms: "
                              << answers.captions.join(", ").toStdString() << replay();
            }
            const std::string again = TestFolder::readFile(tape5);
            if (again != deck) {
                ADD_FAILURE() << "tape5 opened and run again changed from\n"
                              << deck << "to\n"
                              << again << replay();
            }
            ++roundTrips_;
        }
        roundTripping_ = false;
    }

    // One event per call; the next call is queued first, so that it comes
    // also while this event runs a form's own event loop.
    void tick() {
        if (stopped_ || !form_) {
            return;
        }
        QTimer::singleShot(0, [this] { tick(); });
        lastProgress_ = now();
        if (roundTripping_) {
            return;
        }
        QWidget* popup = QApplication::activePopupWidget();
        // The main window is modal itself, as the program runs it.
        QWidget* modal = QApplication::activeModalWidget();
        modal = modal == form_ ? nullptr : modal;
        QWidget* active = QApplication::activeWindow();
        QWidget* target = popup ? popup : modal ? modal : active ? active : form_.data();
        if (finishing()) {
            endOne(popup, target);
            return;
        }
        if (busy(target)) {
            return;  // a form waits on its work and takes no input meanwhile
        }
        windows_.insert((target->inherits("QMessageBox") ? "message box " : "") +
                        target->windowTitle().toStdString());
        legitimateEnd_ = false;
        ++sent_;
        if (auto* chooser = qobject_cast<QFileDialog*>(target)) {
            answer(chooser);
        } else if (!popup && !modal && target != form_ && chance(10)) {
            lastAction_ = "back to the main window";
            form_->activateWindow();
        } else if (!popup && !modal && target == form_ && chance(2)) {
            lastAction_ = "Tab to NEXT, Space";
            tabTo(form_, control<QPushButton>(form_, QStringLiteral("NEXT")));
            QTest::keyClick(form_->focusWidget(), Qt::Key_Space);
        } else if (!popup && target->inherits("tarvelin::CardForm") && chance(6)) {
            chooseIn(target);
        } else if (!popup && chance(1) && (target != form_ || chance(20))) {
            lastAction_ = "close box of " + target->windowTitle().toStdString();
            legitimateEnd_ = target == form_;
            target->close();
        } else {
            pressKey(popup, target);
        }
    }

    // Tab to one of the form's lists, surface buttons or fields, then move
    // through the list with the arrows or type a number over the field, as
    // one picks a choice: runs take other branches (a user profile, Card 3A,
    // the surface cards, BRDF points, a filter file).
    void chooseIn(QWidget* form) {
        std::vector<QWidget*> choices;
        for (QWidget* child : form->findChildren<QWidget*>()) {
            // Of a group of surface buttons, Tab reaches the checked one.
            const bool radio = child->inherits("QRadioButton");
            const bool field =
                child->inherits("QLineEdit") && !child->parent()->inherits("QComboBox");
            if ((child->inherits("QComboBox") || field ||
                 (radio && child->property("checked").toBool())) &&
                child->isEnabled() && child->isVisible() && (child->focusPolicy() & Qt::TabFocus)) {
                choices.push_back(child);
            }
        }
        if (choices.empty()) {
            return;
        }
        QWidget* choice =
            choices[std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(random_)];
        lastAction_ = "Tab to " + choice->accessibleName().toStdString() + " in " +
                      form->windowTitle().toStdString();
        // Tab as far as it goes round the form; a focus taken elsewhere ends it.
        QPointer<QWidget> window(form);
        for (int i = 0; i < 60 && window && window->isVisible() && window->focusWidget() != choice;
             ++i) {
            QTest::keyClick(window->focusWidget() ? window->focusWidget() : window.data(),
                            Qt::Key_Tab);
        }
        if (!window || window->focusWidget() != choice) {
            return;
        }
        if (choice->inherits("QLineEdit")) {
            static const char* const numbers[] = {"0", "1", "2", "3", "-1", "0.5", "100", "1e3"};
            const char* text = numbers[std::uniform_int_distribution<int>(0, 7)(random_)];
            lastAction_ += std::string(", typing ") + text;
            QTest::keyClick(choice, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(choice, QString::fromLatin1(text));
            return;
        }
        const int steps = std::uniform_int_distribution<int>(1, 8)(random_);
        const Qt::Key arrow = chance(50) ? Qt::Key_Down : Qt::Key_Up;
        lastAction_ += ", " + std::to_string(steps) + " arrows";
        for (int i = 0; i < steps && window && window->focusWidget(); ++i) {
            QTest::keyClick(window->focusWidget(), arrow);
        }
    }

    // A form that runs an event loop of its own without a new window (the
    // first half second of a profile conversion) takes no user input.
    static bool busy(QWidget* target) {
        const int level = QThread::currentThread()->loopLevel();
        const QVariant seen = target->property("monkeyLoopLevel");
        if (!seen.isValid()) {
            target->setProperty("monkeyLoopLevel", level);
            return false;
        }
        return level > seen.toInt();
    }

    void pressKey(QWidget* popup, QWidget* target) {
        // As Qt delivers typing: to the focus widget of the popup or window.
        QWidget* receiver = target->focusWidget() ? target->focusWidget() : target;
        if (chance(22)) {
            const QChar c = typedCharacters[static_cast<int>(
                std::uniform_int_distribution<qsizetype>(0, typedCharacters.size() - 1)(random_))];
            lastAction_ = "typing '" + QString(c).toStdString() + "'";
            QTest::sendKeyEvent(QTest::Click, receiver, Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
            return;
        }
        int total = 0;
        for (const Key& k : keys()) {
            total += k.weight;
        }
        int pick = std::uniform_int_distribution<int>(0, total - 1)(random_);
        for (const Key& k : keys()) {
            if ((pick -= k.weight) < 0) {
                if (k.key == Qt::Key_Escape && target == form_ && !popup && !chance(10)) {
                    continue;  // ending the program at every Esc would leave few runs
                }
                lastAction_ = std::string(k.name) + " to " + receiver->metaObject()->className() +
                              " in " + target->windowTitle().toStdString();
                // Esc ends the program only from the main window.
                legitimateEnd_ = k.key == Qt::Key_Escape && target == form_ && !popup;
                QTest::keyClick(receiver, k.key, k.modifiers);
                return;
            }
        }
    }

    void answer(QFileDialog* chooser) {
        const std::size_t pick =
            std::uniform_int_distribution<std::size_t>(0, answers_.size())(random_);
        QPointer<QFileDialog> open(chooser);
        if (pick == answers_.size()) {
            lastAction_ = "dismissing the file chooser";
            chooser->reject();
            return;
        }
        lastAction_ = "choosing " + answers_[pick];
        auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        // Pasted: a name that is not ASCII (剖面.txt) cannot be typed as keys.
        pasteInto(name, QString::fromStdString(answers_[pick]));
        test::pressKey(chooser, Qt::Key_Return);
        if (open && open->isVisible()) {
            open->reject();  // a missing file: the chooser stays until dismissed
        }
    }

    // After the last event: closes what is open, the topmost first, and at
    // last the main window.
    void endOne(QWidget* popup, QWidget* target) {
        lastAction_ = "closing " + target->windowTitle().toStdString();
        if (popup) {
            popup->close();
        } else if (auto* dialog = qobject_cast<QDialog*>(target)) {
            dialog->reject();
        } else {
            target->close();
        }
        if (target != form_ && QApplication::activeModalWidget() == form_ && form_) {
            form_->activateWindow();
        }
    }

    bool chance(int percent) {
        return std::uniform_int_distribution<int>(0, 99)(random_) < percent;
    }

    static std::int64_t now() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    // Ends the test when no event has been handled for a minute.
    void watch(const std::atomic<bool>& done) {
        constexpr std::int64_t hangMs = 60000;
        lastProgress_ = now();
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (now() - lastProgress_ > hangMs) {
                std::fprintf(stderr,
                             "monkey: no event handled for %lld s after event %llu; replay "
                             "with TARVELIN_MONKEY_SEED=%llu\n",
                             static_cast<long long>(hangMs / 1000),
                             static_cast<unsigned long long>(sent_.load()),
                             static_cast<unsigned long long>(seed_));
                std::fflush(stderr);
                std::abort();
            }
        }
    }

    std::string windowsSeen() const {
        std::string text;
        for (const std::string& title : windows_) {
            text += (text.empty() ? "" : ", ") + title;
        }
        return text;
    }

    std::mt19937_64 random_;
    std::uint64_t seed_;
    std::uint64_t events_;
    const TestFolder& folder_;
    std::vector<std::string> answers_;
    QPointer<MainForm> form_;
    std::atomic<std::uint64_t> sent_{0};
    std::atomic<std::int64_t> lastProgress_{0};
    bool stopped_ = false;
    bool legitimateEnd_ = false;
    std::string lastAction_ = "starting";
    std::set<std::string> windows_;
    int programStarts_ = 0;
    int runs_ = 0;
    int completedRuns_ = 0;
    int deckChecks_ = 0;
    int roundTrips_ = 0;
    bool roundTripping_ = false;
};

TEST(KeyboardMonkey, KeysAcrossWholeRunsNeverBreakTheProgramOrTheDeck) {
    const std::uint64_t seed = fromEnvironment("TARVELIN_MONKEY_SEED", 20261213);
    const std::uint64_t events = fromEnvironment("TARVELIN_MONKEY_EVENTS", 5000);
    std::printf("monkey: seed %llu, %llu events (TARVELIN_MONKEY_SEED, TARVELIN_MONKEY_EVENTS)\n",
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(events));
    std::fflush(stdout);
    RecordProperty("seed", std::to_string(seed));
    const TestFolder folder(TestFolder::Enter::yes);
    Monkey(seed, events, folder).run();
}

}  // namespace
}  // namespace tarvelin::test

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Qt's own file chooser, never a native one that no key reaches.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    tarvelin::GuardedApplication app(argc, argv);
    tarvelin::test::keepSettingsApart();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
