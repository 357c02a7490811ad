/*
 * Reads Modtran result files line by line and reports blocks, rows, cells and problems to a
 * ResultsSink. A Dispatcher picks a LineHandler by the kind it is given. Without a kind, it keeps
 * the first lines until one reveals the kind, then replays them to the chosen handler. TableReader
 * takes each block of a table through card echo, column header and rows, fixing a layout per block
 * and checking each row against it. PlotReader reads x-y pairs, and ListingReader passes on lines
 * that signal errors or warnings. readResults and readResultsFile feed the Dispatcher from memory
 * or a FILE, and the load functions collect everything into a ResultsFile.
 */
#include "core/results/results_reader.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

#include "core/reading/deck_reader.h"
#include "core/reading/shown_text.h"
#include "core/text/line_reader.h"

namespace tarvelin {

namespace {

// Longer lines belong to no result file Modtran writes.
constexpr std::size_t longestLine = 1 << 20;
// A block's card echo is about ten lines.
constexpr std::size_t longestEcho = 60;
// Progress is asked for each time the line count reaches a multiple of this: 4096, 8192 and so on.
constexpr std::int64_t linesBetweenProgress = 4096;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
bool isLetter(char c) {
    return upper(c) >= 'A' && upper(c) <= 'Z';
}
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return upper(x) == upper(y); });
}

// Trims spaces only, not tabs; an all-blank text gives an empty view.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}
bool isBlankLine(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}
// Gives an empty view for a blank line; it is compared with "FREQ" to find a column header.
std::string_view firstWord(std::string_view text) {
    const std::string_view t = trimmed(text);
    return t.substr(0, t.find(' '));
}

// Every power of ten up to 1e22 is exact in a double, which the fast path in readNumberText relies
// on.
constexpr double exactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// NaN, Inf and Infinity with an optional sign, as gfortran writes them.
std::optional<double> infinityOrNaN(std::string_view text) {
    // "-inf" gives negative infinity; a sign before NaN is accepted but has no effect.
    const bool negative = !text.empty() && text[0] == '-';
    const std::string_view word =
        !text.empty() && (text[0] == '-' || text[0] == '+') ? text.substr(1) : text;
    if (equalsIgnoringCase(word, "NaN")) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (equalsIgnoringCase(word, "Inf") || equalsIgnoringCase(word, "Infinity")) {
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    }
    return std::nullopt;
}

