/*
 * Reads results files on background threads, lists them, plots their checked columns, describes
 * them in text and exports the plot as PNG or its data as CSV. openFiles starts one QThread per
 * batch of files. Each loaded file is posted back to the GUI thread as a queued call to fileRead,
 * which replaces or appends an entry in files_, renames the entries so they can be told apart, and
 * calls showFiles. showFiles rebuilds the file list, the column list, the curves and the overview
 * in that order. When a batch ends, readingDone joins its thread, and once no batch is left it
 * clears the status and emits readingEnded.
 */
#include "gui/results/results_window.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <map>
#include <set>

#include "core/results/results_reader.h"
#include "core/results/results_text.h"
#include "core/results/run_verdict.h"
#include "core/text/staged_file.h"
#include "gui/forms/card_form.h"
#include "gui/forms/file_chooser.h"
#include "gui/results/spectrum_plot.h"

namespace tarvelin {

namespace {

// Colours told apart also by the colour-blind (Okabe and Ito).
const QColor curveColors[] = {QColor(0, 114, 178),   QColor(213, 94, 0),   QColor(0, 158, 115),
                              QColor(204, 121, 167), QColor(230, 159, 0),  QColor(86, 180, 233),
                              QColor(0, 0, 0),       QColor(120, 120, 120)};

// The key a column is known by in the list: its name with '_' for blanks,
// in capitals.
QString columnKey(const std::string& name) {
    // Because of the capitals, two files whose columns differ only in letter case share one row of
    // the column list and one checked state.
    return QString::fromStdString(joinedName(name)).toUpper();
}

// A curve that keeps the file its values belong to.
struct FileCurve {
    // showCurves builds one of these for each curve and gives the plot an aliasing pointer to
    // `curve`, so the results file stays alive for as long as the plot holds the curve.
    FileCurve(std::shared_ptr<const ResultsFile> owner, const std::vector<double>& x,
              const std::vector<double>& y)
        : file(std::move(owner)), curve(x, y) {}
    std::shared_ptr<const ResultsFile> file;
    SpectrumCurve curve;
};

// Written whole under its name, or not at all; the problem in words.
QString writeWhole(const std::filesystem::path& file, const QByteArray& bytes, bool text) {
    // Only a successful fwrite followed by commit publishes the staged file; every other path
    // returns a problem text.
    StagedTextFile staged;
    int error =
        staged.open(file, text ? StagedTextFile::Bytes::text : StagedTextFile::Bytes::asGiven);
    if (error == StagedTextFile::notAPlainFile) {
        return fileProblemText({"Cannot write", file, 0, ": it is not a plain file"});
    }
    // On a short write the error is errno when set, else EIO, and the staged file is discarded
    // rather than committed.
    if (error == 0 && std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()),
                                  staged.file()) != static_cast<std::size_t>(bytes.size())) {
        error = errno != 0 ? errno : EIO;
        staged.discard();
    } else if (error == 0) {
        error = staged.commit();
    }
    if (error != 0) {
        return fileProblemText({"Cannot write", file, error});
    }
    // An empty text means success; askToExport tests exactly this with isEmpty.
    return {};
}

}  // namespace

// One per openFiles batch. The id ties the batch's queued readingDone to its entry. The stop flag
// is shared with the thread's lambda through a shared_ptr, so both sides reach the same flag.
struct ResultsWindow::Reading {
    std::size_t id = 0;
    std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<QThread> thread;
};

