// A run of Modtran on the deck, in a window beside the main window: the
// elapsed time and what tape6 says Modtran is doing while it runs, "Cancel"
// to stop it and what it started; at the end the verdict, and for a failed
// run the error lines of tape6 and of Modtran's output, its folder kept.
// Modtran runs as the core runs it (core/run/modtran_run.h: a process group
// or a job object, so that Cancel also stops what Modtran started, which
// QProcess would not), watched from a timer: the window stays responsive.
#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/run/modtran_run.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace tarvelin {

class ModtranRunWindow : public QWidget {
    Q_OBJECT
  public:
    // Called with a successful run's tape7.
    using ResultsOpener = std::function<void(const std::filesystem::path& table)>;

    // Starts the run at once; the window deletes itself when closed.
    ModtranRunWindow(const ModtranSetup& setup, const std::filesystem::path& deck,
                     ResultsOpener openResults, QWidget* parent = nullptr);
    ~ModtranRunWindow() override;

    bool running() const { return run_ && !run_->ended(); }
    const RunOutcome& outcome() const { return run_->outcome(); }

  signals:
    void ended();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void poll();
    // What tape6 last said, where it has said anything.
    void showActivity();
    void cancelOrClose();
    void showEnd();

    std::unique_ptr<ModtranRun> run_;
    ResultsOpener openResults_;
    QLabel* deck_;
    QLabel* elapsed_;
    QLabel* activity_;
    QLabel* verdict_;
    QPlainTextEdit* errors_;
    QPushButton* button_;
    QTimer* timer_;
};

}  // namespace tarvelin
