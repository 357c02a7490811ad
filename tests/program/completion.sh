#!/usr/bin/env bash
# The installed bash completions, loaded as bash-completion loads them (by
# the command's name from XDG_DATA_DIRS), offer each command's options, the
# field names of tarvelin-deck and the files or folders an option takes.
# completion.sh PREFIX WORK
set -u
prefix=$1
work=$2
rm -rf "$work"
mkdir -p "$work/home" "$work/current/runs"
touch "$work/current/notes.txt"
cd "$work/current"
export HOME="$work/home" XDG_DATA_DIRS="$prefix/share" PATH="$prefix/bin:$PATH"
unset BASH_COMPLETION_USER_DIR XDG_DATA_HOME
source /usr/share/bash-completion/bash_completion

# What bash offers for the end of `line`, one a line, sorted; words are cut
# at blanks and at '=' as bash cuts them (COMP_WORDBREAKS).
offered() {
    local line=$1 command=${1%% *} function
    __load_completion "$command" || { echo "(no completion loaded)"; return; }
    function=$(complete -p "$command" 2>/dev/null | sed -n 's/.* -F \([^ ]*\) .*/\1/p')
    read -r -a COMP_WORDS <<<"${line//=/ = }"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    "$function" "$command" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
    printf '%s\n' "${COMPREPLY[@]+"${COMPREPLY[@]}"}" | sort -u | sed '/^$/d'
}

failed=0
# expect LINE OFFERED...: exactly these are offered.
expect() {
    local line=$1 expected got
    shift
    expected=$(printf '%s\n' "$@" | sort -u | sed '/^$/d')
    got=$(offered "$line")
    if [[ $got != "$expected" ]]; then
        printf 'completing [%s] offered\n%s\nnot\n%s\n\n' "$line" "$got" "$expected"
        failed=1
    fi
}

expect "tarvelin-check --l" --list
expect "tarvelin-deck tape5 --s" --set --shard --strict --sweep
expect "tarvelin --open" --open --open-in-deck-folder
expect "tarvelin-deck tape5 --set 4.V" "4.V1=" "4.V2="
expect "tarvelin-deck tape5 --set=4.v" "4.V1=" "4.V2="
expect "tarvelin-deck tape5 --sweep 2c1\\(1\\).wmol\\(" \
    "2C1\\(1\\).WMOL\\(1\\)=" "2C1\\(1\\).WMOL\\(2\\)=" "2C1\\(1\\).WMOL\\(3\\)="
expect "tarvelin-deck tape5 --out-dir " runs
expect "tarvelin --open " notes.txt runs
expect "tarvelin-deck tape5 --shard "
expect "tarvelin-check " notes.txt runs
exit $failed