// Builds three panes side by side in a splitter: the file and column controls, then the plot with
// its readout and status, then the overview text.
ResultsWindow::ResultsWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Results"));

    auto* controls = new QWidget(this);
    auto* controlsLayout = new QVBoxLayout(controls);
    const auto labelFor = [&](const QString& text, QWidget* buddy) {
        auto* label = new QLabel(text, controls);
        label->setBuddy(buddy);
        return label;
    };
    fileList_ = new QListWidget(controls);
    fileList_->setAccessibleName(QStringLiteral("Files"));
    controlsLayout->addWidget(labelFor(QStringLiteral("&Files:"), fileList_));
    controlsLayout->addWidget(fileList_, 1);
    auto* fileButtons = new QHBoxLayout;
    auto* open = new QPushButton(QStringLiteral("&Open..."), controls);
    open->setShortcut(QKeySequence::Open);
    remove_ = new QPushButton(QStringLiteral("&Remove"), controls);
    fileButtons->addWidget(open);
    fileButtons->addWidget(remove_);
    controlsLayout->addLayout(fileButtons);
    columns_ = new QListWidget(controls);
    columns_->setAccessibleName(QStringLiteral("Columns"));
    controlsLayout->addWidget(labelFor(QStringLiteral("Co&lumns to plot:"), columns_));
    controlsLayout->addWidget(columns_, 2);
    wavelength_ = new QCheckBox(QStringLiteral("&Wavelength (µm) on the x axis"), controls);
    log_ = new QCheckBox(QStringLiteral("Lo&g scale for y"), controls);
    controlsLayout->addWidget(wavelength_);
    controlsLayout->addWidget(log_);
    auto* home = new QPushButton(QStringLiteral("&Home: the whole range"), controls);
    auto* picture = new QPushButton(QStringLiteral("Export &PNG..."), controls);
    auto* data = new QPushButton(QStringLiteral("Export &CSV..."), controls);
    for (QPushButton* button : {open, remove_, home, picture, data}) {
        button->setAutoDefault(false);
    }
    // Named as they read, without their accelerators.
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             open, remove_, home, picture, data, wavelength_, log_}) {
        button->setAccessibleName(button->text().remove('&'));
    }
    controlsLayout->addWidget(home);
    controlsLayout->addWidget(picture);
    controlsLayout->addWidget(data);

    auto* middle = new QWidget(this);
    auto* middleLayout = new QVBoxLayout(middle);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    plot_ = new SpectrumPlot(middle);
    middleLayout->addWidget(plot_, 1);
    auto* readoutLine = new QHBoxLayout;
    readout_ = new QLineEdit(middle);
    readout_->setReadOnly(true);
    readout_->setAccessibleName(QStringLiteral("Readout"));
    readout_->setPlaceholderText(
        QStringLiteral("The values under the cursor (Shift+Left or Right in the plot moves it)"));
    auto* readoutLabel = new QLabel(QStringLiteral("Rea&dout:"), middle);
    readoutLabel->setBuddy(readout_);
    readoutLine->addWidget(readoutLabel);
    readoutLine->addWidget(readout_, 1);
    middleLayout->addLayout(readoutLine);
    status_ = new QLabel(middle);
    status_->setTextFormat(Qt::PlainText);
    status_->setAccessibleName(QStringLiteral("Status"));
    middleLayout->addWidget(status_);

    auto* side = new QWidget(this);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    overview_ = new QPlainTextEdit(side);
    overview_->setReadOnly(true);
    overview_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    overview_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    overview_->setAccessibleName(QStringLiteral("About the files"));
    overview_->setTabChangesFocus(true);
    auto* overviewLabel = new QLabel(QStringLiteral("&About the files:"), side);
    overviewLabel->setBuddy(overview_);
    sideLayout->addWidget(overviewLabel);
    sideLayout->addWidget(overview_, 1);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(controls);
    splitter->addWidget(middle);
    splitter->addWidget(side);
    // Only the middle pane, which holds the plot, takes extra width when the window grows.
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(splitter);
    // 230 + 760 + 300 = 1290, the width passed to resize on the next line.
    splitter->setSizes({230, 760, 300});
    resize(1290, 680);

    // The tab order runs through the panes from left to right, in the order their controls are
    // laid out.
    setTabOrder(fileList_, open);
    setTabOrder(open, remove_);
    setTabOrder(remove_, columns_);
    setTabOrder(columns_, wavelength_);
    setTabOrder(wavelength_, log_);
    setTabOrder(log_, home);
    setTabOrder(home, picture);
    setTabOrder(picture, data);
    setTabOrder(data, plot_);
    setTabOrder(plot_, readout_);
    setTabOrder(readout_, overview_);

    connect(open, &QPushButton::clicked, this, &ResultsWindow::chooseFiles);
    connect(remove_, &QPushButton::clicked, this, &ResultsWindow::removeChosenFile);
    // With WidgetShortcut the Delete key removes a file only while the file list has focus, so the
    // other controls keep their own use of the key.
    auto* removeKey = new QShortcut(QKeySequence::Delete, fileList_);
    removeKey->setContext(Qt::WidgetShortcut);
    connect(removeKey, &QShortcut::activated, this, &ResultsWindow::removeChosenFile);
    // itemChanged fires when a column's box is ticked or cleared. fillColumns blocks this signal
    // while it rebuilds, so a rebuild does not redraw once per item.
    connect(columns_, &QListWidget::itemChanged, this, [this] { showCurves(); });
    connect(wavelength_, &QCheckBox::toggled, plot_, &SpectrumPlot::setWavelength);
    connect(log_, &QCheckBox::toggled, plot_, &SpectrumPlot::setLogScale);
    connect(home, &QPushButton::clicked, plot_, &SpectrumPlot::showAll);
    connect(picture, &QPushButton::clicked, this, [this] {
        askToExport(QStringLiteral("Export the picture"), QStringLiteral("PNG pictures (*.png)"),
                    "spectrum.png", &ResultsWindow::exportPicture,
                    QStringLiteral("The picture is in %1"));
    });
    connect(data, &QPushButton::clicked, this, [this] {
        askToExport(QStringLiteral("Export the data shown"), QStringLiteral("CSV files (*.csv)"),
                    "spectrum.csv", &ResultsWindow::exportShownData,
                    QStringLiteral("The data shown is in %1"));
    });
    connect(plot_, &SpectrumPlot::readoutChanged, readout_, [this](const QString& text) {
        readout_->setText(text);
        readout_->setCursorPosition(0);  // its start in view
    });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    // With no files yet, this sets the plain title and fills the overview with the hint on what
    // can be opened.
    showFiles();
}

