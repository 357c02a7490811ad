#include "core/deck/opened_deck.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <streambuf>
#include <system_error>
#include <utility>

#include "core/cards/deck_layouts.h"
#include "core/deck/deck_run.h"
#include "core/reading/card_fields.h"
#include "core/reading/deck_reader.h"
#include "core/reading/deck_report.h"
#include "core/reading/shown_text.h"
#include "core/text/numbers.h"

namespace tarvelin {
namespace {

// The deck's lines as the reader counts them: LF or CR LF ends a line, and a
// last line without a line end counts.
std::vector<std::string_view> splitLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    std::size_t at = 0;
    // The loop stops when at reaches the end, so "a\n" gives one line "a" and no trailing empty
    // one, while "a\r\nb" gives "a" and "b", and "\n\n" gives two empty lines.
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        // next is taken before end is clamped: npos means the last line has no line end, and the
        // scan then resumes at the very end of the bytes.
        const std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        end = std::min(end, bytes.size());
        // The end > at test keeps an empty line from looking one byte back into the line before
        // it; a CR is dropped only when it stands right before the LF or the end of the bytes.
        if (end > at && bytes[end - 1] == '\r') {
            --end;
        }
        lines.push_back(bytes.substr(at, end - at));
        at = next;
    }
    return lines;
}

// The four-iterator std::equal also requires equal lengths; each byte is cast to unsigned char
// before std::toupper, since passing it a negative char is undefined.
bool sameLetters(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) ==
               std::toupper(static_cast<unsigned char>(y));
    });
}

// Strips spaces and tabs at both ends; empty text, or text of blanks alone, gives an empty string.
std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// Used to quote a list's label or item inside note text.
std::string labelText(std::string_view label) {
    return "\"" + std::string(label) + "\"";
}

// What a card's lines become when Tarvelin writes the deck back.
enum class WrittenBack {
    changed,    // written again from the records (warnings on it listed)
    unchanged,  // written as the deck has it
    leftOut,    // not written: the forms have no such card
};

// One card of the deck and what its record takes from it: the reasons why a
// field may be written back otherwise than the deck has it.
class CardMapping {
  public:
    // Holds the card by reference, so the mapping must not outlive the CardRead it was made from;
    // the fields are its own copy, which card() may have read again for an incomplete card.
    CardMapping(const CardRead& card, std::vector<ReadField> fields)
        : card_(card), fields_(std::move(fields)) {}

    const CardRead& card() const { return card_; }
    const std::vector<ReadField>& fields() const { return fields_; }
    const std::map<std::string, std::string, std::less<>>& reasons() const { return reasons_; }

    // Linear search by exact name; the first field with that name wins, and nullptr means the card
    // holds no such field.
    const ReadField* field(std::string_view name) const {
        for (const ReadField& f : fields_) {
            if (f.name == name) {
                return &f;
            }
        }
        return nullptr;
    }
    template <class T>
    const T* value(std::string_view name) const {
        const ReadField* f = field(name);
        return f ? std::get_if<T>(&f->value) : nullptr;
    }

    // emplace keeps the first reason given for a name and ignores later ones, so the earliest
    // explanation (from real, choice, fixed and the rest) is the one compare() shows.
    void because(std::string_view name, std::string why) {
        reasons_.emplace(std::string(name), std::move(why));
    }
    // Fields the forms always write the same way.
    void fixed(std::initializer_list<std::string_view> names) {
        for (const std::string_view name : names) {
            because(name, {});
        }
    }

    // Three outcomes: a missing or non-real field gives the fallback with an "unreadable" reason;
    // a double that turns infinite or NaN as a float, such as 1e39, gives the fallback with its
    // own reason; otherwise the narrowed value.
    float real(std::string_view name, float fallback) {
        const double* read = value<double>(name);
        if (!read) {
            unreadable(name, showReal(fallback));
            return fallback;
        }
        const auto deck = static_cast<float>(*read);
        if (!std::isfinite(deck)) {
            because(name, "the form cannot show " + shownValue(*read) + ": it shows " +
                              showReal(fallback));
            return fallback;
        }
        return deck;
    }

    // A value outside 32 bits, such as 3000000000 against a maximum of 2147483647, keeps the
    // fallback and records why, rather than being cut down by the cast.
    std::int32_t integer(std::string_view name, std::int32_t fallback) {
        const std::int64_t* read = value<std::int64_t>(name);
        if (!read) {
            unreadable(name, showInteger(fallback));
            return fallback;
        }
        if (*read < std::numeric_limits<std::int32_t>::min() ||
            *read > std::numeric_limits<std::int32_t>::max()) {
            because(name,
                    "too large for the form's integer field: it shows " + showInteger(fallback));
            return fallback;
        }
        return static_cast<std::int32_t>(*read);
    }

    // The text as its columns stand (a short line's padding aside), blanks
    // in front removed unless it is blanks alone.
    std::string text(std::string_view name) const {
        const ReadField* f = field(name);
        if (!f) {
            return {};
        }
        // "  abc " becomes "abc " with its trailing blanks kept, "   " is returned as it stands,
        // and a missing field gives an empty string.
        const std::string text = trimmedFront(f->text);
        return text.empty() ? f->text : text;
    }

    // A list's code from an integer field.
    int choice(std::string_view name, const ChoiceTable<int>& table, std::string_view label) {
        // The range test comes before the cast so that a 64-bit value such as 4294967297 cannot
        // wrap onto a shown code; a missing or non-integer field, or a code the table does not
        // show, yields the table's initial code with a reason.
        const std::int64_t* read = value<std::int64_t>(name);
        if (!read) {
            unreadable(name, itemShown(table));
            return table.initialCode();
        }
        if (*read >= std::numeric_limits<int>::min() && *read <= std::numeric_limits<int>::max() &&
            table.isShown(static_cast<int>(*read))) {
            return static_cast<int>(*read);
        }
        return notShown(name, table, label, std::to_string(*read));
    }

