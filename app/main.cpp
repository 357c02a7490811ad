#include <QApplication>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#ifdef _WIN32
#include <io.h>
#endif

#include "app/command_line.h"
#include "gui/cards/form_prompter.h"
#include "gui/forms/guarded_application.h"
#include "gui/main_window/main_form.h"
#include "gui/resources/resources.h"
#include "gui/results/results_window.h"

namespace {

constexpr int startFailed = 2;

// 0 when `text` reached the stream (or there is none to reach), else the
// system's reason.
int print(std::FILE* stream, const QString& text) {
#ifdef _WIN32
    if (_fileno(stream) < 0) {
        return 0;  // started without a console: the text has nowhere to go
    }
#endif
    const QByteArray bytes = text.toLocal8Bit();
    errno = 0;
    const auto size = static_cast<std::size_t>(bytes.size());
    if (std::fwrite(bytes.constData(), 1, size, stream) != size || std::fflush(stream) != 0) {
        return errno != 0 ? errno : EIO;
    }
    return 0;
}

tarvelin::NativeArguments nativeArguments([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
#ifdef _WIN32
    // Qt reads these from the wide command line, which holds every name.
    tarvelin::NativeArguments arguments;
    for (const QString& argument : QCoreApplication::arguments()) {
        arguments.push_back(argument.toStdWString());
    }
    return arguments;
#else
    // Names are bytes here: kept as they are, never through a text encoding.
    return tarvelin::NativeArguments(argv, argv + argc);
#endif
}

int endWithout(const QString& output, const QString& errors, int status) {
    if (const int reason = print(stdout, output); reason != 0) {
        print(stderr, QStringLiteral("tarvelin: Cannot write to standard output: ") +
                          QString::fromLocal8Bit(std::strerror(reason)) + '\n');
        return startFailed;
    }
    print(stderr, errors);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    tarvelin::CommandLine line;
    {
        // Read before anything needs a display: --help, --version and bad
        // input print and end where there is none.
        QCoreApplication reading(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Tarvelin"));
        // Where the program's settings are kept (they outlive this object).
        QCoreApplication::setOrganizationName(QStringLiteral("Tarvelin"));
        QCoreApplication::setApplicationVersion(QStringLiteral(TARVELIN_VERSION));
        line = tarvelin::readCommandLine(nativeArguments(argc, argv));
    }
    if (line.exitStatus) {
        return endWithout(line.output, line.errors, *line.exitStatus);
    }
    if (const QString missing = tarvelin::missingDisplay(); !missing.isEmpty()) {
        return endWithout({}, "tarvelin: Cannot open the window: " + missing + '\n', startFailed);
    }

    auto guard = std::make_unique<tarvelin::PlatformStartGuard>();
    tarvelin::GuardedApplication app(argc, argv);
    guard.reset();
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tarvelin.tarvelin"));
    app.setWindowIcon(tarvelin::resources::programIcon());
    if (!line.resultsToOpen.empty()) {
        // The Results window alone: the program ends when it closes.
        tarvelin::openResultsWindow(line.resultsToOpen);
        return app.exec();
    }
    // The program ends when the main window closes. Modal over no other
    // window: the check window beside it stays usable.
    tarvelin::MainForm form(tarvelin::makeFormPrompter, line.deckFolder);
    if (!line.deckToOpen.empty()) {
        // Once the window stands: its messages and the list open over it.
        QTimer::singleShot(0, &form, [&form, &line] { form.openDeckFile(line.deckToOpen); });
    }
    form.openModal();
    return 0;
}
