// The program's icon and the texts of its window menu and About box.
#pragma once

#include <QIcon>
#include <QString>

namespace tarvelin::resources {

// The window icon, in the small and large window icon sizes alone (16 and
// 32 px): some platforms convert every size for each window that opens. The
// desktop's icon theme holds the larger ones.
QIcon programIcon();

// The About item of the window menu, and its command code.
QString aboutMenuText();
inline constexpr unsigned aboutCommand = 0x0010;
// The item that checks the deck the way Modtran 4 reads it ('k': the Windows
// system menu's own items take 'c').
QString checkMenuText();
inline constexpr unsigned checkCommand = 0x0020;
// The item that shows or hides the deck lines under the forms' controls.
QString deckLinesMenuText();
inline constexpr unsigned deckLinesCommand = 0x0030;
// The link to the check window at the end of a run.
QString checkLinkText();
// The item that opens a deck into the forms (also Ctrl+O).
QString openMenuText();
inline constexpr unsigned openCommand = 0x0040;
// The item that opens the Results window on a run's files (also Ctrl+R;
// 'e': 'r' is the Windows system menu's Restore).
QString resultsMenuText();
inline constexpr unsigned resultsCommand = 0x0050;

// The item that sets where Modtran is, and its dialog's caption.
QString modtranSettingsMenuText();
inline constexpr unsigned modtranSettingsCommand = 0x0060;
QString modtranSettingsCaption();
// The item and the button that run Modtran on the deck (also Ctrl+M).
QString runModtranMenuText();
inline constexpr unsigned runModtranCommand = 0x0070;
QString runModtranButtonText();

QString aboutCaption();
QString aboutVersionText();
QString aboutSecondLine();

}  // namespace tarvelin::resources
