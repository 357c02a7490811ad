// The NetCDF-4 file of a collection (libnetcdf): one run after another, in
// the order of the runs. Built only where libnetcdf is (TARVELIN_HAVE_NETCDF).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace tarvelin {

struct NetcdfColumn {
    std::string name;  // as tape7's header names it, words joined with '_'
    std::string unit;  // as the reader gives it; empty for a ratio
};

struct NetcdfSweptField {
    std::string name;                 // as tarvelin-deck names it: "2.VIS"
    std::vector<std::string> values;  // one for each run, as written in the manifest
};

struct NetcdfLayout {
    std::size_t runs = 0;
    std::size_t points = 0;  // the most any run has
    // Set when every run has the same wavenumbers: they become the
    // coordinate "frequency"; else FREQ is a variable of run and frequency.
    std::vector<double> sharedFrequencies;
    std::vector<NetcdfColumn> columns;  // FREQ first
    std::vector<std::string> decks;
    std::vector<std::string> folders;
    std::vector<NetcdfSweptField> swept;
    std::string history;  // the command that wrote it
};

class NetcdfWriter {
  public:
    NetcdfWriter() = default;
    NetcdfWriter(const NetcdfWriter&) = delete;
    NetcdfWriter& operator=(const NetcdfWriter&) = delete;
    // Removes a file not committed.
    ~NetcdfWriter();

    // Starts the file under a temporary name beside `path` with everything
    // but the runs' spectra. Empty, or what failed.
    std::string create(const std::filesystem::path& path, const NetcdfLayout& layout);
    // One run's values of each column (by the layout's columns; an empty
    // vector for a column the run lacks), blank values as NaN.
    std::string putRun(std::size_t run, const std::vector<std::vector<double>>& columns);
    // Closes the file and gives it its name.
    std::string commit();

  private:
    std::string failed(const char* what, int status);

    int file_ = -1;
    std::filesystem::path path_;
    std::filesystem::path temporary_;
    std::vector<int> columnVariables_;
    std::size_t points_ = 0;
    bool shared_ = false;
};

}  // namespace tarvelin
