#include "gui/main_window/main_form.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

#include "core/reading/deck_reader.h"
#include "core/reading/deck_report.h"
#include "core/results/run_verdict.h"
#include "gui/cards/form_prompter.h"
#include "gui/forms/choice_list.h"
#include "gui/forms/file_chooser.h"
#include "gui/forms/single_line_edit.h"
#include "gui/main_window/about_form.h"
#include "gui/main_window/deck_check_window.h"
#include "gui/main_window/deck_opening.h"
#include "gui/main_window/modtran_run_window.h"
#include "gui/main_window/modtran_settings.h"
#include "gui/main_window/run_deck_from_main_form.h"
#include "gui/main_window/window_menu.h"
#include "gui/resources/resources.h"
#include "gui/results/results_window.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace tarvelin {

MainForm::MainForm(PrompterFactory prompterFactory, const std::filesystem::path& deckFolder,
                   QWidget* parent)
    : RecordForm(QStringLiteral("Tarvelin Card 1"), parent),
      deckPath_(deckFolder.empty() ? std::filesystem::path(deckFileName)
                                   : deckFolder / deckFileName),
      prompterFactory_(std::move(prompterFactory)) {
    setWindowIcon(resources::programIcon());

    const Card1Lists& lists = card1Lists();
    Card1Record& r = record_;
    auto* modtran = addChoice("Modtran:", lists.modtran, &r.modelMode);
    auto* speed = addChoice("Speed:", lists.speed, &r.speed);
    auto* profile = addChoice("Atmospheric Profile:", lists.atmosphericProfile, &r.atmosphereModel);
    addChoice("User Supplied:", lists.userSupplied);  // never reaches the deck
    auto* path = addChoice("Atmospheric Path:", lists.atmosphericPath, &r.pathType);
    auto* execution = addChoice("Execution Mode:", lists.executionMode, &r.executionMode);
    auto* scattering = addChoice("Scattering Mode:", lists.scatteringMode, &r.scatteringMode);
    QLineEdit* boundaryTemperature = addField("Boundary Temp:");
    buildAlbedoFrame();

    auto* next = addButton("NEXT", ButtonRole::Plain);
    ok_ = addButton(QStringLiteral("确定"), ButtonRole::Confirm);
    auto* im = addChoice("IM", lists.im, &r.im);
    auto* tape6 = addChoice("Tape6 Output:", lists.tape6Output, &r.tape6Output);
    addButton(QStringLiteral("取消"), ButtonRole::Cancel);
    setDeckFields("1", {{modtran, "MODTRN"},
                        {speed, "SPEED"},
                        {profile, "MODEL"},
                        {path, "ITYPE"},
                        {execution, "IEMSCT"},
                        {scattering, "IMULT"},
                        {boundaryTemperature, "TPTEMP"},
                        {im, "IM"},
                        {tape6, "NOPRNT"}});

    // The verdict of a run, and the check window a click away. Never in the
    // tab order: from the keyboard the window's menu opens the check window.
    runVerdictLine_ = new QWidget(this);
    runVerdict_ = new QLabel(runVerdictLine_);
    runVerdict_->setAccessibleName(QStringLiteral("Run verdict"));
    runVerdict_->setTextFormat(Qt::PlainText);
    auto* check = new QPushButton(resources::checkLinkText(), runVerdictLine_);
    check->setAccessibleName(check->text());
    check->setFlat(true);
    check->setAutoDefault(false);
    check->setFocusPolicy(Qt::NoFocus);
    connect(check, &QPushButton::clicked, this, &MainForm::openDeckCheck);
    // From the keyboard: Ctrl+M, or the window's menu.
    auto* runModtranButton = new QPushButton(resources::runModtranButtonText(), runVerdictLine_);
    runModtranButton->setAccessibleName(runModtranButton->text());
    runModtranButton->setAutoDefault(false);
    runModtranButton->setFocusPolicy(Qt::NoFocus);
    connect(runModtranButton, &QPushButton::clicked, this, [this] { runModtran(); });
    auto* row = new QHBoxLayout(runVerdictLine_);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(runVerdict_, 1);
    row->addWidget(check);
    row->addWidget(runModtranButton);
    runVerdictLine_->hide();
    addStatusLine(runVerdictLine_);

    bindField(boundaryTemperature, &r.boundaryTemperature);
    bindField(albedoValueField_, &r.albedoValue);
    // Every keystroke in the temperature is stored, so a bad text shows at once.
    connect(boundaryTemperature, &QLineEdit::textEdited, this, [this] { storeFields(); });
    storeOnFocusOut(albedoValueField_);

    // A successful run's spectrum, its listing beside it for the verdict.
    resultsOpener_ = [this](const std::filesystem::path& table) {
        std::vector<std::filesystem::path> files = {table};
        std::error_code error;
        if (const auto listing = findRunFiles(table.parent_path()).listing;
            std::filesystem::exists(listing, error)) {
            files.push_back(listing);
        }
        openResultsWindow(files, this);
    };

    ok_->setEnabled(false);
    connect(next, &QPushButton::clicked, this, [this] { runDeckFromMainForm(*this, deckPath_); });

    // Each main window reads the settings anew: the program's start.
    showDeckLines(readDeckLinesShown());
    // The window's menu, in menu order.
    windowMenu_ = new WindowMenu(
        this,
        {
            {resources::aboutMenuText(), resources::aboutCommand, [this] { openAbout(); }},
            {resources::checkMenuText(), resources::checkCommand, [this] { openDeckCheck(); }},
            {resources::openMenuText(), resources::openCommand, [this] { openDeck(); }},
            {resources::resultsMenuText(),
             resources::resultsCommand,
             [this] { chooseAndOpenResults(this, deckPath_.parent_path()); },
             {},
             QKeySequence(Qt::CTRL | Qt::Key_R)},
            {resources::modtranSettingsMenuText(), resources::modtranSettingsCommand,
             [this] { openModtranSettings(); }},
            {resources::runModtranMenuText(),
             resources::runModtranCommand,
             [this] { runModtran(); },
             {},
             QKeySequence(Qt::CTRL | Qt::Key_M)},
            {resources::deckLinesMenuText(), resources::deckLinesCommand,
             [this] {
                 rememberDeckLinesShown(!deckLinesShown());
                 showDeckLines(deckLinesShown());
             },
             [] { return deckLinesShown(); }},
        });
    for (QAction* action : windowMenu_->actions()) {
        if (action->text() == resources::openMenuText()) {
            action->setShortcut(QKeySequence::Open);
        }
    }
}