// `text` without blanks around it, not empty.
std::optional<double> readNumberText(std::string_view text) {
    // Reads a sign, digits with an optional point, then an optional exponent. Fortran forms such
    // as 1.5D+03, and 1.5-03 with the E left out, are accepted.
    std::size_t i = 0;
    const std::size_t n = text.size();
    // Callers pass only nonempty trimmed text, so text[0] exists.
    const bool negative = text[0] == '-';
    if (text[0] == '-' || text[0] == '+') {
        ++i;
    }
    std::uint64_t mantissa = 0;
    // Leading zeros are skipped, so up to 19 significant digits fit the 64-bit mantissa.
    // afterPoint counts every digit after the point: 0.0123 gives mantissa 123 and afterPoint 4.
    int significant = 0;
    int afterPoint = 0;  // digits after the point, the leading zeros among them
    bool point = false;
    bool anyDigit = false;
    bool exact = true;
    for (; i < n; ++i) {
        const char c = text[i];
        if (isDigit(c)) {
            anyDigit = true;
            if (significant == 0 && c == '0') {
                afterPoint += point ? 1 : 0;
                continue;
            }
            if (significant < 19) {
                mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
                ++significant;
                afterPoint += point ? 1 : 0;
            } else {
                exact = false;  // read whole by the standard library below
            }
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // A lone sign or point, or "-E5", holds no digit and is not a number.
    if (!anyDigit) {
        return std::nullopt;
    }
    long long exponent = 0;
    // After the mantissa only an exponent may follow. Any other character rejects the text, as in
    // "1.5x" or the second point of "1.2.3".
    if (i < n) {
        const char c = upper(text[i]);
        if (c == 'E' || c == 'D') {
            ++i;
        } else if (c != '+' && c != '-') {
            return std::nullopt;
        }
        bool exponentNegative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            exponentNegative = text[i] == '-';
            ++i;
        }
        // An exponent mark with no digits, as in "1.5E" or "1.5E+", is rejected.
        if (i == n) {
            return std::nullopt;
        }
        for (; i < n; ++i) {
            if (!isDigit(text[i])) {
                return std::nullopt;
            }
            // Capped at 100000 so a long run of digits cannot overflow the counter; any value this
            // large is far outside a double's range anyway.
            exponent = std::min(exponent * 10 + (text[i] - '0'), 100000LL);
        }
        exponent = exponentNegative ? -exponent : exponent;
    }
    // For "2.5E3": mantissa 25, afterPoint 1 and exponent 3 give scale 2, so the result is 25 *
    // 1e2 = 2500.
    const long long scale = exponent - afterPoint;
    // Up to 15 digits the mantissa is below 2^53 and exact as a double, and with scale within ±22
    // the power is exact too.
    if (exact && significant <= 15 && scale >= -22 && scale <= 22) {
        // Both exact in a double: one division or multiplication rounds once.
        const auto value = static_cast<double>(mantissa);
        const double scaled =
            scale < 0 ? value / exactPowersOfTen[-scale] : value * exactPowersOfTen[scale];
        return negative ? -scaled : scaled;
    }
    // Only zeros were read, with a scale too large for the fast path, as in "0.000E+400". The
    // value is zero, keeping its sign.
    if (significant == 0) {
        return negative ? -0.0 : 0.0;
    }
    // The rest by the standard library, from the text rewritten as it reads it.
    std::string plain;
    plain.reserve(text.size() + 1);
    // Builds text that from_chars accepts. A leading '+' is dropped and D becomes E. A sign right
    // after a digit or point gets an E before it, so "1.5-03" becomes "1.5E-03", while the sign in
    // "1.5E-03" follows an E and is left alone.
    for (std::size_t at = text[0] == '+' ? 1 : 0; at < n; ++at) {
        const char c = text[at];
        if (upper(c) == 'D') {
            plain += 'E';
        } else if ((c == '+' || c == '-') && at > 0 &&
                   (isDigit(text[at - 1]) || text[at - 1] == '.')) {
            plain += 'E';
            plain += c;
        } else {
            plain += c;
        }
    }
    double value = 0.0;
    const auto read = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // The sign of the exponent read above decides between infinity and zero.
    if (read.ec == std::errc::result_out_of_range) {
        // Beyond a double: infinite, or below its smallest: zero.
        return (negative ? -1.0 : 1.0) *
               (exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0);
    }
    // Also rejects text that from_chars reads only in part.
    if (read.ec != std::errc{} || read.ptr != plain.data() + plain.size()) {
        return std::nullopt;
    }
    return value;
}

// Why a field's text is not a number, for the message.
std::string notANumberReason(std::string_view text) {
    // Fortran fills a field with asterisks when the value does not fit its width, so an
    // all-asterisk field is reported as that.
    if (text.find_first_not_of('*') == std::string_view::npos) {
        return "asterisks: the value did not fit its field when it was written";
    }
    if (text.find(' ') != std::string_view::npos) {
        return "a blank inside the number: two values in one column, or the columns are shifted";
    }
    return "text where a number stands";
}

bool isClosingLine(std::string_view text) {
    // True only for a single word whose value is -9999, such as "-9999." or "-9999.00"; blank
    // lines and lines with more words are not closing lines.
    const std::string_view t = trimmed(text);
    if (t.empty() || t.find(' ') != std::string_view::npos) {
        return false;
    }
    const auto value = readFortranNumber(t);
    return value && *value == -9999.0;
}

class LineHandler {
  public:
    virtual ~LineHandler() = default;
    // False when the reading stops: nothing after this line is wanted.
    virtual bool line(std::string_view text, std::int64_t number, bool ended) = 0;
    virtual void finish(std::int64_t lines) = 0;
    // The reading stops here, for a reason found outside the handler.
    virtual void stop(const ResultsProblem& problem) = 0;
};

// The base of the readers of tables and plot data: a block's start and end
// and the problems that stop the reading.
class BlockReader : public LineHandler {
  protected:
    // wantsCells is asked once. When the sink wants no cells, rows are passed on without being
    // parsed or checked.
    explicit BlockReader(ResultsSink& sink) : sink_(sink), wantsCells_(sink.wantsCells()) {}

    // Block numbers count from 1 across the file. open_ marks a block in progress whose end may
    // still be owed to the sink.
    void startBlock(std::int64_t line) {
        block_ = ResultsBlock{};
        block_.number = ++blocks_;
        block_.firstLine = line;
        open_ = true;
    }
    void beginRows() {
        // cells_ holds one cell per layout column and is reused for every row. Each row points at
        // it, so a row's cells are rewritten by the next row.
        cells_.assign(block_.layout.columns.size(), ResultsCell{});
        sink_.beginBlock(block_);
    }
    void endBlock() {
        open_ = false;
        sink_.endBlock(block_);
    }
    void emitRow(std::string_view text, std::int64_t line) {
        // row.index counts from 0 within the block; firstRowLine and lastRowLine bracket the rows
        // emitted so far.
        if (block_.rows == 0) {
            block_.firstRowLine = line;
        }
        block_.lastRowLine = line;
        ResultsRow row;
        row.line = line;
        row.index = block_.rows++;
        row.text = text;
        row.cells = &cells_;
        sink_.row(block_, row);
    }
    void report(ResultsProblemKind kind, std::int64_t line, int first, int last,
                std::string message) {
        sink_.problem({kind, line, first, last, std::move(message)});
    }
    // Stops the reading; the block read so far ends where it stopped.
    bool unreadable(std::int64_t line, int first, int last, std::string message) {
        report(ResultsProblemKind::unreadable, line, first, last, std::move(message));
        stopped_ = true;
        // endBlock is sent only after beginBlock was, so the sink never gets an end without its
        // begin; a block still in its echo or header is dropped silently.
        if (open_ && rowsBegun_) {
            endBlock();
        }
        open_ = false;
        // Returns false so a caller can return it straight from line and end the reading.
        return false;
    }
    std::string blockName() const { return "block " + std::to_string(block_.number); }

  public:
    void stop(const ResultsProblem& problem) override {
        unreadable(problem.line, problem.firstColumn, problem.lastColumn, problem.message);
    }

  protected:
    ResultsSink& sink_;
    const bool wantsCells_;
    ResultsBlock block_;
    int blocks_ = 0;
    bool open_ = false;
    bool rowsBegun_ = false;
    bool stopped_ = false;
    std::vector<ResultsCell> cells_;
};

// tape7 and the slit-degraded table: blocks of card echo, column header,
// rows and a closing -9999.
class TableReader : public BlockReader {
  public:
    explicit TableReader(ResultsSink& sink) : BlockReader(sink) {}

    // Runs each block as a state machine. Blank lines between blocks are skipped, and the first
    // other line opens a block. Then come the echo lines, the header, a second header line for
    // IEMSCT 0, and rows up to the closing -9999.
    bool line(std::string_view text, std::int64_t number, bool ended) override {
        if (stopped_) {
            return false;
        }
        switch (state_) {
            case State::betweenBlocks:
                if (isBlankLine(text)) {
                    return true;
                }
                startBlock(number);
                rowsBegun_ = false;
                state_ = State::echo;
                // The opening line is itself the first echo line, or the header when the block has
                // no echo.
                [[fallthrough]];
            case State::echo:
                return echoLine(text, number);
            case State::secondHeader:
                return secondHeaderLine(text, number);
            case State::firstRow:
            case State::rows:
                return rowLine(text, number, ended);
        }
        return true;
    }

    // Nothing is reported when the file ended between blocks after at least one block. Otherwise
    // an incomplete problem says where it stopped, and a block with rows is ended so the sink
    // still gets its end.
    void finish(std::int64_t lines) override {
        if (stopped_) {
            return;
        }
        // cutLine_ is set when the last line had no line end and was not taken as a row; the
        // message then says so.
        const std::string cutLine = cutLine_ != 0 ? "; its last line (" + std::to_string(cutLine_) +
                                                        ") has no line end and is left out"
                                                  : "";
        switch (state_) {
            case State::betweenBlocks:
                if (blocks_ == 0) {
                    report(ResultsProblemKind::incomplete, 0, 0, 0,
                           lines == 0 ? "the file is empty: Modtran wrote no table"
                                      : "the file holds only blank lines: Modtran wrote no table");
                }
                return;
            case State::echo:
            case State::secondHeader:
                report(ResultsProblemKind::incomplete, lines, 0, 0,
                       "the file ends in " + blockName() + " (from line " +
                           std::to_string(block_.firstLine) +
                           ") before its rows: Modtran stopped after writing the card echo");
                return;
            case State::firstRow:
                // No row tells IEMSCT 1 from 2: their columns are the same.
                takeLayout(modtran4RowLayout(RunMode::solarAndThermal));
                [[fallthrough]];
            case State::rows:
                report(ResultsProblemKind::incomplete, lines, 0, 0,
                       "the file ends at line " + std::to_string(lines) + " before the closing " +
                           "-9999. of " + blockName() + " (" + std::to_string(block_.rows) +
                           " rows read): it was cut short, Modtran stopped or is still writing" +
                           cutLine);
                endBlock();
                return;
        }
    }

  private:
    enum class State { betweenBlocks, echo, secondHeader, firstRow, rows };

    bool echoLine(std::string_view text, std::int64_t number) {
        // Lines before the FREQ header are kept as the card echo. A closing line before the
        // header, or more than longestEcho echo lines, means the file is not a table.
        if (firstWord(text) == "FREQ") {
            return headerLine(text, number);
        }
        if (isClosingLine(text)) {
            return unreadable(number, 0, 0,
                              "a closing -9999. before the column header of " + blockName());
        }
        // Caps the echo, so a file that is not a table is rejected after 60 lines instead of being
        // kept whole.
        if (block_.echo.lines.size() == longestEcho) {
            return unreadable(block_.firstLine, 0, 0,
                              blockName() + " has no column header (a line whose first word is " +
                                  "FREQ) in lines " + std::to_string(block_.firstLine) + "-" +
                                  std::to_string(number) + ": not a table Modtran writes");
        }
        if (block_.echo.lines.empty()) {
            block_.echo.firstLine = number;
        }
        block_.echo.lines.emplace_back(text);
        return true;
    }

    // The mode from Card 1 of the echo, read as the deck reader reads it,
    // and the echo's other cards where there is one line for each.
    void readEcho() {
        CardEcho& echo = block_.echo;
        if (echo.lines.empty()) {
            report(ResultsProblemKind::note, block_.headerLine, 0, 0,
                   blockName() + " has no card echo above its column header: its mode is taken " +
                       "from the header");
            return;
        }
        // Card 1 alone is read first, because its IEMSCT decides which cards the rest of the echo
        // holds.
        const DeckReading card1 = readCardLines(echo.lines[0], {{"1"}});
        const CardRead* read = card1.find("1");
        const auto failed =
            std::find_if(card1.problems.begin(), card1.problems.end(),
                         [](const Problem& p) { return p.severity == Severity::error; });
        std::optional<RunMode> mode;
        // The mode counts only when Card 1 read completely with no error problem; a warning alone
        // does not block it.
        if (read && read->complete && failed == card1.problems.end()) {
            for (const ReadField& field : read->fields) {
                if (field.name == "IEMSCT" && std::holds_alternative<std::int64_t>(field.value)) {
                    mode = runModeOf(std::get<std::int64_t>(field.value));
                }
            }
        }
        if (!mode) {
            const std::string why = failed != card1.problems.end()
                                        ? failed->message
                                        : "its IEMSCT (columns 11-15) is not 0, 1, 2 or 3";
            report(ResultsProblemKind::note, echo.firstLine, 0, 0,
                   "the first line of " + blockName() + " is not a Card 1 (" + why +
                       "): its mode is taken from the column header");
            return;
        }
        block_.mode = mode;
        block_.modeFromEcho = true;
        echo.cards = {*read};
        // The cards are 1, 2, 3 and 4, with 3A1 and 3A2 added for IEMSCT 2, and Card 3 is read
        // with a setting that depends on whether the mode is IEMSCT 3.
        std::vector<CardToRead> cards = {
            {"1"}, {"2"}, {"3", false, mode == RunMode::solarIrradiance}};
        if (mode == RunMode::solarAndThermal) {
            cards.push_back({"3A1"});
            cards.push_back({"3A2"});
        }
        cards.push_back({"4"});
        // The echo is read as cards only with exactly one line per card, six for IEMSCT 2. Any
        // other count keeps just Card 1 in echo.cards.
        if (echo.lines.size() != cards.size()) {
            return;
        }
        std::string lines;
        for (const std::string& line : echo.lines) {
            lines += line;
            lines += '\n';
        }
        const DeckReading all = readCardLines(lines, cards);
        const bool clean =
            std::none_of(all.problems.begin(), all.problems.end(),
                         [](const Problem& p) { return p.severity == Severity::error; });
        // The full set replaces Card 1 only when every card read without an error.
        if (clean && all.cards.size() == cards.size()) {
            echo.cards = all.cards;
        }
    }

    bool mismatch(std::string_view text, std::int64_t number) {
        // Called only after the echo set block_.mode.
        const RunMode mode = *block_.mode;
        return unreadable(number, 0, 0,
                          "the column header " + quotedText(trimmed(text)) +
                              " is not the one Modtran 4 writes for IEMSCT " +
                              std::to_string(static_cast<int>(mode)) + " (" + runModeText(mode) +
                              "), which the card echo names, nor one with its names joined by _");
    }

    // Fixes the block's layout, opens the block to the sink and moves to rows. It always returns
    // true, so callers can return it.
    bool takeLayout(RowLayout layout) {
        block_.layout = std::move(layout);
        rowsBegun_ = true;
        beginRows();
        state_ = State::rows;
        return true;
    }

    bool headerLine(std::string_view text, std::int64_t number) {
        // The header, compared with its blanks collapsed, picks the layout and is checked against
        // any mode the echo gave. The choices are the shared IEMSCT 1/2 header, IEMSCT 3's header,
        // a header with '_' read by position, or else a first IEMSCT 0 header line awaiting its
        // second line.
        block_.header = {std::string(text)};
        block_.headerLine = number;
        readEcho();
        // Built once, as the table's names joined by one blank with unnamed columns left out,
        // matching what headerText gives for the header line.
        static const std::string radianceHeader = namesText(RunMode::thermalRadiance);
        static const std::string irradianceHeader = namesText(RunMode::solarIrradiance);
        const std::string header = headerText(text);
        const auto& mode = block_.mode;
        if (header == radianceHeader) {
            if (mode == RunMode::thermalRadiance || mode == RunMode::solarAndThermal) {
                return takeLayout(modtran4RowLayout(*mode));
            }
            if (mode) {
                return mismatch(text, number);
            }
            state_ = State::firstRow;  // IEMSCT 1 or 2: the first row tells
            return true;
        }
        if (header == irradianceHeader) {
            if (mode && mode != RunMode::solarIrradiance) {
                return mismatch(text, number);
            }
            block_.mode = RunMode::solarIrradiance;
            return takeLayout(modtran4RowLayout(RunMode::solarIrradiance));
        }
        // A header whose names are joined by '_' has one word per column and is read by the
        // positions of its names.
        if (header.find('_') != std::string::npos) {
            return takeLayout(rowLayoutFromHeader(text));
        }
        if (mode && mode != RunMode::transmittance) {
            return mismatch(text, number);
        }
        state_ = State::secondHeader;
        return true;
    }

    static std::string namesText(RunMode mode) {
        std::string text;
        for (const std::string& name : modtran4Layout(mode).names) {
            if (!name.empty()) {
                text += text.empty() ? name : " " + name;
            }
        }
        return text;
    }

    // IEMSCT 0 writes each column's name in two words, one on each header line.
    bool secondHeaderLine(std::string_view text, std::int64_t number) {
        const std::vector<std::string> units = headerWords(text);
        // The second line must begin with CM-1; anything else means the first header matched no
        // known layout.
        if (units.empty() || !equalsIgnoringCase(units[0], "CM-1")) {
            return unreadable(number, 0, 0,
                              "under the column header of line " +
                                  std::to_string(block_.headerLine) +
                                  ", which is not one Modtran 4 writes for IEMSCT 1, 2 or 3, a " +
                                  "second header line beginning CM-1 (IEMSCT 0) was expected, " +
                                  "not " + quotedText(trimmed(text)));
        }
        const std::vector<std::string> words = headerWords(block_.header[0]);
        // Each name joins a word from the first line with the word at the same place on the
        // second: COMBIN over TRANS gives "COMBIN TRANS", the main column. FREQ keeps its word
        // alone, and a word with no partner below stays single.
        std::vector<std::string> names = {words[0]};
        for (std::size_t i = 1; i < words.size(); ++i) {
            names.push_back(i < units.size() ? words[i] + " " + units[i] : words[i]);
        }
        block_.header.emplace_back(text);
        block_.mode = RunMode::transmittance;
        // modtran4RowLayout throws when the header names more columns than IEMSCT 0's format
        // holds; that becomes an unreadable problem at the header line.
        try {
            return takeLayout(modtran4RowLayout(RunMode::transmittance, names));
        } catch (const std::invalid_argument&) {
            return unreadable(block_.headerLine, 0, 0,
                              "the column header names " + std::to_string(names.size()) +
                                  " columns, more than IEMSCT 0 writes (" +
                                  modtran4Layout(RunMode::transmittance).format + ")");
        }
    }

    bool rowLine(std::string_view text, std::int64_t number, bool ended) {
        if (isClosingLine(text)) {
            // Taking a layout first makes beginBlock precede endBlock even when the block had no
            // rows.
            if (state_ == State::firstRow) {
                // No row tells IEMSCT 1 from 2: their columns are the same.
                takeLayout(modtran4RowLayout(RunMode::solarAndThermal));
            }
            block_.closed = true;
            block_.closingLine = number;
            endBlock();
            state_ = State::betweenBlocks;
            return true;
        }
        // Checked before the blank-line test, so an unended last line is left out even when it is
        // blank.
        if (!ended) {
            cutLine_ = number;  // the file's last line, likely cut: not taken as a row
            return true;
        }
        if (isBlankLine(text)) {
            return unreadable(number, 0, 0,
                              "a blank line among the rows of " + blockName() +
                                  ", where a row or the closing -9999. stands");
        }
        // Only a block with the shared IEMSCT 1/2 header reaches this, on its first row. TOT TRANS
        // stands in columns 9-19, and an E there means IEMSCT 1: "1.2345E-01" gives IEMSCT 1,
        // "0.12345678" IEMSCT 2.
        if (state_ == State::firstRow) {
            // IEMSCT 1 writes TOT TRANS as E11.4, IEMSCT 2 as F11.8.
            const std::string_view transmittance =
                text.substr(std::min<std::size_t>(8, text.size()), 11);
            block_.mode = transmittance.find_first_of("Ee") != std::string_view::npos
                              ? RunMode::thermalRadiance
                              : RunMode::solarAndThermal;
            takeLayout(modtran4RowLayout(*block_.mode));
        }
        // With no cells wanted, rows are emitted unchecked.
        if (wantsCells_) {
            if (auto problem = readRow(text)) {
                return unreadable(number, problem->firstColumn, problem->lastColumn,
                                  std::move(problem->message));
            }
        }
        emitRow(text, number);
        return true;
    }

    // The row's cells into cells_, by the columns of its layout; a problem
    // when the row does not fit them.
    std::optional<ResultsProblem> readRow(std::string_view text) {
        const RowLayout& layout = block_.layout;
        const auto length = static_cast<int>(text.size());
        // checkedTo is a 0-based index equal to the last 1-based column checked, so
        // text.substr(checkedTo) is the part after it.
        int checkedTo = 0;  // columns before this one are checked
        for (std::size_t i = 0; i < layout.columns.size(); ++i) {
            const LayoutColumn& column = layout.columns[i];
            ResultsCell& cell = cells_[i];
            cell = ResultsCell{};
            // The gap before the column is blank.
            if (column.firstColumn - 1 > checkedTo && checkedTo < length) {
                const int gapEnd = std::min(column.firstColumn - 1, length);
                const std::string_view gap = text.substr(checkedTo, gapEnd - checkedTo);
                if (!isBlankLine(gap)) {
                    return gapProblem(gap, checkedTo, column);
                }
            }
            // lastColumn 0 means the column takes the rest of the line.
            const int last = column.lastColumn == 0 ? length : column.lastColumn;
            checkedTo = std::max(checkedTo, last);
            // A row may end before its later columns; those cells stay empty and the row is still
            // accepted.
            if (column.firstColumn > length) {
                continue;  // the line ends before it: blank
            }
            const int end = std::min(last, length);
            const std::string_view field =
                text.substr(column.firstColumn - 1, end - column.firstColumn + 1);
            const std::size_t firstText = field.find_first_not_of(' ');
            // A blank field is an empty cell; even an always-blank column passes this way.
            if (firstText == std::string_view::npos) {
                continue;
            }
            if (column.alwaysBlank) {
                return cellProblem(column, field, "text where " + layout.name + " writes nothing");
            }
            // For right-aligned Fortran fields, text in a field that the line stops inside means
            // the line was cut.
            if (layout.rightAligned && end < last) {
                return cellProblem(column, field,
                                   "the row ends at column " + std::to_string(length) +
                                       ", inside the field: the line was cut");
            }
            if (layout.rightAligned && field.back() == ' ') {
                return cellProblem(column, field,
                                   "the number does not end at column " + std::to_string(last) +
                                       ", where the field ends: the columns are shifted");
            }
            const std::string_view number =
                field.substr(firstText, field.find_last_not_of(' ') - firstText + 1);
            const auto value = readFortranNumber(number);
            if (!value) {
                return cellProblem(column, field, notANumberReason(number));
            }
            cell.text = number;
            cell.value = *value;
        }
        // Anything after the last column's end must be blank. When the final column runs to the
        // line's end, checkedTo equals the length and this never triggers.
        if (checkedTo < length && !isBlankLine(text.substr(checkedTo))) {
            const std::size_t first = text.find_first_not_of(' ', checkedTo);
            ResultsProblem problem;
            problem.firstColumn = static_cast<int>(first) + 1;
            problem.lastColumn = length;
            problem.message = "text after column " + std::to_string(checkedTo) +
                              ", where the last column of " + layout.name + " (" +
                              layout.columns.back().name +
                              ") ends: " + quotedText(trimmed(text.substr(first))) +
                              ": the row does not fit its layout";
            return problem;
        }
        return std::nullopt;
    }

    static std::string describe(const LayoutColumn& column) {
        // Gives, for a column read by its header, text such as "FREQ (columns 1-4)".
        std::string text = column.name + " (";
        if (!column.edit.empty()) {
            text += column.edit + ", ";
        }
        text += "columns " + std::to_string(column.firstColumn) + "-" +
                (column.lastColumn == 0 ? std::string("end") : std::to_string(column.lastColumn));
        return text + ")";
    }

    static std::optional<ResultsProblem> cellProblem(const LayoutColumn& column,
                                                     std::string_view field,
                                                     const std::string& why) {
        ResultsProblem problem;
        problem.firstColumn = column.firstColumn;
        // The problem spans only the part of the field on the line, which is shorter than the
        // column when the line was cut.
        problem.lastColumn = column.firstColumn + static_cast<int>(field.size()) - 1;
        problem.message = describe(column) + ": " + quotedText(field) + ": " + why;
        return problem;
    }

    std::optional<ResultsProblem> gapProblem(std::string_view gap, int gapStart,
                                             const LayoutColumn& next) const {
        ResultsProblem problem;
        const std::size_t first = gap.find_first_not_of(' ');
        // Converts the gap's 0-based offsets of its first and last non-blank characters into
        // 1-based line columns.
        problem.firstColumn = gapStart + static_cast<int>(first) + 1;
        problem.lastColumn = gapStart + static_cast<int>(gap.find_last_not_of(' ')) + 1;
        problem.message = "text in columns " + std::to_string(gapStart + 1) + "-" +
                          std::to_string(gapStart + static_cast<int>(gap.size())) + " before " +
                          describe(next) + ", which " + block_.layout.name +
                          " leaves blank: " + quotedText(trimmed(gap)) +
                          ": the row does not fit its layout";
        return problem;
    }

    State state_ = State::betweenBlocks;
    // The line number of an unended last line met among rows; 0 when there is none.
    std::int64_t cutLine_ = 0;
};

// pltout, .plt and .psc: x and y on each line; a blank line between runs.
class PlotReader : public BlockReader {
  public:
    explicit PlotReader(ResultsSink& sink) : BlockReader(sink) {}

    bool line(std::string_view text, std::int64_t number, bool) override {
        if (stopped_) {
            return false;
        }
        // A blank line ends the current run, and the next non-blank line opens a new block with
        // the fixed two-column layout, so each run becomes a numbered block.
        if (isBlankLine(text)) {
            if (open_) {
                block_.closed = true;
                endBlock();
            }
            return true;
        }
        if (!open_) {
            startBlock(number);
            rowsBegun_ = true;
            block_.layout = plotLayout();
            beginRows();
        }
        if (wantsCells_) {
            std::size_t at = 0;
            // Words are split at blanks, and exactly two must read as numbers, x into cell 0 and y
            // into cell 1. A third word stops the reading before it is stored.
            int count = 0;
            while ((at = text.find_first_not_of(' ', at)) != std::string_view::npos) {
                std::size_t end = text.find(' ', at);
                end = end == std::string_view::npos ? text.size() : end;
                const std::string_view word = text.substr(at, end - at);
                if (count == 2) {
                    return unreadable(number, static_cast<int>(at) + 1, static_cast<int>(end),
                                      "a third value " + quotedText(word) +
                                          ": plot data holds two numbers on a line, x and y");
                }
                const auto value = readFortranNumber(word);
                if (!value) {
                    return unreadable(number, static_cast<int>(at) + 1, static_cast<int>(end),
                                      std::string(count == 0 ? "x" : "y") + ": " +
                                          quotedText(word) + ": " + notANumberReason(word));
                }
                // The cell's text views the line itself, so it is valid only while the sink
                // handles this row.
                cells_[static_cast<std::size_t>(count++)] = {word, *value};
                at = end;
            }
            if (count < 2) {
                return unreadable(
                    number, 0, 0,
                    "one value alone: plot data holds two numbers on a line, x and y");
            }
        }
        emitRow(text, number);
        return true;
    }

    void finish(std::int64_t) override {
        if (stopped_) {
            return;
        }
        // A last run with no blank line after it still counts as closed.
        if (open_) {
            block_.closed = true;
            endBlock();
        } else if (blocks_ == 0) {
            report(ResultsProblemKind::incomplete, 0, 0, 0, "the file holds no points");
        }
    }

  private:
    static RowLayout plotLayout() {
        RowLayout layout;
        layout.name = "two columns (x, y)";
        layout.rightAligned = false;
        // Column positions are 0, because plot lines are split into words, not read by column.
        layout.columns = {{"X", "", 0, 0, "", false}, {"Y", "", 0, 0, "", false}};
        layout.mainColumn = "Y";
        return layout;
    }
};

// The signs of a failed run and of warnings in the listing, as whole words
// (letter case aside).
class ListingReader : public LineHandler {
  public:
    explicit ListingReader(ResultsSink& sink) : sink_(sink) {}

    bool line(std::string_view text, std::int64_t number, bool) override {
        // Only lines holding the whole word "error" or "warning", or the phrase "does not exist",
        // go to the sink, trimmed. The listing never stops the reading.
        const std::string_view t = trimmed(text);
        // The earlier of the two error signs counts; npos when neither appears.
        const std::size_t error = std::min(findWord(t, "error"), findPhrase(t, "does not exist"));
        const std::size_t warning = findWord(t, "warning");
        if (error == std::string_view::npos && warning == std::string_view::npos) {
            return true;
        }
        // "WARNING: ... error ...": the first word tells.
        const Severity severity = warning < error ? Severity::warning : Severity::error;
        sink_.listingMessage(severity, {number, std::string(t)});
        return true;
    }

    void stop(const ResultsProblem& problem) override { sink_.problem(problem); }

    void finish(std::int64_t lines) override {
        // The listing's end is reported first, then an empty listing is flagged.
        sink_.endListing(lines);
        if (lines == 0) {
            sink_.problem({ResultsProblemKind::incomplete, 0, 0, 0,
                           "the listing is empty: Modtran wrote nothing"});
        }
    }

  private:
    static std::size_t findPhrase(std::string_view text, std::string_view phrase) {
        // Matches anywhere, even inside a longer word.
        for (std::size_t at = 0; at + phrase.size() <= text.size(); ++at) {
            if (equalsIgnoringCase(text.substr(at, phrase.size()), phrase)) {
                return at;
            }
        }
        return std::string_view::npos;
    }
    static std::size_t findWord(std::string_view text, std::string_view word) {
        for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
            // A word counts only with no letter next to it on either side: "errors" and "terror"
            // do not match "error", but "error:" and "(error)" do.
            const bool starts = at == 0 || !isLetter(text[at - 1]);
            const bool ends = at + word.size() == text.size() || !isLetter(text[at + word.size()]);
            if (starts && ends && equalsIgnoringCase(text.substr(at, word.size()), word)) {
                return at;
            }
        }
        return std::string_view::npos;
    }

    ResultsSink& sink_;
};

