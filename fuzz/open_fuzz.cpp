// Any bytes as the records of a run, chosen the ways the forms choose them
// (every list's items and typed codes, numbers that fit their columns, texts
// of one line), among the runs whose deck Modtran 4 reads as meant. The deck
// the run writes, opened, gives records that write the same deck byte for
// byte, and nothing is listed but what such a deck itself says (Card 3 under
// Irradiance, a Card 5 that asks for further runs).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "core/deck/deck_run.h"
#include "core/deck/opened_deck.h"
#include "fuzz/fuzz_check.h"
#include "tests/core/opened_deck_prompter.h"

namespace tarvelin::fuzz {
namespace {

const std::filesystem::path& workFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tarvelin-open-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            fail("cannot create a temporary folder");
        }
        std::atexit([] { std::filesystem::remove_all(workFolder()); });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// Takes the input a piece at a time; past its end every piece is 0.
class Choices {
  public:
    explicit Choices(std::string_view bytes) : bytes_(bytes) {}

    std::uint32_t next(std::uint32_t count) {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            value =
                value << 8 | (at_ < bytes_.size() ? static_cast<unsigned char>(bytes_[at_++]) : 0);
        }
        return count == 0 ? 0 : value % count;
    }
    bool chance() { return next(2) == 1; }
    // A list's code: one of its items, or what text typed into it gives.
    template <class Code>
    Code code(const ChoiceTable<Code>& table) {
        return table.codeAt(static_cast<int>(next(static_cast<std::uint32_t>(table.size()) + 1)));
    }
    // A real with up to `decimals` decimals within +-`largest` (or a tenth,
    // a hundredth... of it, so that small values come as often), as typed.
    float real(float largest, int decimals) {
        static const float scales[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
        const float scale = scales[decimals];
        const float bound = largest / scales[next(4)];
        const auto units = static_cast<std::int64_t>(bound * scale);
        const std::int64_t value =
            static_cast<std::int64_t>(next(static_cast<std::uint32_t>(2 * units + 1))) - units;
        return static_cast<float>(value) / scale;
    }
    int integer(int low, int high) {
        return low + static_cast<int>(next(static_cast<std::uint32_t>(high - low + 1)));
    }
    // A line's text: no line end, any other byte.
    std::string text(std::size_t longest) {
        std::string text(next(static_cast<std::uint32_t>(longest + 1)), ' ');
        for (char& c : text) {
            c = static_cast<char>(next(256));
            if (c == '\n' || c == '\r') {
                c = ' ';
            }
        }
        return text;
    }

  private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

OpenedDeck recordsOf(Choices& in) {
    OpenedDeck deck;
    Card1Record& c1 = deck.card1;
    const Card1Lists& l1 = card1Lists();
    c1.modelMode = in.code(l1.modtran);
    c1.speed = in.code(l1.speed);
    c1.atmosphereModel = in.code(l1.atmosphericProfile);
    c1.pathType = in.code(l1.atmosphericPath);
    c1.executionMode = in.code(l1.executionMode);
    c1.scatteringMode = in.code(l1.scatteringMode);
    c1.im = in.code(l1.im);
    c1.tape6Output = in.code(l1.tape6Output);
    c1.boundaryTemperature = in.real(999, 3);
    c1.surfaceChoice = surfaceButtons()[in.next(13)].code;
    c1.brdfOrLamber = in.code(l1.brdfOrLamber);
    c1.albedoValue = in.real(999, 2);

    // A dismissed Card 1A writes its line as the form opens.
    if (in.next(8) != 0) {
        const Card1ALists& l = card1ALists();
        Card1ARecord& a = deck.card1A.emplace();
        a.disortFlag = in.code(l.disort);
        a.azimuthFlag = in.code(l.azimuth);
        a.streams = in.code(l.streams);
        a.solarFlag = in.code(l.solarIrradiance);
        a.solarSmoothing = in.integer(-999, 9999);
        a.co2MixingRatio = in.code(l.co2);
        a.waterVapourText = in.text(10);
        a.ozoneText = in.text(10);
        a.solarFileFlag = in.code(l.solarFile);
        a.bandModelFlag = in.code(l.bandModel);
        a.filterFlag = in.code(l.filter);
        a.humidityFlag = in.code(l.humidity);
        a.solarConstantFactor = in.real(99999, 3);
        if (a.filterFlag == 't') {
            deck.filterFile = in.text(120);
        }
    }
    // Aerosol 7 and the VSA make Modtran 4 read cards Tarvelin never writes.
    const Card2Lists& l2 = card2Lists();
    Card2Record& c2 = deck.card2.emplace();
    do {
        c2.aerosolModel = in.code(l2.aerosol);
    } while (c2.aerosolModel == 7);
    c2.season = in.code(l2.season);
    c2.stratosphere = in.code(l2.background);
    c2.navyAirMass = in.code(l2.airMass);
    c2.vsa = 0;
    c2.visualRange = in.real(999, 5);
    c2.windSpeed = in.real(999, 5);
    c2.windSpeed24h = in.real(999, 5);
    c2.surfaceAltitude = in.real(999, 5);
    // Card 2C where Modtran 4 reads it.
    if ((c1.atmosphereModel == 0 || c1.atmosphereModel == 7) && c1.im == 1) {
        Card2CRecord& p = deck.card2C.emplace();
        p.profileTitle = in.text(80);
        p.componentModel = in.integer(1, 6);
        p.levelCount = in.integer(1, 36);
        for (int i = 0; i < p.levelCount; ++i) {
            ProfileLevel level;
            for (float& value : level.values) {
                value = in.real(99999, 3);
            }
            level.word = "ABH" + std::string(12, static_cast<char>('0' + p.componentModel));
            p.levels.push_back(level);
        }
    }
    deck.card3 = Card3Record{in.real(99999, 3), in.real(99999, 3), in.real(99999, 3),
                             in.real(99999, 3), in.real(99999, 3)};
    if (runsCard3A(c1)) {
        deck.card3A = Card3ARecord{in.integer(-9999, 99999), in.real(99999, 3), in.real(99999, 3),
                                   in.real(99999, 3), in.real(99999, 3)};
    }
    const Card4Lists& l4 = card4Lists();
    // The form takes a FWHM from 1 to 200.
    deck.card4 = Card4Record{
        in.real(99999, 2), in.real(99999, 2), in.real(99999, 2), 100.5F + in.real(99.5F, 2),
        in.code(l4.yFlag), in.code(l4.xFlag), in.code(l4.slit)};
    if (runsSurfaceSteps(c1)) {
        // One surface: Modtran 4 reads a second set of cards for NSURF 2.
        SurfaceRecord& s = deck.surface.emplace();
        s.surfaceCount = 1;
        s.groundTemperature = in.real(9999, 3);
        if (surfaceText(c1) == brdfSurfaceText) {
            s.brdfModel = in.code(surfaceLists().brdfModel);
            // The reading follows the grid only for a model of known values.
            const BrdfModel* model = brdfModelNamed(s.brdfModel);
            s.gridPoints = model && model->valuesRead ? in.integer(0, 12) : 0;
            // Card 4B3 is read list-directed: every value keeps a blank before it.
            for (int i = 0; i < s.gridPoints; ++i) {
                deck.brdfPoints.push_back({in.real(9999, 5), in.real(999, 6), in.real(999, 6),
                                           in.real(999, 6), in.real(9999, 3)});
            }
        } else {
            s.brdfModel.clear();
            deck.albedoFile = AlbedoFileRecord{in.text(100), in.text(100)};
        }
    }
    if (in.next(8) != 0) {
        deck.card5 = Card5Record{in.code(repeatChoices())};
    }
    return deck;
}

std::string written(const OpenedDeck& deck) {
    const std::filesystem::path path = workFolder() / "tape5";
    DeckFile file(path);
    require(file.open(), "cannot open " + path.string());
    test::OpenedDeckPrompter prompter(deck);
    require(writeDeck(file, deck.card1, prompter), "cannot write " + path.string());
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void checkRoundTrip(std::string_view bytes) {
    Choices in(bytes);
    const std::string deck = written(recordsOf(in));
    const std::optional<OpenedDeck> opened = openDeck(deck);
    require(opened.has_value(), "the opening stopped by itself");
    for (const DeckNote& note : opened->notes) {
        const bool said = note.card == "Card 3 (alternate form)" ||
                          (note.card == "Card 5" && note.field == "IRPT") ||
                          (note.card == "Card 5" && !opened->card5);
        require(said, "listed: line " + std::to_string(note.line) + " " + note.card + " " +
                          note.field + " " + note.value + ": " + note.why + "\n" + shown(deck));
    }
    const std::string again = written(*opened);
    require(again == deck, "written back otherwise:\n" + shown(deck) + "\nbecame\n" + shown(again));
}

}  // namespace
}  // namespace tarvelin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tarvelin::fuzz::checkRoundTrip(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
