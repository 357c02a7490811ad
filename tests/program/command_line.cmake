# Runs the built program where there is no display (DISPLAY, WAYLAND_DISPLAY
# and QT_QPA_PLATFORM unset) with a table of command lines, and checks each
# one's exit status, standard output and standard error. None may open a
# window (without a display that would end in Qt's abort) or write a deck.
# cmake -DPROGRAM=<tarvelin> -DWORK=<scratch folder> -P command_line.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/current")
file(WRITE "${WORK}/a-file" "x")

# A text matched literally inside a regular expression.
function(literal text out)
    string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()
literal("${WORK}" work)

set(usage "Usage: [^\n]*tarvelin \\[options\\] \\[FOLDER\\]\n")
set(help "^${usage}.*\n  -h, --help +[^\n]+\n  -v, --version +[^\n]+\n.*\n  FOLDER +The folder in which the deck is written")
set(cannot "^tarvelin: Cannot write the deck in the folder")

# Name @@ arguments (',' between them) @@ exit status @@ stdout @@ stderr
set(cases
    "version@@--version@@0@@^Tarvelin 1\\.0\n$@@^$"
    "version, short@@-v@@0@@^Tarvelin 1\\.0\n$@@^$"
    "help@@--help@@0@@${help}@@^$"
    "help, short@@-h@@0@@${help}@@^$"
    "unknown option@@--bogus@@2@@^$@@^tarvelin: Unknown option 'bogus'\\.\n${usage}"
    "unknown short option@@-x@@2@@^$@@^tarvelin: Unknown option 'x'\\.\n${usage}"
    "two folders@@one,two@@2@@^$@@^tarvelin: Only one folder can be given, not 2: \"one\", \"two\"\\.\n${usage}"
    "missing folder@@${WORK}/missing@@2@@^$@@${cannot} \"${work}/missing\": No such file or directory\n$"
    "relative missing folder@@missing@@2@@^$@@${cannot} \"${work}/current/missing\": No such file or directory\n$"
    "folder named like an option@@--,-dashed@@2@@^$@@${cannot} \"${work}/current/-dashed\": No such file or directory\n$"
    "a file as the folder@@${WORK}/a-file@@2@@^$@@${cannot} \"${work}/a-file\": Not a directory\n$"
    # sysfs refuses new files to every user, root included.
    "a folder no one may write in@@/sys@@2@@^$@@${cannot} \"/sys\": (Permission denied|Read-only file system)\n$")

set(failures "")
foreach(case IN LISTS cases)
    string(REPLACE "@@" ";" fields "${case}")
    list(GET fields 0 name)
    list(GET fields 1 arguments)
    list(GET fields 2 status)
    list(GET fields 3 out)
    list(GET fields 4 err)
    string(REPLACE "," ";" arguments "${arguments}")
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                --unset=QT_QPA_PLATFORM LC_ALL=C.UTF-8 "${PROGRAM}" ${arguments}
        WORKING_DIRECTORY "${WORK}/current"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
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