    // A list's letter from a one-column text or logical field. Modtran 4
    // reads either letter case; the list writes its own.
    char letter(std::string_view name, const ChoiceTable<char>& table, std::string_view label) {
        const ReadField* f = field(name);
        if (!f || std::holds_alternative<std::monostate>(f->value)) {
            unreadable(name, itemShown(table));
            return table.initialCode();
        }
        // The first non-blank column is the letter, and a field of blanks alone gives ' '. For a
        // logical read as true from ".TRUE." the letter becomes 't'; only an upper-case 'T' or 'F'
        // in that column keeps its case.
        const auto first = f->text.find_first_not_of(' ');
        char deck = first == std::string::npos ? ' ' : f->text[first];
        if (const bool* logical = std::get_if<bool>(&f->value)) {
            deck = *logical ? (deck == 'T' ? 'T' : 't') : (deck == 'F' ? 'F' : 'f');
        }
        if (table.isShown(deck)) {
            return deck;
        }
        // Tried only when the exact letter is not shown: the lower-case form first, then the
        // upper-case one, and the first one the table holds is returned with a reason naming the
        // change of case.
        for (const char other :
             {static_cast<char>(std::tolower(static_cast<unsigned char>(deck))),
              static_cast<char>(std::toupper(static_cast<unsigned char>(deck)))}) {
            if (table.indexOf(other)) {
                because(name, "the list writes '" + std::string(1, other) +
                                  "' (Modtran 4 reads either letter case)");
                return other;
            }
        }
        return notShown(name, table, label, quotedText(std::string(1, deck)));
    }

    // Also called from the openCard methods for values checked against a list outside choice() and
    // letter(); it records the reason and returns the initial code, so the form falls back to its
    // default item.
    template <class Code>
    Code notShown(std::string_view name, const ChoiceTable<Code>& table, std::string_view label,
                  const std::string& deck) {
        because(name, "no item of " + labelText(label) + " stands for " + deck +
                          ": the form shows " + itemShown(table));
        return table.initialCode();
    }

  private:
    // Only spaces count here, unlike trimmed(), which also strips tabs.
    static std::string trimmedFront(std::string_view text) {
        const auto first = text.find_first_not_of(' ');
        return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
    }
    template <class Code>
    static std::string itemShown(const ChoiceTable<Code>& table) {
        const int index = table.initialIndex();
        if (index < 0 || index >= table.size()) {
            return "no item";
        }
        return labelText(table.items()[static_cast<std::size_t>(index)].label);
    }
    // A field whose edit text is "*" is reported as not set by this card, any other as unreadable;
    // both reasons end with what the form shows instead.
    void unreadable(std::string_view name, const std::string& shown) {
        const ReadField* f = field(name);
        because(name, std::string(f && f->edit == "*" ? "not set by this card" : "unreadable") +
                          ": the form shows " + shown);
    }

    const CardRead& card_;
    std::vector<ReadField> fields_;
    std::map<std::string, std::string, std::less<>> reasons_;
};

// Logicals are compared by their trimmed text, so two spellings read as the same truth value still
// count as a difference; every other type is compared by its read value, so "1.0" and "1.00"
// match.
bool sameRead(const ReadField& deck, const ReadField& written) {
    if (deck.type == FieldType::logical) {
        return trimmed(deck.text) == trimmed(written.text);
    }
    return deck.value == written.value;
}

// A field's value as the notes show it: a logical by its letter, blanks by
// name, what Modtran 4 cannot read as its text.
std::string shownField(const ReadField& field) {
    // A blank value is shown through shownValue when the edit text is "*", and otherwise as the
    // quoted columns the deck holds.
    if (std::holds_alternative<std::monostate>(field.value)) {
        return field.edit == "*" ? shownValue(field.value) : quotedText(field.text);
    }
    if (field.type == FieldType::logical) {
        return quotedText(trimmed(field.text));
    }
    if (const auto* text = std::get_if<std::string>(&field.value); text && text->empty()) {
        return "blanks";
    }
    return shownValue(field.value);
}

// Streams a deck held in memory to the reader a block at a time, so that a
// progress can follow it and stop it.
class BlockInput : public std::streambuf {
  public:
    BlockInput(std::string_view bytes, const DeckOpenProgress& progress)
        : bytes_(bytes), progress_(progress) {}
    bool stopped() const { return stopped_; }

  protected:
    // Before each new block the progress, when set, hears how many bytes were handed over so far.
    // For 150000 bytes the blocks are 65536, 65536 and 18928, with the progress asked at 0, 65536
    // and 131072.
    int_type underflow() override {
        if (gptr() < egptr()) {
            return traits_type::to_int_type(*gptr());
        }
        // stopped_ stays set, so once the progress says stop, every later call reports end of file
        // too.
        if (stopped_ || given_ == bytes_.size()) {
            return traits_type::eof();
        }
        if (progress_ && !progress_(given_, bytes_.size())) {
            stopped_ = true;
            return traits_type::eof();
        }
        constexpr std::size_t block = 1 << 16;
        const std::size_t size = std::min(block, bytes_.size() - given_);
        char* begin = const_cast<char*>(bytes_.data() + given_);  // read only
        setg(begin, begin, begin + size);
        given_ += size;
        return traits_type::to_int_type(*gptr());
    }

  private:
    std::string_view bytes_;
    const DeckOpenProgress& progress_;
    std::size_t given_ = 0;
    bool stopped_ = false;
};

// Takes each card as the reader hands it over, fills its record and notes
// where the deck written back would differ.
class DeckOpener : public DeckReadSink {
  public:
    // lines_ are views into the bytes, which must stay alive until finish(); readDeck calls card()
    // and problem() as it reads, and finish() comes once afterwards, since it moves the deck out.
    explicit DeckOpener(std::string_view bytes) : lines_(splitLines(bytes)) {}

    // current_ starts as leftOut for every card, so a card that returns early (no first line, an
    // incomplete card that cannot be read again, or no record) leaves its warnings unlisted.
    void card(const CardRead& card) override {
        current_ = WrittenBack::leftOut;
        if (card.firstLine == 0) {
            return;  // the file ended before it
        }
        std::vector<ReadField> fields = card.fields;
        if (!card.complete) {
            // Modtran 4 stops in this card: what can be read of it is opened,
            // so that the form shows it for mending.
            const CardSpec* spec = findCardSpec(card.place.card, card.place.alternate);
            // A list-directed card, or one with set fields, is not read again and is left out
            // without a note of its own.
            if (!spec || spec->format.listDirected || !spec->setFields.empty()) {
                return;
            }
            fields = readCardFields(*spec, 0, linesOf(card), card.firstLine);
        }
        CardMapping mapping(card, std::move(fields));
        // open() both fills the record and renders the lines written back; nullopt means the forms
        // write no such card, which becomes a left-out note.
        const std::optional<std::vector<std::string>> written = open(mapping);
        if (!written) {
            leaveOut(card, leftOutWhy(card.place.card));
            return;
        }
        compare(mapping, *written);
    }

