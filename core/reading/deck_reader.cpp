#include "core/reading/deck_reader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "core/reading/card_fields.h"
#include "core/reading/deck_cards.h"
#include "core/reading/deck_lines.h"
#include "core/reading/fortran_fields.h"
#include "core/reading/shown_text.h"
#include "core/text/text_file.h"

namespace tarvelin {
namespace {

const char* const overflowHint = "often the sign that an earlier field overflowed its width";

// A list-directed value longer than this is not read (no number needs it).
constexpr std::size_t longestListValue = 1000;
// gfortran takes no larger repeat count in list-directed input.
constexpr std::int64_t largestRepeatCount = 200000000;

struct Repetition {
    std::string label;
    std::int64_t number = 0;
    std::int64_t total = 0;
    bool showTotal = true;
};

void appendNumber(std::string& text, std::int64_t number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    text.append(digits, end);
}

// "level 2 of 3", "surface 1 of 2, point 2 of 4", "region 2", written into
// `text` (whose storage is reused card after card).
void writeRepeatText(const std::vector<Repetition>& path, std::string& text) {
    text.clear();
    for (const Repetition& step : path) {
        if (!text.empty()) {
            text += ", ";
        }
        text += step.label;
        text += ' ';
        appendNumber(text, step.number);
        if (step.showTotal) {
            text += " of ";
            appendNumber(text, step.total);
        }
    }
}

std::string cardName(const CardPlace& place) {
    return "Card " + place.card + (place.alternate ? " (alternate form)" : "");
}

// A card's field names: its own, then those of its sets with '#' standing
// for the set's number. Made one at a time as the values are read: a count
// of many sets costs nothing for the sets a short deck never reaches.
class FieldNames {
  public:
    FieldNames(const std::vector<std::string>& fields, const std::vector<std::string>& setFields,
               std::int64_t sets)
        : fields_(fields),
          setFields_(setFields),
          size_(fields.size() +
                (sets > 0 ? setFields.size() * static_cast<std::size_t>(sets) : 0)) {}

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Valid until the next call.
    const std::string& operator[](std::size_t item) const {
        return item < fields_.size() ? fields_[item] : setName(item - fields_.size());
    }

  private:
    const std::string& setName(std::size_t inSets) const {
        made_ = setFields_[inSets % setFields_.size()];
        if (const auto mark = made_.find('#'); mark != std::string::npos) {
            made_.replace(mark, 1, std::to_string(inSets / setFields_.size() + 1));
        }
        return made_;
    }

    const std::vector<std::string>& fields_;
    const std::vector<std::string>& setFields_;
    std::size_t size_;
    mutable std::string made_;
};

// The name of every edit descriptor of the table's formats ("F10.3"), made
// once rather than for each field read.
class EditNames {
  public:
    EditNames() { addEntries(modtran4Cards()); }
    // The names of the format's descriptors, by position; null for a format
    // outside the table.
    const std::vector<std::string>* of(const FortranFormat& format) const {
        const auto found = names_.find(&format);
        return found == names_.end() ? nullptr : &found->second;
    }

  private:
    void addEntries(const std::vector<DeckEntry>& entries) {
        for (const DeckEntry& entry : entries) {
            if (const auto* spec = std::get_if<CardSpec>(&entry.what)) {
                std::vector<std::string>& names = names_[&spec->format];
                for (const EditDescriptor& edit : spec->format.descriptors) {
                    names.push_back(edit.name());
                }
            } else if (const auto* group = std::get_if<GroupSpec>(&entry.what)) {
                addEntries(group->entries);
            }
        }
    }
    std::unordered_map<const FortranFormat*, std::vector<std::string>> names_;
};

const EditNames& editNames() {
    static const EditNames names;
    return names;
}

// Stores `text` in `kept` unless it holds it already, as the same field of
// the levels of a profile often does.
void setText(std::string& kept, std::string_view text) {
    bool same = kept.size() == text.size();
    for (std::size_t i = 0; same && i < text.size(); ++i) {  // short: no call to memcmp
        same = kept[i] == text[i];
    }
    if (!same) {
        kept.assign(text);
    }
}

class DeckReader {
  public:
    DeckReader(std::streambuf& input, DeckReadSink& sink) : lines_(input), sink_(sink) {}

