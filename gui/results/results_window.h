// The Results window: what a Modtran run wrote, beside the main window. Its
// files (tape7, .7sc, plot data, tape6) are read in a thread of their own;
// the spectra of the chosen columns are plotted against wavenumber or
// wavelength, several files overlaid with a legend; beside the plot, what
// each file holds (mode, layout, range, points), the listing's errors and
// warnings, and whether the run succeeded. The picture is exported as PNG,
// the data shown as CSV.
#pragma once

#include <QWidget>
#include <atomic>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/results/results_file.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QThread;

namespace tarvelin {

class SpectrumPlot;

class ResultsWindow : public QWidget {
    Q_OBJECT
  public:
    explicit ResultsWindow(QWidget* parent = nullptr);
    // Stops a reading under way and waits for its thread.
    ~ResultsWindow() override;

    // Reads the files and shows each as it is read; a file open already is
    // read again in its place.
    void openFiles(const std::vector<std::filesystem::path>& files);
    // "Open..." (Ctrl+O): the chooser, in the folder of the files shown (or
    // the one given to chooseIn).
    void chooseFiles();
    void chooseIn(const std::filesystem::path& folder) { folder_ = folder; }
    bool isReading() const { return !readings_.empty(); }

    struct Shown {
        std::filesystem::path path;
        QString name;  // as the list shows it: the file's name, with its folder where two are alike
        std::shared_ptr<const ResultsFile> file;
    };
    const std::vector<Shown>& files() const { return files_; }
    SpectrumPlot* plot() const { return plot_; }
    // What the panel beside the plot says.
    QString overview() const;

    // The picture of the plot, and the data it shows (the chosen columns of
    // every file within the view, one row per point), written whole or not
    // at all. The problem in words, or empty.
    QString exportPicture(const std::filesystem::path& file) const;
    QString exportShownData(const std::filesystem::path& file) const;

  signals:
    // Every file asked for so far is read and shown.
    void readingEnded();

  private:
    struct Reading;
    void fileRead(std::size_t reading, Shown shown);
    void readingDone(std::size_t reading);
    void removeChosenFile();
    void showFiles();
    void fillColumns();
    void showCurves();
    void showOverview();
    // The chooser of a file to write, then `write` to it; a problem in a message.
    void askToExport(const QString& caption, const QString& filter, const char* name,
                     QString (ResultsWindow::*write)(const std::filesystem::path&) const,
                     const QString& done);
    // The name each file is shown under: its own, with as much of its folder
    // as tells two files of one name apart.
    void nameFiles();

    std::vector<Shown> files_;
    std::filesystem::path folder_;
    std::vector<std::unique_ptr<Reading>> readings_;
    std::size_t readingsStarted_ = 0;
    QListWidget* fileList_;
    QPushButton* remove_;
    QListWidget* columns_;
    QCheckBox* wavelength_;
    QCheckBox* log_;
    SpectrumPlot* plot_;
    QLineEdit* readout_;
    QLabel* status_;
    QPlainTextEdit* overview_;
};

// Opens a Results window on `files` and returns it; it is not modal and
// deletes itself when closed, or when `owner` (not its parent: the card
// forms, modal over the main window, leave it usable) is destroyed.
ResultsWindow* openResultsWindow(const std::vector<std::filesystem::path>& files,
                                 QWidget* owner = nullptr);

// "Open results..." of the main window's menu: the chooser in `folder`,
// then a Results window on the files chosen; nothing when none is chosen.
ResultsWindow* chooseAndOpenResults(QWidget* owner, const std::filesystem::path& folder);

}  // namespace tarvelin