    void problem(const Problem& problem) override {
        if (problem.kind == ProblemKind::furtherCardsNotChecked) {
            return;  // said with the lines it leaves out, at the end
        }
        // Warnings that name a card are listed only when current_, as the last card() call set it,
        // says that card is written changed.
        if (problem.severity == Severity::warning && problem.card &&
            current_ != WrittenBack::changed) {
            return;  // on lines written back as they stand, or left out
        }
        DeckNote note;
        note.line = problem.line;
        note.card = problem.card ? cardTitle(*problem.card) : std::string();
        note.field = problem.field;
        note.value = problem.text ? quotedText(*problem.text) : std::string();
        note.why = problem.message;
        // Errors other than end of file get the stop remark, which openUnderIrradiance later finds
        // by the word "stops".
        if (problem.kind == ProblemKind::linesAfterCard5) {
            note.why += "; they are left out";
        } else if (problem.severity == Severity::error && problem.kind != ProblemKind::endOfFile) {
            note.why += " (Modtran 4 stops here: the cards after it are not opened)";
        }
        add(std::move(note));
    }

    // Where Card 1 holds IEMSCT, for reading the deck again as Tarvelin means it.
    const std::optional<ReadField>& executionModeField() const { return executionModeField_; }

    // The deck-wide notes are added before sorting, through add(), so they count against the cap
    // like any other.
    OpenedDeck finish(const DeckVerdict& verdict) {
        // deckComponentModel stays 0 when the levels' digits differ or fall outside 1 to 6; the
        // note points at the first level line and names the list's initial item.
        if (deck_.card2C && !deck_.card2C->deckLevelLines.empty() &&
            deck_.card2C->deckComponentModel == 0) {
            DeckNote note;
            note.line = firstLevelLine_;
            note.card = "Card 2C1";
            note.field = "JCHAR(4..14)";
            note.why =
                "the levels' component digits name no one model from 1 to 6: \"Other "
                "Component Choiced from:\" shows " +
                labelText(
                    componentModelChoices()
                        .items()[static_cast<std::size_t>(componentModelChoices().initialIndex())]
                        .label) +
                ", and the levels are written back as they stand unless a new profile "
                "is converted";
            add(std::move(note));
        }
        const auto left = static_cast<int>(lines_.size()) - card5Line_;
        if (verdict.furtherCards && card5Line_ > 0 && left > 0) {
            DeckNote note;
            note.line = card5Line_;
            note.card = "Card 5";
            note.field = "IRPT";
            note.value = std::to_string(irpt_);
            note.why =
                "Modtran 4 reads a further set of cards after Card 5; Tarvelin writes one "
                "set: the " +
                std::to_string(left) + (left == 1 ? " line" : " lines") +
                " after Card 5 are left out";
            add(std::move(note));
        }
        std::stable_sort(deck_.notes.begin(), deck_.notes.end(),
                         [](const DeckNote& a, const DeckNote& b) {
                             return (a.line == 0 ? std::numeric_limits<int>::max() : a.line) <
                                    (b.line == 0 ? std::numeric_limits<int>::max() : b.line);
                         });
        // Appended after sorting so that the count of notes not kept always comes last.
        if (notesLeftOut_ > 0) {
            DeckNote note;
            note.why = "and " + std::to_string(notesLeftOut_) + " more, not listed";
            deck_.notes.push_back(std::move(note));
        }
        deck_.verdict = verdict;
        // The deck is moved out, so finish() gives a full result only once.
        return std::move(deck_);
    }

  private:
    // Lines from firstLine to lastLine inclusive; a number outside the deck gives an empty view.
    std::vector<std::string_view> linesOf(const CardRead& card) const {
        std::vector<std::string_view> lines;
        for (int line = card.firstLine; line <= card.lastLine; ++line) {
            lines.push_back(lineText(line));
        }
        return lines;
    }
    // Line numbers are 1-based, as the reader counts them.
    std::string_view lineText(int line) const {
        return line >= 1 && line <= static_cast<int>(lines_.size())
                   ? lines_[static_cast<std::size_t>(line - 1)]
                   : std::string_view();
    }

    // Records a text field the form shows as the deck has it, placed at the card's first line.
    void showsText(const CardMapping& m, std::string_view field, const std::string& text) {
        deck_.texts.push_back(
            {m.card().firstLine, cardTitle(m.card().place), std::string(field), text});
    }

    // A note about the card `m` maps.
    void addOn(const CardMapping& m, int line, std::string field, std::string value,
               std::string why) {
        add({line, cardTitle(m.card().place), std::move(field), std::move(value), std::move(why)});
    }

    // Notes beyond mostDeckNotes are only counted; finish() reports that count.
    void add(DeckNote note) {
        if (deck_.notes.size() < mostDeckNotes) {
            deck_.notes.push_back(std::move(note));
        } else {
            ++notesLeftOut_;
        }
    }

    // Fills the card's record; the lines Tarvelin writes back for it, or
    // nothing when it writes none.
    std::optional<std::vector<std::string>> open(CardMapping& m) {
        const std::string& name = m.card().place.card;
        // Dispatches by card name; the tests on earlier records open a follow-on card only when
        // the record that asks for it exists, so 2C1 levels need a Card 2C and Card 1A2 needs Card
        // 1A's band model flag 't'.
        if (name == "1") {
            return std::vector{openCard1(m)};
        }
        if (name == "1A") {
            return std::vector{openCard1A(m)};
        }
        // Card 1A1 is opened only when Card 1A's written solar file flag is 't'; its lines are
        // rendered from the Card 1A record, not from the deck.
        if (name == "1A1" && deck_.card1A && solarFileFlagWritten(*deck_.card1A) == 't') {
            m.fixed({"USRSUN"});
            return card1AFollowOnLines(*deck_.card1A);
        }
        if (name == "1A2" && deck_.card1A && deck_.card1A->bandModelFlag == 't') {
            m.fixed({"BMROOT"});
            return std::vector<std::string>{std::string(layouts::card1A2)};
        }
        if (name == "1A3" && deck_.card1A && deck_.card1A->filterFlag == 't') {
            deck_.filterFile = std::string(lineText(m.card().firstLine));
            showsText(m, "FILTNM", *deck_.filterFile);
            return std::vector{filterFileLine(*deck_.filterFile)};
        }
        if (name == "2") {
            return std::vector{openCard2(m)};
        }
        if (name == "2C") {
            return std::vector{openCard2C(m)};
        }
        if (name == "2C1" && deck_.card2C) {
            return std::vector{keepLevel(m)};
        }
        if (name == "3") {
            return std::vector{openCard3(m)};
        }
        if (name == "3A1" || name == "3A2") {
            return std::vector{openCard3A(m)};
        }
        if (name == "4") {
            return std::vector{openCard4(m)};
        }
        if (name == "4A" && runsSurfaceSteps(deck_.card1)) {
            return std::vector{openCard4A(m)};
        }
        // Counted before the test below, so only the first 4B1 set passes: a second 4B1 raises
        // surfaces_ to 2, leaving it and the 4B cards after it out, and a 4B2 or 4B3 before any
        // 4B1 finds surfaces_ 0.
        if (name == "4B1") {
            ++surfaces_;
        }
        if (surfaces_ == 1 && deck_.surface && surfaceText(deck_.card1) == brdfSurfaceText) {
            if (name == "4B1") {
                return std::vector{openCard4B1(m)};
            }
            if (name == "4B2") {
                return std::vector{openCard4B2(m)};
            }
            if (name == "4B3") {
                return std::vector{openCard4B3(m)};
            }
        }
        if (surfaceText(deck_.card1) == lamberSurfaceText && deck_.surface) {
            if (name == "4L1") {
                deck_.albedoFile.emplace().fileName = lineText(m.card().firstLine);
                showsText(m, "SALBFL", deck_.albedoFile->fileName);
                return std::vector{card4L1Line(*deck_.albedoFile)};
            }
            // albedoCurves_ is raised only for a 4L2 under a Lambertian surface, so at most the
            // first such 4L2 is opened, and only after a 4L1; later ones fall through and are left
            // out.
            if (name == "4L2" && ++albedoCurves_ == 1 && deck_.albedoFile) {
                deck_.albedoFile->curve = lineText(m.card().firstLine);
                showsText(m, "CSALB", deck_.albedoFile->curve);
                return std::vector{card4L2Line(*deck_.albedoFile)};
            }
        }
        if (name == "5") {
            return std::vector{openCard5(m)};
        }
        // Any other name, or a card whose condition above failed, is not written back.
        return std::nullopt;
    }

