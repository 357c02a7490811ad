// tarvelin-results: what Modtran's result files hold, and their tables as
// CSV or JSON (no Qt, for the machines where Modtran runs).
#include "cli/file_output.h"
#include "cli/results_command.h"

int main(int argc, char** argv) {
    return tarvelin::runCommand("tarvelin-results", tarvelin::runResultsCommand, argc, argv);
}
