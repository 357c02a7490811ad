#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include "core/deck/deck_folder.h"
#include "core/reading/shown_text.h"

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

QString textOf(const std::filesystem::path::string_type& argument) {
#ifdef _WIN32
    return QString::fromStdWString(argument);
#else
    return QFile::decodeName(QByteArray::fromStdString(argument));
#endif
}

using NativeArgument = std::filesystem::path::string_type;

NativeArgument nativeText(const char* text) {
    return NativeArgument(text, text + std::char_traits<char>::length(text));
}

// The options that name a deck to open.
constexpr const char* deckOptions[] = {"--open", "--open-in-deck-folder"};

// The deck a deck option at arguments[i] names ("--open DECK" or
// "--open=DECK"), `i` moved onto its last argument; none for other arguments.
std::optional<NativeArgument> deckOptionValue(const NativeArguments& arguments, std::size_t& i) {
    for (const char* name : deckOptions) {
        const NativeArgument option = nativeText(name);
        const NativeArgument withValue = option + nativeText("=");
        if (arguments[i] == option && i + 1 < arguments.size()) {
            return arguments[++i];
        }
        if (arguments[i].rfind(withValue, 0) == 0) {
            return arguments[i].substr(withValue.size());
        }
    }
    return std::nullopt;
}

// The arguments in the system's own form, in the parser's order: the value
// of a deck option and the positional ones, the arguments after "--", a lone
// "-", and those that do not start with '-'.
struct NativeValues {
    NativeArguments positional;
    std::optional<NativeArgument> deckToOpen;
};
NativeValues nativeValues(const NativeArguments& arguments) {
    NativeValues values;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (!optionsEnded) {
            if (auto deck = deckOptionValue(arguments, i)) {
                values.deckToOpen = std::move(deck);
                continue;
            }
        }
        const auto& argument = arguments[i];
        const bool dashed = !argument.empty() && argument[0] == '-';
        if (!optionsEnded && argument.size() == 2 && dashed && argument[1] == '-') {
            optionsEnded = true;
        } else if (optionsEnded || !dashed || argument.size() == 1) {
            values.positional.push_back(argument);
        }
    }
    return values;
}

// The folder a deck stands in, as its name says (a link to the deck is not
// followed: the folder is the one the deck was opened from), resolved once
// like FOLDER when it exists.
std::filesystem::path folderOfDeck(const std::filesystem::path& deck) {
    const std::filesystem::path folder = deck.parent_path();
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::canonical(folder, error);
    if (!error) {
        return resolved;
    }
    std::filesystem::path normal = folder.lexically_normal();
    // "a/b/.." is "a/", which names the folder "a".
    return normal.has_filename() || !normal.has_relative_path() ? normal : normal.parent_path();
}

}  // namespace

