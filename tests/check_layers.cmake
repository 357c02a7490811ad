# Checks that includes point only down the layers and that the core and its
# tests never include Qt. Run as: cmake -DSOURCE_DIR=<top> -P check_layers.cmake
#
# A folder may include its own files and those of folders ranked lower;
# folders of the same rank never include each other.
set(ranks
    "tests/common=0"
    "core/text=10"
    "core/cards=20"
    "core/reading=25"
    "core/results=27"
    "core/run=28"
    "core/deck=30"
    "tests/core=35"
    "tests/stand_in=36"
    "cli=36"
    "tests/cli=37"
    "fuzz=38"
    "gui/forms=40"
    "gui/resources=40"
    "gui/cards=50"
    "gui/results=50"
    "gui/main_window=60"
    "tests/gui=65"
    "app=70"
    "tests/app=72"
    "bench=75")
set(qt_free_folders core cli tests/core tests/cli tests/common tests/stand_in fuzz)

function(rank_of path out)
    set(found "")
    foreach(entry IN LISTS ranks)
        string(REPLACE "=" ";" pair "${entry}")
        list(GET pair 0 folder)
        list(GET pair 1 rank)
        if(path MATCHES "^${folder}/[^/]+$")
            set(found "${folder};${rank}")
        endif()
    endforeach()
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
     "${SOURCE_DIR}/core/*" "${SOURCE_DIR}/cli/*" "${SOURCE_DIR}/gui/*" "${SOURCE_DIR}/app/*"
     "${SOURCE_DIR}/tests/*" "${SOURCE_DIR}/bench/*" "${SOURCE_DIR}/fuzz/*")
list(FILTER sources INCLUDE REGEX "\\.(h|cpp)$")

set(problems "")
foreach(source IN LISTS sources)
    rank_of("${source}" own)
    if(NOT own)
        string(APPEND problems "\n  ${source}: in no layer folder")
        continue()
    endif()
    list(GET own 0 own_folder)
    list(GET own 1 own_rank)
    file(STRINGS "${SOURCE_DIR}/${source}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
        if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
            set(included "${CMAKE_MATCH_1}")
            rank_of("${included}" target)
            if(NOT target)
                string(APPEND problems "\n  ${source}: includes \"${included}\", not a layer path")
                continue()
            endif()
            list(GET target 0 target_folder)
            list(GET target 1 target_rank)
            if(NOT target_folder STREQUAL own_folder AND NOT target_rank LESS own_rank)
                string(APPEND problems
                       "\n  ${source}: includes ${included} from a layer not below it")
            endif()
        elseif(line MATCHES "#[ \t]*include[ \t]*<(Q[A-Za-z]*)")
            set(qt_header "${CMAKE_MATCH_1}")
            foreach(folder IN LISTS qt_free_folders)
                if(source MATCHES "^${folder}/")
                    string(APPEND problems "\n  ${source}: includes Qt (<${qt_header}>)")
                endif()
            endforeach()
        endif()
    endforeach()
endforeach()

if(problems)
    message(FATAL_ERROR "Layering broken:${problems}")
endif()
list(LENGTH sources count)
message(STATUS "Layers hold in ${count} files")