FormDeckLines MainForm::deckLines(const Card1Record& record) const {
    return cardLines({{card1Line(record), "1"}});
}

namespace {

// Only the verdict is kept.
class VerdictOnly : public DeckReadSink {
  public:
    void card(const CardRead&) override {}
    void problem(const Problem&) override {}
};

}  // namespace

void MainForm::showRunVerdict() {
    // The deck Tarvelin writes is a few kilobytes, just written, and only a
    // regular file is read: read here, it takes no noticeable time.
    VerdictOnly verdictOnly;
    const DeckFileResult result = readDeckFile(deckPath_, verdictOnly);
    const QString said = result.problem ? fileProblemText(*result.problem)
                                        : QString::fromStdString(verdictText(result.verdict));
    runVerdict_->setText(said);
    // A label with a name of its own gives a screen reader that name alone:
    // its text goes with it as its description.
    runVerdict_->setAccessibleDescription(said);
    runVerdictLine_->show();
}

void MainForm::hideRunVerdict() {
    runVerdictLine_->hide();
}

bool MainForm::openModtranSettings() {
    ModtranSettingsDialog dialog(this);
    return dialog.exec() == QDialog::Accepted;
}

ModtranRunWindow* MainForm::runModtran() {
    std::error_code error;
    if (!std::filesystem::is_regular_file(deckPath_, error)) {
        QMessageBox::information(
            this, resources::runModtranMenuText(),
            QStringLiteral(
                "There is no deck to run: \"%1\" has not been written yet. NEXT writes it.")
                .arg(textFromPath(std::filesystem::absolute(deckPath_, error))));
        return nullptr;
    }
    ModtranSetup setup = savedModtranSetup();
    if (const auto problem = modtranSetupProblem(setup)) {
        QMessageBox::warning(
            this, resources::runModtranMenuText(),
            QString::fromStdString(*problem) + QStringLiteral("\n\nSet where Modtran is in \"%1\".")
                                                   .arg(resources::modtranSettingsMenuText()));
        if (!openModtranSettings()) {
            return nullptr;
        }
        setup = savedModtranSetup();
    }
    auto* window = new ModtranRunWindow(setup, deckPath_, resultsOpener_, this);
    window->show();
    return window;
}