std::unique_ptr<LineHandler> handlerFor(ResultsKind kind, ResultsSink& sink) {
    switch (kind) {
        case ResultsKind::spectralTable:
        case ResultsKind::scanTable:
            return std::make_unique<TableReader>(sink);
        case ResultsKind::plotData:
            return std::make_unique<PlotReader>(sink);
        case ResultsKind::listing:
            return std::make_unique<ListingReader>(sink);
    }
    // Only a kind outside the four handled ones gives no handler.
    return nullptr;
}

// Hands the lines to the reader of the file's kind; where the kind is not
// known, the first lines are kept until they tell it.
class Dispatcher {
  public:
    Dispatcher(std::optional<ResultsKind> kind, ResultsSink& sink) : sink_(sink) {
        // With a kind given, the handler is chosen at once and no lines are kept.
        if (kind) {
            choose(*kind);
        }
    }
    std::optional<ResultsKind> kind() const { return kind_; }

    bool line(std::string_view text, std::int64_t number, bool ended) {
        if (!text.empty() && text.back() == '\r') {
            text.remove_suffix(1);  // CR LF
        }
        if (handler_) {
            return handler_->line(text, number, ended);
        }
        // Until the kind is known, each line is copied, since the view passed in may not outlive
        // this call.
        kept_.push_back({std::string(text), number, ended});
        if (const auto kind = kindSoFar(text, number)) {
            choose(*kind);
            // The line just kept is replayed with the others, so no line is handed over twice or
            // missed.
            return replay();
        }
        return true;
    }

