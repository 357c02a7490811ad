// The Card 1A, Card 1A3 and Card 2 forms, driven as a user drives them.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "gui/cards/card1a_form.h"
#include "gui/cards/card2_form.h"
#include "gui/cards/filter_file_form.h"
#include "gui/forms/choice_list.h"
#include "tests/gui/ui_driver.h"
#include "tests/gui/ui_file_chooser.h"

namespace tarvelin {
namespace {

using namespace tarvelin::test;

// Tabs to a list and moves to an item with the arrow keys.
void chooseByKeys(QWidget* window, const QString& label, int index) {
    // Looks up the list by its label text, then gives it the focus by tabbing, as a user would,
    // before any arrow key is pressed.
    auto* list = control<ChoiceList>(window, label);
    tabTo(window, list);
    // Each arrow press moves one item, and the direction is chosen again on every round. From item
    // 0 to item 2 takes two Down presses; from item 3 to item 1 takes two Up presses.
    while (list->currentIndex() != index) {
        pressKey(window, list->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    }
}

// Shows a form without running it modally and makes it the active window. Key presses and tabbing
// then reach its controls in the tests that drive the form directly.
void open(QWidget* form) {
    form->show();
    QApplication::setActiveWindow(form);
}

TEST(Card1AForm, SingleScatteringDisablesOnlyTheFirstThreeLists) {
    // A fresh form is built for each scattering mode. Only mode 0 disables lists, and every list
    // opens on its first item in every mode.
    for (int scatteringMode : {0, 1, 2}) {
        Card1AForm form(scatteringMode);
        open(&form);
        for (ChoiceList* list : form.findChildren<ChoiceList*>()) {
            const QString name = list->accessibleName();
            const bool firstThree = name == "DISORT Multiple Scattering Option:" ||
                                    name == "Azimuth Dependence Flag:" ||
                                    name == "Numbers of Scattering Stream:";
            // A list is disabled only when it is one of the three named lists and the mode is 0.
            // For modes 1 and 2, all three stay enabled.
            EXPECT_EQ(list->isEnabled(), !(firstThree && scatteringMode == 0))
                << name.toStdString() << " " << scatteringMode;
            EXPECT_EQ(list->choiceIndex(), 0) << name.toStdString();
        }
    }
}

TEST(Card1AForm, ConfirmedFormGivesItsCardLine) {
    // The form is confirmed untouched, so the card line below is what a form opened in mode 0
    // writes.
    Card1AForm asOpened(0);
    // The same script is used for both modal runs. Its second step runs in the second form, and
    // finished() then checks that both steps ran.
    ModalScript script;
    script.then(confirmWithEnter());
    EXPECT_EQ(asOpened.openModal(), FormResult::Confirmed);
    EXPECT_EQ(card1ALine(asOpened.record()),
              "ff  2f   0 330.00000   1.00000   1.00000 f f f f       0.000\n");

    // Mode 1 keeps the three scattering lists enabled, so the first two key choices below can
    // change them.
    Card1AForm form(1);
    script.then([](QWidget* window) {
        chooseByKeys(window, "DISORT Multiple Scattering Option:", 1);
        chooseByKeys(window, "Numbers of Scattering Stream:", 2);
        chooseByKeys(window, "Solar Irradiance:", 1);
        typeInto(control<QLineEdit>(window, "Solar Smothing:"), "20");
        chooseByKeys(window, "Co2 Mixing Ratio:", 1);
        // Typed text reaches the line as typed: 0.95 shows as "      0.95", not padded to five
        // decimals like the other numbers.
        typeInto(control<QLineEdit>(window, "Vertical Water Vapor:"), "0.95");
        chooseByKeys(window, "Read Solar Radiance File:", 1);
        chooseByKeys(window, "Read Band Model Paramter:", 1);
        typeInto(control<QLineEdit>(window, "Solar Constant Change Factor:"), "1.02");
        pressKey(window, Qt::Key_Return);
    });
    EXPECT_EQ(form.openModal(), FormResult::Confirmed);
    EXPECT_TRUE(script.finished());
    // Compared with the untouched line, the smoothing shows 20, the water vapor 0.95 and the
    // factor 1.020. The CO2 ratio shows 365.00000 where the opened form had 330.00000.
    EXPECT_EQ(card1ALine(form.record()),
              "tf  8t  20 365.00000      0.95   1.00000 t t f f       1.020\n");
    EXPECT_EQ(card1AFollowOnLines(form.record()),
              (std::vector<std::string>{"1\n", "DATA/BMP99_01.BIN\n"}));
}

TEST(Card1AForm, TextsGoToTheRecordInTheSystemEncodingAndTypedListsCountAsUnchosen) {
    Card1AForm form(1);
    // Six bytes in UTF-8; a code page without these characters cannot carry them.
    const std::optional<std::string> ozone = toDeckText(QStringLiteral("臭氧"));
    ModalScript script;
    script.then([](QWidget* window) {
        typeInto(control<ChoiceList>(window, "Numbers of Scattering Stream:"), "8");
        typeInto(control<ChoiceList>(window, "Read Filename Filter Function :"), "t");
        // Typed, even as the first item's text: the other ratio.
        typeInto(control<ChoiceList>(window, "Co2 Mixing Ratio:"), "0");
        // Chinese comes through an input method.
        auto* ozone = control<QLineEdit>(window, "Vertical Ozone Column:");
        ozone->setFocus();
        // A committed input-method string puts the characters into the field without any key
        // events, as a Chinese input method does.
        QInputMethodEvent input;
        input.setCommitString("臭氧");
        QApplication::sendEvent(ozone, &input);
        pressKey(window, Qt::Key_Return);
    });
    // Which branch runs depends on the machine's system encoding. Where it cannot carry the text,
    // Enter is refused with a message, the message is dismissed, and Esc then cancels the form.
    if (!ozone) {
        // Refused with a message, never written as "??".
        script.then(expectMessage("cannot carry")).then([](QWidget* window) {
            pressKey(window, Qt::Key_Escape);
        });
        EXPECT_EQ(form.openModal(), FormResult::Cancelled);
        EXPECT_TRUE(script.finished());
        return;
    }
    EXPECT_EQ(form.openModal(), FormResult::Confirmed);
    EXPECT_TRUE(script.finished());
    // "8" was typed rather than chosen, so no item counts as chosen: the stream count stays 2, as
    // in the untouched line, and the filter flag stays 'f'.
    EXPECT_EQ(form.record().streams, 2);
    EXPECT_EQ(form.record().filterFlag, 'f');
    // Characters 10 to 19 hold the CO2 ratio. The typed "0" stored the other ratio, 365.00000, not
    // the first item's 330.00000.
    EXPECT_EQ(card1ALine(form.record()).substr(10, 10), " 365.00000");
    EXPECT_EQ(form.record().ozoneText, *ozone);
    // The ozone text is right-aligned in ten characters from position 30. Six UTF-8 bytes, for
    // example, get four leading spaces.
    EXPECT_EQ(card1ALine(form.record()).substr(30, 10),
              std::string(10 - ozone->size(), ' ') + *ozone);
}

TEST(Card1AForm, CancelButtonDoesNothingWhileEscapeDismisses) {
    Card1AForm form(1);
    bool openAfterCancel = false;
    ModalScript script;
    script.then([&openAfterCancel](QWidget* window) {
        control<QPushButton>(window, "Cancel")->click();
        // Lets any close caused by the click take effect before visibility is read. A
        // still-visible window therefore means the button did not close it.
        QApplication::processEvents();
        openAfterCancel = window->isVisible();
        pressKey(window, Qt::Key_Escape);
    });
    EXPECT_EQ(form.openModal(), FormResult::Cancelled);
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(openAfterCancel);
}

// A cancelled chooser leaves the typed name in place. A chosen file replaces it with its
// native-separator path, and the working directory is left unchanged.
TEST(FilterFileForm, BrowseStoresTheChosenPathAndACancelledChooserChangesNothing) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString chosen = folder.filePath("filter.txt");
    // Creates the file empty so that the chooser picks a file that exists.
    QFile(chosen).open(QIODevice::WriteOnly);
    // Recorded before browsing so that the last check shows the chooser left the current directory
    // as it found it.
    const QString workingDirectory = QDir::currentPath();

    FilterFileForm form;
    auto field = [](QWidget* window) {
        return control<QLineEdit>(window, "The Filter Function File Name:");
    };
    auto browse = [](QWidget* window) { control<QPushButton>(window, "Browse")->click(); };
    QString afterCancel;
    ModalScript script;
    script
        .then([&](QWidget* window) {
            typeInto(field(window), "typed.flt");
            browse(window);
        })
        .then(cancelChooser())
        .then([&](QWidget* window) {
            afterCancel = field(window)->text();
            browse(window);
        })
        .then(chooseFile(chosen))
        .then(confirmWithEnter());
    EXPECT_EQ(form.openModal(), FormResult::Confirmed);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(afterCancel, "typed.flt");
    // Compares against the optional from toDeckText, so the path must be expressible in the system
    // encoding for the record to match.
    EXPECT_EQ(form.record(), toDeckText(QDir::toNativeSeparators(chosen)));
    EXPECT_EQ(QDir::currentPath(), workingDirectory);
}

TEST(Card2Form, ConfirmedFormGivesItsCardLine) {
    Card2Form asOpened;
    ModalScript script;
    script.then(confirmWithEnter());
    EXPECT_EQ(asOpened.openModal(), FormResult::Confirmed);
    EXPECT_EQ(card2Line(asOpened.record()),
              "    2    0    0    0    0    0   0.00000   0.00000   0.00000   0.00000   0.00000\n");

    Card2Form form;
    script.then([](QWidget* window) {
        chooseByKeys(window, "Boundary Aerosol Model:", 3);
        chooseByKeys(window, "Select Seasonal Aerosol:", 1);
        chooseByKeys(window, "Navy Air Mass:", 1);
        chooseByKeys(window, "Use of the VSA :", 1);
        typeInto(control<QLineEdit>(window, "Visual Range:"), "23");
        typeInto(control<QLineEdit>(window, "Wind Speed:"), "5");
        typeInto(control<QLineEdit>(window, "Altitude of Surface:"), "0.25");
        typeInto(control<QLineEdit>(window, "24Hour Wind Speed:"), "7.5");
        pressKey(window, Qt::Key_Return);
    });
    EXPECT_EQ(form.openModal(), FormResult::Confirmed);
    EXPECT_TRUE(script.finished());
    // The ints start with 3, 1, 0, 1 from the chosen lists. The numbers show the visual range 23,
    // the wind speed 5, the 24-hour wind speed 7.5, and the surface altitude 0.25 in the last
    // place.
    EXPECT_EQ(card2Line(form.record()),
              "    3    1    0    1    0    1  23.00000   5.00000   7.50000   0.00000   0.25000\n");
}

TEST(Card2Form, LeavingTheAerosolListDisablesTheWindFieldsItDoesNotUse) {
    struct Case {
        const char* what;
        // Each index is chosen with the arrow keys and then left with Tab. A -1 types "Navy"
        // instead.
        std::vector<int> choices;  // chosen and left in turn; -1: text typed
        bool windSpeed;
        bool windSpeed24h;
    };
    const Case cases[] = {
        {"as opened, never left", {}, true, true},
        {"as opened, left", {2}, false, false},
        {"Navy maritime", {3}, true, true},
        {"Desert", {10}, true, false},
        {"typed", {-1}, false, false},
        {"Urban, then back to Navy", {5, 3}, false, false},
        {"Desert, then Navy", {10, 3}, true, false},
    };
    // A new form for each case, so no enabling or disabling carries over from the one before.
    for (const Case& c : cases) {
        Card2Form form;
        open(&form);
        for (int index : c.choices) {
            if (index < 0) {
                typeInto(control<ChoiceList>(&form, "Boundary Aerosol Model:"), "Navy");
            } else {
                chooseByKeys(&form, "Boundary Aerosol Model:", index);
            }
            // Only leaving the list changes the wind fields. With no choices, both stay enabled.
            // Once disabled, a field stays disabled: Urban (5) and then Navy (3) ends with both
            // off, although Navy alone keeps both on.
            pressKey(&form, Qt::Key_Tab);
        }
        EXPECT_EQ(control<QLineEdit>(&form, "Wind Speed:")->isEnabled(), c.windSpeed) << c.what;
        EXPECT_EQ(control<QLineEdit>(&form, "24Hour Wind Speed:")->isEnabled(), c.windSpeed24h)
            << c.what;
    }
}

TEST(Card2Form, ChoosingAnAerosolWithTheMouseIsNotLeavingTheList) {
    Card2Form form;
    ModalScript script;
    script.then([](QWidget* window) {
        typeInto(control<QLineEdit>(window, "Wind Speed:"), "5");
        typeInto(control<QLineEdit>(window, "24Hour Wind Speed:"), "7.5");
        // Not a number: storing now would report it.
        typeInto(control<QLineEdit>(window, "Visual Range:"), "x");
        auto* list = control<ChoiceList>(window, "Boundary Aerosol Model:");
        auto* windSpeed = control<QLineEdit>(window, "Wind Speed:");
        auto* windSpeed24h = control<QLineEdit>(window, "24Hour Wind Speed:");
        clickListArrow(list);
        EXPECT_TRUE(list->view()->isVisible());
        EXPECT_TRUE(windSpeed->isEnabled() && windSpeed24h->isEnabled()) << "popup open";
        clickPopupItem(list, 3);  // "Navy maritime extinction"
        EXPECT_EQ(list->choiceIndex(), 3);
        EXPECT_TRUE(windSpeed->isEnabled() && windSpeed24h->isEnabled()) << "item chosen";
        // Leaving the list does store.
        pressKey(window, Qt::Key_Tab);
    });
    script.then(expectMessage("Please enter a number in \"Visual Range:\"."))
        .then([](QWidget* window) {
            // Item 3 uses both wind speeds, so neither was disabled by the store.
            EXPECT_TRUE(control<QLineEdit>(window, "Wind Speed:")->isEnabled());
            EXPECT_TRUE(control<QLineEdit>(window, "24Hour Wind Speed:")->isEnabled());
            typeInto(control<QLineEdit>(window, "Visual Range:"), "23");
            pressKey(window, Qt::Key_Return);
        });
    EXPECT_EQ(form.openModal(), FormResult::Confirmed);
    EXPECT_TRUE(script.finished()) << script.unexpected().size() << " unexpected windows";
    // The typed visual range, wind speed and 24-hour wind speed appear in their places, and the
    // aerosol code is 3.
    EXPECT_EQ(card2Line(form.record()),
              "    3    0    0    0    0    0  23.00000   5.00000   7.50000   0.00000   0.00000\n");
}

TEST(Card2Form, LeavingTheAerosolListStoresFirstAndDisabledFieldsKeepWhatIsWritten) {
    Card2Form form;
    ModalScript script;
    script
        .then([](QWidget* window) {
            typeInto(control<QLineEdit>(window, "Wind Speed:"), "5");
            typeInto(control<QLineEdit>(window, "24Hour Wind Speed:"), "x");
            // The text part of the list is where a click puts the focus.
            auto* list = control<ChoiceList>(window, "Boundary Aerosol Model:");
            QTest::mouseClick(list->lineEdit(), Qt::LeftButton);
            // Clicking another field leaves the list. Storing runs before the wind fields are
            // disabled, so Wind Speed is stored as 5 and the "x" stops the store with a message.
            QTest::mouseClick(control<QLineEdit>(window, "Visual Range:"), Qt::LeftButton);
        })
        .then(expectMessage("Please enter a number in \"24Hour Wind Speed:\"."))
        .then([](QWidget* window) {
            auto* windSpeed = control<QLineEdit>(window, "Wind Speed:");
            auto* windSpeed24h = control<QLineEdit>(window, "24Hour Wind Speed:");
            // The list was left on its opened item, which disables both wind fields, as in the "as
            // opened, left" case above.
            EXPECT_FALSE(windSpeed->isEnabled());
            EXPECT_FALSE(windSpeed24h->isEnabled());
            EXPECT_EQ(windSpeed->text(), "5");
            // Not a number and no longer editable: it shows its stored value.
            EXPECT_EQ(windSpeed24h->text(), "0");
            pressKey(window, Qt::Key_Return);
        });
    EXPECT_EQ(form.openModal(), FormResult::Confirmed);
    EXPECT_TRUE(script.finished());
    // The disabled field's value was stored before it was disabled, so it is kept. The unreadable
    // one keeps the value it had.
    EXPECT_EQ(form.record().windSpeed, 5.0F);
    EXPECT_EQ(form.record().windSpeed24h, 0.0F);
}

}  // namespace
}  // namespace tarvelin
