// modtran-stand-in: a stand-in for Modtran 4 in the tests, which have no
// Modtran. Run in a folder as Modtran is, it reads tape5 (or R.tp5 where
// modroot.in names a root R) the way Modtran 4 reads it, and writes a
// listing (tape6) and a spectral table (tape7) in Modtran 4's layout for
// the deck's IEMSCT and V1, V2, DV, with values computed from the deck
// (its visibility, altitudes, angle), so that tests can tell decks apart.
// It fails where Modtran fails: a deck Modtran cannot read, no DATA folder
// (the error's text in tape6 and on standard output, then exit status 0).
//
// TARVELIN_STAND_IN makes it misbehave on purpose: a list of ACTION,
// ACTION:ARGUMENT or either followed by @CARD.FIELD=VALUE, the action then
// taken only for decks whose field has that value (2.VIS=23):
//   fail        fails as Modtran fails: an error in tape6 and on standard
//               output, no tape7, exit status 0
//   crash       writes half of tape7, then aborts (a signal on Linux)
//   hang        writes the start of tape6, then waits forever
//   orphan      starts a process of its own that waits forever (its pid in
//               orphan.pid), then waits forever too
//   slow:MS     waits MS milliseconds (default 20) after each row
//   exit:N      writes everything, then ends with exit status N
// "modtran-stand-in --example-deck" prints a small deck it runs quickly.
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "core/reading/deck_reader.h"
#include "core/reading/deck_report.h"
#include "core/results/results_layouts.h"
#include "tests/common/stand_in_decks.h"
#include "tests/core/fortran_writer.h"
#include "tests/core/results_fixtures.h"

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using namespace tarvelin;

struct Action {
    std::string name;
    std::string argument;
    std::string card;  // empty: every deck
    std::string field;
    std::string value;
};

std::vector<Action> actionsFromEnvironment() {
    std::vector<Action> actions;
    const char* text = std::getenv("TARVELIN_STAND_IN");
    std::stringstream items(text ? text : "");
    std::string item;
    while (std::getline(items, item, ',')) {
        Action action;
        const std::size_t at = item.find('@');
        if (at != std::string::npos) {
            const std::string selector = item.substr(at + 1);
            const std::size_t dot = selector.find('.');
            const std::size_t equals = selector.find('=');
            if (dot != std::string::npos && equals != std::string::npos && dot < equals) {
                action.card = selector.substr(0, dot);
                action.field = selector.substr(dot + 1, equals - dot - 1);
                action.value = selector.substr(equals + 1);
            }
            item.erase(at);
        }
        const std::size_t colon = item.find(':');
        action.name = item.substr(0, colon);
        action.argument = colon == std::string::npos ? "" : item.substr(colon + 1);
        actions.push_back(action);
    }
    return actions;
}

const ReadField* fieldOf(const DeckReading& deck, const std::string& card,
                         const std::string& name) {
    const CardRead* read = deck.find(card);
    if (!read) {
        return nullptr;
    }
    for (const ReadField& field : read->fields) {
        if (field.name == name) {
            return &field;
        }
    }
    return nullptr;
}

double numberOf(const DeckReading& deck, const std::string& card, const std::string& name,
                double otherwise = 0) {
    const ReadField* field = fieldOf(deck, card, name);
    if (!field) {
        return otherwise;
    }
    if (const auto* real = std::get_if<double>(&field->value)) {
        return *real;
    }
    if (const auto* integer = std::get_if<std::int64_t>(&field->value)) {
        return static_cast<double>(*integer);
    }
    return otherwise;
}

bool selects(const Action& action, const DeckReading& deck) {
    if (action.card.empty()) {
        return true;
    }
    const ReadField* field = fieldOf(deck, action.card, action.field);
    if (!field) {
        return false;
    }
    char* end = nullptr;
    const double wanted = std::strtod(action.value.c_str(), &end);
    if (end && *end == '\0' && !action.value.empty()) {
        return std::abs(numberOf(deck, action.card, action.field, NAN) - wanted) <=
               1e-6 * std::max(1.0, std::abs(wanted));
    }
    return shownValue(field->value) == action.value;
}

