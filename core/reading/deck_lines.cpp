#include "core/reading/deck_lines.h"

#include <algorithm>

namespace tarvelin {

namespace {
using Traits = std::streambuf::traits_type;
}

int DeckLines::readChar() {
    if (lineEnded_) {
        return endOfLine;
    }
    const Traits::int_type c = input_.sbumpc();
    if (Traits::eq_int_type(c, Traits::eof()) || c == '\n') {
        lineEnded_ = true;
        return endOfLine;
    }
    if (c == '\r') {
        const Traits::int_type after = input_.sgetc();
        if (after == '\n' || Traits::eq_int_type(after, Traits::eof())) {
            input_.sbumpc();
            lineEnded_ = true;
            return endOfLine;
        }
    }
    return static_cast<unsigned char>(Traits::to_char_type(c));
}

void DeckLines::finishLine() {
    hasPeeked_ = false;
    while (readChar() != endOfLine) {
    }
}

bool DeckLines::next() {
    finishLine();
    if (Traits::eq_int_type(input_.sgetc(), Traits::eof())) {
        return false;
    }
    ++lineNumber_;
    lineEnded_ = false;
    kept_.clear();
    column_ = 1;
    return true;
}

std::string_view DeckLines::columns(int first, int last) {
    while (static_cast<int>(kept_.size()) < last) {
        const int c = readChar();
        if (c == endOfLine) {
            break;
        }
        kept_ += static_cast<char>(c);
    }
    const std::string_view kept(kept_);
    const auto from = static_cast<std::size_t>(first - 1);
    if (from >= kept.size()) {
        return {};
    }
    return kept.substr(from, static_cast<std::size_t>(last - first + 1));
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
    while (!Traits::eq_int_type(input_.sgetc(), Traits::eof())) {
        lineEnded_ = false;
        finishLine();
        ++count;
    }
    return count;
}

}  // namespace tarvelin
