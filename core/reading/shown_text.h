// Showing bytes from a deck safely: a deck may hold any bytes (binary files,
// other encodings), but what is printed or put into JSON must stay valid text.
#pragma once

#include <string>
#include <string_view>

namespace tarvelin {

// In double quotes; valid UTF-8 is kept as it is, '"' and '\' get a
// backslash, and control characters and bytes that are not valid UTF-8 are
// shown as \xHH.
std::string quotedText(std::string_view bytes);

// The text inside quotedText's quotes.
std::string escapedText(std::string_view bytes);

// Only control characters and bytes that are not valid UTF-8 as \xHH (file
// names and messages).
std::string printableText(std::string_view bytes);

// A JSON string literal: valid UTF-8 kept, control characters as \u00HH,
// every byte that is not valid UTF-8 replaced by U+FFFD.
std::string jsonString(std::string_view bytes);

}  // namespace tarvelin
