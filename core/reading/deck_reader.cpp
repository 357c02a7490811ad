#include "core/reading/deck_reader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>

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

struct Repetition {
    std::string label;
    std::int64_t number = 0;
    std::int64_t total = 0;
    bool showTotal = true;
};

std::string repeatText(const std::vector<Repetition>& path) {
    std::string text;
    for (const Repetition& step : path) {
        if (!text.empty()) {
            text += ", ";
        }
        text += step.label + " " + std::to_string(step.number);
        if (step.showTotal) {
            text += " of " + std::to_string(step.total);
        }
    }
    return text;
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
    std::string operator[](std::size_t item) const {
        if (item < fields_.size()) {
            return fields_[item];
        }
        const std::size_t inSets = item - fields_.size();
        std::string name = setFields_[inSets % setFields_.size()];
        if (const auto mark = name.find('#'); mark != std::string::npos) {
            name.replace(mark, 1, std::to_string(inSets / setFields_.size() + 1));
        }
        return name;
    }

  private:
    const std::vector<std::string>& fields_;
    const std::vector<std::string>& setFields_;
    std::size_t size_;
};

class DeckReader {
  public:
    DeckReader(std::streambuf& input, DeckReadSink& sink) : lines_(input), sink_(sink) {}

    DeckVerdict read() {
        std::vector<Repetition> path;
        if (run(modtran4Cards(), path)) {
            verdict_.readThroughCard5 = true;
            if (!verdict_.furtherCards) {
                noteLinesLeft();
            }
        }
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
                    return take(spec, path, index);
                },
                entry.what);
            if (!goOn) {
                return false;
            }
        }
        return true;
    }

    bool take(const GroupSpec& group, std::vector<Repetition>& path, int index) {
        const Count times = group.times(values_, index);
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

    bool take(const NotCheckedSpec& spec, std::vector<Repetition>&, int) {
        Count count;
        count.problem = spec.kind;
        count.field = spec.field;
        count.message = spec.message;
        return stopOnCount(count, spec.name);
    }

    bool take(const CardSpec& spec, std::vector<Repetition>& path, int index) {
        std::int64_t sets = 0;
        if (spec.sets) {
            const Count count = spec.sets(values_, index);
            if (count.problem) {
                return stopOnCount(count, spec.name);
            }
            sets = count.value;
        }
        const FieldNames names(spec.fields, spec.setFields, sets);
        card_ = CardRead{};
        card_.place = {spec.name, spec.alternate, repeatText(path)};
        fixedFields_ = spec.fields.size();
        pending_.clear();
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
        sink_.card(card_);
        for (const Problem& problem : pending_) {
            sink_.problem(problem);
        }
        return read;
    }

    // A count that cannot be known, or cards not checked: the problem is
    // about the field that asked for them.
    bool stopOnCount(const Count& count, const std::string& what) {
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
                problem.edit = editOfNext_;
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
        editOfNext_.clear();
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
                editOfNext_ = nextDataEdit(format, format.reversionStart);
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
                editOfNext_ = nextDataEdit(format, at);
                if (!startRecord(item < names.size() ? names[item] : "")) {
                    return false;
                }
                column = 1;
            } else if (edit.kind == EditDescriptor::Kind::skip) {
                noteSkipped(edit, column);
                column += edit.width;
            } else {
                const int used = readFormattedItem(edit, names[item], column, item);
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

    // Reads one item; the columns it took, 0 when Modtran stops here.
    int readFormattedItem(const EditDescriptor& edit, const std::string& name, int column,
                          std::size_t item) {
        const int last = column + edit.width - 1;
        const std::string_view text = lines_.columns(column, last);
        const FieldRead read = readFormattedField(edit, text, column);
        ReadField field;
        field.name = name;
        field.type = typeOf(edit);
        field.edit = edit.name();
        field.line = lines_.lineNumber();
        field.firstColumn = column;
        field.lastColumn = column + static_cast<int>(read.consumed) - 1;
        field.text = std::string(text.substr(0, read.consumed));
        field.value = read.value;
        if (read.error) {
            fail(fieldProblem(field, Severity::error, *read.error, read.errorMessage));
            return 0;
        }
        for (const FieldNote& note : read.warnings) {
            pending_.push_back(fieldProblem(field, Severity::warning, note.kind, note.message));
        }
        addField(std::move(field), item);
        return static_cast<int>(read.consumed);
    }

    static FieldType typeOf(const EditDescriptor& edit) {
        switch (edit.kind) {
            case EditDescriptor::Kind::integer:
                return FieldType::integer;
            case EditDescriptor::Kind::real:
                return FieldType::real;
            case EditDescriptor::Kind::logical:
                return FieldType::logical;
            default:
                return FieldType::text;
        }
    }

    void noteSkipped(const EditDescriptor& edit, int column) {
        const std::string_view text = lines_.columns(column, column + edit.width - 1);
        const auto first = text.find_first_not_of(" \t");
        if (first == std::string_view::npos) {
            return;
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
    }

    void noteBeyond(int column) {
        noteIgnored(lines_.restFromColumn(column),
                    column > 1 ? "beyond column " + std::to_string(column - 1) + ", the last " +
                                     cardName(card_.place) + " reads on this line"
                               : cardName(card_.place) + " reads nothing on this line",
                    overflowHint);
    }

    // --- list-directed input ---

    bool readListDirected(const FieldNames& names) {
        editOfNext_ = "*";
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
            } else if (c == ',') {
                lines_.get();
                if (!afterValue) {
                    addUnset(names[item], column, ",", item);
                    ++item;
                }
                afterValue = false;
            } else if (c == '/') {
                lines_.get();
                for (; item < names.size(); ++item) {
                    addUnset(names[item], column, "/", item);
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
        for (int c = lines_.peek();
             c != DeckLines::endOfLine && c != ' ' && c != '\t' && c != ',' && c != '/';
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
                             ? std::min<std::int64_t>(repeat * 10 + (c - '0'), 1 << 30)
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
            addField(field, item);
        }
        return true;
    }

    // An item a list-directed card leaves unchanged (a null value or a '/').
    void addUnset(const std::string& name, int column, const char* mark, std::size_t item) {
        ReadField field;
        field.name = name;
        field.type = implicitType(name);
        field.edit = "*";
        field.line = lines_.lineNumber();
        field.firstColumn = column;
        field.lastColumn = column;
        field.text = mark;
        addField(std::move(field), item);
    }

    // --- results ---

    void addField(ReadField field, std::size_t item) {
        // Only the card's own fields are kept for later cards, not its sets.
        if (item < fixedFields_) {
            values_.keep(card_.place, field);
        }
        card_.fields.push_back(std::move(field));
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

    void noteFurtherCards(const std::string& name) {
        const auto value = values_.integer(name);
        if (!value || *value == 0) {
            return;
        }
        verdict_.furtherCards = true;
        const ReadField& field = values_.find(name)->field;
        pending_.push_back(
            fieldProblem(field, Severity::warning, ProblemKind::furtherCardsNotChecked,
                         name + " " + std::to_string(*value) +
                             " makes Modtran 4 read a further set of cards, which is not checked"));
    }

    void noteLinesLeft() {
        const int lastRead = lines_.lineNumber();
        const int left = lines_.countRemainingLines();
        verdict_.linesInFile = lastRead + left;
        if (left == 0) {
            return;
        }
        Problem problem;
        problem.severity = Severity::warning;
        problem.kind = ProblemKind::linesAfterCard5;
        problem.line = lastRead + 1;
        problem.message = std::to_string(left) + (left == 1 ? " line" : " lines") +
                          " after Card 5 " + (left == 1 ? "is" : "are") +
                          " not read (IRPT is 0: Modtran 4 stops after Card 5)";
        sink_.problem(problem);
    }

    DeckLines lines_;
    DeckReadSink& sink_;
    DeckValues values_;
    DeckVerdict verdict_;
    CardRead card_;
    std::size_t fixedFields_ = 0;
    std::string editOfNext_;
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

// A file read in binary (line ends are read as they are), remembering why
// a read failed.
class FileInput : public std::streambuf {
  public:
    explicit FileInput(const std::filesystem::path& path) : owned_(true) {
#ifdef _WIN32
        file_ = _wfopen(path.c_str(), L"rb");
#else
        file_ = std::fopen(path.c_str(), "rb");
#endif
        openError = file_ ? 0 : errno;
    }
    // Reads a file opened elsewhere, which stays open.
    explicit FileInput(std::FILE* open) : file_(open), owned_(false) {}
    ~FileInput() override {
        if (file_ && owned_) {
            std::fclose(file_);
        }
    }
    FileInput(const FileInput&) = delete;
    FileInput& operator=(const FileInput&) = delete;

    bool isOpen() const {
        return file_ != nullptr;
    }
    int openError = 0;
    int readError = 0;

  protected:
    int_type underflow() override {
        if (gptr() < egptr()) {
            return traits_type::to_int_type(*gptr());
        }
        errno = 0;
        const std::size_t got = std::fread(buffer_.data(), 1, buffer_.size(), file_);
        if (got == 0) {
            if (std::ferror(file_)) {
                readError = errno != 0 ? errno : EIO;
            }
            return traits_type::eof();
        }
        setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
        return traits_type::to_int_type(*gptr());
    }

  private:
    std::FILE* file_ = nullptr;
    bool owned_;
    std::array<char, 1 << 16> buffer_{};
};

}  // namespace

DeckVerdict readDeck(std::streambuf& input, DeckReadSink& sink) {
    CountingSink counting(sink);
    DeckVerdict verdict = DeckReader(input, counting).read();
    verdict.warnings = counting.warnings;
    return verdict;
}

DeckVerdict readDeck(std::istream& input, DeckReadSink& sink) {
    return readDeck(*input.rdbuf(), sink);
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

namespace {

void setProblem(DeckFileResult& result, FileProblem problem) {
    result.error = problem.text();
    result.problem = std::move(problem);
}

DeckFileResult readOpenDeck(FileInput& input, const std::filesystem::path& name,
                            DeckReadSink& sink) {
    DeckFileResult result;
    result.verdict = readDeck(input, sink);
    if (input.readError != 0) {
        setProblem(result, {"Cannot read the deck", name, input.readError});
    }
    return result;
}

}  // namespace

DeckFileResult readDeckFile(const std::filesystem::path& path, DeckReadSink& sink) {
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        DeckFileResult result;
        setProblem(result, {"Cannot read the deck", path, EISDIR});
        return result;
    }
    FileInput input(path);
    if (!input.isOpen()) {
        DeckFileResult result;
        setProblem(result, {"Cannot open the deck", path, input.openError});
        return result;
    }
    return readOpenDeck(input, path, sink);
}

DeckFileResult readDeckFile(std::FILE* file, const std::filesystem::path& name,
                            DeckReadSink& sink) {
    if (!file) {  // nothing to read from
        DeckFileResult result;
        setProblem(result, {"Cannot read the deck", name, EBADF});
        return result;
    }
    FileInput input(file);
    return readOpenDeck(input, name, sink);
}

}  // namespace tarvelin
