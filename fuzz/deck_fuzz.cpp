// Any bytes as a deck for tarvelin-check. The reading never crashes; its
// verdict agrees with what it reported; every card and field lies in lines
// that exist; the text lines carry no raw control characters and the JSON
// document is valid. Linear time: the processor time of one reading must
// stay within a bound linear in the input's size (a fixed part far above a
// normal deck's reading under the sanitizers, and a part per byte); the bound
// holds in every build, and libFuzzer's -timeout catches an endless loop.
// Then up to three of the fields read are set as tarvelin-deck sets them:
// the deck written keeps every byte outside those fields' columns, and each
// field's columns hold its new text.
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/deck/deck_editor.h"
#include "core/reading/deck_reader.h"
#include "core/reading/deck_report.h"
#include "fuzz/edit_check.h"
#include "fuzz/fuzz_check.h"
#include "tests/common/json_syntax.h"

namespace tarvelin::fuzz {
namespace {

constexpr double fixedSeconds = 0.25;
constexpr double secondsPerByte = 50e-6;

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The lines of the input as the reader counts them: LF or CR LF ends a line,
// a last line without its end counts.
int lineCount(std::string_view bytes) {
    int lines = 0;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find('\n', at);
        ++lines;
        if (end == std::string_view::npos) {
            break;
        }
        at = end + 1;
    }
    return lines;
}

bool hasControlCharacter(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return true;
        }
    }
    return false;
}

// Checks each card and problem as the reader hands them over, writes the
// text lines and the JSON report.
class CheckingSink : public DeckReadSink {
  public:
    CheckingSink(int lines, std::ostream& json) : lines_(lines), json_(json) {}

    void card(const CardRead& card) override {
        ++cards_;
        json_.card(card);
        require(card.firstLine >= 0 && card.firstLine <= card.lastLine && card.lastLine <= lines_,
                "Card " + card.place.card + " in lines " + std::to_string(card.firstLine) + "-" +
                    std::to_string(card.lastLine) + " of " + std::to_string(lines_));
        for (const ReadField& field : card.fields) {
            require(field.line >= card.firstLine && field.line <= card.lastLine,
                    field.name + " outside its card's lines");
            require(field.firstColumn >= 1 && field.lastColumn >= field.firstColumn - 1,
                    field.name + " columns " + std::to_string(field.firstColumn) + "-" +
                        std::to_string(field.lastColumn));
        }
        const std::string text = cardLine("deck", card);
        require(!hasControlCharacter(text), "a raw control character in " + shown(text));
    }
    void problem(const Problem& problem) override {
        json_.problem(problem);
        if (problem.severity == Severity::error) {
            ++errors_;
        }
        require(problem.line >= 1 && problem.line <= lines_ + 1,
                "a problem on line " + std::to_string(problem.line));
        const std::string text = problemLine("deck", problem);
        require(!hasControlCharacter(text), "a raw control character in " + shown(text));
    }

    int cards() const { return cards_; }
    int errors() const { return errors_; }
    JsonReport& json() { return json_; }

  private:
    int lines_;
    JsonReport json_;
    int cards_ = 0;
    int errors_ = 0;
};

void checkDeck(std::string_view bytes) {
    const int lines = lineCount(bytes);
    std::ostringstream json;
    CheckingSink sink(lines, json);
    sink.json().beginDeck("deck");

    const double start = threadSeconds();
    const DeckVerdict verdict = readDeck(bytes, sink);
    const double seconds = threadSeconds() - start;
    const double bound = fixedSeconds + secondsPerByte * static_cast<double>(bytes.size());
    require(seconds <= bound, "reading " + std::to_string(bytes.size()) + " bytes took " +
                                  std::to_string(seconds) + " s, more than " +
                                  std::to_string(bound) + " s");

    require(verdict.readThroughCard5 != verdict.stop.has_value(),
            "the verdict both reads through Card 5 and stops, or neither");
    require(sink.errors() == (verdict.stop ? 1 : 0),
            std::to_string(sink.errors()) + " errors reported");
    require(verdict.cardsRead <= sink.cards(), "more cards read than reported");
    require(verdict.linesRead <= lines,
            "reads line " + std::to_string(verdict.linesRead) + " of " + std::to_string(lines));
    if (verdict.readThroughCard5 && !verdict.furtherCards) {
        require(verdict.linesInFile == lines, "counts " + std::to_string(verdict.linesInFile) +
                                                  " lines of " + std::to_string(lines));
    }
    require(!hasControlCharacter(verdictLine("deck", verdict)),
            "a control character in the verdict");

    sink.json().endDeck(verdict, "");
    sink.json().end(verdict.readThroughCard5 ? 0 : 1);
    const std::string problem = test::JsonSyntax::problemIn(json.str());
    require(problem.empty(), "invalid JSON: " + problem);
}

void checkEdits(std::string_view bytes) {
    const DeckTemplate deck{std::string(bytes)};
    std::vector<std::pair<const CardRead*, const ReadField*>> readFields;
    for (const CardRead& card : deck.reading().cards) {
        for (const ReadField& field : card.fields) {
            if (card.firstLine > 0) {
                readFields.push_back({&card, &field});
            }
        }
    }
    if (readFields.empty()) {
        return;
    }
    static const char* const values[] = {"0",   "1",   "-2.5",           "1e3", "T", "f",
                                         "abc", "0.1", "12345678901234", "-7",  "",  "9.999e-30"};
    std::uint32_t hash = 2166136261U;
    for (const char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619U;
    }
    std::vector<DeckField> fields;
    std::vector<std::string> texts;
    for (int pick = 0; pick < 3; ++pick, hash = hash * 1103515245U + 12345U) {
        const auto& [card, read] = readFields[(hash >> 8) % readFields.size()];
        auto found = deck.field(*card, *read);
        if (!std::holds_alternative<DeckField>(found)) {
            continue;
        }
        DeckField field = std::get<DeckField>(std::move(found));
        const bool taken = std::any_of(fields.begin(), fields.end(), [&](const DeckField& f) {
            return f.read.line == field.read.line && f.read.firstColumn == field.read.firstColumn;
        });
        const FieldText text = fieldText(field, values[(hash >> 20) % std::size(values)]);
        if (taken || !text.problem.empty()) {
            continue;
        }
        fields.push_back(std::move(field));
        texts.push_back(text.text);
    }
    std::string out;
    DeckEditor(deck, fields).write(texts, out);
    checkEditedLayout(bytes, out, fields, texts);
}

}  // namespace
}  // namespace tarvelin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tarvelin::fuzz::checkDeck(bytes);
    tarvelin::fuzz::checkEdits(bytes);
    return 0;
}