    std::string openCard1(CardMapping& m) {
        // The IEMSCT field is kept as read, with its line and columns, for openUnderIrradiance to
        // overwrite.
        if (const ReadField* iemsct = m.field("IEMSCT")) {
            executionModeField_ = *iemsct;
        }
        const Card1Lists& lists = card1Lists();
        Card1Record& r = deck_.card1;
        r.modelMode = m.letter("MODTRN", lists.modtran, "Modtran:");
        r.speed = m.letter("SPEED", lists.speed, "Speed:");
        r.atmosphereModel = m.choice("MODEL", lists.atmosphericProfile, "Atmospheric Profile:");
        r.pathType = m.choice("ITYPE", lists.atmosphericPath, "Atmospheric Path:");
        r.executionMode = m.choice("IEMSCT", lists.executionMode, "Execution Mode:");
        r.scatteringMode = m.choice("IMULT", lists.scatteringMode, "Scattering Mode:");
        m.fixed({"M1", "M2", "M3", "M4", "M5", "M6", "MDEF"});
        r.im = m.choice("IM", lists.im, "IM");
        r.tape6Output = m.choice("NOPRNT", lists.tape6Output, "Tape6 Output:");
        // The record's own value is the fallback, so a missing or unreadable TPTEMP keeps the
        // record's default.
        r.boundaryTemperature = m.real("TPTEMP", r.boundaryTemperature);
        openSurface(m, r);
        return card1Line(r);
    }

    // Card 1's surface: BRDF or LAMBER by its first letter, as Modtran 4
    // takes it, else a curve's number or an albedo value.
    static void openSurface(CardMapping& m, Card1Record& r) {
        const ReadField* field = m.field("SURREF");
        const std::string text = field ? field->text : std::string();
        const std::string shown = trimmed(text);
        const char first = shown.empty() ? ' ' : shown.front();
        // Only the first non-blank letter counts, so "BRDF" and "brush" alike select BRDF; both
        // choices set surfaceBrdf and differ only in brdfOrLamber.
        if (first == 'B' || first == 'b' || first == 'L' || first == 'l') {
            const bool brdf = first == 'B' || first == 'b';
            r.surfaceChoice = surfaceBrdf;
            r.brdfOrLamber = brdf ? brdfSurfaceText : lamberSurfaceText;
            m.because("SURREF", std::string("the main window writes \"") + r.brdfOrLamber +
                                    "\" for the \"BRDF\" button with \"" +
                                    (brdf ? "BRDF" : "LAMBER") + "\"");
            return;
        }
        // An integer that matches a button's nonzero curve, say 2 when some button has curve 2,
        // selects that button with no reason recorded; any other integer falls through to be read
        // as a value.
        if (const auto curve = readInteger(shown)) {
            for (const SurfaceButton& button : surfaceButtons()) {
                if (button.curve != 0 && button.curve == *curve) {
                    r.surfaceChoice = button.code;
                    return;
                }
            }
        }
        r.surfaceChoice = surfaceValue;
        // A number such as 0.35 becomes the Value choice with its reason; text that is no number
        // keeps surfaceValue and leaves the record's albedoValue as it was.
        if (const auto value = readReal(shown)) {
            r.albedoValue = *value;
            m.because("SURREF",
                      "a number that is no curve's: the main window writes it as the "
                      "\"Value\" " +
                          showReal(r.albedoValue));
            return;
        }
        m.because("SURREF",
                  "not BRDF, LAMBER, a curve or a number: the main window shows \"Value\" 0");
    }

    std::string openCard1A(CardMapping& m) {
        const Card1ALists& lists = card1ALists();
        // emplace replaces any earlier Card 1A record, so a second Card 1A overrides the first.
        Card1ARecord& r = deck_.card1A.emplace();
        r.disortFlag = m.letter("DIS", lists.disort, "DISORT Multiple Scattering Option:");
        r.azimuthFlag = m.letter("DISAZM", lists.azimuth, "Azimuth Dependence Flag:");
        r.streams = m.choice("NSTR", lists.streams, "Numbers of Scattering Stream:");
        r.solarFlag = m.letter("LSUN", lists.solarIrradiance, "Solar Irradiance:");
        r.solarSmoothing = m.integer("ISUN", r.solarSmoothing);
        // CO2MX passes two checks: real() for a readable finite float, then the list; because()
        // keeps the first reason, so an unreadable value is not also noted as unlisted.
        const float co2 = m.real("CO2MX", r.co2MixingRatio);
        r.co2MixingRatio = lists.co2.isShown(co2)
                               ? co2
                               : m.notShown("CO2MX", lists.co2, "Co2 Mixing Ratio:", showReal(co2));
        r.waterVapourText = m.text("H2OSTR");
        r.ozoneText = m.text("O3STR");
        showsText(m, "H2OSTR", r.waterVapourText);
        showsText(m, "O3STR", r.ozoneText);
        r.solarFileFlag = m.letter("LSUNFL", lists.solarFile, "Read Solar Radiance File:");
        // The reason is recorded, but the record keeps 't' here.
        if (r.solarFileFlag == 't' && r.solarFlag != 't') {
            m.because("LSUNFL",
                      "Tarvelin reads a solar file only with the \"1 cm-1 sepc_resolution\" solar "
                      "irradiance (LSUN t): it writes f");
        }
        r.bandModelFlag = m.letter("LBMNAM", lists.bandModel, "Read Band Model Paramter:");
        r.filterFlag = m.letter("LFLTNM", lists.filter, "Read Filename Filter Function :");
        r.humidityFlag = m.letter("H2OAER", lists.humidity, "Aerosol  Modified by Humidity :");
        r.solarConstantFactor = m.real("SOLCON", r.solarConstantFactor);
        return card1ALine(r);
    }

