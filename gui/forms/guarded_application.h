// The application object: no exception ever leaves an event handler.
#pragma once

#include <QApplication>

namespace tarvelin {

// An exception thrown while an event is handled (a file name the system
// cannot convert, memory running out) would end the program from inside the
// event loop. Here it stops that one action with a message instead, and the
// windows stay as they were.
class GuardedApplication : public QApplication {
    Q_OBJECT
  public:
    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace tarvelin
