#!/usr/bin/env bash
# The Windows installer under Wine, as an administrator deploys it (run by
# scripts/windows.sh under Xvfb): installed silently (/S) into a fresh Wine
# prefix, it must put exactly the program folder in the 64-bit Program Files
# and give Tarvelin its Start menu entry, its uninstall key and the decks'
# association, leave the PATH alone, and the installed programs must run;
# uninstalled silently, nothing of it may be left. Then the PATH choice made
# on the command line: the command-line tools' folder is added to the user's
# PATH and taken away again, a PATH too long to extend is left as it was, and
# an association another program has taken since stays.
# windows_installer.sh INSTALLER PROGRAM_FOLDER DECK WINEPREFIX RESULTS
# (RESULTS gets "passed failed").
set -u
installer=$1
program_folder=$2
deck=$3
export WINEPREFIX=$4
results=$5
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

source "$(dirname "$0")/wine_checks.sh"

# A prefix made anew, once the server of an earlier one has gone.
wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
rm -rf "$WINEPREFIX"
wine wineboot --init >/dev/null 2>&1
wineserver -w

drive="$WINEPREFIX/drive_c"
installed="$drive/Program Files/Tarvelin"
start_menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Tarvelin"
windows_folder='C:\Program Files\Tarvelin'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarvelin'
system_environment='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'

# The data of a registry value (NAME empty: the key's default value), or
# nothing when there is none.
value() {
    local option=(/v "$2")
    [ -n "$2" ] || option=(/ve)
    wine reg query "$1" "${option[@]}" 2>/dev/null | tr -d '\r' |
        sed -n 's/^ *[^ ].*  *REG_[A-Z_]*  *//p' | head -1
}
key_exists() { wine reg query "$1" >/dev/null 2>&1; }
# Runs a Wine command and waits for every process it started.
run() {
    timeout -k 5 300 wine "$@"
    local status=$?
    timeout 300 wineserver -w
    return $status
}
files_of() { (cd "$1" && find . -type f | sort); }
identical_folders() {
    local extra
    extra=$(diff <(files_of "$1") <(files_of "$2" | grep -vx './Uninstall.exe'))
    [ -z "$extra" ] || { echo "$extra" | sed 's/^/    /'; return 1; }
    (cd "$1" && find . -type f -exec cmp -s {} "$2/{}" \; -o -type f -print) | sed 's/^/    differs: /' |
        grep . && return 1
    [ -f "$2/Uninstall.exe" ]
}
nothing_left() {
    local left=0
    for path in "$installed" "$start_menu"; do
        [ ! -e "$path" ] || { echo "    left: $path"; left=1; }
    done
    for key in "$uninstall_key" 'HKLM\Software\Classes\Tarvelin.Deck' \
               'HKLM\Software\The Tarvelin developers'; do
        ! key_exists "$key" || { echo "    left: $key"; left=1; }
    done
    return $left
}
# Whether a shortcut holds the string (the working folder, stored as UTF-16).
shortcut_has() { strings -el "$1" | grep -qxF "$2"; }

system_path_before="$(value "$system_environment" PATH)"

echo "Silent install"
check "the installer ends with status 0" run "$installer" /S
check "the program folder is installed whole, with the uninstaller" \
    identical_folders "$program_folder" "$installed"
check "DisplayName" same "$(value "$uninstall_key" DisplayName)" "Tarvelin"
check "DisplayVersion" same "$(value "$uninstall_key" DisplayVersion)" "1.0"
check "Publisher" same "$(value "$uninstall_key" Publisher)" "The Tarvelin developers"
check "DisplayIcon" same "$(value "$uninstall_key" DisplayIcon)" "$windows_folder\\tarvelin.exe"
check "UninstallString" same "$(value "$uninstall_key" UninstallString)" \
    "\"$windows_folder\\Uninstall.exe\""
