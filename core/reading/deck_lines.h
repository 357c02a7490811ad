// The lines (records) of a deck, read one at a time from a stream and kept
// only as far as a card needs them: a line of any length costs no more
// memory than the columns a format covers.
#pragma once

#include <array>
#include <streambuf>
#include <string>
#include <string_view>

namespace tarvelin {

class DeckLines {
  public:
    // LF and CR LF end a line; a last line without a line end counts.
    explicit DeckLines(std::streambuf& input) : input_(input) {}
    DeckLines(const DeckLines&) = delete;
    DeckLines& operator=(const DeckLines&) = delete;

    // Moves to the next line; false when there is none.
    bool next();
    int lineNumber() const { return lineNumber_; }

    // Formatted reading: the line's text in columns first..last (from 1), as
    // far as the line goes. Reads the line no further than `last`.
    std::string_view columns(int first, int last) {
        if (static_cast<int>(kept_.size()) < last) {
            keepUpTo(static_cast<std::size_t>(last));
        }
        const auto from = static_cast<std::size_t>(first - 1);
        if (from >= kept_.size()) {
            return {};
        }
        return std::string_view(kept_).substr(from, static_cast<std::size_t>(last - first + 1));
    }

    // List-directed reading: the next character, or endOfLine.
    static constexpr int endOfLine = -1;
    int peek();
    int get();
    int column() const { return column_; }  // of the character peek() shows

    // What non-blank text the line holds after what was read, read to the
    // line's end; only an excerpt is kept.
    struct Rest {
        int firstColumn = 0;  // 0: nothing but blanks
        int lastColumn = 0;
        std::string excerpt;  // from firstColumn, cut after excerptLength bytes
        bool cut = false;
    };
    static constexpr std::size_t excerptLength = 40;
    Rest restFromColumn(int fromColumn);  // formatted reading
    Rest restOfLine();                    // list-directed reading: from column()

    // Lines after the current one, read to the end; the current line is
    // finished first.
    int countRemainingLines();

  private:
    // The stream is read in blocks into a buffer of its own, so that a line's
    // columns are found and copied a block at a time rather than a character
    // at a time.
    bool fill();                        // false at the end of the stream
    bool atStreamEnd();                 // no byte left, reading more when the buffer is empty
    int readChar();                     // the next character of the line, or endOfLine
    void keepUpTo(std::size_t wanted);  // extends kept_ to `wanted` columns, or to the line's end
    void finishLine();
    Rest scanRest(int column, std::string_view kept);

    std::streambuf& input_;
    std::array<char, 1 << 14> buffer_;  // not initialised: only filled bytes are read
    const char* at_ = nullptr;
    const char* end_ = nullptr;
    int lineNumber_ = 0;
    bool lineEnded_ = true;
    std::string kept_;  // columns 1..kept_.size() of the line (formatted reading)
    int column_ = 1;    // next column for sequential reading
    int peeked_ = 0;    // a character taken from the stream by peek(), if any
    bool hasPeeked_ = false;
};

}  // namespace tarvelin
