/*
 * Holds the fixed Modtran 4 row layouts, one per IEMSCT, and turns an entry into a RowLayout by
 * walking its parsed Fortran format. Each data edit takes the next header name. A skip wider than
 * one column becomes named, always-blank columns, while narrow skips and T positions only move the
 * column counter. A layout read from a header line instead ends each column where its name ends.
 * The name helpers fold letter case, '_' and runs of blanks, so names from the table and from a
 * header map to the same units and compare equal.
 */
#include "core/results/results_layouts.h"

#include <algorithm>
#include <stdexcept>

namespace tarvelin {

const char* runModeText(RunMode mode) {
    switch (mode) {
        case RunMode::transmittance:
            return "transmittance";
        case RunMode::thermalRadiance:
            return "thermal radiance";
        case RunMode::solarAndThermal:
            return "solar and thermal radiance";
        case RunMode::solarIrradiance:
            return "transmitted solar irradiance";
    }
    // Reached only for a value outside the four enumerators, such as one cast from an unchecked
    // integer.
    return "";
}

std::optional<RunMode> runModeOf(long long iemsct) {
    // Only 0 through 3, the enumerators' values, pass, so the cast below always names an
    // enumerator; 4 or -1 give nullopt.
    if (iemsct < 0 || iemsct > 3) {
        return std::nullopt;
    }
    return static_cast<RunMode>(iemsct);
}

const std::vector<Modtran4Layout>& modtran4Layouts() {
    // Built once, on the first call, by an immediately invoked lambda; later calls return the same
    // vector. Entries stand in RunMode order, which modtran4Layout relies on to index by the
    // mode's value.
    static const std::vector<Modtran4Layout> layouts = [] {
        // IEMSCT 1 and 2 share these thirteen names and differ only in their formats.
        const std::vector<std::string> radianceNames = {
            "FREQ",     "TOT TRANS", "PTH THRML", "THRML SCT", "SURF EMIS",
            "SOL SCAT", "SING SCAT", "GRND RFLT", "DRCT RFLT", "TOTAL RAD",
            "REF SOL",  "SOL@OBS",   "DEPTH"};
        return std::vector<Modtran4Layout>{
            {RunMode::transmittance,
             {},
             "(F8.2,11(1X,F6.4),1X,F7.3,99(1X,F6.4))",
             {},
             "COMBIN TRANS"},
            {RunMode::thermalRadiance,
             radianceNames,
             "(0P,F8.2,1P,4E11.4,11X,2(11X,E11.4),18X,0P,F8.3)",
             {"SOL SCAT", "SING SCAT", "DRCT RFLT", "REF SOL|SOL@OBS"},
             "TOTAL RAD"},
            {RunMode::solarAndThermal,
             radianceNames,
             "(0P,F8.2,F11.8,1P,8E11.4,2E9.2,0P,F8.3)",
             {},
             "TOTAL RAD"},
            // Its last value, at column 96, has no name in the header.
            {RunMode::solarIrradiance,
             {"FREQ", "TRANS", "SOL TR", "SOLAR", ""},
             "(F8.2,F8.4,1P,2E9.2,T96,E10.3)",
             {},
             "SOL TR"},
        };
    }();
    return layouts;
}

const Modtran4Layout& modtran4Layout(RunMode mode) {
    // Indexes by the mode's value, so it expects one of the four modes and the table kept in
    // RunMode order.
    return modtran4Layouts()[static_cast<std::size_t>(mode)];
}

namespace {

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Upper case, '_' as a blank, blanks single, none around.
std::string normalName(std::string_view name) {
    // For example, "  tot__trans " gives "TOT TRANS". The leading blanks are skipped because out
    // is empty. The second '_' is skipped because out already ends in a blank, and the trailing
    // blank is stripped below.
    std::string out;
    for (const char c : name) {
        const char d = c == '_' ? ' ' : upper(c);
        if (d == ' ' && (out.empty() || out.back() == ' ')) {
            continue;
        }
        out += d;
    }
    // The loop can still append one blank after text; this strips it.
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

// Keeps empty parts: "A||B" gives A, an empty part and B, and an empty input gives one empty part.
std::vector<std::string> split(std::string_view joined, char separator) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = joined.find(separator, at);
        // For the last part end is npos, which substr takes as "to the end".
        parts.emplace_back(joined.substr(at, end == std::string_view::npos ? end : end - at));
        if (end == std::string_view::npos) {
            return parts;
        }
        at = end + 1;
    }
}

}  // namespace

