// The surface, BRDF parameter and spectral albedo forms, driven from the keyboard.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <tuple>

#include "gui/cards/albedo_file_form.h"
#include "gui/cards/brdf_params_form.h"
#include "gui/cards/surface_form.h"
#include "gui/forms/choice_list.h"
#include "tests/gui/ui_driver.h"
#include "tests/gui/ui_file_chooser.h"
#include "tests/gui/ui_form_walk.h"

namespace tarvelin {
namespace {

using namespace tarvelin::test;

// The wavelength label and the four parameter labels, in order, are shared by shownPoint and
// typePoint.
const QString wavelengthLabel = "Brdf Spectral Wavelength:";
const QStringList parameterLabels = {"Params 1:", "Params 2:", "Params 3:", "Params 4:"};

// Each block owns its form, so one form is destroyed before the next is built.
TEST(SurfaceForms, OpenWithTheirCaptionControlsInFormOrderAndInitialValues) {
    {
        SurfaceForm form("   BRDF");
        form.show();
        EXPECT_EQ(form.windowTitle(), "Modtran 4v Input Card 4A 4B1 4B2 ");
        // tabOrderFrom gives one "label=value" entry per control, in Tab order from NSURF, ending
        // with the buttons.
        EXPECT_EQ(tabOrderFrom(&form, control<ChoiceList>(&form, "NSURF:")),
                  QStringList({"NSURF:=Use the Reflectance properties of the image pixel",
                               "Aera_averaged ground surface temperature:=0",
                               "Selected the BRDF model:=Walthall",
                               "Number of BRDF Spectral Grid Points:=0", "NEXT", "Cancel"}));
        auto* nsurf = control<ChoiceList>(&form, "NSURF:");
        ASSERT_EQ(nsurf->count(), 2);
        EXPECT_EQ(nsurf->itemText(1),
                  "Define reflectance properties for the area_avreaged ground surface");
        auto* models = control<ChoiceList>(&form, "Selected the BRDF model:");
        // The model names are gathered in list order and compared as one list.
        QStringList items;
        for (int i = 0; i < models->count(); ++i) {
            items << models->itemText(i);
        }
        EXPECT_EQ(items,
                  QStringList({"Walthall", "Walthall(a)", "Sine-Walthall", "Sine-Walthall(a)",
                               "Hapke", "Rahman", "Roujean", "Pinty-Verstraete", "Ross-Li"}));
    }
    {
        BrdfParamsForm form("Walthall");
        form.show();
        EXPECT_EQ(form.windowTitle(), "Modtran 4v Input Card 4b3");
        EXPECT_EQ(tabOrderFrom(&form, control<QLineEdit>(&form, wavelengthLabel)),
                  QStringList({"Brdf Spectral Wavelength:=0", "Params 1:=0 [BRDF Parameter:]",
                               "Params 2:=0 [BRDF Parameter:]", "Params 3:=0 [BRDF Parameter:]",
                               "Params 4:=0 [BRDF Parameter:]", "NEXT", "Cancel"}));
        // Every label is scanned for the "(micrometer)" note.
        bool hasNote = false;
        for (QLabel* label : form.findChildren<QLabel*>()) {
            hasNote = hasNote || label->text() == "(micrometer)";
        }
        EXPECT_TRUE(hasNote);
    }
    {
        AlbedoFileForm form;
        form.show();
        EXPECT_EQ(form.windowTitle(), "Modtran 4v Input Card 4L1 and 4L2");
        // In this form Browse comes after Cancel in the Tab order.
        EXPECT_EQ(
            tabOrderFrom(&form, control<QLineEdit>(&form, "The File Name of the Spectral Albedo:")),
            QStringList({"The File Name of the Spectral Albedo:=",
                         "Number or Name of a Spectral albedo curve:=", "NEXT", "Cancel",
                         "Browse"}));
    }
}

auto fieldsOf(const SurfaceRecord& r) {
    // Tuples compare member by member and print each member when a check fails, so four record
    // fields are checked in one EXPECT.
    return std::tuple(r.surfaceCount, r.groundTemperature, r.brdfModel, r.gridPoints);
}

TEST(SurfaceForm, LamberLeavesNoModelAndDisablesTheModelAndGrid) {
    // With " LAMBER", no model is chosen (index -1, blank text) and the grid is disabled at 0. The
    // record comes out as {1, 288, "", 0} once the temperature is typed.
    SurfaceForm form(" LAMBER");
    ASSERT_TRUE(confirmedAfter(form, [](QWidget* window) {
        auto* models = control<ChoiceList>(window, "Selected the BRDF model:");
        auto* grid = control<QLineEdit>(window, "Number of BRDF Spectral Grid Points:");
        EXPECT_FALSE(models->isEnabled());
        EXPECT_EQ(models->choiceIndex(), -1);
        EXPECT_EQ(models->currentText(), "");
        EXPECT_FALSE(grid->isEnabled());
        EXPECT_EQ(grid->text(), "0");
        EXPECT_TRUE(control<ChoiceList>(window, "NSURF:")->isEnabled());
        typeInto(control<QLineEdit>(window, "Aera_averaged ground surface temperature:"), "288");
    }));
    EXPECT_EQ(fieldsOf(form.record()), fieldsOf(SurfaceRecord{1, 288.0F, "", 0}));
}

TEST(SurfaceForm, BrdfRecordsSurfacesTemperatureModelAndGrid) {
    // Each case names itself, gives the input it types and gives the record expected after
    // confirming.
    struct Case {
        const char* what;
        std::function<void(QWidget*)> input;
        SurfaceRecord expected;
    };
    const Case cases[] = {
        {"as it opens", [](QWidget*) {}, {1, 0.0F, "Walthall", 0}},
        {"chosen with the keys",
         [](QWidget* window) {
             // The choice index is one below the stored count: index 1 records 2 surfaces. Index 8
             // is Ross-Li, the ninth model.
             chooseWithKeys(window, control<ChoiceList>(window, "NSURF:"), 1);
             typeInto(control<QLineEdit>(window, "Aera_averaged ground surface temperature:"),
                      "288");
             chooseWithKeys(window, control<ChoiceList>(window, "Selected the BRDF model:"), 8);
             typeInto(control<QLineEdit>(window, "Number of BRDF Spectral Grid Points:"), "3");
         },
         {2, 288.0F, "Ross-Li", 3}},
        {"typed model list",
         [](QWidget* window) {
             // Typing a name into the model list leaves no model chosen: the record holds an empty
             // model.
             typeInto(control<ChoiceList>(window, "Selected the BRDF model:"), "Hapke");
         },
         {1, 0.0F, "", 0}},
    };
    for (const Case& c : cases) {
        // A fresh form for each case keeps input from one case out of the next.
        SurfaceForm form("   BRDF");
        ASSERT_TRUE(confirmedAfter(form, [&c](QWidget* window) {
            // With a BRDF surface every control starts enabled.
            for (QWidget* child : window->findChildren<QWidget*>()) {
                EXPECT_TRUE(child->isEnabled()) << child->accessibleName().toStdString();
            }
            c.input(window);
        })) << c.what;
        EXPECT_EQ(fieldsOf(form.record()), fieldsOf(c.expected)) << c.what;
    }
}

TEST(SurfaceForm, RefusesAGridPointCountThatIsNotAnInteger) {
    SurfaceForm form("   BRDF");
    form.show();
    QApplication::setActiveWindow(&form);
    // Return tries to confirm with "2.5". A message mentioning "integer" appears, and the form
    // stays open.
    typeInto(control<QLineEdit>(&form, "Number of BRDF Spectral Grid Points:"), "2.5");
    ModalScript script;
    script.then(expectMessage("integer"));
    pressKey(&form, Qt::Key_Return);
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(form.isVisible());
}

// Shown values of the wavelength and parameter fields, in that order.
QStringList shownPoint(QWidget* window) {
    QStringList shown = {control<QLineEdit>(window, wavelengthLabel)->text()};
    for (const QString& label : parameterLabels) {
        shown << control<QLineEdit>(window, label)->text();
    }
    return shown;
}

void typePoint(QWidget* window, const QStringList& texts) {
    // `texts` needs five entries: the wavelength first, then Params 1 to 4.
    typeInto(control<QLineEdit>(window, wavelengthLabel), texts[0]);
    for (int i = 0; i < parameterLabels.size(); ++i) {
        typeInto(control<QLineEdit>(window, parameterLabels[i]), texts[i + 1]);
    }
}

TEST(BrdfParamsForm, EachOpeningStartsFromTheValuesThePreviousOneStored) {
    BrdfParamsForm form("Walthall");
    const QStringList first = {"0.55", "0.1", "0.05", "0.02", "0.3"};

    // The first opening shows zeros in all five fields.
    ASSERT_TRUE(confirmedAfter(form, [&first](QWidget* window) {
        EXPECT_EQ(shownPoint(window), QStringList({"0", "0", "0", "0", "0"}));
        typePoint(window, first);
    }));
    const BrdfPointRecord r = form.record();
    EXPECT_EQ(r.wavelength, 0.55F);
    EXPECT_EQ(r.parameter1, 0.1F);
    EXPECT_EQ(r.parameter2, 0.05F);
    EXPECT_EQ(r.parameter3, 0.02F);
    EXPECT_EQ(r.parameter4, 0.3F);

    ModalScript cancelledPoint;
    // Values typed and then cancelled with Escape are not stored, and openModal reports Cancelled.
    cancelledPoint.then([&first](QWidget* window) {
        EXPECT_EQ(shownPoint(window), first);
        typePoint(window, {"0.9", "9", "9", "9", "9"});
        pressKey(window, Qt::Key_Escape);
    });
    EXPECT_EQ(form.openModal(), FormResult::Cancelled);
    EXPECT_TRUE(cancelledPoint.finished());

    // The third opening shows the first stored values again, and confirming them keeps the record
    // unchanged.
    ASSERT_TRUE(
        confirmedAfter(form, [&first](QWidget* window) { EXPECT_EQ(shownPoint(window), first); }));
    const BrdfPointRecord third = form.record();
    EXPECT_EQ(third.wavelength, r.wavelength);
    EXPECT_EQ(third.parameter1, r.parameter1);
    EXPECT_EQ(third.parameter4, r.parameter4);
}

TEST(BrdfParamsForm, StoresTheParametersBeforeTheWavelength) {
    // A refused confirm keeps what it stored before the unreadable field; the
    // next opening shows it.
    BrdfParamsForm form("Hapke");
    form.show();
    QApplication::setActiveWindow(&form);
    // Params 2 gets "x", which cannot be read.
    typePoint(&form, {"0.86", "0.3", "x", "0.2", "0.4"});
    {
        ModalScript script;
        script.then(expectMessage("Params 2:"));
        pressKey(&form, Qt::Key_Return);
        EXPECT_TRUE(script.finished());
    }
    pressKey(&form, Qt::Key_Escape);
    form.show();
    // Only Params 1 was stored before the refusal stopped at Params 2. The wavelength, stored
    // after the parameters, stays 0.
    EXPECT_EQ(shownPoint(&form), QStringList({"0", "0.3", "0", "0", "0"}));
}

TEST(BrdfParamsForm, DisablesTheFourthParameterForThreeParameterModels) {
    // The three-parameter models disable Params 4. Params 3 stays enabled for every model.
    for (const auto& [model, fourthEnabled] : {std::pair{"Roujean", false},
                                               {"Rahman", false},
                                               {"Ross-Li", false},
                                               {"Walthall", true},
                                               {"Hapke", true}}) {
        BrdfParamsForm form(model);
        form.show();
        EXPECT_EQ(control<QLineEdit>(&form, "Params 4:")->isEnabled(), fourthEnabled) << model;
        EXPECT_TRUE(control<QLineEdit>(&form, "Params 3:")->isEnabled()) << model;
    }
}

class AlbedoFileFormTest : public ::testing::Test {
  protected:
    // An empty file is created for the chooser to pick. Values are typed into both fields first,
    // so each test can see whether Browse keeps them or replaces them.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        albedoFile = dir.filePath("spec_alb.txt");
        QFile file(albedoFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        form.show();
        QApplication::setActiveWindow(&form);
        typeInto(fileNameField(), "typed.dat");
        typeInto(curveField(), "5");
    }
    QLineEdit* fileNameField() {
        return control<QLineEdit>(&form, "The File Name of the Spectral Albedo:");
    }
    QLineEdit* curveField() {
        return control<QLineEdit>(&form, "Number or Name of a Spectral albedo curve:");
    }
    // Presses "Browse" from the keyboard; `inChooser` answers the chooser.
    void browse(ModalScript::Step inChooser) {
        ModalScript script;
        script.then(inChooser);
        tabTo(&form, control<QPushButton>(&form, "Browse"));
        pressKey(&form, Qt::Key_Space);
        EXPECT_TRUE(script.finished());
    }
    // The folder is declared first and so destroyed last, after the form.
    QTemporaryDir dir;
    QString albedoFile;
    AlbedoFileForm form;
};

TEST_F(AlbedoFileFormTest, BrowseStoresTheFileAndShowsStoredValues) {
    const QString workingDirectory = QDir::currentPath();
    browse(chooseFile(albedoFile));
    // The field shows the chosen path with native separators.
    EXPECT_EQ(fileNameField()->text(), QDir::toNativeSeparators(albedoFile));
    EXPECT_EQ(curveField()->text(), "");  // the typed curve was never stored
    // Choosing a file leaves the working directory unchanged.
    EXPECT_EQ(QDir::currentPath(), workingDirectory);

    typeInto(curveField(), "7");
    pressKey(&form, Qt::Key_Return);
    ASSERT_EQ(form.result(), QDialog::Accepted);
    // The record stores the path passed through toDeckText.
    EXPECT_EQ(form.record().fileName, toDeckText(QDir::toNativeSeparators(albedoFile)));
    EXPECT_EQ(form.record().curve, "7");
}

TEST_F(AlbedoFileFormTest, ACancelledChooserChangesNothing) {
    // A cancelled chooser leaves both typed values in place, and Return then stores them as typed.
    browse(cancelChooser());
    EXPECT_EQ(fileNameField()->text(), "typed.dat");
    EXPECT_EQ(curveField()->text(), "5");

    pressKey(&form, Qt::Key_Return);
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.record().fileName, "typed.dat");
    EXPECT_EQ(form.record().curve, "5");
}

}  // namespace
}  // namespace tarvelin
