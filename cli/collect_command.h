// tarvelin-results --collect: the runs that runs.csv lists (tarvelin-run)
// gathered into one table, each run's swept values from tarvelin-deck's
// manifest beside its spectrum: a long CSV table, or a NetCDF-4 file with
// the dimensions run and frequency.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tarvelin {

// Whether the arguments ask for a collection (they hold --collect).
bool asksForCollection(const std::vector<std::string>& arguments);

// Runs `tarvelin-results --collect RUNS.csv... -o OUT.csv|OUT.nc`; returns
// the exit status: 0 every run listed succeeded and is collected, 1 some
// runs did not succeed and are left out (named on `err`), 2 bad usage or a
// file that cannot be read or written (nothing written).
int runCollectCommand(const std::vector<std::string>& arguments, std::ostream& out,
                      std::ostream& err);

// Whether this build writes NetCDF (not where libnetcdf is not built in).
bool writesNetcdf();

}  // namespace tarvelin
