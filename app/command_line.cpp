#include "app/command_line.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>

#include "core/deck/deck_folder.h"

namespace tarvelin {

namespace {

constexpr int badUsage = 2;

CommandLine endWith(int status, const QString& output, const QString& errors = {}) {
    CommandLine line;
    line.exitStatus = status;
    line.output = output;
    line.errors = errors;
    return line;
}

}  // namespace

CommandLine readCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes the Modtran 4 input deck \"tape5\", one form per card."));
    // Not addHelpOption(): its --help-all lists Qt's own options, which are not taken here.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on the command line options."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("FOLDER"),
        QStringLiteral("The folder in which the deck is written (default: the current folder)."),
        QStringLiteral("[FOLDER]"));

    const QString program = QFileInfo(arguments.value(0, QStringLiteral("tarvelin"))).fileName();
    auto refuse = [&](const QString& problem) {
        return endWith(badUsage, {}, program + ": " + problem + "\n" + parser.helpText());
    };
    if (!parser.parse(arguments)) {
        return refuse(parser.errorText());
    }
    if (parser.isSet(help)) {
        return endWith(0, parser.helpText());
    }
    if (parser.isSet(version)) {
        return endWith(0, QCoreApplication::applicationName() + ' ' +
                              QCoreApplication::applicationVersion() + '\n');
    }
    const QStringList folders = parser.positionalArguments();
    if (folders.size() > 1) {
        return refuse(QStringLiteral("Only one folder can be given, not %1: \"%2\".")
                          .arg(folders.size())
                          .arg(folders.join(QStringLiteral("\", \""))));
    }

    CommandLine line;
    if (!folders.isEmpty()) {
#ifdef Q_OS_WIN
        const std::filesystem::path folder = folders.front().toStdWString();
#else
        const std::filesystem::path folder = QFile::encodeName(folders.front()).toStdString();
#endif
        const std::string problem = deckFolderProblem(folder);
        if (!problem.empty()) {
            return endWith(badUsage, {}, program + ": " + QString::fromLocal8Bit(problem) + '\n');
        }
        line.deckFolder = std::filesystem::absolute(folder).lexically_normal();
    }
    return line;
}

}  // namespace tarvelin
