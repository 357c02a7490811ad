// The Card 3, Card 3A, Card 4 and Card 5 forms, driven from the keyboard.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <tuple>

#include "gui/cards/card3_form.h"
#include "gui/cards/card3a_form.h"
#include "gui/cards/card4_form.h"
#include "gui/cards/card5_form.h"
#include "gui/forms/choice_list.h"
#include "tests/gui/ui_driver.h"
#include "tests/gui/ui_form_walk.h"

namespace tarvelin {
namespace {

using namespace tarvelin::test;

// Types each text into the field of that label.
void typeFields(QWidget* window, const std::vector<std::pair<QString, QString>>& texts) {
    for (const auto& [label, text] : texts) {
        typeInto(control<QLineEdit>(window, label), text);
    }
}

TEST(GeometryAndSpectralForms, OpenWithTheirCaptionControlsInFormOrderAndInitialValues) {
    {
        Card3Form form(2);
        form.show();
        EXPECT_EQ(form.windowTitle(), "Tarvelin Card 3");
        EXPECT_EQ(tabOrderFrom(&form, control<QLineEdit>(&form, "Observer Altitude:")),
                  QStringList({"Observer Altitude:=0 [Requried Parameter]",
                               "Target Altitude:=0 [Selected Two Parameter Input]",
                               "Zenith Angle:=0 [Selected Two Parameter Input]",
                               "Range:=0 [Selected Two Parameter Input]", "Radium of Earth:=0",
                               "Next", "Cancel"}));
    }
    {
        Card3AForm form;
        form.show();
        EXPECT_EQ(form.windowTitle(), "Modtran 4v1 Input Card 3a1 3a2");
        EXPECT_EQ(
            tabOrderFrom(&form, control<QLineEdit>(&form, "Observer Latitude:")),
            QStringList({"Observer Latitude:=0", "Observer Longitude:=0", "The days of the Year:=0",
                         "Greenwich time in decimal:=0", "Path Azimuth:=0", "NEXT", "Cancel"}));
    }
    {
        Card4Form form;
        form.show();
        EXPECT_EQ(form.windowTitle(), "Modtran 4v Input Control Card 4");
        EXPECT_EQ(
            tabOrderFrom(&form, control<QLineEdit>(&form, "Initial frequency or wavelength:")),
            QStringList({"Initial frequency or wavelength:=0", "Final frequency of wavelength:=0",
                         "Frequency or wavelength increment:=1",
                         "Slit Functin:=Triangular slit function", "FWHM:=1",
                         "YFlag:=Transmittances in pltout", "XFlag:=wavenumber", "NEXT",
                         "Cancel"}));
        const QStringList slitItems = {"Triangular slit function", "Rectangle slit function",
                                       "Gaussian slit function",   "Sinc slit function",
                                       "Sinc2 slit function",      "Hamming slit function",
                                       "User supplied function"};
        const std::pair<const char*, QStringList> lists[] = {
            {"Slit Functin:", slitItems},
            {"YFlag:", {"Transmittances in pltout", "Radiances in pltout"}},
            {"XFlag:", {"wavenumber", "micrometers", "nanometers"}},
        };
        for (const auto& [label, items] : lists) {
            auto* list = control<ChoiceList>(&form, label);
            QStringList shown;
            for (int i = 0; i < list->count(); ++i) {
                shown << list->itemText(i);
            }
            EXPECT_EQ(shown, items) << label;
        }
    }
    {
        Card5Form form;
        form.show();
        EXPECT_EQ(form.windowTitle(), "Modtran 4v Input Card5");
        EXPECT_EQ(tabOrderFrom(&form, control<QPushButton>(&form, "NEXT")),
                  QStringList({"NEXT", "Cancel", "Control parameter:=stop program"}));
    }
}

TEST(Card3Form, DisablesTheFieldsItsPathTypeDoesNotUse) {
    struct Case {
        int pathType;
        bool targetAltitude, zenithAngle, range;  // enabled
    };
    const Case cases[] = {
        {0, true, true, true},    // no path selected
        {1, false, false, true},  // Horizontal
        {2, true, true, true},    // Slant Path
        {3, false, true, false},  // Slant_Path_to Space
        {4, true, true, true},
    };
    for (const Case& c : cases) {
        Card3Form form(c.pathType);
        form.show();
        EXPECT_TRUE(control<QLineEdit>(&form, "Observer Altitude:")->isEnabled()) << c.pathType;
        EXPECT_EQ(control<QLineEdit>(&form, "Target Altitude:")->isEnabled(), c.targetAltitude)
            << c.pathType;
        EXPECT_EQ(control<QLineEdit>(&form, "Zenith Angle:")->isEnabled(), c.zenithAngle)
            << c.pathType;
        EXPECT_EQ(control<QLineEdit>(&form, "Range:")->isEnabled(), c.range) << c.pathType;
        EXPECT_TRUE(control<QLineEdit>(&form, "Radium of Earth:")->isEnabled()) << c.pathType;
    }
}

TEST(Card3Form, RecordsEveryStoredValueDisabledFieldsIncluded) {
    Card3Form form(3);
    ASSERT_TRUE(confirmedAfter(form, [](QWidget* window) {
        typeFields(window, {{"Observer Altitude:", "100"},
                            {"Zenith Angle:", "45"},
                            {"Radium of Earth:", "6371.23"}});
    }));
    const Card3Record& r = form.record();
    EXPECT_EQ(r.observerAltitude, 100.0F);
    EXPECT_EQ(r.targetAltitude, 0.0F);
    EXPECT_EQ(r.zenithAngle, 45.0F);
    EXPECT_EQ(r.range, 0.0F);
    EXPECT_EQ(r.earthRadius, 6371.23F);
}

TEST(Card3AForm, RecordsObserverAndTimeWithAnIntegerDay) {
    Card3AForm form;
    form.show();
    QApplication::setActiveWindow(&form);
    typeFields(&form, {{"Observer Latitude:", "40"},
                       {"Observer Longitude:", "-105.25"},
                       {"The days of the Year:", "172.5"},
                       {"Greenwich time in decimal:", "18.5"},
                       {"Path Azimuth:", "90"}});
    {
        ModalScript script;
        script.then(expectMessage("integer"));
        pressKey(&form, Qt::Key_Return);
        EXPECT_TRUE(script.finished());
        EXPECT_TRUE(form.isVisible());
    }
    typeInto(control<QLineEdit>(&form, "The days of the Year:"), "172");
    pressKey(&form, Qt::Key_Return);
    ASSERT_EQ(form.result(), QDialog::Accepted);
    const Card3ARecord& r = form.record();
    EXPECT_EQ(r.dayOfYear, 172);
    EXPECT_EQ(r.observerLatitude, 40.0F);
    EXPECT_EQ(r.observerLongitude, -105.25F);
    EXPECT_EQ(r.greenwichTime, 18.5F);
    EXPECT_EQ(r.pathAzimuth, 90.0F);
}

TEST(Card4Form, RefusesAFwhmOutsideOneTo200AndStopsStoringThere) {
    for (const char* fwhm : {"0.5", "250"}) {
        Card4Form form;
        form.show();
        QApplication::setActiveWindow(&form);
        typeFields(&form, {{"Initial frequency or wavelength:", "4000"},
                           {"Final frequency of wavelength:", "25000"},
                           {"Frequency or wavelength increment:", "5"},
                           {"FWHM:", fwhm}});
        {
            ModalScript script;
            script.then(expectMessage("between 1 and 200"));
            pressKey(&form, Qt::Key_Return);
            EXPECT_TRUE(script.finished()) << fwhm;
        }
        EXPECT_TRUE(form.isVisible()) << fwhm;
        EXPECT_EQ(form.focusWidget(), control<QLineEdit>(&form, "FWHM:")) << fwhm;
        pressKey(&form, Qt::Key_Escape);

        // Opened again, it shows what that refused confirm stored: the final
        // value only, as it is stored before the FWHM.
        form.show();
        EXPECT_EQ(control<QLineEdit>(&form, "Final frequency of wavelength:")->text(), "25000");
        EXPECT_EQ(control<QLineEdit>(&form, "FWHM:")->text(), "1");
        EXPECT_EQ(control<QLineEdit>(&form, "Frequency or wavelength increment:")->text(), "1");
        EXPECT_EQ(control<QLineEdit>(&form, "Initial frequency or wavelength:")->text(), "0");
    }
    for (const char* fwhm : {"1", "200"}) {
        Card4Form form;
        ASSERT_TRUE(confirmedAfter(form, [fwhm](QWidget* window) {
            typeInto(control<QLineEdit>(window, "FWHM:"), fwhm);
        })) << fwhm;
        EXPECT_EQ(form.record().fwhm, std::stof(fwhm));
    }
}

auto fieldsOf(const Card4Record& r) {
    return std::tuple(r.startValue, r.endValue, r.increment, r.fwhm, r.yFlag, r.xFlag, r.slitCode);
}

TEST(Card4Form, RecordsValuesAndCodesFromItsLists) {
    struct Case {
        const char* what;
        std::function<void(QWidget*)> input;
        Card4Record expected;
    };
    const Case cases[] = {
        {"as it opens", [](QWidget*) {}, {0.0F, 0.0F, 1.0F, 1.0F, 't', 'w', 2}},
        {"chosen with the keys",
         [](QWidget* window) {
             typeFields(window, {{"Initial frequency or wavelength:", "4000"},
                                 {"Final frequency of wavelength:", "25000"},
                                 {"Frequency or wavelength increment:", "5"},
                                 {"FWHM:", "20"}});
             chooseWithKeys(window, control<ChoiceList>(window, "Slit Functin:"), 2);
             chooseWithKeys(window, control<ChoiceList>(window, "YFlag:"), 1);
             chooseWithKeys(window, control<ChoiceList>(window, "XFlag:"), 2);
         },
         {4000.0F, 25000.0F, 5.0F, 20.0F, 'r', 'n', 4}},
        {"last items",
         [](QWidget* window) {
             chooseWithKeys(window, control<ChoiceList>(window, "Slit Functin:"), 6);
             chooseWithKeys(window, control<ChoiceList>(window, "XFlag:"), 1);
         },
         {0.0F, 0.0F, 1.0F, 1.0F, 't', 'm', 8}},
        {"typed lists, even with an item's text",
         [](QWidget* window) {
             typeInto(control<ChoiceList>(window, "Slit Functin:"), "Gaussian slit function");
             typeInto(control<ChoiceList>(window, "YFlag:"), "Transmittances in pltout");
             typeInto(control<ChoiceList>(window, "XFlag:"), "nanometers");
         },
         {0.0F, 0.0F, 1.0F, 1.0F, 'r', 'w', 1}},
    };
    for (const Case& c : cases) {
        Card4Form form;
        ASSERT_TRUE(confirmedAfter(form, c.input)) << c.what;
        EXPECT_EQ(fieldsOf(form.record()), fieldsOf(c.expected)) << c.what;
    }
}

TEST(Card5Form, RecordsTheRepeatCodeOfTheChosenItem) {
    struct Case {
        int index;  // -1: the item's text typed
        int repeatCode;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 3}, Case{3, 4}, Case{-1, -1}}) {
        Card5Form form;
        ASSERT_TRUE(confirmedAfter(form, [c](QWidget* window) {
            auto* list = control<ChoiceList>(window, "Control parameter:");
            if (c.index < 0) {
                typeInto(list, "stop program");
            } else {
                chooseWithKeys(window, list, c.index);
            }
        })) << c.index;
        EXPECT_EQ(form.record().repeatCode, c.repeatCode) << c.index;
    }
}

}  // namespace
}  // namespace tarvelin
