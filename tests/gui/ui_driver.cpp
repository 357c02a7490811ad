#include "tests/gui/ui_driver.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>

namespace tarvelin::test {

void typeInto(QWidget* field, const QString& text) {
    QWidget* target = field;
    if (auto* list = qobject_cast<QComboBox*>(field); list && list->lineEdit()) {
        target = list->lineEdit();
    }
    auto* edit = qobject_cast<QLineEdit*>(target);
    if (edit) {
        edit->setFocus(Qt::OtherFocusReason);
        // Typed over the selected text, as a user does: no empty text between.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty()) {
            QTest::keyClick(edit, Qt::Key_Delete);
        }
    }
    QTest::keyClicks(target, text);
}

void pressKey(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWidget* focus = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(focus, key, modifiers);
}

void tabTo(QWidget* window, QWidget* target) {
    for (int i = 0; i < 100 && window->focusWidget() != target; ++i) {
        pressKey(window, Qt::Key_Tab);
    }
    if (window->focusWidget() != target) {
        ADD_FAILURE() << "could not tab to " << target->accessibleName().toStdString();
    }
}

void clickListArrow(QComboBox* list) {
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.editable = list->isEditable();
    option.subControls = QStyle::SC_All;
    const QRect arrow =
        list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, list);
    QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, arrow.center());
}

void clickPopupItem(QComboBox* list, int index) {
    QAbstractItemView* view = list->view();
    if (!view->isVisible()) {
        ADD_FAILURE() << "the popup of " << list->accessibleName().toStdString() << " is not open";
        return;
    }
    const QPoint center = view->visualRect(list->model()->index(index, 0)).center();
    // The popup ignores a release that comes too soon after it opened (the
    // release of the click that opened it); a user is never that quick.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseMove(view->viewport(), center);
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, center);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, center);
}

void pasteInto(QWidget* field, const QString& text) {
    QWidget* target = field;
    if (auto* list = qobject_cast<QComboBox*>(field); list && list->lineEdit()) {
        target = list->lineEdit();
    }
    QApplication::clipboard()->setText(text);
    target->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
}

namespace {

// The newest script acts; an older one still in scope waits until it is gone.
ModalScript* activeScript = nullptr;

// Notes when a window is hidden, so a form closed and opened again at once
// (no poll in between) counts as a new opening.
class HideWatcher : public QObject {
  public:
    explicit HideWatcher(bool* hidden) : hidden_(hidden) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide) {
            *hidden_ = true;
        }
        return false;
    }

  private:
    bool* hidden_;
};

}  // namespace

ModalScript::ModalScript()
    : timer_(std::make_unique<QTimer>()),
      hideWatcher_(std::make_unique<HideWatcher>(&lastClosed_)),
      previous_(activeScript) {
    activeScript = this;
    timer_->setInterval(5);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { poll(); });
    timer_->start();
}

ModalScript::~ModalScript() {
    if (last_) {
        last_->removeEventFilter(hideWatcher_.get());
    }
    activeScript = previous_;
}

ModalScript& ModalScript::then(Step step) {
    steps_.push_back(std::move(step));
    return *this;
}

ModalScript& ModalScript::leaving(QWidget* window) {
    left_ = window;
    return *this;
}

void ModalScript::poll() {
    if (activeScript != this) {
        return;
    }
    if (!last_ || !last_->isVisible()) {
        lastClosed_ = true;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || modal == left_ || (modal == last_ && !lastClosed_)) {
        return;
    }
    if (last_) {
        last_->removeEventFilter(hideWatcher_.get());
    }
    last_ = modal;
    lastClosed_ = false;
    modal->installEventFilter(hideWatcher_.get());
    if (next_ < steps_.size()) {
        // Run outside this timer's slot: a step that opens a modal window
        // starts a nested loop in which polling must go on.
        QPointer<QWidget> window(modal);
        Step step = steps_[next_++];
        QTimer::singleShot(0, [window, step] {
            if (window) {
                // The offscreen platform does not activate windows by itself;
                // focus moves (and focus-out storing) need an active window.
                QApplication::setActiveWindow(window);
                step(window);
            }
        });
        return;
    }
    unexpected_.push_back(captionOf(modal));
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
    } else {
        modal->close();
    }
}

ModalScript::Step confirmWithEnter() {
    return [](QWidget* window) { pressKey(window, Qt::Key_Return); };
}

ModalScript::Step cancelWithEscape() {
    return [](QWidget* window) { pressKey(window, Qt::Key_Escape); };
}

ModalScript::Step expectMessage(const QString& part, QString* seen) {
    return [part, seen](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        EXPECT_NE(box, nullptr) << "expected a message box, got "
                                << captionOf(window).toStdString();
        if (box) {
            EXPECT_TRUE(box->text().contains(part))
                << box->text().toStdString() << " lacks " << part.toStdString();
            if (seen) {
                *seen = box->text();
            }
            // Enter presses the box's default button.
            QAbstractButton* button = box->defaultButton()
                                          ? static_cast<QAbstractButton*>(box->defaultButton())
                                          : box->buttons().value(0);
            if (button) {
                button->click();
            }
        }
    };
}

MenuScript::MenuScript(std::function<void(QMenu*)> step)
    : step_(std::move(step)), timer_(std::make_unique<QTimer>()) {
    timer_->setInterval(5);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { poll(); });
    timer_->start();
}

MenuScript::~MenuScript() = default;

void MenuScript::poll() {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || !menu->isVisible()) {
        return;
    }
    timer_->stop();
    ran_ = true;
    for (QAction* action : menu->actions()) {
        items_ << (action->isSeparator() ? QString() : action->text());
    }
    // Outside this timer's slot: the step may open a modal window.
    QPointer<QMenu> open(menu);
    QTimer::singleShot(0, [open, step = step_] {
        if (open) {
            step(open);
        }
        // A step that leaves the menu open would block the test.
        QTimer::singleShot(2000, [open] {
            if (open && open->isVisible()) {
                ADD_FAILURE() << "menu left open";
                open->close();
            }
        });
    });
}

QString captionOf(QWidget* window) {
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
        return "message: " + box->text();
    }
    return window->windowTitle();
}

}  // namespace tarvelin::test
