#include "core/reading/shown_text.h"

#include <cstdint>

namespace tarvelin {
namespace {

// Length of the valid UTF-8 sequence starting at text[at], 0 when invalid
// (overlong forms, surrogates and values past U+10FFFF are invalid).
std::size_t utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    std::size_t length = 0;
    std::uint32_t point = 0;
    if (lead < 0x80) {
        return 1;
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
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return 0;
        }
        point = (point << 6) | (byte(at + i) & 0x3F);
    }
    const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
    const bool surrogate = point >= 0xD800 && point <= 0xDFFF;
    if (overlong || surrogate || point > 0x10FFFF) {
        return 0;
    }
    return length;
}

const char hexDigits[] = "0123456789ABCDEF";

void appendHexByte(std::string& out, const char* prefix, std::uint8_t byte) {
    out += prefix;
    out += hexDigits[byte >> 4];
    out += hexDigits[byte & 0x0F];
}

// Calls `keep` for each valid UTF-8 sequence that is not a control
// character and `other` for every other byte.
template <class Keep, class Other>
void forEachPiece(std::string_view text, Keep keep, Other other) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8Length(text, i);
        const auto byte = static_cast<std::uint8_t>(text[i]);
        if (length == 0 || byte < 0x20 || byte == 0x7F) {
            other(byte, length != 0);
            ++i;
        } else {
            keep(text.substr(i, length));
            i += length;
        }
    }
}

}  // namespace

namespace {

std::string escaped(std::string_view bytes, bool quotes) {
    std::string out;
    out.reserve(bytes.size());
    forEachPiece(
        bytes,
        [&](std::string_view piece) {
            if (quotes && (piece == "\"" || piece == "\\")) {
                out += '\\';
            }
            out += piece;
        },
        [&](std::uint8_t byte, bool) { appendHexByte(out, "\\x", byte); });
    return out;
}

}  // namespace

std::string escapedText(std::string_view bytes) {
    return escaped(bytes, true);
}

std::string printableText(std::string_view bytes) {
    return escaped(bytes, false);
}

std::string quotedText(std::string_view bytes) {
    return '"' + escapedText(bytes) + '"';
}

std::string jsonString(std::string_view bytes) {
    std::string out = "\"";
    forEachPiece(
        bytes,
        [&](std::string_view piece) {
            if (piece == "\"" || piece == "\\") {
                out += '\\';
            }
            out += piece;
        },
        [&](std::uint8_t byte, bool validControl) {
            if (validControl) {
                appendHexByte(out, "\\u00", byte);
            } else {
                out += "\\ufffd";
            }
        });
    return out + '"';
}

}  // namespace tarvelin
