/*
 * Gives a window a menu of items, each with a text, a shortcut and an optional checked state. The
 * items are reachable through the window's shortcuts, a context menu and, on Windows, the window's
 * system menu. Each item becomes a QAction at the same index in actions_ as the item in items_.
 * run() calls an item and then refreshes every checkable action, and on Windows the system menu
 * ticks, from the items' checked callbacks. Outside Windows an application-wide event filter opens
 * the menu on the Menu key, Shift+F10 or a mouse context request. On Windows, appendToSystemMenu
 * adds the items and runSystemCommand runs one chosen there.
 */
#include "gui/main_window/window_menu.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QWidget>
#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace tarvelin {

WindowMenu::WindowMenu(QWidget* window, std::vector<WindowMenuItem> items)
    : QObject(window), window_(window), items_(std::move(items)) {
    // Each action's lambda captures the index, which ties it to the item at the same position in
    // items_.
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const WindowMenuItem& item = items_[i];
        auto* action = new QAction(item.text, window_);
        action->setShortcut(item.shortcut);
        // Only items with a checked callback become checkable, starting from what that callback
        // says.
        if (item.checked) {
            action->setCheckable(true);
            action->setChecked(item.checked());
        }
        connect(action, &QAction::triggered, this, [this, i] { run(items_[i]); });
        // Added to the window, so the shortcut works wherever the focus is in the window.
        window_->addAction(action);
        actions_.push_back(action);
    }
#ifndef Q_OS_WIN
    // Key presses reach the focused control first; watching the application
    // sees them wherever the focus is in the window.
    qApp->installEventFilter(this);
#endif
}

bool WindowMenu::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses and context menu requests matter; everything else passes on untouched.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ContextMenu) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    // Events for widgets of other windows pass on, so each WindowMenu answers only for its own
    // window.
    if (!widget || widget->window() != window_) {
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool menuKey = key->key() == Qt::Key_Menu && key->modifiers() == Qt::NoModifier;
        // Modifiers must match exactly, so Ctrl+Menu or Ctrl+Shift+F10 pass through.
        const bool shiftF10 = key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier;
        if (!menuKey && !shiftF10) {
            return false;
        }
        // The menu belongs to the focused control, or to the window when nothing has focus.
        QWidget* target = window_->focusWidget() ? window_->focusWidget() : window_;
        // Below the text cursor where there is one, else in the control's middle.
        const QRect cursor = target->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QPoint at = cursor.isValid() ? cursor.bottomLeft() : target->rect().center();
        open(target, target->mapToGlobal(at));
        // Consumed, so the focused control does not also react to the key.
        return true;
    }
    // The platform follows a Menu key press with a keyboard context menu
    // request; the press has opened the menu already.
    const auto* request = static_cast<QContextMenuEvent*>(event);
    // Mouse requests open at the pointer. Keyboard requests are swallowed, and both return true so
    // the widget's own context menu never appears.
    if (request->reason() != QContextMenuEvent::Keyboard) {
        open(widget, request->globalPos());
    }
    return true;
}

void WindowMenu::run(const WindowMenuItem& item) {
    item.run();
    // What the item changed, shown in every menu.
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (!items_[i].checked) {
            continue;
        }
        const bool checked = items_[i].checked();
        actions_[i]->setChecked(checked);
#ifdef Q_OS_WIN
        // Keeps the system menu's tick in step with the action's check mark.
        if (HMENU menu = GetSystemMenu(reinterpret_cast<HWND>(window_->winId()), FALSE)) {
            CheckMenuItem(menu, items_[i].systemCommand,
                          MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
        }
#endif
    }
}

void WindowMenu::open(QWidget* target, QPoint globalPosition) {
    auto* edit = qobject_cast<QLineEdit*>(target);
    // An editable combo box contributes its inner line edit, so it gets the same edit actions.
    if (auto* list = qobject_cast<QComboBox*>(target); list && !edit) {
        edit = list->lineEdit();
    }
    // An enabled edit puts its standard edit actions at the top. Anything else gets an empty menu,
    // and the unique_ptr deletes either menu once exec returns.
    std::unique_ptr<QMenu> menu(edit && edit->isEnabled() ? edit->createStandardContextMenu()
                                                          : new QMenu(window_));
    // The separator only divides edit actions from the items, so it is left out when there are no
    // edit actions.
    if (!menu->isEmpty()) {
        menu->addSeparator();
    }
    for (QAction* action : actions_) {
        menu->addAction(action);
    }
    menu->exec(globalPosition);
}

#ifdef Q_OS_WIN
// Adds a separator once, before the first item that has text, then each such item under its
// systemCommand with its current check state.
void WindowMenu::appendToSystemMenu() {
    HMENU menu = GetSystemMenu(reinterpret_cast<HWND>(window_->winId()), FALSE);
    if (!menu) {
        return;
    }
    bool separated = false;
    for (const WindowMenuItem& item : items_) {
        if (item.text.isEmpty()) {
            continue;  // an empty text adds nothing
        }
        if (!separated) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            separated = true;
        }
        const UINT checked = item.checked && item.checked() ? MF_CHECKED : MF_UNCHECKED;
        AppendMenuW(menu, MF_STRING | checked, item.systemCommand,
                    reinterpret_cast<LPCWSTR>(item.text.utf16()));
    }
}

bool WindowMenu::runSystemCommand(unsigned command) {
    for (const WindowMenuItem& item : items_) {
        // The low four bits are masked off before comparing, so 0x0013 matches an item whose
        // command is 0x0010. An item whose systemCommand sets any of those bits never matches.
        if ((command & 0xFFF0) == item.systemCommand) {
            run(item);
            return true;
        }
    }
    // Returns false when no item has the command, leaving it to the caller.
    return false;
}
#endif

}  // namespace tarvelin