    DeckVerdict read() {
        std::vector<Repetition> path;
        if (run(modtran4Cards(), path)) {
            verdict_.readThroughCard5 = true;
            if (!verdict_.furtherCards) {
                noteLinesLeft(ProblemKind::linesAfterCard5, afterCard5);
            }
        }
        return verdict_;
    }

    // The cards of a form's lines, one after another (readCardLines).
    DeckVerdict readCards(const std::vector<CardToRead>& cards,
                          const std::vector<EarlierValue>& earlier) {
        for (const EarlierValue& value : earlier) {
            values_.keep(value.place, value.field);
        }
        for (const CardToRead& wanted : cards) {
            const CardSpec* spec = findCardSpec(wanted.card, wanted.alternate);
            if (!spec) {
                throw std::invalid_argument("no Card " + wanted.card + " in the table");
            }
            if (wanted.whenItsConditionHolds && !spec->when(values_, 1)) {
                continue;
            }
            std::vector<Repetition> path;
            if (!readEntry(*spec, path, 1)) {
                return verdict_;
            }
        }
        noteLinesLeft(ProblemKind::ignoredText, afterTheseCards);
        return verdict_;
    }

  private:
    bool run(const std::vector<DeckEntry>& entries, std::vector<Repetition>& path) {
        for (const DeckEntry& entry : entries) {
            const int index = path.empty() ? 1 : static_cast<int>(path.back().number);
            const bool goOn = std::visit(
                [&](const auto& spec) {
                    if (!spec.when(values_, index)) {
                        return true;
                    }
                    return readEntry(spec, path, index);
                },
                entry.what);
            if (!goOn) {
                return false;
            }
        }
        return true;
    }

    bool readEntry(const GroupSpec& group, std::vector<Repetition>& path, int index) {
        const RepeatCount times = group.times(values_, index);
        if (times.problem) {
            return stopOnCount(times, group.label);
        }
        for (std::int64_t number = 1; number <= times.value; ++number) {
            path.push_back({group.label, number, times.value, group.showTotal});
            const bool goOn = run(group.entries, path);
            path.pop_back();
            if (!goOn) {
                return false;
            }
        }
        return true;
    }

    bool readEntry(const NotCheckedSpec& spec, std::vector<Repetition>&, int) {
        RepeatCount count;
        count.problem = spec.kind;
        count.field = spec.field;
        count.message = spec.message;
        return stopOnCount(count, spec.name);
    }

    bool readEntry(const CardSpec& spec, std::vector<Repetition>& path, int index) {
        std::int64_t sets = 0;
        if (spec.sets) {
            const RepeatCount count = spec.sets(values_, index);
            if (count.problem) {
                return stopOnCount(count, spec.name);
            }
            sets = count.value;
        }
        const FieldNames names(spec.fields, spec.setFields, sets);
        startCard(spec, path);
        const bool read =
            spec.format.listDirected ? readListDirected(names) : readFormatted(spec.format, names);
        if (read) {
            card_.complete = true;
            values_.markRead(spec.name);
            ++verdict_.cardsRead;
            if (!spec.furtherCardsField.empty()) {
                noteFurtherCards(spec.furtherCardsField);
            }
        }
        card_.fields.resize(fieldsUsed_);
        sink_.card(card_);
        for (const Problem& problem : pending_) {
            sink_.problem(problem);
        }
        if (read) {
            // Later cards look at its fields; card_ gets storage to reuse.
            values_.keepCard(spec, card_);
            storageOf_ = &spec;
        }
        return read;
    }

    // card_ anew for `spec`, keeping the storage of its strings and fields.
    void startCard(const CardSpec& spec, const std::vector<Repetition>& path) {
        card_.place.card = spec.name;
        card_.place.alternate = spec.alternate;
        writeRepeatText(path, card_.place.repeat);
        card_.firstLine = 0;
        card_.lastLine = 0;
        card_.complete = false;
        fieldsUsed_ = 0;
        sameNames_ = storageOf_ == &spec;
        pending_.clear();
    }