void MainForm::buildAlbedoFrame() {
    auto* frame = new QGroupBox(QStringLiteral("Albedo"), this);
    auto* grid = new QGridLayout(frame);
    surfaceButtons_ = new QButtonGroup(this);
    surfaceButtons_->setExclusive(true);

    // "BRDF" with its list, the curves two in a row, then "Value" with its field.
    const auto& buttons = surfaceButtons();
    const int curves = static_cast<int>(buttons.size()) - 2;
    for (int index = 0; index < static_cast<int>(buttons.size()); ++index) {
        const SurfaceButton& surface = buttons[static_cast<std::size_t>(index)];
        const QString text =
            QString::fromUtf8(surface.label.data(), static_cast<qsizetype>(surface.label.size()));
        const int curve = index - 1;
        const int row = surface.code == surfaceBrdf    ? 0
                        : surface.code == surfaceValue ? 1 + (curves + 1) / 2
                                                       : 1 + curve / 2;
        const int column =
            surface.code == surfaceBrdf || surface.code == surfaceValue ? 0 : curve % 2;
        auto* button = new QRadioButton(text, frame);
        surfaceButtons_->addButton(button, surface.code);
        grid->addWidget(button, row, column);
        addToFormOrder(button, text);
        setDeckFields("1", {{button, "SURREF"}});
        if (surface.code == surfaceBrdf) {
            auto* brdfOrLamber = new CodedChoiceList<std::string>(card1Lists().brdfOrLamber, frame);
            bindChoice(brdfOrLamber, &record_.brdfOrLamber);
            brdfOrLamber_ = brdfOrLamber;
            grid->addWidget(brdfOrLamber_, row, 1);
            addToFormOrder(brdfOrLamber_, text);
            setDeckFields("1", {{brdfOrLamber_, "SURREF"}});
        } else if (surface.code == surfaceValue) {
            albedoValueField_ = new SingleLineEdit(frame);
            grid->addWidget(albedoValueField_, row, 1);
            addToFormOrder(albedoValueField_, text);
            setDeckFields("1", {{albedoValueField_, "SURREF"}});
        }
    }

    connect(surfaceButtons_, &QButtonGroup::idClicked, this, &MainForm::chooseSurface);
    currentGrid()->addWidget(frame, 0, 3, currentGrid()->rowCount(), 1);
}

void MainForm::chooseSurface(int code) {
    record_.surfaceChoice = code;
    brdfOrLamber_->setEnabled(code == surfaceBrdf);
    albedoValueField_->setEnabled(code == surfaceValue);
}

std::unique_ptr<CardPrompter> MainForm::makePrompter() {
    if (!openedDeck_) {
        return prompterFactory_(this);
    }
    std::shared_ptr<const OpenedDeck> deck = std::move(openedDeck_);
    openedDeck_.reset();
    return makeOpenedDeckPrompter(this, std::move(deck));
}

void MainForm::openDeck() {
    // Where the deck is written: the folder the user most likely keeps decks in.
    if (const auto chosen = chooseDeckToOpen(this, textFromPath(deckPath_.parent_path()))) {
        openDeckFile(pathFromText(*chosen));
    }
}

bool MainForm::openDeckFile(const std::filesystem::path& deck) {
    std::optional<OpenedDeck> opened = openDeckForForms(*this, deck);
    if (!opened) {
        return false;
    }
    showOpenedDeck(deck, std::move(*opened));
    return true;
}

void MainForm::showOpenedDeck(const std::filesystem::path& deck, OpenedDeck opened) {
    openWith(opened.card1);
    // As a click on the surface's radio button does.
    if (QAbstractButton* button = surfaceButtons_->button(record_.surfaceChoice)) {
        button->setChecked(true);
    }
    chooseSurface(record_.surfaceChoice);
    openedPath_ = deck;
    openedDeck_ = std::make_shared<const OpenedDeck>(std::move(opened));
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