std::optional<Action> actionFor(const std::vector<Action>& actions, const DeckReading& deck,
                                const std::string& name) {
    for (const Action& action : actions) {
        if (action.name == name && selects(action, deck)) {
            return action;
        }
    }
    return std::nullopt;
}

[[noreturn]] void waitForever() {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

// Fails as Modtran fails: the reason in the listing and on standard
// output, then a STOP, which ends with status 0.
[[noreturn]] void failAsModtran(std::ofstream& listing, const std::vector<std::string>& reason) {
    for (const std::string& line : reason) {
        listing << ' ' << line << '\n';
        std::cout << ' ' << line << '\n';
    }
    listing.flush();
    std::cout << " STOP\n" << std::flush;
    std::exit(0);
}

// The values of one row of the table for the deck, at wavenumber `v`.
struct Atmosphere {
    double visibility;  // km
    double observer;    // km
    double angle;       // degrees
    double ground;      // km
    double temperature;
};

double transmittance(const Atmosphere& a, double v) {
    const double airMass = 1.0 / std::max(0.1, std::cos(a.angle * 3.14159265358979 / 180.0));
    const double depth = (0.05 + 3.0 / a.visibility) * (1.0 + 0.3 * std::sin(v / 37.0)) *
                         std::exp(-a.ground / 8.0) * std::min(airMass, 10.0) /
                         (1.0 + 0.1 * a.observer);
    return std::exp(-depth);
}

std::vector<std::optional<double>> rowValues(RunMode mode, const Atmosphere& a, double v) {
    const double t = transmittance(a, v);
    const double depth = -std::log(t);
    const double planck = 1.0e-6 * (v / 1000.0) * (v / 1000.0) * (a.temperature / 300.0) /
                          (std::exp(1.4388 * v / a.temperature) - 1.0 + 1e-30) * 1e3;
    const double path = planck * (1.0 - t);
    const double surface = planck * t;
    switch (mode) {
        case RunMode::transmittance: {
            std::vector<std::optional<double>> row = {v, t};
            for (int species = 1; species < 11; ++species) {
                row.push_back(std::pow(t, 1.0 / (species + 1.0)));
            }
            row.insert(row.end(), {depth, std::sqrt(t), t * t, 1.0 - 0.01 * depth});
            return row;
        }
        case RunMode::thermalRadiance:
            return {v, t, path, 0.1 * path, surface, 0.05 * surface, path + surface, depth};
        case RunMode::solarAndThermal: {
            const double solar = 2.0e-6 * t * (1.0 + 0.5 * std::cos(v / 53.0));
            return {v,           t,           path,        std::nullopt, surface,
                    0.3 * solar, 0.2 * solar, 0.1 * solar, 0.05 * solar, path + surface + solar,
                    solar * 10,  solar * t,   depth};
        }
        case RunMode::solarIrradiance:
            return {v, t, 3.0e-5 * t, 3.0e-5, -1.0e-3 * depth};
    }
    return {};
}

std::vector<std::string> headerOf(RunMode mode) {
    switch (mode) {
        case RunMode::transmittance:
            return test::transmittanceBlock(0).header;
        case RunMode::thermalRadiance:
            return test::thermalBlock(0).header;
        case RunMode::solarAndThermal:
            return test::solarAndThermalBlock(0, 0).header;
        case RunMode::solarIrradiance:
            return test::irradianceBlock(0).header;
    }
    return {};
}

std::string lineOf(const std::string& deck, int number) {
    std::istringstream lines(deck);
    std::string line;
    for (int i = 1; std::getline(lines, line); ++i) {
        if (i == number) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            return line;
        }
    }
    return {};
}

