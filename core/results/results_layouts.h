// How Modtran 4 writes the rows of its spectral table (tape7): one layout per
// IEMSCT, each the Fortran format of its rows and the names of its columns,
// and the units that go with the names. One table holds this; the reader
// (results_reader.h) only interprets it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/reading/fortran_format.h"

namespace tarvelin {

// Card 1's IEMSCT: what a run computes.
enum class RunMode {
    transmittance = 0,
    thermalRadiance = 1,
    solarAndThermal = 2,
    solarIrradiance = 3
};

// "transmittance", "thermal radiance", "solar and thermal radiance",
// "transmitted solar irradiance".
const char* runModeText(RunMode mode);
std::optional<RunMode> runModeOf(long long iemsct);

// The columns of one row: where each stands on the line and how it is
// written. Columns are in the order of their columns on the line.
struct LayoutColumn {
    std::string name;  // as the header names it, two words with a blank: "TOT TRANS"
    std::string unit;  // "cm-1", "W sr-1 cm-2 / cm-1", "K", or empty (a ratio, or not known)
    int firstColumn = 0;
    int lastColumn = 0;  // 0: to the end of the line (a layout read by the header)
    std::string edit;    // "F11.8", "E11.4"; empty for one read by the header
    // The layout writes nothing there (IEMSCT 1 leaves the solar columns blank).
    bool alwaysBlank = false;
};

struct RowLayout {
    std::string name;    // "Modtran 4, IEMSCT 2", "by the header (names joined with _)"
    std::string format;  // the Fortran format of the rows; empty for one read by the header
    std::vector<LayoutColumn> columns;
    // Numbers end at their field's last column, as Fortran writes them;
    // false for a layout read by the header, whose columns are only seen.
    bool rightAligned = true;
    // The column plotted when nothing else is chosen.
    std::string mainColumn;
};

// The header and format of each Modtran 4 layout, as Modtran 4 writes them.
struct Modtran4Layout {
    RunMode mode;
    // The header's names in order, two-word names with one blank ("" for a
    // column the header leaves unnamed, named "COLUMN n" after its first
    // column); for IEMSCT 0 empty: its names are read from its two header
    // lines.
    std::vector<std::string> names;
    std::string format;
    // Which names stand in the columns the format skips, in the order of
    // the skips: "" for a skip that is only a gap. A skip standing for
    // several blank columns (IEMSCT 1's 18X for REF SOL and SOL@OBS) lists
    // them joined with '|', each taking an equal share of its columns.
    std::vector<std::string> blankColumns;
    std::string mainColumn;
};
const std::vector<Modtran4Layout>& modtran4Layouts();
const Modtran4Layout& modtran4Layout(RunMode mode);

// The unit of a column by its name ('_' and blanks alike, letter case
// aside): "cm-1" for FREQ, radiances and irradiances per cm-1, "K" for a
// name ending in "[K]"; empty for ratios (transmittances, depths) and names
// not known.
std::string unitOf(std::string_view name);

// The layout of a Modtran 4 mode with `names` (for IEMSCT 0, the names its
// header gives, FREQ first: it writes as many of its 11 + 1 + 99 columns as
// the run has). Throws std::invalid_argument when the names do not fit the
// format (more columns than it holds).
RowLayout modtran4RowLayout(RunMode mode, const std::vector<std::string>& names = {});

// A layout read by the header (later Modtran versions): each column ends
// where its name ends, the first starts at column 1, the last runs to the
// end of the line. `header` is the header line; names hold no blanks.
RowLayout rowLayoutFromHeader(std::string_view header);

// The names of a header line split at blanks (words, for the headers that
// write one word per column).
std::vector<std::string> headerWords(std::string_view line);
// The header's words joined by one blank: two headers written with other
// spacing compare equal.
std::string headerText(std::string_view line);

// A column's name as a table's header gives it: blanks joined with '_'
// ("TOT TRANS" gives "TOT_TRANS").
std::string joinedName(std::string_view name);
// Whether two names name the same column: '_' and blanks alike, letter
// case aside ("TOT TRANS", "tot_trans").
bool sameColumnName(std::string_view a, std::string_view b);

}  // namespace tarvelin
