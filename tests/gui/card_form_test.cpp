// The behaviour every form shares: choice lists, stored values and their
// messages, confirm and cancel.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <system_error>

#include "core/text/text_file.h"
#include "gui/forms/card_form.h"
#include "gui/forms/choice_list.h"
#include "tests/gui/ui_driver.h"

namespace tarvelin {
namespace {

using namespace tarvelin::test;

// Built once on first use and shared by every SampleForm. The tests below show the list opening on
// item 1 and typed text storing code 0.
const ChoiceTable<int>& seasons() {
    static const ChoiceTable<int> table({{"Spring_Summer", 1}, {"Fall_Winter", 2}}, 0, 1);
    return table;
}

class SampleForm : public CardForm {
  public:
    SampleForm() : CardForm("Sample") {
        // The list is added first, so tabbing from it reaches Count, Factor and Name in that order
        // and then NEXT.
        list = addChoice("Season:", seasons(), &season);
        auto* countField = addField("Count:");
        auto* factorField = addField("Factor:");
        auto* nameField = addField("Name:");
        addButton("NEXT", ButtonRole::Confirm);
        addButton("Cancel", ButtonRole::Cancel);
        bindField(countField, &count);
        // The range includes its ends: 1 and 200 are stored, while 0.5 and 250 are refused with a
        // message.
        bindFieldWithin(factorField, &factor, 1.0F, 200.0F);
        bindField(nameField, &name);
    }
    // Counts how often confirming gets past storing; returning true lets the form close as
    // confirmed.
    bool confirmStep() override {
        ++confirmSteps;
        return true;
    }
    CodedChoiceList<int>* list;
    int season = -1;  // stored from the list when confirmed
    // A 32-bit field, so "3000000000" is refused as out of range rather than wrapped. The starting
    // values 7, 1.5 and "x" show whether a store happened.
    std::int32_t count = 7;
    float factor = 1.5F;
    std::string name = "x";
    int confirmSteps = 0;
};

TEST(ChoiceList, TypingLeavesNoItemSelectedEvenWhenTheTextIsAnItem) {
    SampleForm form;
    form.show();
    EXPECT_EQ(form.list->choiceIndex(), 1);
    // The typed text equals an item's text, yet no item counts as chosen.
    typeInto(form.list, "Spring_Summer");
    EXPECT_EQ(form.list->choiceIndex(), -1);
    // Return neither adds the text as a third item nor matches it to Spring_Summer.
    QTest::keyClick(form.list, Qt::Key_Return);  // no new item, no match
    pressKey(&form, Qt::Key_Tab);
    EXPECT_EQ(form.list->choiceIndex(), -1);
    EXPECT_EQ(form.list->count(), 2);
    EXPECT_EQ(form.list->currentText(), "Spring_Summer");

    typeInto(form.list, "Spr");  // never completed to an item
    EXPECT_EQ(form.list->currentText(), "Spr");

    // The arrow keys choose items again after typing.
    QTest::keyClick(form.list, Qt::Key_Down);  // choosing with the keys selects again
    EXPECT_EQ(form.list->choiceIndex(), 1);
    EXPECT_EQ(form.list->currentText(), "Fall_Winter");
    QTest::keyClick(form.list, Qt::Key_Up);
    EXPECT_EQ(form.list->choiceIndex(), 0);
    // Choosing -1 clears the text as well as the selection.
    form.list->choose(-1);
    EXPECT_EQ(form.list->choiceIndex(), -1);
    EXPECT_EQ(form.list->currentText(), "");
}

TEST(ChoiceList, StoresTheCodeOfItsItemWhenConfirmedAndShowsACode) {
    SampleForm form;
    ModalScript script;
    script
        .then([](QWidget* window) {
            auto* list = control<QComboBox>(window, "Season:");
            clickListArrow(list);
            // Item 0 is Spring_Summer, whose code is 1, so the first run stores 1.
            clickPopupItem(list, 0);
            pressKey(window, Qt::Key_Return);
        })
        .then([&](QWidget* window) {
            // Typed text stores the typed code even though it equals Fall_Winter, whose code is 2.
            typeInto(control<ChoiceList>(window, "Season:"), "Fall_Winter");
            pressKey(window, Qt::Key_Return);
        });
    EXPECT_EQ(form.openModal(), FormResult::Confirmed);
    EXPECT_EQ(form.season, 1);
    EXPECT_EQ(form.openModal(), FormResult::Confirmed);
    EXPECT_EQ(form.season, 0);  // typed text stands for the table's typed code
    EXPECT_TRUE(script.finished());

    // The other way, as when a deck is opened.
    EXPECT_TRUE(form.list->showCode(2));
    EXPECT_EQ(form.list->choiceIndex(), 1);
    // Code 0 is the typed code: no item is selected and the code is shown as the text "0".
    EXPECT_TRUE(form.list->showCode(0));
    EXPECT_EQ(form.list->choiceIndex(), -1);
    EXPECT_EQ(form.list->currentText(), "0");
    EXPECT_EQ(form.list->code(), 0);
    // Refused: the text from the previous call is left as it was.
    EXPECT_FALSE(form.list->showCode(5));  // no item and no typed text stands for 5
    EXPECT_EQ(form.list->currentText(), "0");
}

TEST(CardForm, PastedTextIsCutAtItsFirstLineBreak) {
    struct Case {
        const char* field;
        QString before;  // the field's text, the cursor after "ab" when it has "|"
        QString pasted;
        QString after;
        // The expected cursor sits right after the inserted text. For "ab|cd" with "x\ny" pasted,
        // only "x" goes in at position 2, giving "abxcd" with the cursor at 3.
        int cursor;  // right after what was inserted
    };
    const QChar lineSeparator(QChar::LineSeparator);            // U+2028
    const QChar paragraphSeparator(QChar::ParagraphSeparator);  // U+2029
    const Case cases[] = {
        {"Name:", "", "0.95\n", "0.95", 4},
        {"Name:", "", "0.95\r\n", "0.95", 4},
        {"Name:", "", "first\nsecond\nthird", "first", 5},
        {"Name:", "", "\nafter", "", 0},
        {"Name:", "ab|cd", "x\ny", "abxcd", 3},
        {"Count:", "", "5\n", "5", 1},
        {"Season:", "", "Fall_Winter\r\n", "Fall_Winter", 11},
        {"Name:", "", QString("first") + lineSeparator + "second", "first", 5},
        {"Name:", "ab|cd", QString("x") + paragraphSeparator + "y", "abxcd", 3},
        {"Name:", "ab|cd", QString(lineSeparator) + "y", "abcd", 2},
        {"Season:", "", QString("Fall_Winter") + paragraphSeparator, "Fall_Winter", 11},
    };
    for (const Case& c : cases) {
        SampleForm form;
        form.show();
        QApplication::setActiveWindow(&form);
        QWidget* field = control<QWidget>(&form, c.field);
        QLineEdit* edit = qobject_cast<QLineEdit*>(field);
        // The Season control is a list, not a line edit, so its text is read and written through
        // its own line edit.
        if (!edit) {
            edit = qobject_cast<ChoiceList*>(field)->lineEdit();
        }
        // A "|" means the text is set directly, the cursor is placed there, and Ctrl+V pastes the
        // clipboard. Otherwise pasteInto is used on the empty field.
        if (c.before.contains('|')) {
            edit->setText(QString(c.before).remove('|'));
            edit->setFocus();
            edit->setCursorPosition(static_cast<int>(c.before.indexOf('|')));
            QApplication::clipboard()->setText(c.pasted);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        } else {
            pasteInto(field, c.pasted);
        }
        EXPECT_EQ(edit->text(), c.after) << c.field << " " << c.pasted.toStdString();
        EXPECT_EQ(edit->cursorPosition(), c.cursor) << c.field << " " << c.pasted.toStdString();
    }

    // A number read from a pasted line, and the text field's value, hold no line end.
    SampleForm form;
    ModalScript script;
    script.then([](QWidget* window) {
        pasteInto(control<QLineEdit>(window, "Count:"), "5\n");
        pasteInto(control<QLineEdit>(window, "Name:"), "0.95\n");
        pressKey(window, Qt::Key_Return);
    });
    // Confirming reads the pasted values: the count 5 and the name "0.95", with no line end in
    // either.
    EXPECT_EQ(form.openModal(), FormResult::Confirmed);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(form.count, 5);
    EXPECT_EQ(form.name, "0.95");
}

TEST(CardForm, ShowsStoredValuesWhenItOpens) {
    SampleForm form;
    form.count = -12;
    form.factor = 23.5F;
    form.show();
    // Showing the form fills each field from its bound value, so values set before show() appear.
    // The float 23.5 shows as "23.5".
    EXPECT_EQ(control<QLineEdit>(&form, "Count:")->text(), "-12");
    EXPECT_EQ(control<QLineEdit>(&form, "Factor:")->text(), "23.5");
    EXPECT_EQ(control<QLineEdit>(&form, "Name:")->text(), "x");
}

TEST(CardForm, StoresInOrderAndStopsAtTheFirstUnreadableText) {
    struct Case {
        const char* count;
        const char* factor;
        const char* message;  // empty: stored
        std::int32_t storedCount;
        float storedFactor;
        const char* storedName;
        const char* focus;
    };
    const Case cases[] = {
        {" 42 ", "2.5e1", "", 42, 25.0F, "new", nullptr},
        {"4.2", "3", "Please enter an integer in \"Count:\".", 7, 1.5F, "x", "Count:"},
        {"", "3", "Please enter an integer in \"Count:\".", 7, 1.5F, "x", "Count:"},
        {"3000000000", "3", "Please enter an integer in \"Count:\".", 7, 1.5F, "x", "Count:"},
        {"5", "1,5", "Please enter a number in \"Factor:\".", 5, 1.5F, "x", "Factor:"},
        {"5", "1e39", "Please enter a number in \"Factor:\".", 5, 1.5F, "x", "Factor:"},
        {"5", "0.5", "Please enter a number between 1 and 200 in \"Factor:\".", 5, 1.5F, "x",
         "Factor:"},
        {"5", "250", "Please enter a number between 1 and 200 in \"Factor:\".", 5, 1.5F, "x",
         "Factor:"},
        {"5", "200", "", 5, 200.0F, "new", nullptr},
        {"5", "1", "", 5, 1.0F, "new", nullptr},
    };
    for (const Case& c : cases) {
        SampleForm form;
        form.show();
        QApplication::setActiveWindow(&form);
        typeInto(control<QLineEdit>(&form, "Count:"), c.count);
        typeInto(control<QLineEdit>(&form, "Factor:"), c.factor);
        typeInto(control<QLineEdit>(&form, "Name:"), "new");
        ModalScript script;
        // An empty message text means the store is expected to succeed, so no message step is
        // added.
        if (*c.message) {
            script.then(expectMessage(c.message));
        }
        // storeFields returns true exactly when no field was refused.
        EXPECT_EQ(form.storeFields(), !*c.message) << c.count << " " << c.factor;
        EXPECT_TRUE(script.finished()) << c.count << " " << c.factor;
        EXPECT_EQ(form.count, c.storedCount);
        EXPECT_EQ(form.factor, c.storedFactor);
        EXPECT_EQ(form.name, c.storedName);
        // After a refusal, the focus moves to the field that was refused.
        if (c.focus) {
            EXPECT_EQ(form.focusWidget(), control<QLineEdit>(&form, c.focus));
        }
    }
}

TEST(CardForm, EnterConfirmsOnceEveryNumberIsReadable) {
    SampleForm form;
    ModalScript script;
    script.then([](QWidget* window) {
        typeInto(control<QLineEdit>(window, "Count:"), "x");
        pressKey(window, Qt::Key_Return);  // refused: the form stays open
    });
    // Matches part of the text, so only the integer wording is checked.
    script.then(expectMessage("integer"));
    script.then([](QWidget* window) {
        typeInto(control<QLineEdit>(window, "Count:"), "9");
        pressKey(window, Qt::Key_Return);
    });
    EXPECT_EQ(form.openModal(), FormResult::Confirmed);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(form.count, 9);
    // The refused Enter stopped before confirmStep, so it ran only once, for the confirm that
    // succeeded.
    EXPECT_EQ(form.confirmSteps, 1);
}

TEST(CardForm, AfterAnUnreadableNumberTheTextIsSelectedSoTypingReplacesIt) {
    struct Case {
        const char* field;
        const char* refused;
        const char* message;
        const char* typedAfter;
        std::int32_t storedCount;
        float storedFactor;
    };
    const Case cases[] = {
        {"Count:", "4.2", "integer", "9", 9, 1.5F},
        {"Factor:", "250", "between 1 and 200", "2.5", 7, 2.5F},
    };
    for (const Case& c : cases) {
        SampleForm form;
        ModalScript script;
        script.then([&c](QWidget* window) {
            typeInto(control<QLineEdit>(window, c.field), c.refused);
            pressKey(window, Qt::Key_Return);
        });
        script.then(expectMessage(c.message));
        script.then([&c](QWidget* window) {
            // Typed at once, with nothing selected by hand.
            QTest::keyClicks(window->focusWidget(), c.typedAfter);
            EXPECT_EQ(control<QLineEdit>(window, c.field)->text(), c.typedAfter) << c.field;
            pressKey(window, Qt::Key_Return);
        });
        EXPECT_EQ(form.openModal(), FormResult::Confirmed) << c.field;
        EXPECT_TRUE(script.finished()) << c.field;
        // In the Factor case the count was never typed, so it stays at its starting value of 7.
        EXPECT_EQ(form.count, c.storedCount) << c.field;
        EXPECT_EQ(form.factor, c.storedFactor) << c.field;
    }
}

TEST(CardForm, MinimisingAndRestoringKeepsWhatWasTyped) {
    // A window manager changes the platform window's state; a program may also
    // show the minimised window again through it.
    struct Case {
        const char* how;
        std::function<void(QWindow*)> minimise;
        std::function<void(QWindow*)> restore;
    };
    const Case cases[] = {
        {"window state", [](QWindow* w) { w->setWindowState(Qt::WindowMinimized); },
         [](QWindow* w) { w->setWindowState(Qt::WindowNoState); }},
        {"show normal", [](QWindow* w) { w->showMinimized(); },
         [](QWindow* w) { w->showNormal(); }},
    };
    for (const Case& c : cases) {
        SampleForm form;
        form.show();
        QApplication::setActiveWindow(&form);
        typeInto(control<QLineEdit>(&form, "Count:"), "42");
        typeInto(control<QLineEdit>(&form, "Name:"), "typed");
        c.minimise(form.windowHandle());
        // The state change passes through the platform window, so the test waits for it rather
        // than checking at once.
        ASSERT_TRUE(QTest::qWaitFor([&form] { return form.isMinimized(); })) << c.how;
        c.restore(form.windowHandle());
        ASSERT_TRUE(QTest::qWaitFor([&form] { return !form.isMinimized(); })) << c.how;
        // Restoring does not reliably make the form active again, and Enter has to reach it.
        QApplication::setActiveWindow(&form);

        EXPECT_EQ(control<QLineEdit>(&form, "Count:")->text(), "42") << c.how;
        EXPECT_EQ(control<QLineEdit>(&form, "Name:")->text(), "typed") << c.how;
        pressKey(&form, Qt::Key_Return);
        // Enter after restoring accepts the form and stores the text typed before minimising.
        EXPECT_EQ(form.result(), QDialog::Accepted) << c.how;
        EXPECT_EQ(form.count, 42) << c.how;
        EXPECT_EQ(form.name, "typed") << c.how;
    }
}

TEST(CardForm, EscapeAndCancelCloseWithoutStoring) {
    for (bool useButton : {false, true}) {
        SampleForm form;
        ModalScript script;
        script.then([useButton](QWidget* window) {
            typeInto(control<QLineEdit>(window, "Count:"), "99");
            if (useButton) {
                control<QPushButton>(window, "Cancel")->click();
            } else {
                pressKey(window, Qt::Key_Escape);
            }
        });
        EXPECT_EQ(form.openModal(), FormResult::Cancelled);
        EXPECT_TRUE(script.finished());
        // Both ways of cancelling leave the typed 99 unstored and never reach confirmStep.
        EXPECT_EQ(form.count, 7);
        EXPECT_EQ(form.confirmSteps, 0);
    }
}

TEST(CardForm, LabelsAreBuddiesAndTabOrderIsFormOrder) {
    SampleForm form;
    form.show();
    QApplication::setActiveWindow(&form);
    // Starting from the list, four Tabs pass through the three fields in the order they were added
    // and end on NEXT, the first button.
    form.list->setFocus();
    const char* order[] = {"Count:", "Factor:", "Name:"};
    for (const char* name : order) {
        pressKey(&form, Qt::Key_Tab);
        EXPECT_EQ(form.focusWidget(), control<QLineEdit>(&form, name)) << name;
    }
    pressKey(&form, Qt::Key_Tab);
    EXPECT_EQ(form.focusWidget(), control<QPushButton>(&form, "NEXT"));
    for (QLabel* label : form.findChildren<QLabel*>()) {
        ASSERT_NE(label->buddy(), nullptr) << label->text().toStdString();
        // Each label's buddy carries the label text as its accessible name.
        EXPECT_EQ(label->buddy()->accessibleName(), label->text());
    }
}

TEST(GuardedApplication, AnExceptionInAnEventHandlerStopsOnlyThatActionWithAMessage) {
    class Throwing : public QLineEdit {
      protected:
        // Throws from inside Qt's key delivery. The message is expected during the key click, and
        // the field must still be shown afterwards.
        void keyPressEvent(QKeyEvent*) override { throw std::runtime_error("no mapping"); }
    };
    Throwing field;
    field.show();
    ModalScript script;
    script.then(expectMessage("This action was stopped: no mapping"));
    QTest::keyClick(&field, Qt::Key_A);
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(field.isVisible());
}

// Each failure is thrown from an event the object receives (an event of its
// own type, so that no Qt code lies between: Qt is built without exceptions,
// and what its frames hold would leak on the way out).
TEST(GuardedApplication, EveryKindOfFailureIsSaidAndAFileNameInAnyScriptShowsWhole) {
    // Builds the path from UTF-8, so the Chinese folder and file names survive whatever the narrow
    // encoding is.
    const std::filesystem::path chinese = std::filesystem::temp_directory_path() /
                                          std::filesystem::u8path("大气 数据") /
                                          std::filesystem::u8path("廓线.txt");
    struct Case {
        const char* what;
        std::function<void()> fail;
        QString message;
    };
    const Case cases[] = {
        {"memory running out", [] { throw std::bad_alloc(); },
         "This action was stopped: There is not enough memory."},
        {"an exception that is not a standard one", [] { throw 42; },
         "This action was stopped: An unknown error occurred."},
        {"the program's own file message",
         [&] {
             // The expected text ends with the path in native separators, a closing quote and
             // colon, then the system's text for EACCES in the local encoding.
             throw std::runtime_error(FileProblem{"Cannot open", chinese, EACCES}.text());
         },
         QDir::toNativeSeparators(QStringLiteral("大气 数据/廓线.txt\": ")) +
             QString::fromLocal8Bit(std::strerror(EACCES))},
#ifndef _WIN32
        {"the standard library's file error",
         [&] {
             // Only the path is expected to appear whole, not the rest of the message.
             throw std::filesystem::filesystem_error(
                 "Cannot read", chinese, std::make_error_code(std::errc::permission_denied));
         },
         QStringLiteral("大气 数据/廓线.txt")},
#endif
    };
    class Failing : public QObject {
      public:
        explicit Failing(std::function<void()> fail) : fail_(std::move(fail)) {}
        bool event(QEvent* event) override {
            // Fails only for the user event, so other events reaching the object are handled as
            // usual.
            if (event->type() == QEvent::User) {
                fail_();
            }
            return QObject::event(event);
        }

      private:
        std::function<void()> fail_;
    };
    for (const Case& c : cases) {
        Failing failing(c.fail);
        ModalScript script;
        script.then(expectMessage(c.message));
        QEvent event(QEvent::User);
        // The guarded delivery reports the event as not handled after showing the message.
        EXPECT_FALSE(QCoreApplication::sendEvent(&failing, &event)) << c.what;
        EXPECT_TRUE(script.finished()) << c.what;
    }
}

}  // namespace
}  // namespace tarvelin
