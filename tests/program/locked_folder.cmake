# A folder the user may not write in is refused at start, named with the
# system's reason. Root writes anywhere, so as root the program is run as the
# user "nobody".
# cmake -DPROGRAM=<tarvelin> -DWORK=<scratch folder> -P locked_folder.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/locked")
file(CHMOD "${WORK}/locked" PERMISSIONS OWNER_READ OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                        WORLD_READ WORLD_EXECUTE)

set(as_user "")
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(uid STREQUAL "0")
    set(as_user setpriv --reuid=nobody --regid=nogroup --clear-groups --)
    execute_process(COMMAND ${as_user} "${PROGRAM}" --version RESULT_VARIABLE reachable
                    OUTPUT_QUIET ERROR_QUIET)
    if(NOT reachable EQUAL 0)
        message("SKIP: the user nobody cannot run ${PROGRAM} (a folder on its path is closed)")
        return()
    endif()
endif()

execute_process(
    COMMAND ${as_user} env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LC_ALL=C.UTF-8
            "${PROGRAM}" "${WORK}/locked"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
set(expected "tarvelin: Cannot write the deck in the folder \"${WORK}/locked\": Permission denied\n")
if(NOT result EQUAL 2 OR NOT output STREQUAL "" OR NOT errors STREQUAL expected)
    message(FATAL_ERROR "exit ${result}\nstdout: [${output}]\nstderr: [${errors}]\n"
                        "expected exit 2 and stderr [${expected}]")
endif()
file(GLOB left "${WORK}/locked/*")
if(left)
    message(FATAL_ERROR "files left in the locked folder: ${left}")
endif()