    std::string openCard2(CardMapping& m) {
        const Card2Lists& lists = card2Lists();
        Card2Record& r = deck_.card2.emplace();
        // These Card 2 fields always take the form's own values.
        m.fixed({"APLUS", "CNOVAM", "ARUSS", "ICLD", "RAINRT"});
        r.aerosolModel = m.choice("IHAZE", lists.aerosol, "Boundary Aerosol Model:");
        r.season = m.choice("ISEASN", lists.season, "Select Seasonal Aerosol:");
        r.stratosphere = m.choice("IVULCN", lists.background, "BackGround:");
        r.navyAirMass = m.choice("ICSTL", lists.airMass, "Navy Air Mass:");
        r.vsa = m.choice("IVSA", lists.vsa, "Use of the VSA :");
        r.visualRange = m.real("VIS", r.visualRange);
        r.windSpeed = m.real("WSS", r.windSpeed);
        r.windSpeed24h = m.real("WHH", r.windSpeed24h);
        r.surfaceAltitude = m.real("GNDALT", r.surfaceAltitude);
        return card2Line(r);
    }

    std::string openCard2C(CardMapping& m) {
        Card2CRecord& r = deck_.card2C.emplace();
        m.fixed({"IRD1", "IRD2"});
        // ML falls back to 0 when unreadable, and statedLevelCount keeps a copy of the count as
        // read.
        r.levelCount = m.integer("ML", 0);
        r.statedLevelCount = r.levelCount;
        // The title as the line has it, however long.
        const std::string_view line = lineText(m.card().firstLine);
        // The title is everything from column 16 on, so a 20-character line gives a 5-character
        // title and a line of 15 characters or fewer gives an empty one.
        r.profileTitle = line.size() > 15 ? std::string(line.substr(15)) : std::string();
        showsText(m, "HMODEL", r.profileTitle);
        // Reset for each Card 2C so the levels of an earlier one do not count toward this one's
        // component model.
        r.deckComponentModel = 0;
        levelDigits_.reset();
        return card2CLine(r);
    }

    // A level is written back as the deck has it; its component digits
    // (JCHAR(4) to JCHAR(14)) give the component model when every level
    // names the same one.
    std::string keepLevel(CardMapping& m) {
        Card2CRecord& r = *deck_.card2C;
        const std::string line(lineText(m.card().firstLine));
        if (r.deckLevelLines.empty()) {
            firstLevelLine_ = m.card().firstLine;
        }
        r.deckLevelLines.push_back(line);
        std::optional<char> digit;
        bool uniform = true;
        // Each of JCHAR(4) to JCHAR(14) must be a one-character text, JCHAR(4) must start at
        // componentDigitsFirstColumn, and all must match; any break marks the level as not
        // uniform.
        for (int i = 4; i <= 14; ++i) {
            const ReadField* f = m.field("JCHAR(" + std::to_string(i) + ")");
            const std::string* text = f ? std::get_if<std::string>(&f->value) : nullptr;
            if (!text || text->size() != 1 ||
                (i == 4 && f->firstColumn != componentDigitsFirstColumn) ||
                (digit && *digit != (*text)[0])) {
                uniform = false;
                break;
            }
            digit = (*text)[0];
        }
        // levelDigits_ becomes '\0' for good once one level is not uniform, names a digit outside
        // 1 to 6 or differs from earlier levels. With "22222222222" on every level the model is 2;
        // one level with a 3 makes it 0 from then on, and componentModel falls back to the list's
        // initial code.
        if (!uniform || !digit || *digit < '1' || *digit > '6' ||
            (levelDigits_ && *levelDigits_ != *digit)) {
            levelDigits_ = '\0';
        } else if (!levelDigits_) {
            levelDigits_ = *digit;
        }
        const int model = *levelDigits_ == '\0' ? 0 : *levelDigits_ - '0';
        r.deckComponentModel = model;
        r.componentModel = model != 0 ? model : componentModelChoices().initialCode();
        // The line end is added because written lines carry one; compare() cuts each at its first
        // '\n' before matching it with the deck's line.
        return line + '\n';
    }

    std::string openCard3(CardMapping& m) {
        Card3Record& r = deck_.card3.emplace();
        if (m.card().place.alternate) {
            // Tarvelin writes the usual Card 3 whatever the execution mode:
            // its own decks come back as written.
            const CardSpec* usual = findCardSpec("3");
            // The reasons from reading the line as the usual Card 3 are copied onto m, so
            // compare() can explain m's fields with them where the names agree.
            CardMapping asUsual(m.card(),
                                readCardFields(*usual, 0, linesOf(m.card()), m.card().firstLine));
            takeCard3(asUsual, r);
            addOn(m, m.card().firstLine, "", "",
                  "with Irradiance (IEMSCT 3) Modtran 4 reads Card 3 in its alternate form; the "
                  "Card 3 form takes the line as the usual Card 3, the one Tarvelin writes");
            for (const auto& [name, why] : asUsual.reasons()) {
                m.because(name, why);
            }
        } else {
            takeCard3(m, r);
        }
        return card3Line(r);
    }

    static void takeCard3(CardMapping& m, Card3Record& r) {
        m.fixed({"BETA", "LENN", "PHI"});
        r.observerAltitude = m.real("H1", r.observerAltitude);
        r.targetAltitude = m.real("H2", r.targetAltitude);
        r.zenithAngle = m.real("ANGLE", r.zenithAngle);
        r.range = m.real("RANGE", r.range);
        r.earthRadius = m.real("RO", r.earthRadius);
    }

    std::string openCard3A(CardMapping& m) {
        // 3A1 and 3A2 share one record, created by whichever comes first, so the second card adds
        // to it instead of replacing it.
        Card3ARecord& r = deck_.card3A ? *deck_.card3A : deck_.card3A.emplace();
        if (m.card().place.card == "3A1") {
            m.fixed({"IPARM", "IPH", "ISOURC"});
            r.dayOfYear = m.integer("IDAY", r.dayOfYear);
            return card3A1Line(r);
        }
        m.fixed({"PARM3", "PARM4", "ANGLEM", "G"});
        r.observerLatitude = m.real("PARM1", r.observerLatitude);
        r.observerLongitude = m.real("PARM2", r.observerLongitude);
        r.greenwichTime = m.real("TIME", r.greenwichTime);
        r.pathAzimuth = m.real("PSIPO", r.pathAzimuth);
        return card3A2Line(r);
    }

