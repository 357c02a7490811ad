// The benchmarks of the core, each beside its reference.
#include "bench/comparison.h"

int main(int argc, char** argv) {
    using namespace tarvelin::bench;
    return runComparisons(
        argc, argv,
        {registerFormatComparisons, registerNumberComparisons, registerProfileComparisons,
         registerDeckReaderComparisons, registerOpenDeckComparisons, registerDeckSweepComparisons,
         registerResultsComparisons});
}
