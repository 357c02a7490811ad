/*
 * Writes a collection as a NetCDF-4 file through libnetcdf in three steps that must come in order.
 * create defines every dimension, variable and attribute under a temporary name beside the target
 * and writes the per-run metadata. putRun then fills one run's row of each spectral column, and
 * commit closes the file and renames it into place. The helpers in the unnamed namespace turn
 * tape7 column names and deck field names into distinct variable names and into words for
 * long_name. Until commit succeeds, the destructor closes the file and deletes the temporary, so
 * an abandoned collection leaves nothing under the target's name.
 */
#include "cli/collect_netcdf.h"

#include <netcdf.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <random>
#include <system_error>

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

// A variable's name from a column's or a field's: letters, digits and '_'
// ("SOL@OBS" gives "SOL_OBS", "2.VIS" gives "card2_VIS"), never starting
// with a digit or '_'.
std::string variableName(const std::string& text, const char* beforeADigit) {
    // A run of other characters becomes one '_', and none is added while the name is still empty.
    // "@X" therefore gives "X", and "SOL@OBS" keeps a single '_' where the '@' stood.
    std::string name;
    for (const char c : text) {
        const bool plain =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (plain) {
            name += c;
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    while (!name.empty() && name.back() == '_') {
        name.pop_back();
    }
    // A name that is empty or starts with a digit gets the prefix: "2.VIS" gives "2_VIS" and then
    // "card2_VIS". Text with no letter or digit at all becomes just the prefix, and apart keeps
    // such names distinct.
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) {
        name = beforeADigit + name;
    }
    return name;
}

// Names made apart: a second "H2O_CONT" becomes "H2O_CONT_2".
std::string apart(std::string name, std::vector<std::string>& taken) {
    // Tries base, then base_2, base_3 and so on against every name taken so far, and records the
    // one it returns. create starts taken with its four fixed names, so a column called "deck"
    // becomes "deck_2".
    const std::string base = name;
    for (int n = 2; std::find(taken.begin(), taken.end(), name) != taken.end(); ++n) {
        name = base + "_" + std::to_string(n);
    }
    taken.push_back(name);
    return name;
}

// What Modtran 4's columns hold, in words, by their names joined with '_'.
std::string longNameOf(const std::string& name) {
    // Only an exact match is translated. Any other name just has its underscores turned into
    // spaces, as "H2O_CONT" gives "H2O CONT".
    static const std::pair<const char*, const char*> known[] = {
        {"FREQ", "wavenumber"},
        {"TOT_TRANS", "total transmittance"},
        {"PTH_THRML", "path thermal radiance"},
        {"THRML_SCT", "thermal scattered radiance"},
        {"SURF_EMIS", "surface emission"},
        {"SOL_SCAT", "solar scattered radiance"},
        {"SING_SCAT", "single-scattered solar radiance"},
        {"GRND_RFLT", "ground-reflected radiance"},
        {"DRCT_RFLT", "directly reflected solar radiance"},
        {"TOTAL_RAD", "total radiance"},
        {"REF_SOL", "reference solar irradiance"},
        {"SOL@OBS", "solar irradiance at the observer"},
        {"DEPTH", "optical depth"},
        {"TRANS", "transmittance"},
        {"SOL_TR", "transmitted solar irradiance"},
        {"SOLAR", "solar irradiance at the top of the atmosphere"},
    };
    for (const auto& [column, words] : known) {
        if (name == column) {
            return words;
        }
    }
    std::string words = name;
    std::replace(words.begin(), words.end(), '_', ' ');
    return words;
}

// A value counts only when from_chars reads all of it: "1e3" passes, while " 5" and "+5" do not.
// An empty list gives false, so a field with no values is stored as strings.
bool allNumbers(const std::vector<std::string>& values) {
    for (const std::string& value : values) {
        double number = 0;
        const auto read = std::from_chars(value.data(), value.data() + value.size(), number);
        if (value.empty() || read.ec != std::errc() || read.ptr != value.data() + value.size()) {
            return false;
        }
    }
    return !values.empty();
}

// The length is passed explicitly, so the attribute holds the text without a terminating NUL.
int putText(int file, int variable, const char* name, const std::string& text) {
    return nc_put_att_text(file, variable, name, text.size(), text.c_str());
}

}  // namespace