std::string rootOf(const fs::path& modroot) {
    std::ifstream file(modroot);
    std::string root;
    file >> root;
    return root;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--example-deck") {
        std::cout << test::standInDeck();  // for scripts that sweep it
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--wait-forever") {
        std::ofstream("orphan.pid") << getpid() << '\n';
        waitForever();
    }
    const std::string root = rootOf("modroot.in");
    const fs::path deckFile = root.empty() ? fs::path("tape5") : fs::path(root + ".tp5");
    const fs::path listingFile = root.empty() ? fs::path("tape6") : fs::path(root + ".tp6");
    const fs::path tableFile = root.empty() ? fs::path("tape7") : fs::path(root + ".tp7");
    std::ofstream listing(listingFile);
    listing << "1\n                    ***** MODTRAN 4 (stand-in) *****\n\n";
    listing.flush();

    std::ifstream deckStream(deckFile, std::ios::binary);
    if (!deckStream) {
        failAsModtran(listing, {"Error in opening " + deckFile.string() + ":",
                                deckFile.string() + " does not exist."});
    }
    std::stringstream bytes;
    bytes << deckStream.rdbuf();
    const std::string deckText = bytes.str();
    const DeckReading deck = readDeck(deckText);
    if (deck.verdict.stop) {
        failAsModtran(listing, {"Error in reading the deck: " +
                                problemLine(deckFile.string(), *deck.verdict.stop)});
    }
    if (!fs::is_directory("DATA")) {
        failAsModtran(listing, {"Error in RDBAND: the band model file cannot be opened",
                                "DATA/B2001_01.BIN does not exist."});
    }
    const std::vector<Action> actions = actionsFromEnvironment();
    if (actionFor(actions, deck, "fail")) {
        failAsModtran(listing, {"Error in RDBAND: the band model file cannot be read",
                                "DATA/B2001_01.BIN does not exist."});
    }
    for (const CardRead& card : deck.cards) {
        listing << "  CARD " << card.place.card << " *****" << lineOf(deckText, card.firstLine)
                << '\n';
    }
    listing.flush();
    if (actionFor(actions, deck, "hang")) {
        waitForever();
    }
    if (actionFor(actions, deck, "orphan")) {
        const std::string self = fs::absolute(argv[0]).string();
#ifdef _WIN32
        std::system(("start /b \"\" \"" + self + "\" --wait-forever").c_str());
#else
        std::system(("'" + self + "' --wait-forever &").c_str());
#endif
        waitForever();
    }

    const RunMode mode = runModeOf(static_cast<long long>(numberOf(deck, "1", "IEMSCT")))
                             .value_or(RunMode::transmittance);
    const double v1 = numberOf(deck, "4", "V1");
    const double v2 = numberOf(deck, "4", "V2");
    const double dv = std::max(numberOf(deck, "4", "DV"), 0.01);
    const double visibility = numberOf(deck, "2", "VIS");
    const Atmosphere atmosphere{visibility > 0 ? visibility : 23.0, numberOf(deck, "3", "H1"),
                                numberOf(deck, "3", "ANGLE"), numberOf(deck, "2", "GNDALT"),
                                std::max(numberOf(deck, "1", "TPTEMP"), 200.0)};
    const auto slow = actionFor(actions, deck, "slow");
    const int pause = slow && !slow->argument.empty() ? std::atoi(slow->argument.c_str()) : 20;
    const bool crash = actionFor(actions, deck, "crash").has_value();

    std::ofstream table(tableFile);
    // The card echo: the deck's Cards 1, 2, 3, 3A1, 3A2 and 4 as they stand.
    for (const char* card : {"1", "2", "3", "3A1", "3A2", "4"}) {
        if (const CardRead* read = deck.find(card)) {
            table << lineOf(deckText, read->firstLine) << '\n';
        }
    }
    for (const std::string& line : headerOf(mode)) {
        table << line << '\n';
    }
    const std::string format = modtran4Layout(mode).format;
    const auto points = static_cast<long long>(std::floor((v2 - v1) / dv + 1e-6)) + 1;
    double integrated = 0;
    for (long long i = 0; i < points; ++i) {
        const double v = v1 + dv * static_cast<double>(i);
        const auto values = rowValues(mode, atmosphere, v);
        table << test::fortranRow(format, values) << '\n';
        integrated += values[1].value_or(0) * dv;
        if (crash && i == points / 2) {
            table.flush();
            std::abort();
        }
        if (slow) {
            table.flush();
            listing << " CALCULATING FREQUENCY " << v << " CM-1\n" << std::flush;
            std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        }
    }
    table << " -9999.\n";
    table.close();
    listing << " INTEGRATED TRANSMITTANCE = " << integrated << "\n PROGRAM ENDED\n";
    listing.close();
    std::cout << " MODTRAN 4 stand-in: " << points << " points\n";
    if (const auto exit = actionFor(actions, deck, "exit")) {
        return std::atoi(exit->argument.c_str());
    }
    return 0;
}
