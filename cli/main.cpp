// tarvelin-check: the command-line deck checker (no Qt, for machines where
// Modtran runs without a display).
#include "cli/check_command.h"
#include "cli/file_output.h"

int main(int argc, char** argv) {
    return tarvelin::runCommand("tarvelin-check", tarvelin::runCheckCommand, argc, argv);
}