    // The card's next field, in storage an earlier card left (whose strings
    // keep their room), else added. Whether it already holds the name, type
    // and edit descriptor of this item: the same item of an earlier read of
    // the same card.
    ReadField& nextField(bool& named) {
        named = sameNames_ && fieldsUsed_ < card_.fields.size();
        if (fieldsUsed_ < card_.fields.size()) {
            return card_.fields[fieldsUsed_++];
        }
        ++fieldsUsed_;
        return card_.fields.emplace_back();
    }
    // Takes back the last field: Modtran stops at it.
    void dropLastField() { --fieldsUsed_; }

    // A count that cannot be known, or cards not checked: the problem is
    // about the field that asked for them.
    bool stopOnCount(const RepeatCount& count, const std::string& what) {
        Problem problem;
        problem.severity = Severity::error;
        problem.kind = *count.problem;
        problem.message = count.message;
        problem.field = count.field;
        if (const DeckValues::Kept* kept = values_.find(count.field)) {
            problem.card = kept->place;
            problem.line = kept->field.line;
            problem.firstColumn = kept->field.firstColumn;
            problem.lastColumn = kept->field.lastColumn;
            problem.edit = kept->field.edit;
            problem.text = kept->field.text;
        } else {
            problem.card = CardPlace{what, false, {}};
        }
        verdict_.stop = problem;
        sink_.problem(problem);
        return false;
    }

    // --- records ---

    bool startRecord(const std::string& nextField) {
        if (!lines_.next()) {
            Problem problem;
            problem.kind = ProblemKind::endOfFile;
            problem.line = lines_.lineNumber() + 1;
            problem.card = card_.place;
            if (card_.firstLine == 0) {
                problem.message =
                    "the file ends before this card: Modtran 4 stops with an "
                    "end-of-file error";
            } else {
                problem.field = nextField;
                problem.edit = editOfNextLineField_;
                problem.message =
                    "the file ends before this field: Modtran 4 stops with an "
                    "end-of-file error";
            }
            verdict_.nextCard = card_.place.card;
            fail(std::move(problem));
            return false;
        }
        const int line = lines_.lineNumber();
        if (card_.firstLine == 0) {
            card_.firstLine = line;
        }
        card_.lastLine = line;
        verdict_.linesRead = line;
        return true;
    }

    // Non-blank text that the card does not read on its current line.
    void noteIgnored(const DeckLines::Rest& rest, const std::string& where, const char* hint) {
        if (rest.firstColumn == 0) {
            return;
        }
        Problem problem;
        problem.severity = Severity::warning;
        problem.kind = ProblemKind::ignoredText;
        problem.line = lines_.lineNumber();
        problem.firstColumn = rest.firstColumn;
        problem.lastColumn = rest.lastColumn;
        problem.card = card_.place;
        problem.text = rest.excerpt;
        problem.message = (rest.cut ? "(and more) " : "") + where + ": ignored (" + hint + ")";
        pending_.push_back(std::move(problem));
    }

    // --- formatted input ---

    bool readFormatted(const FortranFormat& format, const FieldNames& names) {
        editNamesOfFormat_ = editNames().of(format);
        editOfNextLineField_.clear();
        const std::string first = names.empty() ? std::string() : names[0];
        if (!startRecord(first)) {
            return false;
        }
        std::size_t at = 0;
        std::size_t item = 0;
        int column = 1;
        const auto& descriptors = format.descriptors;
        for (;;) {
            if (at == descriptors.size()) {
                if (item == names.size()) {
                    break;
                }
                // Format reversion: a new record, from the last group.
                noteBeyond(column);
                editOfNextLineField_ = nextDataEdit(format, format.reversionStart);
                if (!startRecord(names[item])) {
                    return false;
                }
                at = format.reversionStart;
                column = 1;
                continue;
            }
            const EditDescriptor& edit = descriptors[at++];
            if (edit.isData() && item == names.size()) {
                break;
            }
            if (edit.kind == EditDescriptor::Kind::nextRecord) {
                noteBeyond(column);
                editOfNextLineField_ = nextDataEdit(format, at);
                if (!startRecord(item < names.size() ? names[item] : "")) {
                    return false;
                }
                column = 1;
            } else if (edit.kind == EditDescriptor::Kind::skip) {
                if (!noteSkipped(edit, column)) {
                    return false;
                }
                column += edit.width;
            } else {
                const int used = readFormattedItem(edit, at - 1, names[item], column);
                if (used == 0) {
                    return false;
                }
                column += used;
                ++item;
            }
        }
        noteBeyond(column);
        return true;
    }

