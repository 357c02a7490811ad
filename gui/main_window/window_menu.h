// The main window's menu: one list of items that feeds the Windows system
// menu and, elsewhere, every menu the window opens.
#pragma once

#include <QKeySequence>
#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>
#include <vector>

class QAction;
class QWidget;

namespace tarvelin {

struct WindowMenuItem {
    QString text;            // with its accelerator: "关于 Tarvelin(&A)..."
    unsigned systemCommand;  // its command code in the Windows system menu
    std::function<void()> run;
    // For an item that is checked or not (after each run it is asked again).
    std::function<bool()> checked = {};
    // Where the window has a key for the item.
    QKeySequence shortcut = {};
};

// On Windows the items are appended to the window's system menu (Alt+Space).
// Elsewhere the window manager owns that menu, so the items are offered
// wherever the focus is in the window: a right click, the Menu key or
// Shift+F10 open them; over a text field or an editable list they follow
// that control's own Undo/Cut/Copy/Paste menu after a separator.
class WindowMenu : public QObject {
    Q_OBJECT
  public:
    WindowMenu(QWidget* window, std::vector<WindowMenuItem> items);

    // One action per item, also added to the window's actions.
    const std::vector<QAction*>& actions() const { return actions_; }

#ifdef Q_OS_WIN
    // Once the window has its native handle.
    void appendToSystemMenu();
    // Runs the item whose code `command` is (masked with 0xFFF0), also when
    // its empty text kept it out of the menu; false when none is.
    bool runSystemCommand(unsigned command);
#endif

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The menu for `target` (a control of the window, or the window itself).
    void open(QWidget* target, QPoint globalPosition);
    void run(const WindowMenuItem& item);

    QWidget* window_;
    std::vector<WindowMenuItem> items_;
    std::vector<QAction*> actions_;
};

}  // namespace tarvelin
