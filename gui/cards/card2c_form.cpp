#include "gui/cards/card2c_form.h"

#include <QLineEdit>
#include <QPushButton>

#include "core/deck/profile_converter.h"
#include "core/text/numbers.h"
#include "gui/forms/choice_list.h"
#include "gui/forms/file_chooser.h"

namespace tarvelin {

Card2CForm::Card2CForm(QWidget* parent) : CardForm("Tarvelin Card 2c and 2c1", parent) {
    QLineEdit* title = addField("Title of the Profile:");
    QLineEdit* levels = addField("Numbers of Level:");
    QLineEdit* fileName = addField("File Name of the Profile:");
    componentModel_ =
        addChoice("Other Component Choiced from:",
                  {"Tropocal", "Mid_Latitued Summer", "Mid_Latitued Winter", "Sub_Arctic Summer",
                   "Sub_Arctic Winter", "US Standard Atmosphere"},
                  5);
    addButton("Next", ButtonRole::Confirm);
    addButton("Cancel", ButtonRole::Cancel);
    QPushButton* browse = addButtonBeside(fileName, "Browse");
    connect(browse, &QPushButton::clicked, this, &Card2CForm::browse);

    storeText(title, &profileTitle_);
    storeText(fileName, &fileName_);
    storeInteger(levels, &levels_);

    // The title is stored as it is typed, so "Browse" showing the stored
    // values never loses it.
    connect(title, &QLineEdit::textEdited, this, [this] { storeFields(); });
    storeOnFocusOut(title);
}

void Card2CForm::browse() {
    if (const auto chosen = chooseFileToOpen(this)) {
        fileName_ = toSystemText(*chosen);
        showStoredValues();
    }
}

bool Card2CForm::confirmStep() {
    // A typed list (index -1) gives model 0.
    const int modelNumber = componentModel_->choiceIndex() + 1;
    const std::string target = convertedProfilePath(fileName_);
    const ProfileConversion conversion = convertProfile(fileName_, target, modelNumber);
    if (!conversion.error.empty()) {
        reportProblem(fromSystemText(conversion.error));
        return false;
    }
    const int count = conversion.levelCount;
    if (count < minProfileLevels || count > maxProfileLevels) {
        reportProblem(tr("The profile \"%1\" has %2 levels; Card 2C takes %3 to %4 levels.")
                          .arg(fromSystemText(fileName_),
                               QString::fromStdString(showInteger(count)),
                               QString::fromStdString(showInteger(minProfileLevels)),
                               QString::fromStdString(showInteger(maxProfileLevels))));
        return false;
    }
    ConvertedProfile converted = readConvertedProfile(target, count);
    if (!converted.error.empty()) {
        reportProblem(fromSystemText(converted.error));
        return false;
    }
    record_.levelCount = count;
    record_.profileTitle = profileTitle_;
    record_.convertedPath = target;
    record_.levels = std::move(converted.levels);
    return true;
}

}  // namespace tarvelin