    void finish(std::int64_t lines) {
        if (!handler_) {
            // A file that ends before revealing its kind is read as a listing, with its kept lines
            // replayed first.
            choose(ResultsKind::listing);
            replay();
        }
        handler_->finish(lines);
    }

    // A line no reader takes: the reading ends with `problem`.
    void stop(const ResultsProblem& problem) {
        if (!handler_) {
            // As in finish, the kept lines reach a listing reader before the stopping problem
            // does.
            choose(ResultsKind::listing);
            replay();
        }
        handler_->stop(problem);
    }

  private:
    struct Kept {
        std::string text;
        std::int64_t number;
        bool ended;
    };

    std::optional<ResultsKind> kindSoFar(std::string_view text, std::int64_t number) {
        // The tests run in order. The first non-blank line holding exactly two numbers means plot
        // data, and any line whose first word is FREQ means a table. Once the line number reaches
        // linesToKnowTheKind, the file is taken as a listing.
        if (!firstLine_ && !isBlankLine(text)) {
            firstLine_ = number;
            const std::vector<std::string> words = headerWords(text);
            if (words.size() == 2 && readFortranNumber(words[0]) && readFortranNumber(words[1])) {
                return ResultsKind::plotData;
            }
        }
        if (firstWord(text) == "FREQ") {
            return ResultsKind::spectralTable;
        }
        if (number >= linesToKnowTheKind) {
            return ResultsKind::listing;
        }
        return std::nullopt;
    }

