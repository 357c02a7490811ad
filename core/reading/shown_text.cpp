#include "core/reading/shown_text.h"

#include <cstdint>

namespace tarvelin {
namespace {

// A valid UTF-8 sequence: its length and the character it holds.
struct Utf8Piece {
    std::size_t length = 0;  // 0 when the bytes are not valid UTF-8
    char32_t character = 0;
};

// The valid UTF-8 sequence starting at text[at] (overlong forms, surrogates
// and values past U+10FFFF are invalid).
Utf8Piece utf8PieceAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    std::size_t length = 0;
    char32_t point = 0;
    if (lead < 0x80) {
        return {1, lead};
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07;
    } else {
        return {};
    }
    if (at + length > text.size()) {
        return {};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return {};
        }
        point = (point << 6) | (byte(at + i) & 0x3F);
    }
    const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
    const bool surrogate = point >= 0xD800 && point <= 0xDFFF;
    if (overlong || surrogate || point > 0x10FFFF) {
        return {};
    }
    return {length, point};
}

struct CharacterRange {
    char32_t first;
    char32_t last;
};

// C1 controls, Unicode 15's category Cf, and the line and paragraph separators.
constexpr CharacterRange hiddenCharacters[] = {
    {0x0080, 0x009F},   {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},
    {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},
    {0x180E, 0x180E},   {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x2064},
    {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
    {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
};

const char hexDigits[] = "0123456789ABCDEF";

void appendHex(std::string& out, const char* prefix, std::uint32_t value, int digits) {
    out += prefix;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        out += hexDigits[(value >> shift) & 0x0F];
    }
}

// Each piece of the text: a character shown as it is (with the text after
// it), one to escape (a control or hidden character), or a byte that is not
// valid UTF-8.
template <class Keep, class Escape, class Invalid>
void forEachPiece(std::string_view text, Keep keep, Escape escape, Invalid invalid) {
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Piece piece = utf8PieceAt(text, i);
        if (piece.length == 0) {
            invalid(static_cast<std::uint8_t>(text[i]));
            ++i;
            continue;
        }
        const char32_t c = piece.character;
        if (c < 0x20 || c == 0x7F || isHiddenCharacter(c)) {
            escape(c);
        } else {
            keep(text.substr(i, piece.length), text.substr(i + piece.length));
        }
        i += piece.length;
    }
}

// What the text output escapes with a backslash besides controls and bytes:
// nothing; a backslash that could be taken for the start of an escape
// (\\, \x, \u, \U), so that a Windows name keeps its single ones; or every
// backslash and '"'.
enum class Backslashed { none, escapeLike, backslashAndQuote };

bool startsLikeAnEscape(std::string_view rest) {
    return !rest.empty() && (rest.front() == '\\' || rest.front() == 'x' || rest.front() == 'u' ||
                             rest.front() == 'U');
}

std::string escaped(std::string_view bytes, Backslashed backslashed) {
    std::string out;
    out.reserve(bytes.size());
    forEachPiece(
        bytes,
        [&](std::string_view piece, std::string_view rest) {
            const bool quoting = backslashed == Backslashed::backslashAndQuote;
            if ((piece == "\\" && (quoting || (backslashed == Backslashed::escapeLike &&
                                               startsLikeAnEscape(rest)))) ||
                (piece == "\"" && quoting)) {
                out += '\\';
            }
            out += piece;
        },
        [&](char32_t c) {
            // A byte below 0x80 is itself; a character above keeps \x for bytes.
            if (c < 0x80) {
                appendHex(out, "\\x", c, 2);
            } else if (c <= 0xFFFF) {
                appendHex(out, "\\u", c, 4);
            } else {
                appendHex(out, "\\U", c, 8);
            }
        },
        [&](std::uint8_t byte) { appendHex(out, "\\x", byte, 2); });
    return out;
}

}  // namespace

bool isHiddenCharacter(char32_t c) {
    for (const CharacterRange& range : hiddenCharacters) {
        if (c < range.first) {
            return false;  // the ranges are in order
        }
        if (c <= range.last) {
            return true;
        }
    }
    return false;
}

std::string escapedText(std::string_view bytes) {
    return escaped(bytes, Backslashed::backslashAndQuote);
}

std::string printableName(std::string_view bytes) {
    return escaped(bytes, Backslashed::escapeLike);
}

std::string printableText(std::string_view bytes) {
    return escaped(bytes, Backslashed::none);
}

std::string quotedText(std::string_view bytes) {
    return '"' + escapedText(bytes) + '"';
}

std::string jsonString(std::string_view bytes) {
    std::string out = "\"";
    forEachPiece(
        bytes,
        [&](std::string_view piece, std::string_view) {
            if (piece == "\"" || piece == "\\") {
                out += '\\';
            }
            out += piece;
        },
        [&](char32_t c) {
            if (c <= 0xFFFF) {
                appendHex(out, "\\u", c, 4);
            } else {
                const char32_t offset = c - 0x10000;
                appendHex(out, "\\u", 0xD800 + (offset >> 10), 4);
                appendHex(out, "\\u", 0xDC00 + (offset & 0x3FF), 4);
            }
        },
        [&](std::uint8_t) { out += "\\ufffd"; });
    return out + '"';
}

}  // namespace tarvelin
