// Opening a card form until it is shown on screen, beside the same dialog
// built with bare Qt: the same window, font, labels, lists with their items,
// fields and buttons in the same layouts, without the forms' mechanism.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "bench/comparison.h"
#include "gui/cards/card2_form.h"
#include "gui/cards/card3_form.h"

namespace tarvelin::bench {
namespace {

class BareDialog : public QDialog {
  public:
    explicit BareDialog(const QString& caption) {
        setWindowTitle(caption);
        setFont(QFont(QStringLiteral("宋体"), 9));
        auto* root = new QVBoxLayout(this);
        grid_ = new QGridLayout;
        buttons_ = new QHBoxLayout;
        buttons_->addStretch();
        root->addLayout(grid_);
        root->addLayout(buttons_);
        root->setSizeConstraint(QLayout::SetFixedSize);
    }
    void list(const QString& label, const QStringList& items, int index = 0) {
        auto* list = new QComboBox(this);
        list->setEditable(true);
        list->addItems(items);
        list->setCurrentIndex(index);
        row(label, list);
    }
    void field(const QString& label) { row(label, new QLineEdit(QStringLiteral("0"), this)); }
    void button(const QString& text) { buttons_->addWidget(new QPushButton(text, this)); }
    void frame(const QString& title) {
        auto* frame = new QGroupBox(title, this);
        outer_ = grid_;
        outer_->addWidget(frame, outer_->rowCount(), 0, 1, 3);
        grid_ = new QGridLayout(frame);
    }
    void endFrame() { grid_ = outer_; }

  private:
    void row(const QString& label, QWidget* control) {
        const int row = grid_->rowCount();
        grid_->addWidget(new QLabel(label, this), row, 0);
        grid_->addWidget(control, row, 1);
    }
    QGridLayout* grid_;
    QGridLayout* outer_ = nullptr;
    QHBoxLayout* buttons_;
};

std::unique_ptr<QDialog> bareCard2() {
    auto dialog = std::make_unique<BareDialog>("Tarvelin Card2");
    dialog->button("Next");
    dialog->button("Cancel");
    dialog->list("Boundary Aerosol Model:",
                 {"No aerosol or cloud attenuation", "Rural extinction, VIS=23km",
                  "Rual  extinction, VIS=5km", "Navy maritime extinction",
                  "Maritime extinction VIS=23km", "Urban extinction VIS=5km",
                  "Tropospheric Extinction VIS=50km", "User difined awrosol coefficients",
                  "Advective Fog VIS=0.2", "Radiative Fog VIS=0.5", "Desert extinction"},
                 2);
    dialog->list("Select Seasonal Aerosol:", {"Model 0,1,2,4,6,7 Spring_Summer 3,5 Fall_Winter",
                                              "Spring_Summer", "Fall_Winter"});
    dialog->list("BackGround:",
                 {"Background stratospheric profile", "Moderate Volcanic profile",
                  "High Volcanic profile FRESH volcanic", "High Volcanic profile AGE volcanic",
                  "Moderate Volcanic profile and Fresh volcanic",
                  "Moderate Volcanic profile and Background stratospheric",
                  "High Volcanic and Background stratospheric",
                  "Extrem Volcanic profile and  Fresh Volcanic"});
    dialog->list("Navy Air Mass:", {"Open ocean", "Strong continental influence"});
    dialog->list("Use of the VSA :", {"Not used", "Vertical Structure Algorithm"});
    for (const char* label :
         {"Visual Range:", "Wind Speed:", "Altitude of Surface:", "24Hour Wind Speed:"}) {
        dialog->field(label);
    }
    return dialog;
}

std::unique_ptr<QDialog> bareCard3() {
    auto dialog = std::make_unique<BareDialog>("Tarvelin Card 3");
    dialog->frame("Requried Parameter");
    dialog->field("Observer Altitude:");
    dialog->endFrame();
    dialog->frame("Selected Two Parameter Input");
    for (const char* label : {"Target Altitude:", "Zenith Angle:", "Range:"}) {
        dialog->field(label);
    }
    dialog->endFrame();
    dialog->field("Radium of Earth:");
    dialog->button("Next");
    dialog->button("Cancel");
    return dialog;
}

// Creates the dialog, shows it until the platform has it on screen, and
// closes and deletes it.
template <class Make>
BenchmarkFunction opening(Make make) {
    return [make](benchmark::State& state) {
        for (auto _ : state) {
            std::unique_ptr<QDialog> dialog = make();
            dialog->show();
            if (!QTest::qWaitForWindowExposed(dialog.get())) {
                state.SkipWithError("the dialog was not shown");
                break;
            }
            dialog->close();
        }
    };
}

}  // namespace

void registerFormComparisons() {
    registerComparisons({
        {"open/card2", opening([] { return std::make_unique<Card2Form>(); }), "bare_qt",
         opening(bareCard2), benchmark::kMicrosecond},
        {"open/card3", opening([] { return std::make_unique<Card3Form>(2); }), "bare_qt",
         opening(bareCard3), benchmark::kMicrosecond},
    });
}

}  // namespace tarvelin::bench
