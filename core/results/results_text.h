// Results put into words and into the texts of CSV and JSON: the same for
// tarvelin-results and the Results window.
#pragma once

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/results/results_file.h"

namespace tarvelin {

// A CSV cell: quoted (with its quotes doubled) where it holds a ',', a '"'
// or a line end.
std::string csvField(std::string_view text);

// A number's text as written, in the form every CSV and JSON reader takes:
// a 'D' exponent and Fortran's exponent without its letter ("1.2345-100")
// get an 'E'; anything else stays as written.
std::string exportedNumber(std::string_view written);
// A JSON value for a cell: its number as written where that is a JSON
// number, else the value's shortest text; NaN and infinities as the
// strings "NaN", "Infinity", "-Infinity"; null for a blank field.
std::string jsonNumber(std::string_view written, double value);

// A value with `digits` significant digits, as %g shows it, whatever the
// locale: 1000, 9.70874, 1.2345e-06.
std::string shortNumber(double value, int digits = 6);
// The shortest text that reads back as the same double.
std::string exactNumber(double value);

// The wavelength in micrometres of a wavenumber in cm-1; nothing for a
// wavenumber that is not above 0.
std::optional<double> micrometres(double wavenumber);
// The name of the wavelength column tarvelin-results and the window add.
inline constexpr const char* wavelengthColumn = "WAVELENGTH_UM";

// A problem in the form compilers use, "tape7:12:97: error: ..." (a note
// is a "note"), the file's name printable.
std::string problemLine(const std::string& file, const ResultsProblem& problem);
// A listing's line: "tape6:8: error: Error in ...".
std::string listingLine(const std::string& file, Severity severity, const ListingMessage& message);

// What a file's reading comes to.
enum class ReadingVerdict {
    whole,       // read to its end, every table whole, the listing without an error
    runFailed,   // errors in the listing, a table cut short or without rows
    unreadable,  // not read, or not read to its end: a row that does not fit
};
ReadingVerdict readingVerdict(const ResultsFile& file);
// "whole", "the run failed", "unreadable".
const char* readingVerdictText(ReadingVerdict verdict);

// What a summary says of a block beyond its layout: the range of its first
// column (x) and which columns hold any value.
struct BlockOverview {
    double least = std::numeric_limits<double>::infinity();
    double greatest = -std::numeric_limits<double>::infinity();
    std::vector<bool> anyValue;
    // A row as the reader hands it over.
    void take(const std::vector<ResultsCell>& cells);
};
// From the values a ResultsCollector kept.
BlockOverview overviewOf(const ResultsBlock& block);

// A file in lines of words: the first names its kind and its verdict, a
// table's blocks follow (each with its lines, mode, layout, points, range,
// closing line and columns, indented), then the listing's errors and
// warnings in the order of their lines and the problems, in the form
// compilers use. `overviews` has one for each block; `micrometreUnit` is
// how the unit is written ("um" where only ASCII will do, or "µm").
std::vector<std::string> summaryLines(const std::string& name, const ResultsFile& file,
                                      const std::vector<BlockOverview>& overviews,
                                      std::string_view micrometreUnit);

}  // namespace tarvelin
