// Driving the real forms as a user does: find controls by their accessible
// names, type and press keys, and act on modal forms as they open.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QMenu;
class QTimer;

namespace tarvelin::test {

// A control of type T whose accessible name is `name` (the label or button
// text); fails the test when there is not exactly one.
template <class T>
T* control(QWidget* form, const QString& name) {
    T* found = nullptr;
    int count = 0;
    for (T* candidate : form->findChildren<T*>()) {
        if (candidate->accessibleName() == name) {
            found = candidate;
            ++count;
        }
    }
    if (count != 1) {
        throw std::runtime_error("expected one control named \"" + name.toStdString() +
                                 "\", found " + std::to_string(count));
    }
    return found;
}

// Replaces the text of a field or choice list by keystrokes, typed over the
// selected old text.
void typeInto(QWidget* field, const QString& text);
// One key, sent to the widget that has the keyboard focus in `window`.
void pressKey(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Tab through the window's focus chain until `target` has the focus.
void tabTo(QWidget* window, QWidget* target);
// Clicks the arrow of a drop-down list, which opens its popup.
void clickListArrow(QComboBox* list);
// Clicks an item in the open popup of a drop-down list.
void clickPopupItem(QComboBox* list, int index);
// Puts `text` on the clipboard and pastes it into the field with Ctrl+V.
void pasteInto(QWidget* field, const QString& text);

// Acts on modal windows as they open, one step per window, in order. A step
// runs when a modal window opens that is not the one the previous step acted
// on (or is that one opened again). Of several scripts in scope, the newest
// one acts. Modal windows that open after the last
// step are cancelled and counted as unexpected, so a test never hangs.
class ModalScript {
  public:
    using Step = std::function<void(QWidget*)>;
    ModalScript();
    ~ModalScript();
    ModalScript& then(Step step);
    // A modal window the script leaves alone (a main window run modally).
    ModalScript& leaving(QWidget* window);
    // Steps not yet run, and modal windows that opened with no step left.
    int pending() const { return static_cast<int>(steps_.size() - next_); }
    const std::vector<QString>& unexpected() const { return unexpected_; }
    // Every step ran and nothing unexpected opened.
    bool finished() const { return pending() == 0 && unexpected_.empty(); }

  private:
    void poll();
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    QPointer<QWidget> last_;  // may be deleted once closed
    QPointer<QWidget> left_;
    bool lastClosed_ = false;
    std::vector<QString> unexpected_;
    std::unique_ptr<QTimer> timer_;
    std::unique_ptr<QObject> hideWatcher_;
    ModalScript* previous_;
};

// Common steps.
ModalScript::Step confirmWithEnter();
ModalScript::Step cancelWithEscape();
// Checks the message box text contains `part`, then closes it with Enter.
ModalScript::Step expectMessage(const QString& part, QString* seen = nullptr);

// Acts once on the next popup menu that opens (a context menu): keeps the
// texts of its items ("" for a separator), then runs `step` on it. A menu
// the step leaves open is reported and closed, so a test never hangs.
class MenuScript {
  public:
    explicit MenuScript(std::function<void(QMenu*)> step);
    ~MenuScript();
    bool ran() const { return ran_; }
    const QStringList& items() const { return items_; }

  private:
    void poll();
    std::function<void(QMenu*)> step_;
    bool ran_ = false;
    QStringList items_;
    std::unique_ptr<QTimer> timer_;
};

// Caption of a modal window, for messages.
QString captionOf(QWidget* window);

}  // namespace tarvelin::test
