#include "gui/main_window/main_form.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "gui/forms/choice_list.h"
#include "gui/forms/single_line_edit.h"
#include "gui/main_window/about_form.h"
#include "gui/main_window/deck_check_window.h"
#include "gui/main_window/run_deck_from_main_form.h"
#include "gui/main_window/window_menu.h"
#include "gui/resources/resources.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace tarvelin {

namespace {

struct SurfaceButton {
    const char* text;
    int code;
};

// In form order, after "BRDF".
constexpr SurfaceButton curveButtons[] = {
    {"Ice", surfaceIce},
    {"Fresh Snow", 1},
    {"Forest", 2},
    {"Farm", 3},
    {"Desert", 4},
    {"Ocean", 5},
    {"Cloud Deck", 6},
    {"Old Grass", 7},
    {"Decayed Grass", 8},
    {"Maple Leaf", 9},
    {"Burnt Grass", surfaceBurntGrass},
};

}  // namespace

MainForm::MainForm(PrompterFactory prompterFactory, const std::filesystem::path& deckFolder,
                   QWidget* parent)
    : CardForm(QStringLiteral("Tarvelin Card 1"), parent),
      deckPath_(deckFolder.empty() ? std::filesystem::path(deckFileName)
                                   : deckFolder / deckFileName),
      prompterFactory_(std::move(prompterFactory)) {
    setWindowIcon(resources::programIcon());

    modtran_ = addChoice(
        "Modtran:", {"Modtran Band Mode", "Modtran  correlated-k", "Lowtran Band Mode"}, 0);
    speed_ = addChoice("Speed:", {"Slow (33 k values", "Medium (17 k values"}, 0);
    atmosphericProfile_ =
        addChoice("Atmospheric Profile:",
                  {"Horizontal", "Tropocal", "Mid_Latitued Summer", "Mid_Latitued Winter",
                   "Sub_Arctic Summer", "Sub_Arctic Winter", "US Standard Atmosphere", "Radiosone"},
                  6);
    addChoice("User Supplied:", {"YES", "NO"}, 0);  // never reaches the deck
    atmosphericPath_ =
        addChoice("Atmospheric Path:", {"Horizontal", "Slant Path", "Slant_Path_to Space"}, 1);
    executionMode_ = addChoice(
        "Execution Mode:", {"Transmittance", "Thermal Radiance", "Radiance", "Irradiance"}, 0);
    scatteringMode_ = addChoice("Scattering Mode:", {"Single Scattering", "Multiple Scatering"}, 0);
    boundaryTemperatureField_ = addField("Boundary Temp:");
    buildAlbedoFrame();

    auto* next = addButton("NEXT", ButtonRole::Plain);
    ok_ = addButton(QStringLiteral("确定"), ButtonRole::Confirm);
    im_ = addChoice("IM", {"0", "1"}, 0);
    tape6Output_ =
        addChoice("Tape6 Output:",
                  {"normal output", "minimize output", "additional tape8", "Sepctral cooling"}, 0);
    addButton(QStringLiteral("取消"), ButtonRole::Cancel);

    storeReal(boundaryTemperatureField_, &boundaryTemperature_);
    storeReal(albedoValueField_, &albedoValue_);
    // Every keystroke in the temperature is stored, so a bad text shows at once.
    connect(boundaryTemperatureField_, &QLineEdit::textEdited, this, [this] { storeFields(); });
    storeOnFocusOut(albedoValueField_);

    ok_->setEnabled(false);
    connect(next, &QPushButton::clicked, this, [this] { runDeckFromMainForm(*this, deckPath_); });

    // The window's menu, in menu order.
    windowMenu_ = new WindowMenu(
        this,
        {
            {resources::aboutMenuText(), resources::aboutCommand, [this] { openAbout(); }},
            {resources::checkMenuText(), resources::checkCommand, [this] { openDeckCheck(); }},
        });
}

