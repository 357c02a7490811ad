// Reading Modtran 4's result files: the spectral table (tape7), the
// slit-degraded table (.7sc), plot data (pltout, .plt, .psc) and the listing
// (tape6), each by what it is, cut by the columns of its Fortran format,
// never split at blanks. The kind comes from the file's name or, for any
// other name, from its content.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "core/results/results_file.h"

namespace tarvelin {

// Called from the reading's thread every few thousand lines, with the bytes
// read so far and the file's size (0 when not known); false stops the
// reading at once.
using ResultsProgress = std::function<bool(std::uintmax_t bytesRead, std::uintmax_t size)>;

struct ResultsReadEnd {
    std::optional<ResultsKind> kind;  // none when nothing could be read
    std::optional<FileProblem> fileProblem;
    bool stopped = false;
    std::int64_t lines = 0;
};

// By content, from the file's first lines: two numbers on the first line
// that is not blank are plot data; a column header (its first word FREQ)
// within the first 40 lines makes a spectral table; anything else is a
// listing.
inline constexpr int linesToKnowTheKind = 40;

// Bytes in memory (the entry for fuzzing and tests); `kind` none: by content.
ResultsReadEnd readResults(std::string_view bytes, std::optional<ResultsKind> kind,
                           ResultsSink& sink);
// A regular file; the kind by its name, else by its content, unless given.
ResultsReadEnd readResultsFile(const std::filesystem::path& path, ResultsSink& sink,
                               std::optional<ResultsKind> kind = std::nullopt,
                               const ResultsProgress& progress = {});
// A file already open (standard input), read to its end and left open;
// `name` stands for it in problems and decides the kind as a path would.
ResultsReadEnd readResultsFile(std::FILE* file, const std::filesystem::path& name,
                               ResultsSink& sink, std::optional<ResultsKind> kind = std::nullopt,
                               const ResultsProgress& progress = {});

// Everything kept.
ResultsFile loadResults(std::string_view bytes, std::optional<ResultsKind> kind = std::nullopt);
ResultsFile loadResultsFile(const std::filesystem::path& path,
                            std::optional<ResultsKind> kind = std::nullopt,
                            const ResultsProgress& progress = {});

// The number in a field's text as Fortran writes it: a sign, digits with a
// '.', an exponent with E or D, or a signed exponent alone when it takes
// three digits ("1.2345-100"); NaN and Infinity as gfortran writes them.
// Blanks around it are allowed, none inside. Nothing for any other text.
std::optional<double> readFortranNumber(std::string_view text);

}  // namespace tarvelin