// Every stop flag is raised before any wait, so all the threads wind down at the same time rather
// than one after another.
ResultsWindow::~ResultsWindow() {
    for (const auto& reading : readings_) {
        *reading->stop = true;
    }
    for (const auto& reading : readings_) {
        reading->thread->wait();
    }
}

// An empty list starts no thread. folder_ is taken only from the first batch opened and later
// serves as the starting folder for choosing and exporting.
void ResultsWindow::openFiles(const std::vector<std::filesystem::path>& files) {
    if (files.empty()) {
        return;
    }
    if (folder_.empty()) {
        folder_ = files.front().parent_path();
    }
    auto reading = std::make_unique<Reading>();
    // Ids only grow, so each batch's readingDone finds its own Reading even after earlier batches
    // have been erased.
    reading->id = readingsStarted_++;
    const std::size_t id = reading->id;
    const std::shared_ptr<std::atomic<bool>> stop = reading->stop;
    // Results go back to the GUI thread as queued calls, so files_ and the widgets are touched
    // only from that thread.
    reading->thread.reset(QThread::create([this, files, stop, id] {
        for (const std::filesystem::path& path : files) {
            // The flag is checked before each file, and the progress callback returns false once
            // it is set, so a long file stops loading partway.
            if (*stop) {
                break;
            }
            auto file = std::make_shared<ResultsFile>(loadResultsFile(
                path, std::nullopt, [stop](std::uintmax_t, std::uintmax_t) { return !*stop; }));
            // The name is left empty here and filled in by nameFiles once the entry is in files_.
            Shown shown{path, {}, std::move(file)};
            QMetaObject::invokeMethod(
                this, [this, id, shown] { fileRead(id, shown); }, Qt::QueuedConnection);
        }
        // This is posted from the same thread after the batch's last fileRead, so it reaches the
        // window after all of them.
        QMetaObject::invokeMethod(
            this, [this, id] { readingDone(id); }, Qt::QueuedConnection);
    }));
    reading->thread->start();
    readings_.push_back(std::move(reading));
    status_->setText(files.size() == 1
                         ? QStringLiteral("Reading %1...").arg(textFromPath(files.front()))
                         : QStringLiteral("Reading %1 files...").arg(files.size()));
}

