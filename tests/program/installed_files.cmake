# Checks the installed files as a desktop would use them: the desktop entry and
# the AppStream metainfo pass their validators and name the installed program,
# icon and the decks' media type, each PNG icon has the size of its folder,
# every man page renders without a warning.
# cmake -DPREFIX=<prefix installed by install.cmake> -P installed_files.cmake
set(problems "")
macro(problem text)
    string(APPEND problems "\n  ${text}")
endmacro()

set(desktop "${PREFIX}/share/applications/org.tarvelin.tarvelin.desktop")
set(metainfo "${PREFIX}/share/metainfo/org.tarvelin.tarvelin.metainfo.xml")

execute_process(COMMAND desktop-file-validate "${desktop}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output STREQUAL "")
    problem("desktop-file-validate (${result}): ${output}")
endif()
execute_process(COMMAND appstreamcli validate --no-net "${metainfo}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    problem("appstreamcli validate (${result}): ${output}")
endif()

# The names inside point at what was installed.
file(STRINGS "${desktop}" icon REGEX "^Icon=")
string(REPLACE "Icon=" "" icon "${icon}")
if(NOT EXISTS "${PREFIX}/share/icons/hicolor/scalable/apps/${icon}.svg")
    problem("the desktop entry's icon \"${icon}\" is not installed")
endif()
file(STRINGS "${desktop}" program REGEX "^TryExec=")
string(REPLACE "TryExec=" "" program "${program}")
file(STRINGS "${desktop}" exec REGEX "^Exec=")
if(NOT EXISTS "${PREFIX}/bin/${program}" OR NOT exec MATCHES "exec ${program} ")
    problem("the desktop entry does not start the installed program: ${exec}")
endif()
# Decks: the media type the installed XML defines is the desktop entry's and
# the metainfo's.
file(READ "${PREFIX}/share/mime/packages/tarvelin.xml" types)
string(REGEX MATCH "<mime-type type=\"([^\"]+)\"" ignored "${types}")
set(deck_type "${CMAKE_MATCH_1}")
file(STRINGS "${desktop}" mime_types REGEX "^MimeType=")
string(REPLACE "\\" "" mime_types "${mime_types}")  # the ';' comes escaped
if(deck_type STREQUAL "" OR NOT mime_types STREQUAL "MimeType=${deck_type};")
    problem("the desktop entry's ${mime_types} is not the decks' type \"${deck_type}\"")
endif()
file(READ "${metainfo}" xml)
if(NOT xml MATCHES "<launchable type=\"desktop-id\">org.tarvelin.tarvelin.desktop</launchable>")
    problem("the metainfo does not launch the installed desktop entry")
endif()
if(NOT xml MATCHES "<binary>tarvelin</binary>" OR NOT xml MATCHES "<project_license>MIT<")
    problem("the metainfo does not name the program or its license")
endif()
# Every installed command is one the metainfo provides.
file(GLOB commands RELATIVE "${PREFIX}/bin" "${PREFIX}/bin/tarvelin*")
foreach(command IN LISTS commands)
    if(NOT xml MATCHES "<binary>${command}</binary>")
        problem("the metainfo does not provide the installed command ${command}")
    endif()
endforeach()
if(NOT xml MATCHES "<mediatype>${deck_type}</mediatype>")
    problem("the metainfo does not provide the decks' type \"${deck_type}\"")
endif()

file(GLOB pngs "${PREFIX}/share/icons/hicolor/*/apps/tarvelin.png")
foreach(png IN LISTS pngs)
    get_filename_component(folder "${png}" DIRECTORY)
    get_filename_component(folder "${folder}" DIRECTORY)
    get_filename_component(size "${folder}" NAME)
    string(REPLACE "x" " x " size "${size}")
    execute_process(COMMAND file -b "${png}" OUTPUT_VARIABLE kind)
    if(NOT kind MATCHES "^PNG image data, ${size},")
        problem("${png}: ${kind}")
    endif()
endforeach()

file(GLOB pages "${PREFIX}/share/man/man1/*.1.gz")
foreach(page IN LISTS pages)
    execute_process(COMMAND gzip -dc "${page}"
                    COMMAND groff -man -Tutf8 -ww -z
                    RESULT_VARIABLE result ERROR_VARIABLE warnings)
    if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
        problem("the man page ${page} (${result}): ${warnings}")
    endif()
endforeach()

if(problems)
    message(FATAL_ERROR "The installed files in ${PREFIX} fail:${problems}")
endif()