std::string unitOf(std::string_view name) {
    static const char* const radiance = "W sr-1 cm-2 / cm-1";
    static const char* const irradiance = "W cm-2 / cm-1";
    static const std::pair<const char*, const char*> units[] = {
        {"FREQ", "cm-1"},        {"PTH THRML", radiance}, {"THRML SCT", radiance},
        {"SURF EMIS", radiance}, {"SOL SCAT", radiance},  {"SING SCAT", radiance},
        {"GRND RFLT", radiance}, {"DRCT RFLT", radiance}, {"TOTAL RAD", radiance},
        {"REF SOL", irradiance}, {"SOL@OBS", irradiance}, {"TOA SUN", irradiance},
        {"SOL TR", irradiance},  {"SOLAR", irradiance},
    };
    // The name is normalised first, so "sol_tr" and "SOL  TR" both match the SOL TR entry.
    const std::string normal = normalName(name);
    for (const auto& [known, unit] : units) {
        if (normal == known) {
            return unit;
        }
    }
    // Checked only after the table. The name must be longer than three characters, so a name that
    // is only "[K]" gets no unit, while "T [K]" gets K.
    if (normal.size() > 3 && normal.compare(normal.size() - 3, 3, "[K]") == 0) {
        return "K";
    }
    return {};
}

RowLayout modtran4RowLayout(RunMode mode, const std::vector<std::string>& names) {
    const Modtran4Layout& table = modtran4Layout(mode);
    // IEMSCT 1-3 use the table's fixed names and ignore `names`. IEMSCT 0's table names are empty,
    // so the caller's names from its header are used.
    const std::vector<std::string>& shown = table.names.empty() ? names : table.names;
    const FortranFormat format = parseFortranFormat(table.format);
    RowLayout layout;
    layout.name = "Modtran 4, IEMSCT " + std::to_string(static_cast<int>(mode));
    layout.format = table.format;
    layout.mainColumn = table.mainColumn;
    // Each misfit names the layout and its format, so the thrown message points at the table entry
    // that did not fit.
    const auto misfit = [&](const std::string& what) {
        throw std::invalid_argument(layout.name + " " + table.format + ": " + what);
    };
    // name indexes the next unused name, blank the next blankColumns entry, and column is the
    // 1-based line column where the next field starts.
    std::size_t name = 0;
    std::size_t blank = 0;
    int column = 1;
    // Each add takes one name and advances column by width: F8.2 from column 1 covers 1-8 and
    // leaves column at 9.
    const auto add = [&](int width, std::string edit, bool alwaysBlank) {
        LayoutColumn c;
        c.name = shown[name++];
        // For IEMSCT 3 the empty fifth name lands after T96, so it becomes COLUMN 96, covering
        // 96-105 with E10.3.
        if (c.name.empty()) {
            c.name = "COLUMN " + std::to_string(column);  // no name in the header
        }
        c.unit = unitOf(c.name);
        c.firstColumn = column;
        c.lastColumn = column + width - 1;
        c.edit = std::move(edit);
        c.alwaysBlank = alwaysBlank;
        layout.columns.push_back(std::move(c));
        column += width;
    };
    for (const EditDescriptor& edit : format.descriptors) {
        // Stops once every name is placed, so the rest of a long format, such as IEMSCT 0's 99
        // repeat, is left out when the header names fewer columns.
        if (name == shown.size()) {
            break;
        }
        if (edit.isData()) {
            add(edit.width, edit.name(), false);
        } else if (edit.kind == EditDescriptor::Kind::skip && edit.width > 1) {
            if (blank == table.blankColumns.size()) {
                misfit("a skip no blank column stands in");
            }
            const std::vector<std::string> standing = split(table.blankColumns[blank++], '|');
            // The skip is shared equally: IEMSCT 1's 18X for REF SOL|SOL@OBS gives each of the two
            // 9 columns.
            const int width = edit.width / static_cast<int>(standing.size());
            for (const std::string& blankName : standing) {
                // The blank names must be the next header names in order, so the table's
                // blankColumns and its names cannot drift apart.
                if (name == shown.size() || shown[name] != blankName) {
                    misfit("the blank column " + blankName + " is not next in the names");
                }
                add(width, {}, true);
            }
        } else if (edit.kind == EditDescriptor::Kind::skip) {
            column += edit.width;
        } else if (edit.kind == EditDescriptor::Kind::position) {
            // T sets the absolute column: T96 puts the next field at column 96.
            column = edit.width;
        }
    }
    // Reached when the format ran out of data edits before the names did. Fewer names than fields
    // is accepted, since the loop stops early.
    if (name != shown.size()) {
        misfit(std::to_string(shown.size()) + " names, but room for " + std::to_string(name));
    }
    return layout;
}

