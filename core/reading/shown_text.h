// Showing bytes from a deck safely: a deck may hold any bytes (binary files,
// other encodings), but what is printed or put into JSON must stay valid text
// that shows what is there: nothing in it may hide, reorder or break the
// rest of a line.
#pragma once

#include <string>
#include <string_view>

namespace tarvelin {

// Characters that are valid UTF-8 but invisible or able to change how the
// rest of a line is shown: the C1 controls (U+0080..U+009F), the format
// characters of Unicode's category Cf (bidirectional overrides and isolates,
// zero-width characters, the soft hyphen, the byte order mark, tags) and the
// line and paragraph separators U+2028 and U+2029.
bool isHiddenCharacter(char32_t c);

// In double quotes; valid UTF-8 is kept as it is, '"' and '\' get a
// backslash, control characters and bytes that are not valid UTF-8 are shown
// as \xHH, and hidden characters as \uHHHH (\UHHHHHHHH beyond U+FFFF).
std::string quotedText(std::string_view bytes);

// The text inside quotedText's quotes.
std::string escapedText(std::string_view bytes);

// A file name shown without quotes (tarvelin-check's FILE:LINE: lines): as
// escapedText, but '"' kept as it is and a backslash doubled only where it
// could be taken for an escape (before '\', 'x', 'u' or 'U'), so that
// "C:\decks\tape5" stays as it is while a name holding the text "\xFF" is told
// from one holding that byte.
std::string printableName(std::string_view bytes);

// Messages, whose names are already in quotes: control characters and bytes
// that are not valid UTF-8 as \xHH, hidden characters as \uHHHH; '"' and '\'
// kept as they are.
std::string printableText(std::string_view bytes);

// A JSON string literal: valid UTF-8 kept, control and hidden characters as
// \uHHHH escapes (a surrogate pair beyond U+FFFF), every byte that is not
// valid UTF-8 replaced by U+FFFD.
std::string jsonString(std::string_view bytes);

}  // namespace tarvelin