    std::string openCard4(CardMapping& m) {
        const Card4Lists& lists = card4Lists();
        Card4Record& r = deck_.card4.emplace();
        r.startValue = m.real("V1", r.startValue);
        r.endValue = m.real("V2", r.endValue);
        r.increment = m.real("DV", r.increment);
        r.fwhm = m.real("FWHM", r.fwhm);
        r.yFlag = m.letter("YFLAG", lists.yFlag, "YFlag:");
        r.xFlag = m.letter("XFLAG", lists.xFlag, "XFlag:");
        m.fixed({"DLIMIT"});
        // FLAGS: the XFlag again, the slit code, "aa".
        const ReadField* flagsField = m.field("FLAGS");
        const std::string flags = flagsField ? flagsField->text : std::string();
        // The slit code is the second character of FLAGS; a digit the list shows, such as '3' for
        // code 3, is taken, while a missing, non-digit or unlisted character gives the initial
        // code with a reason quoting it.
        const char slit = flags.size() > 1 ? flags[1] : ' ';
        if (slit >= '0' && slit <= '9' && lists.slit.isShown(slit - '0')) {
            r.slitCode = slit - '0';
        } else {
            r.slitCode = m.notShown("FLAGS", lists.slit, "Slit Functin:",
                                    quotedText(std::string(1, slit)) + " (its second letter)");
        }
        // Only a FWHM field that is present and outside fwhmMinimum to fwhmMaximum gets a note;
        // the record keeps the out-of-range value.
        if (const ReadField* fwhm = m.field("FWHM");
            fwhm && !(r.fwhm >= fwhmMinimum && r.fwhm <= fwhmMaximum)) {
            addOn(m, fwhm->line, "FWHM", shownField(*fwhm),
                  "the Card 4 form takes a FWHM from 1 to 200 only: it asks for another when "
                  "confirmed");
        }
        return card4Line(r);
    }

    std::string openCard4A(CardMapping& m) {
        SurfaceRecord& r = deck_.surface.emplace();
        r.surfaceCount = m.choice("NSURF", surfaceLists().nsurf, "NSURF:");
        r.groundTemperature = m.real("AATEMP", r.groundTemperature);
        // For a Lambertian surface the BRDF model and grid points are set as the form holds them,
        // whatever the deck says.
        if (surfaceText(deck_.card1) == lamberSurfaceText) {
            // As the form holds it for a Lambertian surface.
            r.brdfModel = surfaceLists().brdfModel.typedCode();
            r.gridPoints = 0;
        }
        // NSURF above 1 or of 0 gets a note on the card's first line, since the forms write the
        // cards of one surface either way.
        if (r.surfaceCount > 1) {
            addOn(m, m.card().firstLine, "NSURF", std::to_string(r.surfaceCount),
                  "asks for the cards of more than one surface; the forms write those of one, "
                  "and Modtran 4 then reads the next lines as the others");
        }
        if (const ReadField* nsurf = m.field("NSURF"); nsurf && r.surfaceCount == 0) {
            const bool brdf = surfaceText(deck_.card1) == brdfSurfaceText;
            addOn(m, m.card().firstLine, "NSURF",
                  trimmed(nsurf->text).empty() ? "blanks" : shownField(*nsurf),
                  std::string("asks for the cards of no surface; the forms write those of one ") +
                      (brdf ? "(Card 4B1 and 4B2 after Card 4A)" : "(a Card 4L2 after Card 4L1)") +
                      ", and Modtran 4 then reads them as the cards that follow");
        }
        return card4ALine(r);
    }

    std::string openCard4B1(CardMapping& m) {
        SurfaceRecord& r = *deck_.surface;
        const std::string name = m.text("CBRDF");
        const std::string model = trimmed(name);
        // An exact name is tried first; otherwise the first model whose name matches the trimmed
        // text when letter case is ignored, with a reason. The !known test keeps only that first
        // match.
        const BrdfModel* known = brdfModelNamed(name);
        for (const BrdfModel& candidate : brdfModels()) {
            if (!known && sameLetters(candidate.name, model)) {
                known = &candidate;
                m.because("CBRDF", "the list writes \"" + std::string(candidate.name) +
                                       "\" (Modtran 4 reads either letter case)");
            }
        }
        if (known) {
            r.brdfModel = std::string(known->name);
        } else if (surfaceLists().brdfModel.isShown(name)) {
            r.brdfModel = name;  // the empty name a list with typed text writes
        } else {
            r.brdfModel = m.notShown("CBRDF", surfaceLists().brdfModel,
                                     "Selected the BRDF model:", quotedText(name));
        }
        return card4B1Line(r);
    }

    std::string openCard4B2(CardMapping& m) {
        SurfaceRecord& r = *deck_.surface;
        m.fixed({"SURFZN", "SURFAZ"});
        // NWVSRF falls back to 0 when unreadable.
        r.gridPoints = m.integer("NWVSRF", 0);
        return card4B2Line(r);
    }

    std::string openCard4B3(CardMapping& m) {
        const SurfaceRecord& surface = *deck_.surface;
        // Each 4B3 line adds one point, in deck order.
        BrdfPointRecord& r = deck_.brdfPoints.emplace_back();
        r.wavelength = m.real("WVSURF", r.wavelength);
        r.parameter1 = m.real("PARAMS(1)", r.parameter1);
        r.parameter2 = m.real("PARAMS(2)", r.parameter2);
        r.parameter3 = m.real("PARAMS(3)", r.parameter3);
        const BrdfModel* model = brdfModelNamed(surface.brdfModel);
        // For the card4B3RossLi layout PARAMS(4) and PARAMS(5) take the form's own values; models
        // that use a fourth parameter read it, and the rest leave parameter4 at the record's
        // default.
        if (model && model->layout == layouts::card4B3RossLi) {
            m.fixed({"PARAMS(4)", "PARAMS(5)"});
        } else if (brdfModelUsesFourthParameter(surface.brdfModel)) {
            r.parameter4 = m.real("PARAMS(4)", r.parameter4);
        }
        return card4B3Line(surface.brdfModel, r);
    }

    std::string openCard5(CardMapping& m) {
        Card5Record& r = deck_.card5.emplace();
        r.repeatCode = m.choice("IRPT", repeatChoices(), "Control parameter:");
        // Card 5's last line marks where the lines that finish() reports as left out begin; irpt_
        // keeps the deck's raw value for that note even when the choice fell back.
        card5Line_ = m.card().lastLine;
        if (const std::int64_t* irpt = m.value<std::int64_t>("IRPT")) {
            irpt_ = *irpt;
        }
        return card5Line(r);
    }

