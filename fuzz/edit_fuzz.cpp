// Fields set in any deck as tarvelin-deck sets them. The input is the
// settings, then a NUL byte, then the template deck; settings are separated
// by the byte 0x1E, each NAME=VALUE with NAME a field's name (4.V1,
// 2C1(2).WMOL(4)) or #K, the K-th field the deck's reading holds. A value is
// any bytes but those two.
// A value taken is one the field holds as given: no control character in a
// text, and a number that reads back from the deck written, under the
// field's own edit descriptor, as the same number (a 4-byte real, or an
// integer). The deck written keeps every byte outside the fields' columns.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/deck/deck_editor.h"
#include "core/reading/deck_reader.h"
#include "core/text/numbers.h"
#include "fuzz/edit_check.h"
#include "fuzz/fuzz_check.h"

namespace tarvelin::fuzz {
namespace {

struct Setting {
    std::string_view name;
    std::string_view value;
};

std::vector<Setting> settingsOf(std::string_view text) {
    std::vector<Setting> settings;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\x1E'), text.size());
        const std::string_view one = text.substr(0, end);
        const std::size_t equals = one.find('=');
        if (equals != std::string_view::npos) {
            settings.push_back({one.substr(0, equals), one.substr(equals + 1)});
        }
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return settings;
}

// The field a setting names, if the deck has it.
std::optional<DeckField> fieldNamed(const DeckTemplate& deck, std::string_view name) {
    if (!name.empty() && name.front() == '#') {
        std::vector<std::pair<const CardRead*, const ReadField*>> read;
        for (const CardRead& card : deck.reading().cards) {
            for (const ReadField& field : card.fields) {
                if (card.firstLine > 0) {
                    read.push_back({&card, &field});
                }
            }
        }
        std::size_t number = 0;
        const auto [end, error] =
            std::from_chars(name.data() + 1, name.data() + name.size(), number);
        if (read.empty() || error != std::errc{}) {
            return std::nullopt;
        }
        const auto& [card, field] = read[number % read.size()];
        auto found = deck.field(*card, *field);
        return std::holds_alternative<DeckField>(found)
                   ? std::optional<DeckField>(std::get<DeckField>(std::move(found)))
                   : std::nullopt;
    }
    auto found = deck.field(name);
    return std::holds_alternative<DeckField>(found)
               ? std::optional<DeckField>(std::get<DeckField>(std::move(found)))
               : std::nullopt;
}

bool hasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// The field as the deck written reads it: the same card, field and edit
// descriptor at the same place (a field set earlier may change what is read).
const ReadField* sameField(const DeckReading& reading, const DeckField& field) {
    for (const CardRead& card : reading.cards) {
        if (card.place.card != field.place.card) {
            continue;
        }
        for (const ReadField& read : card.fields) {
            if (read.line == field.read.line && read.firstColumn == field.read.firstColumn &&
                read.name == field.read.name && read.edit == field.read.edit) {
                return &read;
            }
        }
    }
    return nullptr;
}

void checkSettings(std::string_view settingsText, std::string_view bytes) {
    const DeckTemplate deck{std::string(bytes)};
    std::vector<DeckField> fields;
    std::vector<std::string> texts;
    std::vector<std::string_view> values;
    for (const Setting& setting : settingsOf(settingsText)) {
        std::optional<DeckField> field = fieldNamed(deck, setting.name);
        const bool taken =
            field && std::any_of(fields.begin(), fields.end(), [&](const DeckField& f) {
                return f.read.line == field->read.line &&
                       f.read.firstColumn == field->read.firstColumn;
            });
        if (!field || taken) {
            continue;
        }
        const FieldText text = fieldText(*field, setting.value);
        if (!text.problem.empty()) {
            continue;
        }
        require(!hasControlCharacter(text.text),
                field->description() + " takes a control character: " + shown(setting.value));
        fields.push_back(std::move(*field));
        texts.push_back(text.text);
        values.push_back(setting.value);
    }
    std::string out;
    DeckEditor(deck, fields).write(texts, out);
    checkEditedLayout(bytes, out, fields, texts);

    const DeckReading reading = readDeck(std::string_view(out));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const ReadField* read = sameField(reading, fields[i]);
        if (!read) {
            continue;
        }
        // The number read, and the one asked for as the program reads numbers:
        // a 4-byte real for a real field.
        std::optional<double> got;
        std::optional<double> asked;
        const auto integer = readInteger(values[i]);
        const auto real = readReal(values[i]);
        if (const auto* held = std::get_if<std::int64_t>(&read->value)) {
            got = static_cast<double>(*held);
            if (integer || real) {
                asked = integer ? static_cast<double>(*integer) : static_cast<double>(*real);
            }
        } else if (const auto* held = std::get_if<double>(&read->value)) {
            got = *held;
            if (real) {
                asked = *real;
            }
        } else {
            continue;
        }
        require(asked.has_value(),
                fields[i].description() + " takes " + shown(values[i]) + " as a number");
        require(asked == got, fields[i].description() + ": " + shown(values[i]) +
                                  " is read back as " + shownValue(read->value));
    }
}

}  // namespace
}  // namespace tarvelin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t end = input.find('\0');
    if (end == std::string_view::npos) {
        return 0;
    }
    tarvelin::fuzz::checkSettings(input.substr(0, end), input.substr(end + 1));
    return 0;
}
