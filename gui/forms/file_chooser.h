// The file chooser shared by every "Browse" button.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace tarvelin {

// Opens the platform's chooser for an existing file, with the filters
// "TXT Files(*.TXT)" and "ALL Files(*.*)". Returns the chosen full path, or
// nothing when cancelled. Never changes the working directory.
std::optional<QString> chooseFileToOpen(QWidget* parent);

// The chooser for a deck to open into the forms: the filters "Deck files"
// ("*.tp5" and "tape5") and "All files". It opens in `folder` (the current
// folder when empty), not in the last folder a chooser showed.
std::optional<QString> chooseDeckToOpen(QWidget* parent, const QString& folder);

// The chooser of the Modtran program (any file; on Windows programs first)
// and of a folder, each opening where `current` is.
std::optional<QString> chooseProgram(QWidget* parent, const QString& current);
std::optional<QString> chooseFolder(QWidget* parent, const QString& caption,
                                    const QString& current);

// The chooser of Modtran's result files, several at once: the filters
// "Modtran results" (tape6, tape7, tape7.scn, pltout and a root's .tp6,
// .tp7, .7sc, .plt, .psc) and "All files". It opens in `folder`. Empty when
// cancelled.
QStringList chooseResultsToOpen(QWidget* parent, const QString& folder);

// The chooser of a file to write: `filter` such as "PNG pictures (*.png)",
// `suggested` the name (and folder) it opens with. A name typed without
// the filter's extension gets it.
std::optional<QString> chooseFileToSave(QWidget* parent, const QString& caption,
                                        const QString& filter, const QString& suggested);

}  // namespace tarvelin