    // Each field the deck's card holds, against the same field read the
    // same way from the lines written back for it.
    void compare(const CardMapping& m, const std::vector<std::string>& written) {
        const CardRead& card = m.card();
        std::vector<std::string_view> writtenLines;
        for (const std::string& line : written) {
            // Each written string is cut at its first '\n', so each is taken as one line; the
            // deck's lines from splitLines carry no line ends.
            writtenLines.push_back(std::string_view(line).substr(0, line.find('\n')));
        }
        const std::vector<std::string_view> deckLines = linesOf(card);
        // Identical lines mean no notes at all for the card, and its warnings stay unlisted.
        current_ = writtenLines == deckLines ? WrittenBack::unchanged : WrittenBack::changed;
        if (current_ == WrittenBack::unchanged) {
            return;
        }
        const CardSpec* spec = findCardSpec(card.place.card, card.place.alternate);
        if (!spec) {
            return;
        }
        std::int64_t sets = 0;
        // For 4B3 the number of parameter sets comes from the surface's BRDF model, 0 when
        // unknown, so the written line is read with the same layout.
        if (card.place.card == "4B3" && deck_.surface) {
            sets = brdfParameterCount(deck_.surface->brdfModel).value_or(0);
        }
        const std::vector<ReadField> rewritten =
            readCardFields(*spec, sets, writtenLines, card.firstLine);
        // Only the deck's fields are checked, so a written field the deck lacks raises nothing.
        // Each is matched by name: one missing from the second read is "not written back", and
        // otherwise its reason, if any, comes before the written value.
        for (const ReadField& deck : m.fields()) {
            const auto again =
                std::find_if(rewritten.begin(), rewritten.end(),
                             [&](const ReadField& f) { return f.name == deck.name; });
            if (again != rewritten.end() && sameRead(deck, *again)) {
                continue;
            }
            DeckNote note;
            note.line = deck.line;
            note.card = cardTitle(card.place);
            note.field = deck.name;
            note.value = shownField(deck);
            const std::string writtenValue =
                again == rewritten.end() ? std::string() : shownField(*again);
            const auto reason = m.reasons().find(deck.name);
            if (again == rewritten.end()) {
                note.why = "not written back";
            } else if (reason == m.reasons().end()) {
                note.why = "written back as " + writtenValue;
            } else if (reason->second.empty()) {
                note.why = "Tarvelin always writes " + writtenValue + " here";
            } else {
                note.why = reason->second + "; written back as " + writtenValue;
            }
            add(std::move(note));
        }
    }

    // Why a card the deck has is not written back.
    std::string leftOutWhy(const std::string& card) const {
        if (card == "1A1") {
            return "Tarvelin writes it only with LSUN t and LSUNFL t";
        }
        if (card == "4B1" || card == "4B2" || card == "4B3" || card == "4L2") {
            return surfaces_ > 1 || albedoCurves_ > 1 ? "the forms write one surface"
                                                      : "Card 1 and Card 4A ask for no such card";
        }
        return "the forms do not write this card";
    }

    void leaveOut(const CardRead& card, const std::string& why) {
        current_ = WrittenBack::leftOut;
        DeckNote note;
        note.line = card.firstLine;
        note.card = cardTitle(card.place);
        std::string_view text = lineText(card.firstLine);
        // The value shows at most 40 characters of the card's first line, with "..." when the line
        // is longer; a 3-line card's note ends "(3 lines): left out".
        constexpr std::size_t excerpt = 40;
        note.value = quotedText(text.substr(0, excerpt)) + (text.size() > excerpt ? "..." : "");
        const int lines = card.lastLine - card.firstLine + 1;
        note.why = why + (lines > 1 ? " (" + std::to_string(lines) + " lines)" : std::string()) +
                   ": left out";
        add(std::move(note));
    }

    // Views into the bytes given to the constructor.
    std::vector<std::string_view> lines_;
    OpenedDeck deck_;
    // What became of the last card handed over; problem() reads it.
    WrittenBack current_ = WrittenBack::leftOut;
    int surfaces_ = 0;
    int albedoCurves_ = 0;
    std::optional<char> levelDigits_;  // '\0' once the levels differ
    std::optional<ReadField> executionModeField_;
    int firstLevelLine_ = 0;
    // 0 until Card 5 is opened.
    int card5Line_ = 0;
    std::int64_t irpt_ = 0;
    std::size_t notesLeftOut_ = 0;
};

}  // namespace

namespace {

// The result of one read, with IEMSCT as Card 1 held it, which openUnderIrradiance needs.
struct Opening {
    OpenedDeck deck;
    std::optional<ReadField> executionMode;
};

// nullopt only when the progress stopped the stream; a read that ends in a reader error still
// yields a deck, with the stop in its verdict.
std::optional<Opening> openOnce(std::string_view bytes, const DeckOpenProgress& progress) {
    DeckOpener opener(bytes);
    BlockInput input(bytes, progress);
    const DeckVerdict verdict = readDeck(input, opener);
    if (input.stopped()) {
        return std::nullopt;
    }
    return Opening{opener.finish(verdict), opener.executionModeField()};
}

// The line of the alternate Card 3 at which Modtran 4 stopped; 0 when it did not.
int stopInAlternateCard3(const DeckVerdict& verdict) {
    // Needs both a stop that names a card and that card being the alternate Card 3.
    const auto& stop = verdict.stop;
    return stop && stop->card && stop->card->card == "3" && stop->card->alternate ? stop->line : 0;
}

// Under Irradiance Tarvelin writes the usual Card 3, which Modtran 4 may not
// read in its alternate form at all: then the cards from Card 3 on are taken
// from the deck read as Tarvelin means it (IEMSCT 0 for the reading alone),
// and the stop stays listed with what the forms make of it.
std::optional<OpenedDeck> openUnderIrradiance(std::string_view bytes, Opening& asRead) {
    const int card3Line = stopInAlternateCard3(asRead.deck.verdict);
    const std::optional<ReadField>& iemsct = asRead.executionMode;
    if (card3Line == 0 || !iemsct || iemsct->line != 1) {
        return std::move(asRead.deck);
    }
    std::string meant(bytes);
    const auto from = static_cast<std::size_t>(iemsct->firstColumn - 1);
    const std::size_t width = iemsct->text.size();
    // Blanks the field and puts 0 in its last column, keeping its width so no other column moves:
    // "    3" becomes "    0".
    meant.replace(from, width, std::string(width - 1, ' ') + "0");
    // The second read runs with an empty progress, so it cannot be stopped.
    std::optional<Opening> asMeant = openOnce(meant, {});
    // The second reading is used only when it gets past Card 3: it must not stop in the alternate
    // Card 3 again, nor at or before that line.
    if (!asMeant || stopInAlternateCard3(asMeant->deck.verdict) != 0 ||
        (asMeant->deck.verdict.stop && asMeant->deck.verdict.stop->line <= card3Line)) {
        return std::move(asRead.deck);
    }
    OpenedDeck deck = std::move(asMeant->deck);
    // Card 1 and the verdict come from the first reading, so the form keeps the deck's own
    // execution mode and the stop stays listed.
    deck.card1 = asRead.deck.card1;
    deck.verdict = asRead.deck.verdict;
    std::vector<DeckNote> notes;
    // From the first reading come its notes on lines before Card 3 and its stop note there,
    // reworded; its line-0 notes, such as the count of notes not listed, are dropped, and the
    // second reading's notes from Card 3 on and its line-0 notes follow.
    for (DeckNote& note : asRead.deck.notes) {
        if (note.line != 0 && note.line < card3Line) {
            notes.push_back(std::move(note));
        } else if (note.line == card3Line && note.why.find("stops") != std::string::npos) {
            // Keeps the message up to the stop remark that problem() appended and puts a longer
            // remark in its place.
            note.why = note.why.substr(0, note.why.find(" (Modtran 4 stops here")) +
                       " (Modtran 4 stops here: under Irradiance it reads Card 3 in its "
                       "alternate form; the forms take the line as the usual Card 3 that "
                       "Tarvelin writes, and the cards after it as Tarvelin writes them)";
            notes.push_back(std::move(note));
        }
    }
    for (DeckNote& note : deck.notes) {
        if (note.line >= card3Line || note.line == 0) {
            notes.push_back(std::move(note));
        }
    }
    deck.notes = std::move(notes);
    return deck;
}

}  // namespace