// A file already listed, whether by the same path or an equivalent one, is replaced where it
// stands and keeps its place in the list. When equivalent fails, for example on a path that no
// longer exists, plain path equality decides.
void ResultsWindow::fileRead(std::size_t, Shown shown) {
    std::error_code unknown;
    const auto same = [&](const Shown& other) {
        return std::filesystem::equivalent(other.path, shown.path, unknown) ||
               other.path == shown.path;
    };
    const auto existing = std::find_if(files_.begin(), files_.end(), same);
    if (existing != files_.end()) {
        *existing = std::move(shown);
    } else {
        files_.push_back(std::move(shown));
    }
    nameFiles();
    showFiles();
}

// The thread has posted its last call, so the wait is short. Erasing the Reading then destroys the
// QThread. The status is cleared only once every batch has ended.
void ResultsWindow::readingDone(std::size_t id) {
    const auto done = std::find_if(readings_.begin(), readings_.end(),
                                   [id](const auto& reading) { return reading->id == id; });
    if (done != readings_.end()) {
        (*done)->thread->wait();
        readings_.erase(done);
    }
    if (readings_.empty()) {
        status_->clear();
        emit readingEnded();
    }
}

// When the chooser is cancelled the list is empty, and openFiles does nothing with it.
void ResultsWindow::chooseFiles() {
    const QStringList chosen = chooseResultsToOpen(this, textFromPath(folder_));
    std::vector<std::filesystem::path> files;
    for (const QString& file : chosen) {
        files.push_back(pathFromText(file));
    }
    openFiles(files);
}

// The rows of fileList_ mirror files_ one to one and in order, because showFiles builds them that
// way, so the current row indexes files_ directly.
void ResultsWindow::removeChosenFile() {
    const int row = fileList_->currentRow();
    if (row < 0 || row >= static_cast<int>(files_.size())) {
        return;
    }
    files_.erase(files_.begin() + row);
    nameFiles();
    showFiles();
}

// Each entry's name grows by one parent folder at a time while another entry's full path ends with
// the same text. The count includes the entry itself, hence the test for more than 1. For example,
// /a/x/tape7 and /b/x/tape7 go from tape7 to x/tape7 and end as a/x/tape7 and b/x/tape7.
void ResultsWindow::nameFiles() {
    for (Shown& shown : files_) {
        std::filesystem::path name = shown.path.filename();
        std::filesystem::path rest = shown.path.parent_path();
        const auto alike = [&](const std::filesystem::path& candidate) {
            return std::count_if(files_.begin(), files_.end(), [&](const Shown& other) {
                       const std::string full = other.path.generic_string();
                       const std::string tail = candidate.generic_string();
                       return full.size() >= tail.size() &&
                              full.compare(full.size() - tail.size(), tail.size(), tail) == 0;
                   }) > 1;
        };
        // The name stops growing at the root or when no parent is left, even if it is still
        // shared.
        while (alike(name) && !rest.empty() && rest.has_filename()) {
            name = rest.filename() / name;
            rest = rest.parent_path();
        }
        shown.name = textFromPath(name);
    }
}

