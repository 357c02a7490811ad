# Runs the built program where there is no display (DISPLAY, WAYLAND_DISPLAY
# and QT_QPA_PLATFORM unset) with a table of command lines, and checks each
# one's exit status, standard output and standard error. None may open a
# window (without a display that would end in Qt's abort) or write a deck.
# cmake -DPROGRAM=<tarvelin> -DWORK=<scratch folder> -P command_line.cmake
cmake_policy(SET CMP0007 NEW)  # an empty field (no arguments) stays in its list
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/current" "${WORK}/s/a")
file(WRITE "${WORK}/a-file" "x")
# A name that is not valid UTF-8 (file names are bytes).
string(ASCII 255 byte_ff)
file(WRITE "${WORK}/gr${byte_ff}s" "x")
# "s/a/link/.." is "/sys", which no one may write in, not "s".
file(CREATE_LINK /sys/kernel "${WORK}/s/a/link" SYMBOLIC)

# A text matched literally inside a regular expression.
function(literal text out)
    string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()
literal("${WORK}" work)
file(REAL_PATH "${WORK}" real_work)
literal("${real_work}" real)

set(usage "Usage: [^\n]*tarvelin \\[options\\] \\[FOLDER\\] \\| --results FILE\\.\\.\\.\n")
set(help "^${usage}.*\n  -h, --help +[^\n]+\n  -v, --version +[^\n]+\n.*\n  FOLDER +The folder in which the deck is written")
set(cannot "^tarvelin: Cannot write the deck in the folder")

set(full "^tarvelin: Cannot write to standard output: No space left on device\n$")
set(window "tarvelin: Cannot open the window: ")

# Name @@ arguments (',' between them) @@ exit status @@ stdout (/dev/full: it
# goes there) @@ stderr [@@ variables set (',' between them)]
set(cases
    "version@@--version@@0@@^Tarvelin 1\\.0\n$@@^$"
    "version, short@@-v@@0@@^Tarvelin 1\\.0\n$@@^$"
    "help@@--help@@0@@${help}@@^$"
    "help, short@@-h@@0@@${help}@@^$"
    "help names --open@@--help@@0@@\n  --open <DECK> +Opens DECK into the forms@@^$"
    "help names --results@@--help@@0@@\n  --results +Opens the Results window alone@@^$"
    "--results without files@@--results@@2@@^$@@^tarvelin: --results needs the files to show\\.\n${usage}"
    "--results with --open@@--results,--open,deck.tp5,tape7@@2@@^$@@^tarvelin: --results shows results alone: it does not go with --open\\.\n${usage}"
    "--results with --open-in-deck-folder@@--results,--open-in-deck-folder,deck.tp5,tape7@@2@@^$@@^tarvelin: --results shows results alone: it does not go with --open-in-deck-folder\\.\n${usage}"
    "results but no display@@--results,tape7,tape6@@2@@^$@@^${window}no display"
    "unknown option@@--bogus@@2@@^$@@^tarvelin: Unknown option 'bogus'\\.\n${usage}"
    "unknown short option@@-x@@2@@^$@@^tarvelin: Unknown option 'x'\\.\n${usage}"
    "two folders@@one,two@@2@@^$@@^tarvelin: Only one folder can be given, not 2: \"one\", \"two\"\\.\n${usage}"
    "--open without its deck@@--open@@2@@^$@@^tarvelin: Missing value after '--open'\\.\n${usage}"
    # The deck to open is no folder.
    "two folders besides a deck@@--open=deck.tp5,one,two@@2@@^$@@^tarvelin: Only one folder can be given, not 2: \"one\", \"two\"\\.\n${usage}"
    "a deck to open and a folder but no display@@--open,deck.tp5,${WORK}/s/a@@2@@^$@@^${window}no display"
    "help names --open-in-deck-folder@@--help@@0@@\n  --open-in-deck-folder <DECK> +Opens DECK as --open does@@^$"
    "--open-in-deck-folder without its deck@@--open-in-deck-folder@@2@@^$@@^tarvelin: Missing value after '--open-in-deck-folder'\\.\n${usage}"
    "a folder besides the deck's own@@--open-in-deck-folder,deck.tp5,one@@2@@^$@@^tarvelin: --open-in-deck-folder writes the deck in DECK's own folder: give no FOLDER \\(\"one\"\\)\\.\n${usage}"
    "both ways of opening a deck@@--open,a.tp5,--open-in-deck-folder=b.tp5@@2@@^$@@^tarvelin: Give --open or --open-in-deck-folder, not both\\.\n${usage}"
    # The deck's folder is left to the window to report: only the display is missing.
    "a deck in a missing folder but no display@@--open-in-deck-folder,${WORK}/missing/deck.tp5@@2@@^$@@^${window}no display"
    "missing folder@@${WORK}/missing@@2@@^$@@${cannot} \"${work}/missing\": No such file or directory\n$"
    "relative missing folder@@missing@@2@@^$@@${cannot} \"${work}/current/missing\": No such file or directory\n$"
    "folder named like an option@@--,-dashed@@2@@^$@@${cannot} \"${work}/current/-dashed\": No such file or directory\n$"
    "a file as the folder@@${WORK}/a-file@@2@@^$@@${cannot} \"${real}/a-file\": Not a directory\n$"
    "a name that is not text@@${WORK}/gr${byte_ff}s@@2@@^$@@${cannot} \"${real}/gr\\\\xFFs\": Not a directory\n$"
    # sysfs refuses new files to every user, root included.
    "a folder no one may write in@@/sys@@2@@^$@@${cannot} \"/sys\": (Permission denied|Read-only file system)\n$"
    "a link and '..'@@${WORK}/s/a/link/..@@2@@^$@@${cannot} \"/sys\": (Permission denied|Read-only file system)\n$"
    "version to a full disk@@--version@@2@@/dev/full@@${full}"
    "help to a full disk@@--help@@2@@/dev/full@@${full}"
    # A start that needs a window.
    "no display@@@@2@@^$@@^${window}no display \\(neither DISPLAY nor WAYLAND_DISPLAY is set\\)\n$"
    "a folder but no display@@${WORK}/s/a@@2@@^$@@^${window}no display"
    "a display that cannot be reached@@@@2@@^$@@${window}Qt's platform plugin could not start \\(DISPLAY=\":987654\"\\)\n$@@DISPLAY=:987654"
    "a platform that does not exist@@@@2@@^$@@${window}Qt's platform plugin could not start \\(QT_QPA_PLATFORM=\"none-such\"\\)\n$@@QT_QPA_PLATFORM=none-such")