    void choose(ResultsKind kind) {
        kind_ = kind;
        handler_ = handlerFor(kind, sink_);
        sink_.kind(kind);
    }

    bool replay() {
        // Stops at the first line the handler refuses and drops the rest; the kept lines are
        // cleared either way.
        for (const Kept& kept : kept_) {
            if (!handler_->line(kept.text, kept.number, kept.ended)) {
                kept_.clear();
                return false;
            }
        }
        kept_.clear();
        return true;
    }

    ResultsSink& sink_;
    std::optional<ResultsKind> kind_;
    std::unique_ptr<LineHandler> handler_;
    std::vector<Kept> kept_;
    std::int64_t firstLine_ = 0;
};

ResultsProblem tooLongLine(std::int64_t line) {
    return {
        ResultsProblemKind::unreadable, line, 0, 0,
        "a line longer than " + std::to_string(longestLine) + " bytes: not a file Modtran writes"};
}

ResultsReadEnd readOpenFile(std::FILE* file, const std::filesystem::path& name,
                            std::optional<ResultsKind> kind, std::uintmax_t size, ResultsSink& sink,
                            const ResultsProgress& progress) {
    // A read failure records fileProblem and skips finish. A too-long line stops the dispatcher
    // and returns at once. A false from the progress callback returns with stopped set and no
    // finish.
    ResultsReadEnd end;
    sink.size(size);
    // An explicit kind wins. Otherwise the file name may suggest one, and failing that the
    // Dispatcher guesses from the content.
    Dispatcher dispatcher(kind ? kind : resultsKindByName(name), sink);
    LineReader reader(file, longestLine);
    bool goOn = true;
    while (goOn) {
        const LineReader::Result result = reader.next();
        if (result == LineReader::Result::end) {
            break;
        }
        if (result == LineReader::Result::failed) {
            end.fileProblem = FileProblem{"Cannot read", name, reader.errorNumber()};
            break;
        }
        end.lines = reader.lineNumber();
        if (result == LineReader::Result::tooLong) {
            dispatcher.stop(tooLongLine(end.lines));
            end.kind = dispatcher.kind();
            return end;
        }
        goOn = dispatcher.line(reader.line(), end.lines, reader.lineEnded());
        // Progress is asked for only when a callback was given and only every linesBetweenProgress
        // lines; a false answer cancels the reading.
        if (progress && end.lines % linesBetweenProgress == 0 &&
            !progress(reader.bytesRead(), size)) {
            end.stopped = true;
            end.kind = dispatcher.kind();
            return end;
        }
    }
    if (!end.fileProblem) {
        dispatcher.finish(end.lines);
    }
    end.kind = dispatcher.kind();
    return end;
}

}  // namespace