// Runs whenever commit has not succeeded. commit resets file_ before checking the close, and it
// clears temporary_ only after the rename, so a failed close or rename still removes the
// temporary.
NetcdfWriter::~NetcdfWriter() {
    if (file_ >= 0) {
        nc_close(file_);
    }
    if (!temporary_.empty()) {
        std::error_code ignored;
        fs::remove(temporary_, ignored);
    }
}

std::string NetcdfWriter::failed(const char* what, int status) {
    return std::string(what) + ": " + nc_strerror(status);
}

std::string NetcdfWriter::create(const fs::path& path, const NetcdfLayout& layout) {
    path_ = path;
    std::random_device entropy;
    temporary_ = path;
    // The suffix is up to six random digits, as "out.nc" gives "out.nc.tmp482913". Because of
    // NC_NOCLOBBER, nc_create fails rather than overwrite a file that already has that name.
    temporary_ += ".tmp" + std::to_string(entropy() % 1000000);
    int status = nc_create(temporary_.string().c_str(), NC_NETCDF4 | NC_NOCLOBBER, &file_);
    if (status != NC_NOERR) {
        file_ = -1;
        // Cleared on failure so that the destructor never deletes a file this writer did not
        // create.
        temporary_.clear();
        return failed("cannot create the file", status);
    }
    points_ = layout.points;
    shared_ = !layout.sharedFrequencies.empty();
    int run = 0;
    int frequency = 0;
    // check keeps the first failing status and ignores later results. Every definition call after
    // a failure still runs, but create reports the earliest error.
    const auto check = [&](int result) { status = status != NC_NOERR ? status : result; };
    check(nc_def_dim(file_, "run", layout.runs, &run));
    check(nc_def_dim(file_, "frequency", layout.points, &frequency));
    check(putText(file_, NC_GLOBAL, "Conventions", "CF-1.8"));
    check(putText(file_, NC_GLOBAL, "title", "Modtran runs collected by Tarvelin"));
    check(putText(file_, NC_GLOBAL, "source", "Modtran 4: the spectral table (tape7) of each run"));
    check(putText(file_, NC_GLOBAL, "history", layout.history));
    check(putText(
        file_, NC_GLOBAL, "comment",
        "One spectrum per run along the dimension run; the swept fields of each run's deck are "
        "variables along run, named after the card and field (card2_VIS for 2.VIS)."));

    // These four names are reserved before any column or field is named, so none of them can take
    // a dimension's name or a fixed variable's name.
    std::vector<std::string> taken = {"run", "frequency", "deck", "folder"};
    int frequencies = -1;
    // With shared wavenumbers, FREQ becomes the 1-D coordinate variable. Otherwise the loop below
    // does not skip column 0, and FREQ is defined over run and frequency like every other column.
    if (shared_) {
        check(nc_def_var(file_, "frequency", NC_DOUBLE, 1, &frequency, &frequencies));
        check(putText(file_, frequencies, "units", "cm-1"));
        check(putText(file_, frequencies, "long_name", "wavenumber"));
        check(putText(file_, frequencies, "axis", "X"));
    }
    int decks = 0;
    int folders = 0;
    check(nc_def_var(file_, "deck", NC_STRING, 1, &run, &decks));
    check(putText(file_, decks, "long_name", "the deck of the run, as the manifest names it"));
    check(nc_def_var(file_, "folder", NC_STRING, 1, &run, &folders));
    check(putText(file_, folders, "long_name", "the run's folder"));

    std::vector<std::pair<int, const NetcdfSweptField*>> swept;
    for (const NetcdfSweptField& field : layout.swept) {
        const bool numbers = allNumbers(field.values);
        int variable = 0;
        check(nc_def_var(file_, apart(variableName(field.name, "card"), taken).c_str(),
                         numbers ? NC_DOUBLE : NC_STRING, 1, &run, &variable));
        check(putText(file_, variable, "long_name", field.name + ", swept"));
        check(putText(file_, variable, "deck_field", field.name));
        swept.push_back({variable, &field});
    }
    const int dimensions[] = {run, frequency};
    const double fill = NC_FILL_DOUBLE;
    for (std::size_t i = 0; i < layout.columns.size(); ++i) {
        const NetcdfColumn& column = layout.columns[i];
        if (i == 0 && shared_) {
            columnVariables_.push_back(-1);  // the coordinate holds it
            continue;
        }
        int variable = 0;
        check(nc_def_var(file_, apart(variableName(column.name, "column_"), taken).c_str(),
                         NC_DOUBLE, 2, dimensions, &variable));
        // Each 2-D column gets shuffle and deflate level 1, and fill mode with NC_FILL_DOUBLE.
        // Cells that putRun never writes then read as the fill value.
        check(nc_def_var_deflate(file_, variable, 1, 1, 1));
        check(nc_def_var_fill(file_, variable, 0, &fill));
        // An empty unit is written as "1", the unit of a dimensionless ratio.
        check(putText(file_, variable, "units", column.unit.empty() ? "1" : column.unit));
        check(putText(file_, variable, "long_name", longNameOf(column.name)));
        check(putText(file_, variable, "tape7_name", column.name));
        columnVariables_.push_back(variable);
    }
    // Leaves define mode. The data writes below would fail if they came before this call.
    check(nc_enddef(file_));
    if (shared_) {
        check(nc_put_var_double(file_, frequencies, layout.sharedFrequencies.data()));
    }
    // The pointers point into texts and stay valid for the call. An empty list makes no call at
    // all.
    const auto putStrings = [&](int variable, const std::vector<std::string>& texts) {
        std::vector<const char*> pointers;
        for (const std::string& text : texts) {
            pointers.push_back(text.c_str());
        }
        const std::size_t start = 0;
        const std::size_t count = pointers.size();
        if (count > 0) {
            check(nc_put_vara_string(file_, variable, &start, &count, pointers.data()));
        }
    };
    putStrings(decks, layout.decks);
    putStrings(folders, layout.folders);
    for (const auto& [variable, field] : swept) {
        if (allNumbers(field->values)) {
            std::vector<double> numbers;
            for (const std::string& value : field->values) {
                double number = 0;
                std::from_chars(value.data(), value.data() + value.size(), number);
                numbers.push_back(number);
            }
            check(nc_put_var_double(file_, variable, numbers.data()));
        } else {
            putStrings(variable, field->values);
        }
    }
    return status == NC_NOERR ? std::string() : failed("cannot write the file", status);
}

