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
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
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

#ifndef _WIN32
std::filesystem::file_type fileTypeOf(mode_t mode) {
    using std::filesystem::file_type;
    if (S_ISDIR(mode)) {
        return file_type::directory;
    }
    if (S_ISFIFO(mode)) {
        return file_type::fifo;
    }
    if (S_ISCHR(mode)) {
        return file_type::character;
    }
    if (S_ISBLK(mode)) {
        return file_type::block;
    }
    if (S_ISSOCK(mode)) {
        return file_type::socket;
    }
    return file_type::unknown;
}
#endif

}  // namespace

RegularFile openRegularFile(const std::filesystem::path& path) {
    RegularFile opened;
#ifdef _WIN32
    std::error_code unknown;
    const auto status = std::filesystem::status(path, unknown);
    if (!unknown && status.type() != std::filesystem::file_type::regular &&
        status.type() != std::filesystem::file_type::not_found) {
        opened.refusedType = status.type();
        return opened;
    }
    opened.file = _wfopen(path.c_str(), L"rb");
    opened.openError = opened.file ? 0 : errno;
    const std::uintmax_t size = std::filesystem::file_size(path, unknown);
    opened.size = opened.file && !unknown ? size : 0;
#else
    // Opened without waiting for a writer (a named pipe would block here),
    // then refused unless it is a regular file.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (descriptor < 0 || ::fstat(descriptor, &info) != 0) {
        opened.openError = errno;
    } else if (!S_ISREG(info.st_mode)) {
        opened.refusedType = fileTypeOf(info.st_mode);
    } else {
        const int flags = ::fcntl(descriptor, F_GETFL);
        if (flags != -1 && ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0) {
            opened.file = ::fdopen(descriptor, "rb");
        }
        opened.openError = opened.file ? 0 : errno;
    }
    if (!opened.file && descriptor >= 0) {
        ::close(descriptor);
    }
    opened.size = opened.file ? static_cast<std::uintmax_t>(info.st_size) : 0;
#endif
    return opened;
}

std::string notRegularReason(std::filesystem::file_type type) {
    switch (type) {
        case std::filesystem::file_type::fifo:
            return "it is a named pipe, not a regular file";
        case std::filesystem::file_type::character:
        case std::filesystem::file_type::block:
            return "it is a device, not a regular file";
        case std::filesystem::file_type::socket:
            return "it is a socket, not a regular file";
        default:
            return "it is not a regular file";
    }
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
