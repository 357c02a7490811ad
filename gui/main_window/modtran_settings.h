// Where Modtran is, for the program: set once in the "Modtran" dialog
// (window menu "Modtran settings..."), checked when set, and kept with the
// program's settings.
#pragma once

#include <QDialog>

#include "core/run/modtran_setup.h"

class QLineEdit;

namespace tarvelin {

// What the settings hold (empty paths where nothing was set).
ModtranSetup savedModtranSetup();
void saveModtranSetup(const ModtranSetup& setup);

class ModtranSettingsDialog : public QDialog {
    Q_OBJECT
  public:
    // Shows the saved settings.
    explicit ModtranSettingsDialog(QWidget* parent = nullptr);
    // "OK" keeps the settings only when Modtran is there as given; otherwise
    // it says what is wrong and the dialog stays open.
    void accept() override;

  private:
    ModtranSetup shown() const;

    QLineEdit* program_;
    QLineEdit* data_;
};

}  // namespace tarvelin