CommandLine readCommandLine(const NativeArguments& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes the Modtran 4 input deck \"tape5\", one form per card."));
    // Not addHelpOption(): its --help-all lists Qt's own options, which are not taken here.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on the command line options."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption open(
        QStringLiteral("open"),
        QStringLiteral("Opens DECK into the forms: the window shows its Card 1, and the next run's "
                       "forms show its other cards."),
        QStringLiteral("DECK"));
    parser.addOption(open);
    const QCommandLineOption results(
        QStringLiteral("results"),
        QStringLiteral("Opens the Results window alone on the files named after the options (a "
                       "run's tape7, tape6, tape7.scn, pltout, or a root's .tp7, .tp6, .7sc, "
                       ".plt, .psc): their spectra plotted, what they hold beside."));
    parser.addOption(results);
    const QCommandLineOption openInDeckFolder(
        QStringLiteral("open-in-deck-folder"),
        QStringLiteral("Opens DECK as --open does and writes the deck in DECK's folder, as a "
                       "double click on DECK in a file manager does."),
        QStringLiteral("DECK"));
    parser.addOption(openInDeckFolder);
    parser.addPositionalArgument(
        QStringLiteral("FOLDER"),
        QStringLiteral("The folder in which the deck is written (default: the current folder)."),
        QStringLiteral("[FOLDER]"));
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("With --results, a file to show."),
                                 QStringLiteral("| --results FILE..."));

    QStringList texts;
    for (const auto& argument : arguments) {
        texts << textOf(argument);
    }
    const QString program = QFileInfo(texts.value(0, QStringLiteral("tarvelin"))).fileName();
    auto refuse = [&](const QString& problem) {
        return endWith(badUsage, {}, program + ": " + problem + "\n" + parser.helpText());
    };
    if (!parser.parse(texts)) {
        return refuse(parser.errorText());
    }
    if (parser.isSet(help)) {
        return endWith(0, parser.helpText());
    }
    if (parser.isSet(version)) {
        return endWith(0, QCoreApplication::applicationName() + ' ' +
                              QCoreApplication::applicationVersion() + '\n');
    }
    // The folder and the deck as the system gave them: their texts may have lost bytes.
    const NativeValues values = nativeValues(arguments);
    if (parser.isSet(results)) {
        if (parser.isSet(open) || parser.isSet(openInDeckFolder)) {
            return refuse(QStringLiteral("--results shows results alone: it does not go with %1.")
                              .arg(parser.isSet(open) ? QStringLiteral("--open")
                                                      : QStringLiteral("--open-in-deck-folder")));
        }
        if (values.positional.empty()) {
            return refuse(QStringLiteral("--results needs the files to show."));
        }
        CommandLine line;
        for (const auto& file : values.positional) {
            std::error_code ignored;
            const std::filesystem::path given(file);
            const std::filesystem::path absolute = std::filesystem::absolute(given, ignored);
            line.resultsToOpen.push_back(absolute.empty() ? given : absolute);
        }
        return line;
    }
    const NativeArguments& folders = values.positional;
    if (folders.size() > 1) {
        QStringList shown;
        for (const auto& folder : folders) {
            shown << textOf(folder);
        }
        return refuse(QStringLiteral("Only one folder can be given, not %1: \"%2\".")
                          .arg(folders.size())
                          .arg(shown.join(QStringLiteral("\", \""))));
    }

    const bool inDeckFolder = parser.isSet(openInDeckFolder);
    if (inDeckFolder && parser.isSet(open)) {
        return refuse(QStringLiteral("Give --open or --open-in-deck-folder, not both."));
    }
    if (inDeckFolder && !folders.empty()) {
        return refuse(QStringLiteral("--open-in-deck-folder writes the deck in DECK's own folder: "
                                     "give no FOLDER (\"%1\").")
                          .arg(textOf(folders.front())));
    }

    CommandLine line;
    if (!folders.empty()) {
        // Resolved once: the folder checked here is the one every run writes in.
        const DeckFolder folder = resolveDeckFolder(folders.front());
        if (folder.problem) {
            return endWith(badUsage, {},
                           program + ": " +
                               QString::fromStdString(printableText(folder.problem->text())) +
                               '\n');
        }
        line.deckFolder = folder.path;
    }
    if ((parser.isSet(open) || inDeckFolder) && values.deckToOpen) {
        // Named from the folder the program starts in, whatever happens later.
        std::error_code ignored;
        const std::filesystem::path deck(*values.deckToOpen);
        line.deckToOpen = std::filesystem::absolute(deck, ignored);
        if (line.deckToOpen.empty()) {
            line.deckToOpen = deck;
        }
        if (inDeckFolder) {
            // Not checked for writing here: a start from a file manager has no
            // terminal to say why, so the window opens with the deck and a run
            // names the folder's problem.
            line.deckFolder = folderOfDeck(line.deckToOpen);
        }
    }
    return line;
}

QString missingDisplay() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        return QStringLiteral("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    }
#endif
    return {};
}

namespace {

QtMessageHandler handlerBeforeStart = nullptr;

// What the platform's variables name, for the message of a failed start.
QString platformVariables() {
    QStringList set;
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        if (!qEnvironmentVariableIsEmpty(name)) {
            set << QStringLiteral("%1=\"%2\"").arg(QLatin1String(name), qEnvironmentVariable(name));
        }
    }
    return set.isEmpty() ? QString() : " (" + set.join(QStringLiteral(", ")) + ')';
}

void endOnFatalMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        if (handlerBeforeStart) {
            handlerBeforeStart(type, context, message);
        }
        return;
    }
    // Qt's own warnings above say what failed; its fatal text only advises
    // reinstalling.
    const QByteArray text = ("tarvelin: Cannot open the window: Qt's platform plugin could not "
                             "start" +
                             platformVariables() + '\n')
                                .toLocal8Bit();
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
    std::fflush(stderr);
    std::_Exit(2);
}

}  // namespace

PlatformStartGuard::PlatformStartGuard() {
    handlerBeforeStart = qInstallMessageHandler(endOnFatalMessage);
}

PlatformStartGuard::~PlatformStartGuard() {
    qInstallMessageHandler(handlerBeforeStart);
}

}  // namespace tarvelin
