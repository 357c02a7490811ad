# Counted checks for the test scripts scripts/windows.sh runs under Wine
# (sourced): check WHAT COMMAND... runs the command, counts it as passed or
# failed and names a failure; same GOT EXPECTED compares two texts; report
# NAME RESULTS says the counts and writes "passed failed" to RESULTS.
passed=0
failed=0
check() {
    local what=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "  FAILED: $what"
    fi
}
same() { [ "$1" = "$2" ] || { echo "    got [$1], expected [$2]"; return 1; }; }
report() {
    echo "$1: $passed passed, $failed failed"
    echo "$passed $failed" >"$2"
}