    // The edit descriptor of the next item from `at` on, for an end of file there.
    static std::string nextDataEdit(const FortranFormat& format, std::size_t at) {
        for (std::size_t i = at; i < format.descriptors.size(); ++i) {
            if (format.descriptors[i].isData()) {
                return format.descriptors[i].name();
            }
        }
        return {};
    }

    // Reads one item (the descriptor at `position` of the format); the
    // columns it took, 0 when Modtran stops here.
    int readFormattedItem(const EditDescriptor& edit, std::size_t position, const std::string& name,
                          int column) {
        const int last = column + edit.width - 1;
        const std::string_view text = lines_.columns(column, last);
        // Filled where it is kept; taken back when Modtran stops at it.
        bool named = false;
        ReadField& field = nextField(named);
        if (!named) {
            field.name = name;
            field.type = fieldTypeOf(edit.kind);
            if (editNamesOfFormat_) {
                field.edit = (*editNamesOfFormat_)[position];
            } else {
                field.edit = edit.name();
            }
        }
        field.line = lines_.lineNumber();
        field.firstColumn = column;
        // A ',' that ends a number field first leaves a carriage return to the next field.
        const bool number = field.type == FieldType::integer || field.type == FieldType::real;
        std::size_t cr = 0;
        while (cr < text.size() && text[cr] != '\r' && !(number && text[cr] == ',')) {
            ++cr;
        }
        if (cr < text.size() && text[cr] == '\r') {
            field.lastColumn = column + static_cast<int>(cr);
            field.text.assign(text.substr(0, cr + 1));
            stopAtCarriageReturn(field);
            dropLastField();
            return 0;
        }
        if (edit.kind == EditDescriptor::Kind::text) {
            // As readFormattedField reads it, into the room the field has.
            field.lastColumn = last;
            setText(field.text, text);
            const auto end = text.find_last_not_of(' ');
            const std::string_view value =
                text.substr(0, end == std::string_view::npos ? 0 : end + 1);
            if (auto* kept = std::get_if<std::string>(&field.value)) {
                setText(*kept, value);
            } else {
                field.value.emplace<std::string>(value);
            }
            return edit.width;
        }
        FieldRead read = readFormattedField(edit, text, column);
        field.lastColumn = column + static_cast<int>(read.consumed) - 1;
        setText(field.text, text.substr(0, read.consumed));
        field.value = std::move(read.value);
        if (read.error) {
            fail(fieldProblem(field, Severity::error, *read.error, read.errorMessage));
            dropLastField();
            return 0;
        }
        for (const FieldNote& note : read.warnings) {
            pending_.push_back(fieldProblem(field, Severity::warning, note.kind, note.message));
        }
        return static_cast<int>(read.consumed);
    }

    // False when the skipped columns hold a carriage return.
    bool noteSkipped(const EditDescriptor& edit, int column) {
        const std::string_view text = lines_.columns(column, column + edit.width - 1);
        if (const std::size_t cr = text.find('\r'); cr != std::string_view::npos) {
            ReadField skipped;
            skipped.edit = edit.name();
            skipped.line = lines_.lineNumber();
            skipped.firstColumn = column;
            skipped.lastColumn = column + static_cast<int>(cr);
            skipped.text = std::string(text.substr(0, cr + 1));
            stopAtCarriageReturn(skipped);
            return false;
        }
        const auto first = text.find_first_not_of(" \t");
        if (first == std::string_view::npos) {
            return true;
        }
        const auto last = text.find_last_not_of(" \t");
        Problem problem;
        problem.severity = Severity::warning;
        problem.kind = ProblemKind::ignoredText;
        problem.line = lines_.lineNumber();
        problem.firstColumn = column + static_cast<int>(first);
        problem.lastColumn = column + static_cast<int>(last);
        problem.card = card_.place;
        problem.edit = edit.name();
        problem.text = std::string(text.substr(first, last - first + 1));
        problem.message = "skipped by " + edit.name() + " and ignored (" + overflowHint + ")";
        pending_.push_back(std::move(problem));
        return true;
    }