// nullopt only when the progress stopped the first read.
std::optional<OpenedDeck> openDeck(std::string_view bytes, const DeckOpenProgress& progress) {
    std::optional<Opening> asRead = openOnce(bytes, progress);
    if (!asRead) {
        return std::nullopt;
    }
    return openUnderIrradiance(bytes, *asRead);
}

namespace {

// On Windows the path's wide form is passed, so names outside the narrow code page open; binary
// mode keeps CR LF pairs for splitLines.
std::FILE* openForReading(const std::filesystem::path& path) {
#ifdef _WIN32
    return _wfopen(path.c_str(), L"rb");
#else
    return std::fopen(path.c_str(), "rb");
#endif
}

}  // namespace

// Each failure returns at once with a FileProblem and no deck; stopped is set only when the
// progress says stop.
DeckFileOpening openDeckFile(const std::filesystem::path& path, const DeckOpenProgress& progress) {
    namespace fs = std::filesystem;
    DeckFileOpening opening;
    const char* const cannotOpen = "Cannot open the deck";
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // A status error reports its own code; a path that does not exist reports ENOENT.
    if (error || !fs::exists(status)) {
        opening.problem = FileProblem{cannotOpen, path, error ? error.value() : ENOENT};
        return opening;
    }
    if (fs::is_directory(status)) {
        opening.problem = FileProblem{cannotOpen, path, EISDIR};
        return opening;
    }
    if (!fs::is_regular_file(status)) {
        opening.problem = FileProblem{cannotOpen, path, 0, ": " + notRegularReason(status.type())};
        return opening;
    }
    // The size is checked before reading only when it can be told; the limit is checked again on
    // the bytes actually read.
    const std::uintmax_t size = fs::file_size(path, error);
    if (!error && size > largestOpenedDeck) {
        opening.problem = FileProblem{
            cannotOpen, path, 0,
            ": it holds " + std::to_string(size) + " bytes; Tarvelin opens decks of at most " +
                std::to_string(largestOpenedDeck / (1024 * 1024)) + " MB"};
        return opening;
    }
    // errno is cleared so that a failed open reports its own cause, or EIO when none is set.
    errno = 0;
    std::FILE* file = openForReading(path);
    if (!file) {
        opening.problem = FileProblem{cannotOpen, path, errno != 0 ? errno : EIO};
        return opening;
    }
    std::string bytes;
    std::array<char, 1 << 16> block{};
    // The size is known, but a file may grow while it is read.
    const std::uintmax_t total = 2 * std::max<std::uintmax_t>(size, 1);
    for (;;) {
        const std::size_t got = std::fread(block.data(), 1, block.size(), file);
        bytes.append(block.data(), got);
        if (bytes.size() > largestOpenedDeck) {
            std::fclose(file);
            opening.problem = FileProblem{cannotOpen, path, 0,
                                          ": it holds more than " +
                                              std::to_string(largestOpenedDeck / (1024 * 1024)) +
                                              " MB; Tarvelin opens no larger decks"};
            return opening;
        }
        // The doubled total splits the progress: reading reports up to half and parsing the rest.
        // For a 10 MB file the total is 20 MB, reading reports at most 10 MB, and parsing reports
        // 10 MB plus its own count, capped at 10 MB.
        if (progress && !progress(std::min<std::uintmax_t>(bytes.size(), total / 2), total)) {
            std::fclose(file);
            opening.stopped = true;
            return opening;
        }
        // A short read means end of file or an error; ferror below tells the two apart.
        if (got < block.size()) {
            break;
        }
    }
    const bool failed = std::ferror(file) != 0;
    // errno is taken before fclose, which could change it.
    const int reason = errno != 0 ? errno : EIO;
    std::fclose(file);
    if (failed) {
        opening.problem = FileProblem{"Cannot read the deck", path, reason};
        return opening;
    }
    // An empty file is refused, since it holds no cards.
    if (bytes.empty()) {
        opening.problem = FileProblem{cannotOpen, path, 0, ": it is empty"};
        return opening;
    }
    // A NUL byte marks the file as not text; its position is reported counting from 1.
    if (const auto nul = bytes.find('\0'); nul != std::string::npos) {
        opening.problem = FileProblem{
            cannotOpen, path, 0,
            ": it holds a NUL byte (byte " + std::to_string(nul + 1) + "), so it is no text deck"};
        return opening;
    }
    const std::uintmax_t half = total / 2;
    opening.deck = openDeck(bytes, [&](std::uintmax_t read, std::uintmax_t) {
        return !progress || progress(half + std::min<std::uintmax_t>(read, half), total);
    });
    // openDeck gives no deck only when the progress stopped it.
    opening.stopped = !opening.deck;
    return opening;
}

}  // namespace tarvelin