std::optional<double> readFortranNumber(std::string_view text) {
    // Blanks around the text are trimmed. The special words are tried before digits, so "Inf" and
    // "NaN" never reach the digit reader.
    const std::string_view t = trimmed(text);
    if (t.empty()) {
        return std::nullopt;
    }
    if (const auto special = infinityOrNaN(t)) {
        return special;
    }
    return readNumberText(t);
}

ResultsReadEnd readResults(std::string_view bytes, std::optional<ResultsKind> kind,
                           ResultsSink& sink) {
    ResultsReadEnd end;
    sink.size(bytes.size());
    Dispatcher dispatcher(kind, sink);
    std::size_t at = 0;
    // Splits on LF only. A final line with no LF is passed with ended false, and a trailing LF
    // adds no empty line: "a\n" is one line.
    while (at < bytes.size()) {
        const std::size_t lineEnd = bytes.find('\n', at);
        const bool ended = lineEnd != std::string_view::npos;
        const std::size_t stop = ended ? lineEnd : bytes.size();
        ++end.lines;
        // The length is checked before the line is handed over, so no part of an overlong line is
        // read.
        if (stop - at > longestLine) {
            dispatcher.stop(tooLongLine(end.lines));
            end.kind = dispatcher.kind();
            return end;
        }
        if (!dispatcher.line(bytes.substr(at, stop - at), end.lines, ended)) {
            break;
        }
        at = ended ? lineEnd + 1 : stop;
    }
    dispatcher.finish(end.lines);
    end.kind = dispatcher.kind();
    return end;
}

