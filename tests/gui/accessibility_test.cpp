// Every control a keyboard reaches is named for a screen reader, in every
// form of the program: by the label that is its buddy, by an accessible name,
// or by a button's own text.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/cards/card1_record.h"
#include "gui/cards/albedo_file_form.h"
#include "gui/cards/brdf_params_form.h"
#include "gui/cards/card1a_form.h"
#include "gui/cards/card2_form.h"
#include "gui/cards/card2c_form.h"
#include "gui/cards/card3_form.h"
#include "gui/cards/card3a_form.h"
#include "gui/cards/card4_form.h"
#include "gui/cards/card5_form.h"
#include "gui/cards/filter_file_form.h"
#include "gui/cards/surface_form.h"
#include "gui/main_window/about_form.h"
#include "gui/main_window/main_form.h"
#include "gui/main_window/run_deck_from_main_form.h"
#include "gui/results/results_window.h"
#include "tests/common/test_folder.h"
#include "tests/gui/cancel_everything.h"
#include "tests/gui/ui_driver.h"

namespace tarvelin {
namespace {

using MakeForm = std::function<std::unique_ptr<QWidget>()>;

template <class Form, class... Inputs>
MakeForm make(Inputs... inputs) {
    return [=] { return std::make_unique<Form>(inputs...); };
}

// A control's description for a failure message.
std::string describe(QWidget* control) {
    return std::string(control->metaObject()->className()) + " \"" +
           control->objectName().toStdString() + "\" in \"" +
           control->window()->windowTitle().toStdString() + "\"";
}

// Keyboard focus lands on it, itself rather than on a proxy.
bool focusable(QWidget* widget) {
    return (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy() && !widget->isWindow();
}

// By a label that is its buddy, an accessible name, or a button's own text.
bool named(QWidget* control) {
    for (QLabel* label : control->window()->findChildren<QLabel*>()) {
        if (label->buddy() == control && !label->text().isEmpty()) {
            return true;
        }
    }
    const auto* button = qobject_cast<QAbstractButton*>(control);
    return !control->accessibleName().isEmpty() || (button && !button->text().isEmpty());
}

TEST(Accessibility, EveryFocusableControlOfEveryFormIsNamed) {
    const std::pair<const char*, MakeForm> forms[] = {
        {"main window",
         make<MainForm>(PrompterFactory([](QWidget*) { return std::unique_ptr<CardPrompter>(); }))},
        {"About box", make<AboutForm>()},
        {"Card 1A single", make<Card1AForm>(0)},
        {"Card 1A multiple", make<Card1AForm>(1)},
        {"filter file", make<FilterFileForm>()},
        {"Card 2", make<Card2Form>()},
        {"Card 2C", make<Card2CForm>()},
        {"Card 3 horizontal", make<Card3Form>(1)},
        {"Card 3 slant", make<Card3Form>(2)},
        {"Card 3A", make<Card3AForm>()},
        {"Card 4", make<Card4Form>()},
        {"surface BRDF", make<SurfaceForm>(brdfSurfaceText)},
        {"surface LAMBER", make<SurfaceForm>(lamberSurfaceText)},
        {"BRDF parameters", make<BrdfParamsForm>(std::string("Rahman"))},
        {"spectral albedo file", make<AlbedoFileForm>()},
        {"Card 5", make<Card5Form>()},
        {"Results", make<ResultsWindow>()},
    };
    for (const auto& [name, makeForm] : forms) {
        const std::unique_ptr<QWidget> form = makeForm();
        form->show();
        int checked = 0;
        for (QWidget* control : form->findChildren<QWidget*>()) {
            if (!focusable(control)) {
                continue;
            }
            ++checked;
            EXPECT_TRUE(named(control))
                << name << ": " << describe(control) << " has no buddy label and no name";
            // What a screen reader is given.
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
            ASSERT_NE(accessible, nullptr) << name << ": " << describe(control);
            EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty())
                << name << ": " << describe(control) << " reaches a screen reader unnamed";
        }
        // Every form has at least its confirming button.
        EXPECT_GT(checked, 0) << name;
    }
}

// The end of a run says in one line what Modtran 4 does with the deck: a
// screen reader reads that line with the name "Run verdict".
TEST(Accessibility, TheRunVerdictGivesAScreenReaderItsText) {
    const test::TestFolder folder;
    MainForm window(test::cancelEverything, folder.path());
    window.show();
    ASSERT_TRUE(runDeckFromMainForm(window, window.deckPath()));
    auto* verdict = test::control<QLabel>(&window, "Run verdict");
    ASSERT_TRUE(verdict->text().startsWith("Modtran 4 ")) << verdict->text().toStdString();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(verdict);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), "Run verdict");
    EXPECT_EQ(accessible->text(QAccessible::Description).toStdString(),
              verdict->text().toStdString());

    // Another verdict (a whole deck now stands there): the description follows.
    std::filesystem::copy_file(std::filesystem::path(TARVELIN_TEST_DECKS) / "implied_decimals.tp5",
                               window.deckPath(),
                               std::filesystem::copy_options::overwrite_existing);
    window.showRunVerdict();
    EXPECT_EQ(verdict->text().toStdString(), "Modtran 4 reads 6 cards, through Card 5 (1 warning)");
    EXPECT_EQ(accessible->text(QAccessible::Description).toStdString(),
              verdict->text().toStdString());
}

}  // namespace
}  // namespace tarvelin
