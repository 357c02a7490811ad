#include "gui/forms/guarded_application.h"

#include <QMessageBox>
#include <exception>
#include <new>

namespace tarvelin {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    QString failure;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        failure = tr("There is not enough memory.");
    } catch (const std::exception& error) {
        failure = QString::fromLocal8Bit(error.what());
    } catch (...) {
        failure = tr("An unknown error occurred.");
    }
    // Shown once the exception is over: the message runs its own event loop.
    QMessageBox::critical(activeWindow(), QStringLiteral("Tarvelin"),
                          tr("This action was stopped: %1").arg(failure));
    return false;
}

}  // namespace tarvelin
