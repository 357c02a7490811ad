#include "gui/forms/guarded_application.h"

#include <QByteArrayView>
#include <QMessageBox>
#include <exception>
#include <new>

namespace tarvelin {

namespace {

// An exception's text: the program's own messages name files in UTF-8, so a
// name in any script shows whole on every system; what is not valid UTF-8
// came from the system, in its code page.
QString exceptionText(const char* what) {
    const QByteArrayView bytes(what);
    return bytes.isValidUtf8() ? QString::fromUtf8(bytes) : QString::fromLocal8Bit(bytes);
}

}  // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    QString failure;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        failure = tr("There is not enough memory.");
    } catch (const std::exception& error) {
        failure = exceptionText(error.what());
    } catch (...) {
        failure = tr("An unknown error occurred.");
    }
    // Shown once the exception is over: the message runs its own event loop.
    QMessageBox::critical(activeWindow(), QStringLiteral("Tarvelin"),
                          tr("This action was stopped: %1").arg(failure));
    return false;
}

}  // namespace tarvelin
