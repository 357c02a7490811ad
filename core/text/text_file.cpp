#include "core/text/text_file.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace tarvelin {

std::FILE* openTextFile(const std::filesystem::path& path, TextMode mode) {
#ifdef _WIN32
    return _wfopen(path.c_str(), mode == TextMode::write ? L"wt" : L"rt");
#else
    return std::fopen(path.c_str(), mode == TextMode::write ? "w" : "r");
#endif
}

namespace {

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-16 as Windows names hold it, unpaired surrogates included.
[[maybe_unused]] std::string utf8FromUtf16(std::u16string_view text) {
    constexpr char32_t replacement = 0xFFFD;
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUtf8(out, replacement);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

}  // namespace

std::string utf8Path(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::wstring& wide = path.native();
    return utf8FromUtf16(std::u16string(wide.begin(), wide.end()));
#else
    return path.native();  // names are bytes here, shown as they are
#endif
}

std::string FileProblem::reason() const {
    const char* reason = std::strerror(errorNumber != 0 ? errorNumber : EIO);
#ifdef _WIN32
    // The C runtime's texts are in the ANSI code page there.
    const int length = MultiByteToWideChar(CP_ACP, 0, reason, -1, nullptr, 0);
    if (length > 1) {
        std::wstring wide(static_cast<std::size_t>(length - 1), L'\0');
        MultiByteToWideChar(CP_ACP, 0, reason, -1, wide.data(), length);
        return utf8FromUtf16(std::u16string(wide.begin(), wide.end()));
    }
#endif
    return reason;
}

std::string FileProblem::text() const {
    std::string shown = what;
    shown += " \"";
    shown += utf8Path(path);
    shown += detail.empty() ? "\": " + reason() : "\"" + detail;
    return shown;
}

}  // namespace tarvelin
