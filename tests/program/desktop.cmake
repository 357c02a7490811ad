# The installed media type and desktop entry as a desktop uses them: a deck
# (*.tp5, or named tape5) has the deck type, Tarvelin is its handler, and the
# entry's Exec line hands a deck opened from a file manager to tarvelin with
# --open-in-deck-folder, and starts it in the home folder from the menu.
# A stand-in tarvelin first on PATH writes down how it was started.
# cmake -DPREFIX=<prefix installed by install.cmake> -DWORK=<scratch> -P desktop.cmake
cmake_policy(SET CMP0007 NEW)  # an empty field (no deck) stays in its list
file(REMOVE_RECURSE "${WORK}")
set(data "${WORK}/data")
set(home "${WORK}/home")
file(MAKE_DIRECTORY "${data}/mime/packages" "${data}/applications" "${home}" "${WORK}/bin"
     "${WORK}/my decks")
file(COPY "${PREFIX}/share/mime/packages/tarvelin.xml" DESTINATION "${data}/mime/packages")
file(COPY "${PREFIX}/share/applications/org.tarvelin.tarvelin.desktop"
     DESTINATION "${data}/applications")
set(entry "${data}/applications/org.tarvelin.tarvelin.desktop")
foreach(step "update-mime-database;${data}/mime" "update-desktop-database;${data}/applications")
    execute_process(COMMAND ${step} RESULT_VARIABLE result ERROR_VARIABLE errors)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${step}: ${result} ${errors}")
    endif()
endforeach()

# Only this scratch data and the system's; no desktop named, so that xdg-mime
# asks the shared MIME database itself.
set(environment "${CMAKE_COMMAND}" -E env --unset=XDG_CURRENT_DESKTOP --unset=DESKTOP_SESSION
    --unset=XDG_SESSION_DESKTOP --unset=KDE_FULL_SESSION --unset=GNOME_DESKTOP_SESSION_ID
    "HOME=${home}" "XDG_DATA_HOME=${home}/.local/share" "XDG_CONFIG_HOME=${home}/.config"
    "XDG_DATA_DIRS=${data}:/usr/share" "PATH=${WORK}/bin:$ENV{PATH}")

set(problems "")
file(WRITE "${WORK}/my decks/case.tp5" "    T    7    2    0    0    0\n")
file(WRITE "${WORK}/my decks/tape5" "    T    7    2    0    0    0\n")
file(WRITE "${WORK}/my decks/notes.txt" "notes\n")
foreach(case "case.tp5=text/x-modtran-tape5" "tape5=text/x-modtran-tape5" "notes.txt=text/plain")
    string(REPLACE "=" ";" case "${case}")
    list(GET case 0 name)
    list(GET case 1 expected)
    execute_process(COMMAND ${environment} xdg-mime query filetype "${WORK}/my decks/${name}"
                    OUTPUT_VARIABLE type ERROR_VARIABLE errors OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT type STREQUAL expected)
        string(APPEND problems "\n  xdg-mime gives ${name} the type \"${type}\", not ${expected} ${errors}")
    endif()
endforeach()
execute_process(COMMAND ${environment} xdg-mime query default text/x-modtran-tape5
                OUTPUT_VARIABLE handler OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT handler STREQUAL "org.tarvelin.tarvelin.desktop")
    string(APPEND problems "\n  the handler of decks is \"${handler}\", not Tarvelin")
endif()

# How the launcher of the desktop (GLib's) starts the entry, with a deck and without.
file(WRITE "${WORK}/bin/tarvelin"
     "#!/bin/sh\n{ echo \"folder=$PWD\"; for a in \"$@\"; do echo \"argument=$a\"; done; } >\"${WORK}/started.part\"\n"
     "mv \"${WORK}/started.part\" \"${WORK}/started\"\n")
file(CHMOD "${WORK}/bin/tarvelin" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(deck "${WORK}/my decks/case.tp5")
foreach(case "${deck}@@folder=${home}\nargument=--open-in-deck-folder\nargument=${deck}\n"
             "@@folder=${home}\n")
    string(REPLACE "@@" ";" case "${case}")
    list(GET case 0 opened)
    list(GET case 1 expected)
    file(REMOVE "${WORK}/started")
    # gio launch returns once the program is spawned.
    execute_process(COMMAND ${environment} gio launch "${entry}" ${opened}
                    RESULT_VARIABLE result ERROR_VARIABLE errors)
    foreach(attempt RANGE 100)
        if(EXISTS "${WORK}/started")
            break()
        endif()
        execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.1)
    endforeach()
    set(started "")
    if(EXISTS "${WORK}/started")
        file(READ "${WORK}/started" started)
    endif()
    if(NOT result EQUAL 0 OR NOT started STREQUAL expected)
        string(APPEND problems "\n  gio launch ${opened} (${result}: ${errors}) started\n"
                               "[${started}], not\n[${expected}]")
    endif()
endforeach()

if(problems)
    message(FATAL_ERROR "The desktop does not open decks in Tarvelin:${problems}")
endif()