// The previous row is kept, but clipped to the new length. After removing the last row, the new
// last row becomes current. An emptied list gives -1, which means no current row.
void ResultsWindow::showFiles() {
    const int chosen = fileList_->currentRow();
    fileList_->clear();
    QStringList names;
    for (const Shown& shown : files_) {
        auto* item = new QListWidgetItem(shown.name, fileList_);
        item->setToolTip(textFromPath(shown.path));
        names << shown.name;
    }
    fileList_->setCurrentRow(std::min(chosen, fileList_->count() - 1));
    remove_->setEnabled(!files_.empty());
    setWindowTitle(names.isEmpty()
                       ? QStringLiteral("Results")
                       : QStringLiteral("Results - ") + names.join(QStringLiteral(", ")));
    fillColumns();
    showCurves();
    showOverview();
}

// The checked and known keys are read before the list is cleared, so the user's choices survive
// every rebuild. Column 0 is x, so the loop starts at 1. Each key is listed once across all files,
// under the first file's name and unit for it.
void ResultsWindow::fillColumns() {
    std::set<QString> checked;
    std::set<QString> known;
    for (int i = 0; i < columns_->count(); ++i) {
        const QString key = columns_->item(i)->data(Qt::UserRole).toString();
        known.insert(key);
        if (columns_->item(i)->checkState() == Qt::Checked) {
            checked.insert(key);
        }
    }
    // While signals are blocked, setCheckState does not trigger showCurves. showFiles calls
    // showCurves itself once the list is rebuilt.
    const QSignalBlocker quiet(columns_);
    const int current = columns_->currentRow();
    columns_->clear();
    std::set<QString> listed;
    for (const Shown& shown : files_) {
        if (!shown.file->isTable()) {
            continue;
        }
        for (const ResultsBlock& block : shown.file->blocks) {
            for (std::size_t c = 1; c < block.layout.columns.size(); ++c) {
                const LayoutColumn& column = block.layout.columns[c];
                const QString key = columnKey(column.name);
                if (column.alwaysBlank || !listed.insert(key).second) {
                    continue;
                }
                QString text = QString::fromStdString(column.name);
                if (!column.unit.empty()) {
                    text += QStringLiteral(" [%1]").arg(QString::fromStdString(column.unit));
                }
                auto* item = new QListWidgetItem(text, columns_);
                item->setData(Qt::UserRole, key);
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
                // A column seen for the first time is shown where it is its
                // file's main one (TOTAL RAD, COMBIN TRANS, SOL TR, Y).
                const bool main =
                    !known.count(key) && sameColumnName(column.name, block.layout.mainColumn);
                item->setCheckState(checked.count(key) || main ? Qt::Checked : Qt::Unchecked);
            }
        }
    }
    columns_->setCurrentRow(std::clamp(current, 0, columns_->count() - 1));
}

// One curve is made for each checked column of each table block that has x values. With several
// blocks in a file, the label gains the block number, as in "tape7 block 2: TOTAL RAD".
void ResultsWindow::showCurves() {
    std::set<QString> checked;
    for (int i = 0; i < columns_->count(); ++i) {
        if (columns_->item(i)->checkState() == Qt::Checked) {
            checked.insert(columns_->item(i)->data(Qt::UserRole).toString());
        }
    }
    std::vector<PlotCurve> curves;
    for (const Shown& shown : files_) {
        if (!shown.file->isTable()) {
            continue;
        }
        const bool severalBlocks = shown.file->blocks.size() > 1;
        for (const ResultsBlock& block : shown.file->blocks) {
            if (block.values.empty() || block.values[0].empty()) {
                continue;
            }
            for (std::size_t c = 1; c < block.layout.columns.size(); ++c) {
                const LayoutColumn& column = block.layout.columns[c];
                if (column.alwaysBlank || !checked.count(columnKey(column.name))) {
                    continue;
                }
                PlotCurve curve;
                curve.label =
                    shown.name +
                    (severalBlocks ? QStringLiteral(" block %1").arg(block.number) : QString()) +
                    QStringLiteral(": ") + QString::fromStdString(column.name);
                curve.unit = QString::fromStdString(column.unit);
                // The colours repeat after eight curves: the ninth curve takes the first colour
                // again.
                curve.color = curveColors[curves.size() % std::size(curveColors)];
                auto owner =
                    std::make_shared<FileCurve>(shown.file, block.values[0], block.values[c]);
                curve.curve = std::shared_ptr<const SpectrumCurve>(owner, &owner->curve);
                // The x values are taken as wavenumbers only when the block's x column has the
                // unit "cm-1".
                curve.wavenumber = block.layout.columns[0].unit == "cm-1";
                curves.push_back(std::move(curve));
            }
        }
    }
    plot_->setCurves(std::move(curves));
}