    // A CR without an LF in columns the card reads (`where` ends at it):
    // gfortran ends the line there and reads on from the next character, so
    // the lines no longer stand where the check would read them.
    void stopAtCarriageReturn(const ReadField& where) {
        fail(fieldProblem(where, Severity::error, ProblemKind::carriageReturn,
                          "a carriage return without a line feed in column " +
                              std::to_string(where.lastColumn) +
                              ": gfortran ends the line there, reads the rest of "
                              "this card's line as blanks and what follows the "
                              "carriage return as the next line; not checked further"));
    }

    void noteBeyond(int column) {
        const DeckLines::Rest rest = lines_.restFromColumn(column);
        if (rest.firstColumn == 0) {
            return;
        }
        noteIgnored(rest,
                    column > 1 ? "beyond column " + std::to_string(column - 1) + ", the last " +
                                     cardName(card_.place) + " reads on this line"
                               : cardName(card_.place) + " reads nothing on this line",
                    overflowHint);
    }

    // --- list-directed input ---

    bool readListDirected(const FieldNames& names) {
        editOfNextLineField_ = "*";
        if (!startRecord(names.empty() ? std::string() : names[0])) {
            return false;
        }
        bool afterValue = false;  // a ',' now only separates (else it gives a null value)
        std::size_t item = 0;
        bool slashed = false;
        while (item < names.size()) {
            const int c = lines_.peek();
            const int column = lines_.column();
            if (c == DeckLines::endOfLine) {
                if (!startRecord(names[item])) {
                    return false;
                }
            } else if (c == ' ' || c == '\t') {
                lines_.get();
            } else if (c == '\r') {
                noteListCarriageReturn(column);
                lines_.get();
            } else if (c == ',') {
                lines_.get();
                if (!afterValue) {
                    addUnset(names[item], column, ",");
                    ++item;
                }
                afterValue = false;
            } else if (c == '/') {
                lines_.get();
                for (; item < names.size(); ++item) {
                    addUnset(names[item], column, "/");
                }
                slashed = true;
            } else {
                if (!readListToken(names, item, column)) {
                    return false;
                }
                afterValue = true;
            }
        }
        if (!slashed) {
            // The separator right after the last value belongs to it.
            while (lines_.peek() == ' ' || lines_.peek() == '\t') {
                lines_.get();
            }
            if (lines_.peek() == ',' || lines_.peek() == '/') {
                lines_.get();
            }
        }
        noteIgnored(lines_.restOfLine(), "after the values " + cardName(card_.place) + " reads",
                    "Modtran 4 drops the rest of the line");
        return true;
    }