size_kb=$(( $(du -sk --apparent-size "$installed" | cut -f1) ))
estimated=$(( $(value "$uninstall_key" EstimatedSize) ))
check "EstimatedSize ($estimated KB) is the folder's size ($size_kb KB)" \
    test "$estimated" -gt $((size_kb * 9 / 10)) -a "$estimated" -lt $((size_kb * 11 / 10 + 64))
check ".tp5 is a Tarvelin deck" same "$(value 'HKLM\Software\Classes\.tp5' '')" "Tarvelin.Deck"
check "a deck opens in Tarvelin, written back into its folder" \
    same "$(value 'HKLM\Software\Classes\Tarvelin.Deck\shell\open\command' '')" \
    "\"$windows_folder\\tarvelin.exe\" --open-in-deck-folder \"%1\""
check "the decks' icon is Tarvelin's" \
    same "$(value 'HKLM\Software\Classes\Tarvelin.Deck\DefaultIcon' '')" "$windows_folder\\tarvelin.exe,0"
check "the Start menu entry starts Tarvelin in the user's folder" \
    shortcut_has "$start_menu/Tarvelin.lnk" "%USERPROFILE%"
check "the uninstaller is in the Start menu" test -f "$start_menu/Uninstall.lnk"
check "the PATH is left alone by default" same "$(value 'HKCU\Environment' PATH)" ""
check "the system PATH is left alone by default" \
    same "$(value "$system_environment" PATH)" "$system_path_before"

version="$(cd "$installed" && timeout 60 wine ./tarvelin.exe --version 2>&1 | tr -d '\r')"
check "the installed tarvelin.exe --version" same "$version" "Tarvelin 1.0"
cp "$deck" "$drive/deck.tp5"
verdict="$(cd "$drive" && timeout 60 wine "$installed/bin/tarvelin-check.exe" deck.tp5 2>&1)"
status=$?
check "the installed tarvelin-check.exe reads a deck through Card 5: ${verdict//$'\r'/}" \
    same "$status" 0

echo "Silent uninstall"
# The uninstaller copies itself away and returns at once: run() waits for it.
check "the uninstaller ends with status 0" run "$installed/Uninstall.exe" /S
check "nothing is left" nothing_left
check ".tp5 is taken away" eval '! key_exists "HKLM\Software\Classes\.tp5"'

echo "The PATH, chosen on the command line"
check "installing with /PATH=CurrentUser" run "$installer" /S /PATH=CurrentUser
check "the command-line tools' folder is on the user's PATH" \
    same "$(value 'HKCU\Environment' PATH)" "$windows_folder\\bin"
check "a command-line tool is found on the PATH" \
    same "$(timeout 60 wine cmd /c tarvelin-check --version 2>&1 | tr -d '\r')" "tarvelin-check 1.0"
# Another program takes .tp5 meanwhile.
wine reg add 'HKLM\Software\Classes\.tp5' /ve /d Other.Deck /f >/dev/null 2>&1
check "uninstalling" run "$installed/Uninstall.exe" /S
check "the folder is taken off the PATH" same "$(value 'HKCU\Environment' PATH)" ""
check "nothing is left" nothing_left
check "the other program keeps .tp5" same "$(value 'HKLM\Software\Classes\.tp5' '')" "Other.Deck"

long_path="C:\\Tools$(printf ';C:\\Some\\Long\\Folder\\%03d' $(seq 1 45))"
wine reg add 'HKCU\Environment' /v PATH /t REG_EXPAND_SZ /d "$long_path" /f >/dev/null 2>&1
check "installing with /PATH=CurrentUser beside a PATH of ${#long_path} characters" \
    run "$installer" /S /PATH=CurrentUser
check "the long PATH is left as it was" same "$(value 'HKCU\Environment' PATH)" "$long_path"
check "uninstalling" run "$installed/Uninstall.exe" /S
check "the long PATH is still as it was" same "$(value 'HKCU\Environment' PATH)" "$long_path"
check "nothing is left" nothing_left

wineserver -w
report installer "$results"
