#include "core/deck/kept_deck.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include "core/text/staged_file.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

std::FILE* openBytes(const fs::path& path) {
#ifdef _WIN32
    return _wfopen(path.c_str(), L"rb");
#else
    return std::fopen(path.c_str(), "rb");
#endif
}

fs::path copyName(const fs::path& deck, const fs::path& opened) {
    fs::path copy = deck;
    copy += ".bak";
    for (int n = 1; !opened.empty() && isSameFile(copy, opened); ++n) {
        copy = deck;
        copy += ".bak." + std::to_string(n);
    }
    return copy;
}

}  // namespace

KeptDeck keepDeck(const fs::path& deck, const fs::path& opened) {
    KeptDeck kept;
    std::error_code error;
    if (!fs::is_regular_file(deck, error)) {
        return kept;  // nothing there, or nothing a run could empty
    }
    const fs::path copy = copyName(deck, opened);
    const char* const cannot = "Cannot keep the deck before it is written anew";
    errno = 0;
    std::FILE* source = openBytes(deck);
    if (!source) {
        kept.problem = FileProblem{cannot, deck, errno != 0 ? errno : EIO};
        return kept;
    }
    StagedTextFile target;
    if (const int failed = target.open(copy, StagedTextFile::Bytes::asGiven); failed != 0) {
        std::fclose(source);
        kept.problem = failed == StagedTextFile::notAPlainFile
                           ? FileProblem{cannot, copy, 0, ": it is not a plain file"}
                           : FileProblem{cannot, copy, failed};
        return kept;
    }
    char block[1 << 16];
    int failure = 0;
    fs::path failedFile = deck;
    for (;;) {
        errno = 0;
        const std::size_t got = std::fread(block, 1, sizeof block, source);
        if (got > 0 && std::fwrite(block, 1, got, target.file()) != got) {
            failure = errno != 0 ? errno : EIO;
            failedFile = copy;
            break;
        }
        if (got < sizeof block) {
            failure = std::ferror(source) ? (errno != 0 ? errno : EIO) : 0;
            break;
        }
    }
    std::fclose(source);
    if (failure == 0) {
        failure = target.commit();
        failedFile = copy;
    }
    if (failure != 0) {
        kept.problem = FileProblem{cannot, failedFile, failure};
        return kept;
    }
    kept.copy = target.replaced();
    return kept;
}

}  // namespace tarvelin