    // A value, "r*value" or "r*" (r null values), for names[item] onwards.
    bool readListToken(const FieldNames& names, std::size_t& item, int column) {
        std::string token;
        bool tooLong = false;
        for (int c = lines_.peek(); c != DeckLines::endOfLine && c != ' ' && c != '\t' &&
                                    c != '\r' && c != ',' && c != '/';
             c = lines_.peek()) {
            if (token.size() < longestListValue) {
                token += static_cast<char>(c);
            } else {
                tooLong = true;
            }
            lines_.get();
        }
        ReadField field;
        field.name = names[item];
        field.type = implicitType(field.name);
        field.edit = "*";
        field.line = lines_.lineNumber();
        field.firstColumn = column;
        field.lastColumn = lines_.column() - 1;
        field.text = token;
        if (tooLong) {
            fail(fieldProblem(field, Severity::error, ProblemKind::unreadableField,
                              "a value longer than " + std::to_string(longestListValue) +
                                  " characters is not read here"));
            return false;
        }
        std::int64_t repeat = 1;
        std::string_view value = token;
        int valueColumn = column;
        if (const auto star = token.find('*'); star != std::string::npos) {
            const std::string_view count = std::string_view(token).substr(0, star);
            repeat = 0;
            for (const char c : count) {
                repeat = c >= '0' && c <= '9'
                             ? std::min(repeat * 10 + (c - '0'), largestRepeatCount + 1)
                             : -1;
                if (repeat < 0) {
                    break;
                }
            }
            if (count.empty() || repeat <= 0) {
                fail(fieldProblem(field, Severity::error, ProblemKind::unreadableField,
                                  "a repeat count before '*' must be a positive integer"));
                return false;
            }
            if (repeat > largestRepeatCount) {
                fail(fieldProblem(field, Severity::error, ProblemKind::unreadableField,
                                  "a repeat count above " + std::to_string(largestRepeatCount) +
                                      ": gfortran stops with a read error"));
                return false;
            }
            value = value.substr(star + 1);
            valueColumn += static_cast<int>(star) + 1;
        }
        for (std::int64_t i = 0; i < repeat && item < names.size(); ++i, ++item) {
            field.name = names[item];
            field.type = implicitType(field.name);
            if (value.empty()) {
                field.value = std::monostate{};
            } else {
                const FieldRead read = readListValue(field.type, value, valueColumn);
                field.value = read.value;
                if (read.error) {
                    fail(fieldProblem(field, Severity::error, *read.error, read.errorMessage));
                    return false;
                }
                for (const FieldNote& note : read.warnings) {
                    pending_.push_back(
                        fieldProblem(field, Severity::warning, note.kind, note.message));
                }
            }
            addField(field);
        }
        return true;
    }

    // gfortran takes a CR without an LF between list-directed values as a
    // separator.
    void noteListCarriageReturn(int column) {
        Problem problem;
        problem.severity = Severity::warning;
        problem.kind = ProblemKind::compilerDependent;
        problem.line = lines_.lineNumber();
        problem.firstColumn = column;
        problem.lastColumn = column;
        problem.card = card_.place;
        problem.text = "\r";
        problem.message =
            "a carriage return without a line feed: gfortran takes it as a blank between "
            "values; other compilers may read it as a character and stop";
        pending_.push_back(std::move(problem));
    }

    // An item a list-directed card leaves unchanged (a null value or a '/').
    void addUnset(const std::string& name, int column, const char* mark) {
        ReadField field;
        field.name = name;
        field.type = implicitType(name);
        field.edit = "*";
        field.line = lines_.lineNumber();
        field.firstColumn = column;
        field.lastColumn = column;
        field.text = mark;
        addField(std::move(field));
    }

    // --- results ---

    void addField(ReadField field) {
        bool named = false;
        nextField(named) = std::move(field);
    }

    Problem fieldProblem(const ReadField& field, Severity severity, ProblemKind kind,
                         std::string message) const {
        Problem problem;
        problem.severity = severity;
        problem.kind = kind;
        problem.line = field.line;
        problem.firstColumn = field.firstColumn;
        problem.lastColumn = field.lastColumn;
        problem.card = card_.place;
        problem.field = field.name;
        problem.edit = field.edit;
        problem.text = field.text;
        problem.message = std::move(message);
        return problem;
    }

    void fail(Problem problem) {
        problem.severity = Severity::error;
        verdict_.stop = problem;
        pending_.push_back(std::move(problem));
    }

    // The card just read asks for further cards by a non-zero `name`.
    void noteFurtherCards(const std::string& name) {
        const auto field = std::find_if(card_.fields.begin(), card_.fields.end(),
                                        [&](const ReadField& f) { return f.name == name; });
        const auto* value =
            field == card_.fields.end() ? nullptr : std::get_if<std::int64_t>(&field->value);
        if (!value || *value == 0) {
            return;
        }
        verdict_.furtherCards = true;
        pending_.push_back(
            fieldProblem(*field, Severity::warning, ProblemKind::furtherCardsNotChecked,
                         name + " " + std::to_string(*value) +
                             " makes Modtran 4 read a further set of cards, which is not checked"));
    }