void ResultsWindow::showOverview() {
    overview_->setPlainText(overview());
}

// Lists each file's problem, if it has one, and its summary lines. Then, for each spectral table,
// each listing in the same folder adds a line saying whether the run succeeded.
QString ResultsWindow::overview() const {
    QStringList lines;
    for (const Shown& shown : files_) {
        const ResultsFile& file = *shown.file;
        if (file.fileProblem) {
            lines << shown.name + QStringLiteral(": ") + fileProblemText(*file.fileProblem);
        }
        std::vector<BlockOverview> overviews;
        for (const ResultsBlock& block : file.blocks) {
            overviews.push_back(overviewOf(block));
        }
        for (const std::string& line :
             summaryLines(shown.name.toStdString(), file, overviews, "µm")) {
            lines << QString::fromStdString(line);
        }
    }
    // A table with the listing of its folder tells whether its run succeeded.
    for (const Shown& table : files_) {
        if (table.file->kind != ResultsKind::spectralTable) {
            continue;
        }
        for (const Shown& listing : files_) {
            if (listing.file->kind == ResultsKind::listing &&
                listing.path.parent_path() == table.path.parent_path()) {
                const RunVerdict verdict = judgeRun(*table.file, listing.file.get());
                lines << QStringLiteral("The run of %1 %2: %3")
                             .arg(table.name,
                                  verdict.succeeded ? QStringLiteral("succeeded")
                                                    : QStringLiteral("failed"),
                                  QString::fromStdString(verdict.summary));
            }
        }
    }
    // With no files there are no lines, and the hint takes their place.
    if (lines.isEmpty()) {
        lines << QStringLiteral(
            "No files: \"Open...\" reads tape7, tape7.scn, pltout or tape6 "
            "(or a root's .tp7, .7sc, .plt, .psc, .tp6).");
    }
    return lines.join('\n');
}

// The PNG is encoded in memory first, so a failed encoding writes nothing, and the file itself is
// then written through writeWhole.
QString ResultsWindow::exportPicture(const std::filesystem::path& file) const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!plot_->picture().save(&buffer, "PNG")) {
        return QStringLiteral("The picture could not be made");
    }
    return writeWhole(file, bytes, false);
}

