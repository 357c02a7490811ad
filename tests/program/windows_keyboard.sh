#!/usr/bin/env bash
# The main window's keyboard path in the Windows build under Wine, with keys
# sent from the X side as a keyboard sends them (xdotool) to a window a window
# manager (openbox) has given the focus: Shift+Tab four times from the first
# control, "Modtran:", reaches "NEXT" (passing 取消, Tape6 Output: and IM;
# 确定 is disabled), Space presses it, Enter confirms every form of the run,
# and the deck is written through Card 5; Esc then ends the program. Run by
# scripts/windows.sh on a display of its own (xvfb-run); WINEPREFIX as set.
# windows_keyboard.sh PROGRAM_FOLDER WORK RESULTS (RESULTS gets "passed failed").
set -u
program_folder=$1
work=$2
results=$3

source "$(dirname "$0")/wine_checks.sh"

# Waits up to 30 s until the window named `name` has the keyboard: keys sent
# before the window manager has given it the focus go to the window before
# it, as a user's would.
window_active() {
    local name=$1 i
    for i in $(seq 1 150); do
        [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = "$name" ] && return 0
        sleep 0.2
    done
    echo "    \"$name\" does not have the keyboard; open: $(open_windows)"
    return 1
}
open_windows() {
    local id
    for id in $(xdotool search --onlyvisible --name "." 2>/dev/null); do
        printf '"%s" ' "$(xdotool getwindowname "$id" 2>/dev/null)"
    done
}

rm -rf "$work"
mkdir -p "$work"
openbox >/dev/null 2>&1 &
window_manager=$!
cd "$work" || exit 1
wine "$program_folder/tarvelin.exe" >program.out 2>&1 &

echo "The main window's keyboard path"
if check "the main window opens with the keyboard" window_active "Tarvelin Card 1"; then
    for i in 1 2 3 4; do
        xdotool key shift+Tab
        sleep 0.3
    done
    xdotool key space
    check "Shift+Tab four times from Modtran: reaches NEXT, which Space presses" \
        window_active "Modtran 4v Input card 1a"
    # Enter on each form of the run as the main window opens it.
    for form in "Tarvelin Card2" "Tarvelin Card 3" "Modtran 4v Input Control Card 4" \
                "Modtran 4v Input Card5"; do
        xdotool key Return
        check "Enter confirms the form before \"$form\"" window_active "$form"
    done
    xdotool key Return
    check "Enter confirms Card 5, the main window has the keyboard again" \
        window_active "Tarvelin Card 1"
    lines=$(grep -c $'\r$' tape5 2>/dev/null)
    check "tape5 holds the six lines of Cards 1 to 5, with CR LF ends" test "${lines:-0}" -eq 6
    check "Modtran 4 reads tape5 through Card 5" \
        timeout 60 wine "$program_folder/bin/tarvelin-check.exe" tape5
    xdotool key Escape
    for i in $(seq 1 50); do
        [ -z "$(open_windows)" ] && break
        sleep 0.2
    done
    check "Esc ends the program" test -z "$(open_windows)"
fi
timeout 60 wineserver -w
kill "$window_manager" 2>/dev/null
report keyboard "$results"