    // Lines after the last card read: a warning of `kind`, in the words of `said`.
    void noteLinesLeft(ProblemKind kind, std::string (*said)(int left)) {
        const int lastRead = lines_.lineNumber();
        const int left = lines_.countRemainingLines();
        verdict_.linesInFile = lastRead + left;
        if (left == 0) {
            return;
        }
        Problem problem;
        problem.severity = Severity::warning;
        problem.kind = kind;
        problem.line = lastRead + 1;
        problem.message = said(left);
        sink_.problem(problem);
    }

    static std::string afterCard5(int left) {
        return std::to_string(left) + (left == 1 ? " line" : " lines") + " after Card 5 " +
               (left == 1 ? "is" : "are") + " not read (IRPT is 0: Modtran 4 stops after Card 5)";
    }

    // After the cards of a form's lines: in a deck, the later cards read them.
    static std::string afterTheseCards(int left) {
        return std::string(left == 1 ? "this line is" : "these lines are") +
               " not read by these cards: in the deck Modtran 4 reads " +
               (left == 1 ? "it" : "them") + " as the cards that follow";
    }

    DeckLines lines_;
    DeckReadSink& sink_;
    DeckValues values_;
    DeckVerdict verdict_;
    CardRead card_;
    const std::vector<std::string>* editNamesOfFormat_ = nullptr;
    // card_.fields holds fieldsUsed_ fields of the card being read, then
    // those an earlier card left; storageOf_ is that earlier card's table entry.
    std::size_t fieldsUsed_ = 0;
    const CardSpec* storageOf_ = nullptr;
    bool sameNames_ = false;
    // The edit descriptor of the field a new line of the card starts with, for
    // an end of file met there.
    std::string editOfNextLineField_;
    std::vector<Problem> pending_;
};

// Counts the warnings the sink is given, for the verdict.
class CountingSink : public DeckReadSink {
  public:
    explicit CountingSink(DeckReadSink& inner) : inner_(inner) {}
    void card(const CardRead& card) override { inner_.card(card); }
    void problem(const Problem& problem) override {
        if (problem.severity == Severity::warning) {
            ++warnings;
        }
        inner_.problem(problem);
    }
    int warnings = 0;

  private:
    DeckReadSink& inner_;
};

// Bytes in memory as a stream, read only.
class MemoryInput : public std::streambuf {
  public:
    explicit MemoryInput(std::string_view bytes) {
        char* begin = const_cast<char*>(bytes.data());  // the get area is never written
        setg(begin, begin, begin + bytes.size());
    }
};

// A regular file read in binary (line ends are read as they are),
// remembering why it was not opened or why a read failed; the progress can
// stop it, after which it reads as ended.
class FileInput : public std::streambuf {
  public:
    FileInput(const std::filesystem::path& path, const DeckReadProgress& progress)
        : owned_(true), progress_(progress) {
        const RegularFile opened = openRegularFile(path);
        file_ = opened.file;
        size_ = opened.size;
        refusedType = opened.refusedType;
        openError = opened.openError;
    }
    // Reads a file opened elsewhere (standard input), which stays open.
    FileInput(std::FILE* open, const DeckReadProgress& progress)
        : file_(open), owned_(false), progress_(progress) {}
    ~FileInput() override {
        if (file_ && owned_) {
            std::fclose(file_);
        }
    }
    FileInput(const FileInput&) = delete;
    FileInput& operator=(const FileInput&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    std::filesystem::file_type refusedType = std::filesystem::file_type::none;
    int openError = 0;
    int readError = 0;
    bool stopped = false;

  protected:
    int_type underflow() override {
        if (gptr() < egptr()) {
            return traits_type::to_int_type(*gptr());
        }
        if (stopped) {
            return traits_type::eof();
        }
        errno = 0;
        const std::size_t got = std::fread(buffer_.data(), 1, buffer_.size(), file_);
        if (got == 0) {
            if (std::ferror(file_)) {
                readError = errno != 0 ? errno : EIO;
            }
            return traits_type::eof();
        }
        bytesRead_ += got;
        if (progress_ && !progress_(bytesRead_, size_)) {
            stopped = true;
            return traits_type::eof();
        }
        setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
        return traits_type::to_int_type(*gptr());
    }

  private:
    std::FILE* file_ = nullptr;
    bool owned_;
    const DeckReadProgress& progress_;
    std::uintmax_t size_ = 0;
    std::uintmax_t bytesRead_ = 0;
    std::array<char, 1 << 16> buffer_{};
};

// Passes on what was read before the input stopped: what comes after is the
// reader meeting an end that is not the file's.
class UntilStoppedSink : public DeckReadSink {
  public:
    UntilStoppedSink(DeckReadSink& inner, const FileInput& input) : inner_(inner), input_(input) {}
    void card(const CardRead& card) override {
        if (!input_.stopped) {
            inner_.card(card);
        }
    }
    void problem(const Problem& problem) override {
        if (!input_.stopped) {
            inner_.problem(problem);
        }
    }

