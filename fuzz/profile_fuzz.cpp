// Any bytes as a Card 2C profile file. The conversion succeeds exactly when
// every line is at most 1000 characters and every line that is not blank
// holds four numbers; then the converted file reads back with one level per
// such line, its values those of the line to the digits written. With Card
// 2C's range of 1 to 36 levels it succeeds only for a count in the range. A
// failed conversion leaves the converted file of an earlier run as it was. The same
// bytes read as a converted file give all the levels asked for or an error.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/deck/profile_converter.h"
#include "core/text/format.h"
#include "core/text/numbers.h"
#include "fuzz/fuzz_check.h"

namespace tarvelin::fuzz {
namespace {

// A folder of this process's own, removed at exit.
const std::filesystem::path& workFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tarvelin-profile-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            fail("cannot create a temporary folder");
        }
        std::atexit([] { std::filesystem::remove_all(workFolder()); });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    require(static_cast<bool>(out), "cannot write " + path.string());
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::vector<std::string_view> wordsOf(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && isSpace(line[at])) {
            ++at;
        }
        const std::size_t start = at;
        while (at < line.size() && !isSpace(line[at])) {
            ++at;
        }
        if (at > start) {
            words.push_back(line.substr(start, at - start));
        }
    }
    return words;
}

// What the conversion should give: the four numbers of each level, or
// nothing when a line is too long or not blank and not four numbers.
bool expectedLevels(std::string_view bytes, std::vector<std::vector<float>>& levels) {
    while (!bytes.empty()) {
        const std::size_t end = std::min(bytes.find('\n'), bytes.size());
        const std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(std::min(end + 1, bytes.size()));
        if (line.size() > longestProfileLine) {
            return false;
        }
        const auto words = wordsOf(line);
        if (words.empty()) {
            continue;
        }
        if (words.size() != 4) {
            return false;
        }
        std::vector<float> values;
        for (const std::string_view word : words) {
            const auto value = readReal(word);
            if (!value) {
                return false;
            }
            values.push_back(*value);
        }
        levels.push_back(values);
    }
    return true;
}

// `read` is `value` as "%10.<decimals>f" or "%10.<decimals>e" wrote it.
bool closeTo(float read, float value, bool scientific, int decimals) {
    const double difference = std::fabs(static_cast<double>(read) - static_cast<double>(value));
    const double magnitude = std::fabs(static_cast<double>(value));
    const double unit =
        scientific ? std::pow(10.0, -decimals) * magnitude : std::pow(10.0, -decimals);
    return difference <= 0.5 * unit + 1e-6 * magnitude + 1e-40;
}

std::string textOf(const std::optional<FileProblem>& problem) {
    return problem ? problem->text() : std::string();
}

// With Card 2C's range of levels, the conversion succeeds when it does
// without one and the count is in the range, and then writes the same file;
// otherwise the converted file stays as it was.
void checkCard2CRange(const std::filesystem::path& source, int model, std::size_t levels, bool good,
                      const std::string& convertedWithoutRange) {
    const std::filesystem::path target = workFolder() / "ncard2c.txt";
    const std::string earlier = "an earlier conversion\n";
    writeFile(target, earlier);
    const ProfileConversion conversion =
        convertProfile(source.string(), target.string(), model, nullptr, card2CLevels);
    const bool accepted = good && card2CLevels.holds(static_cast<std::int64_t>(levels));
    require(!conversion.problem == accepted,
            "a profile of " + std::to_string(levels) + " levels: " +
                (accepted ? "refused: " + textOf(conversion.problem) : std::string("converted")));
    if (!accepted) {
        require(readFile(target) == earlier, "a refused profile changed the converted file");
        return;
    }
    require(readFile(target) == convertedWithoutRange,
            "Card 2C's range changed the converted lines");
}

void checkConversion(std::string_view bytes) {
    const std::filesystem::path source = workFolder() / "profile.txt";
    const std::filesystem::path target = workFolder() / "nprofile.txt";
    writeFile(source, bytes);
    const std::string earlier = "an earlier conversion\n";
    writeFile(target, earlier);
    const int model = static_cast<int>(bytes.size() % 10);

    std::vector<std::vector<float>> levels;
    const bool good = expectedLevels(bytes, levels);
    const ProfileConversion conversion = convertProfile(source.string(), target.string(), model);
    checkCard2CRange(source, model, levels.size(), good, readFile(target));
    if (!good) {
        require(!!conversion.problem, "a faulty profile is converted");
        require(readFile(target) == earlier, "a faulty profile changed the converted file");
        return;
    }
    require(!conversion.problem, "a good profile is refused: " + textOf(conversion.problem));
    require(conversion.levelCount == static_cast<int>(levels.size()),
            "levels converted: " + std::to_string(conversion.levelCount) + " of " +
                std::to_string(levels.size()));

    const ConvertedProfile back = readConvertedProfile(target.string(), conversion.levelCount);
    require(!back.problem, "the converted file does not read back: " + textOf(back.problem));
    require(back.levels.size() == levels.size(), "levels read back: wrong count");
    const std::string word = "ABH" + std::string(12, static_cast<char>('0' + model));
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const std::vector<float>& v = levels[i];
        const ProfileLevel& level = back.levels[i];
        const std::string where = "level " + std::to_string(i + 1) + ": ";
        // Altitude in %10.3f, then pressure, temperature and water in %10.2e.
        require(closeTo(level.values[0], v[1], false, 3), where + "altitude");
        require(closeTo(level.values[1], v[0], true, 2), where + "pressure");
        require(closeTo(level.values[2], v[2], true, 2), where + "temperature");
        require(closeTo(level.values[3], v[3], true, 2), where + "water vapour");
        require(level.values[4] == 0.0F && level.values[5] == 0.0F, where + "ozone columns");
        require(level.word == word, where + "word " + level.word);
    }
}

void checkReadingAsConverted(std::string_view bytes) {
    const std::filesystem::path file = workFolder() / "nconverted.txt";
    writeFile(file, bytes);
    const int wanted = 1 + static_cast<int>(bytes.size() % maxProfileLevels);
    const ConvertedProfile read = readConvertedProfile(file.string(), wanted);
    if (!read.problem) {
        require(read.levels.size() == static_cast<std::size_t>(wanted), "levels missing");
    } else {
        require(read.levels.empty(), "levels kept with an error");
    }
}

}  // namespace
}  // namespace tarvelin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tarvelin::fuzz::checkConversion(bytes);
    tarvelin::fuzz::checkReadingAsConverted(bytes);
    return 0;
}