void MainForm::buildAlbedoFrame() {
    auto* frame = new QGroupBox(QStringLiteral("Albedo"), this);
    auto* grid = new QGridLayout(frame);
    surfaceButtons_ = new QButtonGroup(this);
    surfaceButtons_->setExclusive(true);

    auto addSurfaceButton = [&](const QString& text, int code, int row, int column) {
        auto* button = new QRadioButton(text, frame);
        surfaceButtons_->addButton(button, code);
        grid->addWidget(button, row, column);
        addToFormOrder(button, text);
        return button;
    };
    addSurfaceButton("BRDF", surfaceBrdf, 0, 0);
    brdfOrLamber_ = new ChoiceList({"BRDF", "LAMBER"}, frame);
    brdfOrLamber_->choose(-1);
    grid->addWidget(brdfOrLamber_, 0, 1);
    addToFormOrder(brdfOrLamber_, "BRDF");

    int index = 0;
    for (const SurfaceButton& button : curveButtons) {
        addSurfaceButton(button.text, button.code, 1 + index / 2, index % 2);
        ++index;
    }
    const int valueRow = 1 + (index + 1) / 2;
    addSurfaceButton("Value", surfaceValue, valueRow, 0);
    albedoValueField_ = new SingleLineEdit(frame);
    grid->addWidget(albedoValueField_, valueRow, 1);
    addToFormOrder(albedoValueField_, "Value");

    connect(surfaceButtons_, &QButtonGroup::idClicked, this, &MainForm::chooseSurface);
    currentGrid()->addWidget(frame, 0, 3, currentGrid()->rowCount(), 1);
}

void MainForm::chooseSurface(int code) {
    surfaceChoice_ = code;
    brdfOrLamber_->setEnabled(code == surfaceBrdf);
    albedoValueField_->setEnabled(code == surfaceValue);
}

Card1Choices MainForm::card1Choices() const {
    Card1Choices choices;
    choices.modtran = modtran_->choiceIndex();
    choices.speed = speed_->choiceIndex();
    choices.atmosphericProfile = atmosphericProfile_->choiceIndex();
    choices.atmosphericPath = atmosphericPath_->choiceIndex();
    choices.executionMode = executionMode_->choiceIndex();
    choices.scatteringMode = scatteringMode_->choiceIndex();
    choices.im = im_->choiceIndex();
    choices.tape6Output = tape6Output_->choiceIndex();
    choices.brdfOrLamber = brdfOrLamber_->choiceIndex();
    choices.boundaryTemperature = boundaryTemperature_;
    choices.albedoValue = albedoValue_;
    choices.surfaceChoice = surfaceChoice_;
    return choices;
}

MainForm::~MainForm() {
    delete deckCheck_.data();
}

void MainForm::setOkEnabled(bool enabled) {
    ok_->setEnabled(enabled);
}

void MainForm::openAbout() {
    AboutForm about(this);
    about.openModal();
}

void MainForm::openDeckCheck() {
    // One check window: asked again, it reads the deck again.
    if (deckCheck_) {
        deckCheck_->checkAgain();
        deckCheck_->raise();
        deckCheck_->activateWindow();
        return;
    }
    deckCheck_ = openDeckCheckWindow(deckPath_);
}

DeckCheckWindow* MainForm::deckCheckWindow() const {
    return deckCheck_;
}

void MainForm::showEvent(QShowEvent* event) {
    CardForm::showEvent(event);
#ifdef Q_OS_WIN
    if (!windowMenuExtended_) {
        windowMenuExtended_ = true;
        windowMenu_->appendToSystemMenu();
    }
#endif
}

#ifdef Q_OS_WIN
bool MainForm::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->message == WM_SYSCOMMAND &&
        windowMenu_->runSystemCommand(static_cast<unsigned>(msg->wParam))) {
        *result = 0;
        return true;
    }
    return CardForm::nativeEvent(eventType, message, result);
}
#endif

}  // namespace tarvelin
