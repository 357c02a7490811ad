// What the deck editor keeps, whatever the deck and whatever fields it sets:
// the deck written has the template's lines and line ends, every byte
// outside the set fields' columns as it was (a line lengthened only with
// blanks), and each field's columns holding its new text.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/deck/deck_editor.h"
#include "fuzz/fuzz_check.h"

namespace tarvelin::fuzz {

// The lines of `bytes` with their line ends ("\n", "\r\n" or none).
struct SplitLine {
    std::string_view text;
    std::string_view end;
};
inline std::vector<SplitLine> splitLines(std::string_view bytes) {
    std::vector<SplitLine> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t newline = std::min(bytes.find('\n', at), bytes.size());
        std::size_t end = newline;
        if (end > at && bytes[end - 1] == '\r') {
            --end;
        }
        lines.push_back({bytes.substr(at, end - at),
                         bytes.substr(end, std::min(newline + 1, bytes.size()) - end)});
        at = newline + 1;
    }
    return lines;
}

// `out` is the template `bytes` with `fields` holding `texts`.
inline void checkEditedLayout(std::string_view bytes, std::string_view out,
                              const std::vector<DeckField>& fields,
                              const std::vector<std::string>& texts) {
    const std::vector<SplitLine> before = splitLines(bytes);
    const std::vector<SplitLine> after = splitLines(out);
    require(before.size() == after.size(), "the edit changed the number of lines");
    for (std::size_t i = 0; i < before.size(); ++i) {
        require(before[i].end == after[i].end, "line " + std::to_string(i + 1) + "'s end changed");
        // Which columns of the line the edits may change.
        std::vector<bool> edited(std::max(before[i].text.size(), after[i].text.size()), false);
        for (std::size_t f = 0; f < fields.size(); ++f) {
            if (static_cast<std::size_t>(fields[f].read.line) != i + 1) {
                continue;
            }
            const auto first = static_cast<std::size_t>(fields[f].read.firstColumn - 1);
            const std::size_t width =
                std::max(texts[f].size(), static_cast<std::size_t>(fields[f].read.lastColumn -
                                                                   fields[f].read.firstColumn + 1));
            for (std::size_t c = first; c < first + width && c < edited.size(); ++c) {
                edited[c] = true;
            }
            const std::string_view placed =
                after[i].text.substr(std::min(first, after[i].text.size()));
            const std::string_view wanted = std::string_view(texts[f]);
            // The text, less the blanks that would end the line.
            const std::size_t kept = std::min(placed.size(), wanted.size());
            require(placed.substr(0, kept) == wanted.substr(0, kept) &&
                        wanted.find_first_not_of(' ', kept) == std::string_view::npos,
                    fields[f].description() + " does not hold " + shown(wanted));
        }
        for (std::size_t c = 0; c < edited.size(); ++c) {
            const char old = c < before[i].text.size() ? before[i].text[c] : ' ';
            const char now = c < after[i].text.size() ? after[i].text[c] : ' ';
            require(edited[c] || old == now, "line " + std::to_string(i + 1) + " column " +
                                                 std::to_string(c + 1) +
                                                 " changed outside the fields set");
            require(
                edited[c] || c < before[i].text.size() || c >= after[i].text.size() || now == ' ',
                "line " + std::to_string(i + 1) + " lengthened with other than blanks");
        }
    }
}

}  // namespace tarvelin::fuzz
