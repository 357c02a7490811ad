#include "core/reading/deck_lines.h"

#include <algorithm>
#include <cstring>

namespace tarvelin {

bool DeckLines::fill() {
    const std::streamsize got =
        input_.sgetn(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    at_ = buffer_.data();
    end_ = at_ + std::max<std::streamsize>(got, 0);
    return at_ != end_;
}

bool DeckLines::atStreamEnd() {
    return at_ == end_ && !fill();
}

int DeckLines::readChar() {
    if (lineEnded_) {
        return endOfLine;
    }
    if (atStreamEnd()) {
        lineEnded_ = true;
        return endOfLine;
    }
    const auto c = static_cast<unsigned char>(*at_++);
    if (c == '\n') {
        lineEnded_ = true;
        return endOfLine;
    }
    if (c == '\r') {
        // CR LF, or a CR that ends the file, ends the line.
        if (atStreamEnd()) {
            lineEnded_ = true;
            return endOfLine;
        }
        if (*at_ == '\n') {
            ++at_;
            lineEnded_ = true;
            return endOfLine;
        }
    }
    return c;
}

void DeckLines::keepUpTo(std::size_t wanted) {
    // A card's line is taken whole when it is short, in one scan rather than
    // a scan for each field; a long one only as far as a card needs it.
    constexpr std::size_t shortLine = 160;
    const std::size_t size = std::max(wanted, shortLine);
    while (kept_.size() < wanted && !lineEnded_) {
        if (atStreamEnd()) {
            lineEnded_ = true;
            return;
        }
        const std::size_t scanned =
            std::min(size - kept_.size(), static_cast<std::size_t>(end_ - at_));
        const auto* newline = static_cast<const char*>(std::memchr(at_, '\n', scanned));
        const std::size_t plain = newline ? static_cast<std::size_t>(newline - at_) : scanned;
        // A CR is a character or part of the line end, as readChar decides.
        const auto* cr = static_cast<const char*>(std::memchr(at_, '\r', plain));
        const std::size_t copied = cr ? static_cast<std::size_t>(cr - at_) : plain;
        kept_.append(at_, copied);
        at_ += copied;
        if (cr || newline) {
            const int c = readChar();
            if (c != endOfLine) {
                kept_ += static_cast<char>(c);
            }
        }
    }
}

void DeckLines::finishLine() {
    hasPeeked_ = false;
    while (!lineEnded_) {
        if (atStreamEnd()) {
            lineEnded_ = true;
            return;
        }
        const auto* newline =
            static_cast<const char*>(std::memchr(at_, '\n', static_cast<std::size_t>(end_ - at_)));
        if (newline) {
            at_ = newline + 1;
            lineEnded_ = true;
        } else {
            at_ = end_;
        }
    }
}

bool DeckLines::next() {
    finishLine();
    if (atStreamEnd()) {
        return false;
    }
    ++lineNumber_;
    lineEnded_ = false;
    kept_.clear();
    column_ = 1;
    return true;
}

int DeckLines::peek() {
    if (!hasPeeked_) {
        peeked_ = readChar();
        hasPeeked_ = true;
    }
    return peeked_;
}

int DeckLines::get() {
    const int c = peek();
    hasPeeked_ = false;
    if (c != endOfLine) {
        ++column_;
    }
    return c;
}

DeckLines::Rest DeckLines::scanRest(int column, std::string_view kept) {
    Rest rest;
    auto look = [&](int c) {
        if (c != ' ' && c != '\t') {
            if (rest.firstColumn == 0) {
                rest.firstColumn = column;
            }
            rest.lastColumn = column;
        }
        if (rest.firstColumn != 0) {
            if (rest.excerpt.size() < excerptLength) {
                rest.excerpt += static_cast<char>(c);
            } else {
                rest.cut = true;
            }
        }
        ++column;
    };
    for (const char c : kept) {
        look(static_cast<unsigned char>(c));
    }
    for (int c = readChar(); c != endOfLine; c = readChar()) {
        look(c);
    }
    // Trailing blanks of the excerpt say nothing; nor does a cut made in them.
    const auto end = rest.excerpt.find_last_not_of(" \t");
    rest.excerpt.resize(end == std::string::npos ? 0 : end + 1);
    rest.cut = rest.cut && rest.lastColumn >= rest.firstColumn + static_cast<int>(excerptLength);
    return rest;
}

DeckLines::Rest DeckLines::restFromColumn(int fromColumn) {
    columns(1, fromColumn - 1);
    const auto from = std::min(static_cast<std::size_t>(fromColumn - 1), kept_.size());
    return scanRest(fromColumn, std::string_view(kept_).substr(from));
}

DeckLines::Rest DeckLines::restOfLine() {
    const int from = column_;
    std::string pending;
    if (hasPeeked_ && peeked_ != endOfLine) {
        pending += static_cast<char>(peeked_);
    }
    hasPeeked_ = false;
    return scanRest(from, pending);
}

int DeckLines::countRemainingLines() {
    finishLine();
    int count = 0;
    while (!atStreamEnd()) {
        lineEnded_ = false;
        finishLine();
        ++count;
    }
    return count;
}

}  // namespace tarvelin
