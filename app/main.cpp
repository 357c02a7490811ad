#include <QApplication>
#include <cstdio>

#include "app/command_line.h"
#include "gui/cards/form_prompter.h"
#include "gui/forms/guarded_application.h"
#include "gui/main_window/main_form.h"
#include "gui/resources/resources.h"

namespace {

void print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

}  // namespace

int main(int argc, char** argv) {
    tarvelin::CommandLine line;
    {
        // Read before anything needs a display: --help, --version and bad
        // input print and end where there is none.
        QCoreApplication reading(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Tarvelin"));
        QCoreApplication::setApplicationVersion(QStringLiteral(TARVELIN_VERSION));
        line = tarvelin::readCommandLine(QCoreApplication::arguments());
    }
    if (line.exitStatus) {
        print(stdout, line.output);
        print(stderr, line.errors);
        return *line.exitStatus;
    }

    tarvelin::GuardedApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tarvelin.tarvelin"));
    app.setWindowIcon(tarvelin::resources::programIcon());
    // The program ends when the main window closes. Modal over no other
    // window: the check window beside it stays usable.
    tarvelin::MainForm form(tarvelin::makeFormPrompter, line.deckFolder);
    form.openModal();
    return 0;
}