ResultsReadEnd readResultsFile(const std::filesystem::path& path, ResultsSink& sink,
                               std::optional<ResultsKind> kind, const ResultsProgress& progress) {
    ResultsReadEnd end;
    // A directory is refused with EISDIR and any other non-regular file with its reason, before
    // anything is read. A file opened here is also closed here.
    const RegularFile opened = openRegularFile(path);
    if (opened.refusedType == std::filesystem::file_type::directory) {
        end.fileProblem = FileProblem{"Cannot read", path, EISDIR};
        return end;
    }
    if (opened.refusedType != std::filesystem::file_type::none) {
        end.fileProblem =
            FileProblem{"Cannot read", path, 0, ": " + notRegularReason(opened.refusedType)};
        return end;
    }
    if (!opened.file) {
        end.fileProblem = FileProblem{"Cannot open", path, opened.openError};
        return end;
    }
    end = readOpenFile(opened.file, path, kind, opened.size, sink, progress);
    std::fclose(opened.file);
    return end;
}

ResultsReadEnd readResultsFile(std::FILE* file, const std::filesystem::path& name,
                               ResultsSink& sink, std::optional<ResultsKind> kind,
                               const ResultsProgress& progress) {
    if (!file) {
        ResultsReadEnd end;
        end.fileProblem = FileProblem{"Cannot read", name, EBADF};
        return end;
    }
    // The caller keeps ownership of the FILE. With no size known, progress is reported against a
    // size of 0.
    return readOpenFile(file, name, kind, 0, sink, progress);
}

namespace {

ResultsFile collected(const std::filesystem::path& path, ResultsFile file,
                      const ResultsReadEnd& end) {
    // Copies the reading's outcome onto the collected content; the path stays empty for bytes read
    // from memory.
    file.path = path;
    file.kind = end.kind;
    file.fileProblem = end.fileProblem;
    file.stopped = end.stopped;
    return file;
}

}  // namespace

ResultsFile loadResults(std::string_view bytes, std::optional<ResultsKind> kind) {
    ResultsFile file;
    ResultsCollector collector(file);
    const ResultsReadEnd end = readResults(bytes, kind, collector);
    return collected({}, std::move(file), end);
}

ResultsFile loadResultsFile(const std::filesystem::path& path, std::optional<ResultsKind> kind,
                            const ResultsProgress& progress) {
    ResultsFile file;
    ResultsCollector collector(file);
    const ResultsReadEnd end = readResultsFile(path, collector, kind, progress);
    return collected(path, std::move(file), end);
}

}  // namespace tarvelin
