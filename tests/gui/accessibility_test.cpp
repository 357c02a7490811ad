// Every control a keyboard reaches is named for a screen reader, in every
// form of the program: by the label that is its buddy, by an accessible name,
// or by a button's own text.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QWidget>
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
#include "gui/results/results_window.h"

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

}  // namespace
}  // namespace tarvelin