// Splits on blanks only: runs of blanks give no empty words, and an all-blank line gives none.
std::vector<std::string> headerWords(std::string_view line) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < line.size()) {
        at = line.find_first_not_of(' ', at);
        if (at == std::string_view::npos) {
            break;
        }
        std::size_t end = line.find(' ', at);
        end = end == std::string_view::npos ? line.size() : end;
        words.emplace_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

std::string headerText(std::string_view line) {
    std::string text;
    for (const std::string& word : headerWords(line)) {
        text += text.empty() ? word : " " + word;
    }
    return text;
}

RowLayout rowLayoutFromHeader(std::string_view header) {
    RowLayout layout;
    layout.name = "by the header (names joined with _)";
    layout.rightAligned = false;
    std::size_t at = 0;
    int column = 1;
    while ((at = header.find_first_not_of(' ', at)) != std::string_view::npos) {
        std::size_t end = header.find(' ', at);
        end = end == std::string_view::npos ? header.size() : end;
        LayoutColumn c;
        c.name = std::string(header.substr(at, end - at));
        c.unit = unitOf(c.name);
        // Each column starts right after the previous name's end and ends at its own name's last
        // character. For "FREQ   TOT_TRANS", FREQ covers 1-4 and TOT_TRANS covers 5-16.
        c.firstColumn = column;
        c.lastColumn = static_cast<int>(end);
        column = c.lastColumn + 1;
        layout.columns.push_back(std::move(c));
        at = end;
    }
    if (!layout.columns.empty()) {
        // The last column runs to the end of the line, since its value may reach past its name.
        layout.columns.back().lastColumn = 0;
    }
    // TOTAL RAD in any spelling is the main column; otherwise the second column is. With a single
    // column, none is set.
    const auto main =
        std::find_if(layout.columns.begin(), layout.columns.end(),
                     [](const LayoutColumn& c) { return normalName(c.name) == "TOTAL RAD"; });
    if (main != layout.columns.end()) {
        layout.mainColumn = main->name;
    } else if (layout.columns.size() > 1) {
        layout.mainColumn = layout.columns[1].name;
    }
    return layout;
}

std::string joinedName(std::string_view name) {
    std::string joined(name);
    std::replace(joined.begin(), joined.end(), ' ', '_');
    return joined;
}

bool sameColumnName(std::string_view a, std::string_view b) {
    return normalName(a) == normalName(b);
}

}  // namespace tarvelin