set(failures "")
foreach(case IN LISTS cases)
    string(REPLACE "@@" ";" fields "${case}")
    list(GET fields 0 name)
    list(GET fields 1 arguments)
    list(GET fields 2 status)
    list(GET fields 3 out)
    list(GET fields 4 err)
    set(variables "")
    list(LENGTH fields field_count)
    if(field_count GREATER 5)
        list(GET fields 5 variables)
    endif()
    string(REPLACE "," ";" arguments "${arguments}")
    string(REPLACE "," ";" variables "${variables}")
    set(command "${CMAKE_COMMAND}" -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                --unset=QT_QPA_PLATFORM LC_ALL=C.UTF-8 ${variables} "${PROGRAM}" ${arguments})
    if(out STREQUAL "/dev/full")
        execute_process(COMMAND ${command} WORKING_DIRECTORY "${WORK}/current"
                        RESULT_VARIABLE result OUTPUT_FILE /dev/full ERROR_VARIABLE errors)
        set(output "")
        set(out "^$")
    else()
        execute_process(COMMAND ${command} WORKING_DIRECTORY "${WORK}/current"
                        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    endif()
    if(NOT result STREQUAL status OR NOT output MATCHES "${out}" OR NOT errors MATCHES "${err}")
        string(APPEND failures "\n${name}: exit ${result} (expected ${status})\n"
                               "stdout: [${output}]\nstderr: [${errors}]\n")
    endif()
endforeach()

file(GLOB left "${WORK}/current/*")
if(left)
    string(APPEND failures "\nfiles written in the current folder: ${left}")
endif()
if(failures)
    message(FATAL_ERROR "Command lines that went wrong:${failures}")
endif()
list(LENGTH cases count)
message(STATUS "${count} command lines as expected")