// The header is file, block, x (or FREQ), an optional wavelength column, then one column per
// checked key in list order. Rows come from every table block and include only the x values within
// the plot's current left and right, so the export matches the range on screen.
QString ResultsWindow::exportShownData(const std::filesystem::path& file) const {
    const std::vector<PlotCurve>& curves = plot_->curves();
    if (curves.empty()) {
        return QStringLiteral("The plot shows no data");
    }
    // The columns shown, in the order of the list.
    QStringList names;
    for (int i = 0; i < columns_->count(); ++i) {
        if (columns_->item(i)->checkState() == Qt::Checked) {
            names << columns_->item(i)->data(Qt::UserRole).toString();
        }
    }
    const bool wavelength = plot_->wavelength();
    // x is FREQ where every file shown is a table of wavenumbers.
    const bool allWavenumbers = std::all_of(
        curves.begin(), curves.end(), [](const PlotCurve& curve) { return curve.wavenumber; });
    std::string text = allWavenumbers ? "file,block,FREQ" : "file,block,x";
    text += wavelength ? std::string(",") + wavelengthColumn : std::string();
    for (const QString& name : names) {
        text += "," + csvField(name.toStdString());
    }
    text += '\n';
    for (const Shown& shown : files_) {
        if (!shown.file->isTable()) {
            continue;
        }
        for (const ResultsBlock& block : shown.file->blocks) {
            if (block.values.empty()) {
                continue;
            }
            std::vector<int> columns;
            for (const QString& name : names) {
                // Anything not above 0 marks the column as absent from this block. Column 0 is x,
                // so it can never be taken for a data column.
                const int at = block.columnNamed(name.toStdString());
                columns.push_back(
                    at > 0 && !block.layout.columns[static_cast<std::size_t>(at)].alwaysBlank ? at
                                                                                              : -1);
            }
            const bool wavenumber = block.layout.columns[0].unit == "cm-1";
            // Only blocks in wavenumbers are converted to wavelength when comparing against the
            // plot's range. Other blocks are compared as written.
            const XAxis axis = wavelength && wavenumber ? XAxis::wavelength : XAxis::asWritten;
            for (std::size_t row = 0; row < static_cast<std::size_t>(block.rows); ++row) {
                const double x = block.values[0][row];
                const double plotted = plottedX(x, axis);
                // Written in negated form so that a NaN x, which fails both comparisons, is
                // skipped too.
                if (!(plotted >= plot_->left() && plotted <= plot_->right())) {
                    continue;
                }
                text += csvField(shown.name.toStdString()) + "," + std::to_string(block.number) +
                        "," + exactNumber(x);
                if (wavelength) {
                    // The wavelength cell stays empty for blocks not in cm-1, and wherever
                    // micrometres yields no value.
                    const auto um = wavenumber ? micrometres(x) : std::nullopt;
                    text += "," + (um ? shortNumber(*um, 8) : std::string());
                }
                for (const int column : columns) {
                    text += ',';
                    // A column absent from this block, or an empty cell, leaves the field blank,
                    // so every row keeps the header's column count.
                    if (const auto value = column > 0
                                               ? block.cell(static_cast<std::size_t>(column), row)
                                               : std::nullopt) {
                        text += exactNumber(*value);
                    }
                }
                text += '\n';
            }
        }
    }
    return writeWhole(file, QByteArray::fromStdString(text), true);
}

// `write` is one of the two export members, called on this window. Cancelling the chooser does
// nothing. A returned problem shows as a warning, and success is reported in the status line with
// the chosen path.
void ResultsWindow::askToExport(const QString& caption, const QString& filter, const char* name,
                                QString (ResultsWindow::*write)(const std::filesystem::path&) const,
                                const QString& done) {
    // The suggested file is `name` inside folder_. With no folder yet, it is the bare name.
    const auto file = chooseFileToSave(this, caption, filter, textFromPath(folder_ / name));
    if (!file) {
        return;
    }
    const QString problem = (this->*write)(pathFromText(*file));
    if (!problem.isEmpty()) {
        QMessageBox::warning(this, caption, problem);
    } else {
        status_->setText(done.arg(*file));
    }
}

// The window has no parent, so it is a top-level window that deletes itself on close. It is also
// deleted when the owner is destroyed. The connection's context is the window, so a window closed
// first takes the connection with it.
ResultsWindow* openResultsWindow(const std::vector<std::filesystem::path>& files, QWidget* owner) {
    auto* window = new ResultsWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (owner) {
        QObject::connect(owner, &QObject::destroyed, window, [window] { delete window; });
        window->setWindowIcon(owner->windowIcon());
    }
    window->openFiles(files);
    window->show();
    return window;
}

ResultsWindow* chooseAndOpenResults(QWidget* owner, const std::filesystem::path& folder) {
    const QStringList chosen = chooseResultsToOpen(owner, textFromPath(folder));
    // A cancelled chooser opens no window and returns nullptr.
    if (chosen.isEmpty()) {
        return nullptr;
    }
    std::vector<std::filesystem::path> files;
    for (const QString& file : chosen) {
        files.push_back(pathFromText(file));
    }
    ResultsWindow* window = openResultsWindow(files, owner);
    window->chooseIn(folder);
    return window;
}

}  // namespace tarvelin