  private:
    DeckReadSink& inner_;
    const FileInput& input_;
};

}  // namespace

DeckVerdict readDeck(std::streambuf& input, DeckReadSink& sink) {
    CountingSink counting(sink);
    DeckVerdict verdict = DeckReader(input, counting).read();
    verdict.warnings = counting.warnings;
    return verdict;
}

DeckVerdict readDeck(std::string_view bytes, DeckReadSink& sink) {
    MemoryInput input(bytes);
    return readDeck(input, sink);
}

DeckReading readDeck(std::string_view bytes) {
    DeckReading reading;
    DeckCollector collector(reading);
    reading.verdict = readDeck(bytes, collector);
    return reading;
}

DeckReading readCardLines(std::string_view lines, const std::vector<CardToRead>& cards,
                          const std::vector<EarlierValue>& earlier) {
    DeckReading reading;
    DeckCollector collector(reading);
    CountingSink counting(collector);
    MemoryInput input(lines);
    reading.verdict = DeckReader(input, counting).readCards(cards, earlier);
    reading.verdict.warnings = counting.warnings;
    return reading;
}

namespace {

void setProblem(DeckFileResult& result, FileProblem problem) {
    result.problem = std::move(problem);
}

DeckFileResult readOpenDeck(FileInput& input, const std::filesystem::path& name,
                            DeckReadSink& sink) {
    DeckFileResult result;
    UntilStoppedSink untilStopped(sink, input);
    result.verdict = readDeck(input, untilStopped);
    if (input.stopped) {
        result.stopped = true;
        result.verdict = DeckVerdict{};
    } else if (input.readError != 0) {
        setProblem(result, {"Cannot read the deck", name, input.readError});
    }
    return result;
}

}  // namespace

DeckFileResult readDeckFile(const std::filesystem::path& path, DeckReadSink& sink,
                            const DeckReadProgress& progress) {
    DeckFileResult result;
    FileInput input(path, progress);
    if (input.refusedType == std::filesystem::file_type::directory) {
        setProblem(result, {"Cannot read the deck", path, EISDIR});
        return result;
    }
    if (input.refusedType != std::filesystem::file_type::none) {
        setProblem(result,
                   {"Cannot read the deck", path, 0, ": " + notRegularReason(input.refusedType)});
        return result;
    }
    if (!input.isOpen()) {
        setProblem(result, {"Cannot open the deck", path, input.openError});
        return result;
    }
    return readOpenDeck(input, path, sink);
}

DeckFileResult readDeckFile(std::FILE* file, const std::filesystem::path& name, DeckReadSink& sink,
                            const DeckReadProgress& progress) {
    if (!file) {  // nothing to read from
        DeckFileResult result;
        setProblem(result, {"Cannot read the deck", name, EBADF});
        return result;
    }
    FileInput input(file, progress);
    return readOpenDeck(input, name, sink);
}

}  // namespace tarvelin
