/*
 * Implements tarvelin-check. The arguments are read in order into an output mode and a list of
 * decks, and each deck is then read with readDeckFile, which hands cards and problems to a sink as
 * it finds them. Text output gives each deck a TextSink, which prints problems and, with --list,
 * cards as they arrive, followed by one verdict line. JSON output passes every deck to one
 * JsonReport between beginDeck and endDeck and closes it with end. Each deck's status is folded in
 * with std::max, so the worst one is returned.
 */
#include "cli/check_command.h"

#include <algorithm>

#include "core/deck/deck_file.h"
#include "core/reading/deck_reader.h"
#include "core/reading/deck_report.h"
#include "core/reading/shown_text.h"

namespace tarvelin {
namespace {

constexpr int exitRead = 0;
constexpr int exitNotRead = 1;
constexpr int exitTrouble = 2;

const char* const usage =
    "Usage: tarvelin-check [--list | --json] [DECK...]\n"
    "Reads Modtran 4 decks the way Modtran 4 reads them and reports every problem.\n"
    "With no DECK, reads ./tape5. A DECK of - reads standard input, named <stdin> in\n"
    "the output (./- names a file called -).\n"
    "\n"
    "  --list     also list every card read, with its lines and each field as NAME=value\n"
    "  --json     write the whole reading as a JSON document\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Exit status: 0 when every deck is read through Card 5 without an error, 1 when one\n"
    "is not, 2 for a usage error, a deck that cannot be opened or read, or output that\n"
    "cannot be written.\n";

enum class Output { problems, list, json };

// Text output: each problem as it is found, and with --list each card.
class TextSink : public DeckReadSink {
  public:
    // out is held by reference and must outlive the sink; a new sink is made for each deck, so
    // file_ names that deck on every line.
    TextSink(std::ostream& out, std::string file, bool listCards)
        : out_(out), file_(std::move(file)), listCards_(listCards) {}
    void card(const CardRead& card) override {
        if (listCards_) {
            out_ << cardLine(file_, card) << '\n';
        }
    }
    void problem(const Problem& problem) override { out_ << problemLine(file_, problem) << '\n'; }

  private:
    std::ostream& out_;
    std::string file_;
    bool listCards_;
};

// 2 when the deck could not be opened or read, otherwise 0 or 1 depending on whether reading got
// through Card 5. Since 0 < 1 < 2, std::max over the decks keeps the worst.
int statusOf(const DeckFileResult& result) {
    if (result.problem) {
        return exitTrouble;
    }
    return result.verdict.readThroughCard5 ? exitRead : exitNotRead;
}

// The name a deck is shown under in the output.
std::string shownName(const std::string& deck) {
    return deck == "-" ? standardInputName : deck;
}

// Only the exact argument "-" reads from `input`; every "-" given reads the same stream.
DeckFileResult readNamedDeck(const std::string& deck, std::FILE* input, DeckReadSink& sink) {
    if (deck == "-") {
        return readDeckFile(input, standardInputName, sink);
    }
    return readDeckFile(deck, sink);
}

// The deck's name quoted as texts are in the output, so that any bytes in it
// are told apart from the escapes.
void reportProblem(std::ostream& err, const std::string& name, const FileProblem& problem) {
    // With no detail, the reason follows after a colon; a detail is appended exactly as it is.
    err << "tarvelin-check: " << problem.what << ' ' << quotedText(name)
        << (problem.detail.empty() ? ": " + problem.reason() : problem.detail) << '\n';
}

}  // namespace

int runCheckCommand(const std::vector<std::string>& arguments, std::FILE* input, std::ostream& out,
                    std::ostream& err) {
    Output output = Output::problems;
    int outputOptions = 0;
    std::vector<std::string> decks;
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        // An argument counts as a deck once options have ended, when it is empty, when it does not
        // start with '-', or when it is "-" alone. So after "--" even "-x" is a deck.
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            decks.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--list") {
            output = Output::list;
            // The output options are counted rather than flagged, so "--list --json" and also
            // "--list --list" reach 2 and are refused below.
            ++outputOptions;
        } else if (argument == "--json") {
            output = Output::json;
            ++outputOptions;
        } else if (argument == "--help" || argument == "-h") {
            // Help and version return as soon as they are met, so "--help --bogus" shows help
            // while "--bogus --help" is a usage error.
            out << usage;
            return exitRead;
        } else if (argument == "--version") {
            // TARVELIN_VERSION must expand to a string literal, since it is joined to the literals
            // beside it at compile time.
            out << "tarvelin-check " TARVELIN_VERSION "\n";
            return exitRead;
        } else {
            err << "tarvelin-check: unknown option " << quotedText(argument) << "\n" << usage;
            return exitTrouble;
        }
    }
    if (outputOptions > 1) {
        err << "tarvelin-check: give at most one of --list and --json\n" << usage;
        return exitTrouble;
    }
    if (decks.empty()) {
        // With no deck given, the deck named by deckFileName is read, as the usage's "With no
        // DECK" line says.
        decks.push_back(deckFileName);
    }

    int status = exitRead;
    if (output == Output::json) {
        JsonReport report(out);
        for (const std::string& deck : decks) {
            const std::string name = shownName(deck);
            report.beginDeck(name);
            const DeckFileResult result = readNamedDeck(deck, input, report);
            // A deck's problem text is written into the JSON and also to err below.
            report.endDeck(result.verdict, result.problem ? result.problem->text() : std::string());
            if (result.problem) {
                reportProblem(err, name, *result.problem);
            }
            status = std::max(status, statusOf(result));
            // Once out has failed, no later deck is read and end is not called; the exit status is
            // 2.
            if (!out) {
                return exitTrouble;
            }
        }
        report.end(status);
        // end receives the worst status, and a failing final flush turns any status into 2.
        return out.flush() ? status : exitTrouble;
    }
    for (const std::string& deck : decks) {
        const std::string name = shownName(deck);
        TextSink sink(out, name, output == Output::list);
        const DeckFileResult result = readNamedDeck(deck, input, sink);
        if (result.problem) {
            // out is flushed before err is written, so the lines already produced for this deck
            // come out first when both streams go to one terminal.
            out.flush();
            reportProblem(err, name, *result.problem);
        } else {
            // Only decks read without a file problem get a verdict line; the others get the
            // message on err instead.
            out << verdictLine(name, result.verdict) << '\n';
        }
        status = std::max(status, statusOf(result));
        if (!out.flush()) {
            return exitTrouble;
        }
    }
    return status;
}

}  // namespace tarvelin