// One buffer is reused for every column and reset to fill before each. With points_ 5 and a column
// of 3 values, the last two cells are written as fill, and NaN values become fill too. Columns
// beyond the layout's are ignored.
std::string NetcdfWriter::putRun(std::size_t run, const std::vector<std::vector<double>>& columns) {
    std::vector<double> row(points_);
    for (std::size_t i = 0; i < columns.size() && i < columnVariables_.size(); ++i) {
        if (columnVariables_[i] < 0) {
            continue;
        }
        std::fill(row.begin(), row.end(), NC_FILL_DOUBLE);
        for (std::size_t p = 0; p < columns[i].size() && p < points_; ++p) {
            row[p] = std::isnan(columns[i][p]) ? NC_FILL_DOUBLE : columns[i][p];
        }
        const std::size_t start[] = {run, 0};
        const std::size_t count[] = {1, points_};
        if (const int status =
                nc_put_vara_double(file_, columnVariables_[i], start, count, row.data());
            status != NC_NOERR) {
            return failed("cannot write the file", status);
        }
    }
    return {};
}

std::string NetcdfWriter::commit() {
    // file_ is reset even when nc_close fails, so the destructor does not close it again.
    // temporary_ stays set, so the destructor removes the temporary.
    const int status = nc_close(file_);
    file_ = -1;
    if (status != NC_NOERR) {
        return failed("cannot write the file", status);
    }
    std::error_code error;
    fs::rename(temporary_, path_, error);
    if (error) {
        return "cannot give the file its name: " + error.message();
    }
    temporary_.clear();
    return {};
}

}  // namespace tarvelin
