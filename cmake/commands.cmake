# Every command the package installs, an executable named tarvelin or
# tarvelin-NAME anywhere in the tree, comes with its man page,
# resources/<command>.1, compressed as Debian packages carry them, and on
# Linux with its bash completion (resources/tarvelin.bash-completion, which
# completes whichever command it is installed for). A new command needs
# nothing here: its page in resources/ is enough, and configuring fails
# without one. On Windows, where the command-line tools' folder can go on
# PATH, a command that does not use Qt is linked with the C++ runtime inside
# it, so that the folder holds no DLLs. Included once every folder has made
# its targets.

# The command targets made in `directory` and the folders under it.
function(tarvelin_commands_in directory out)
    get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
    set(found "")
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE" AND target MATCHES "^tarvelin(-[a-z]+)*$")
            list(APPEND found ${target})
        endif()
    endforeach()
    get_property(folders DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
    foreach(folder IN LISTS folders)
        tarvelin_commands_in("${folder}" below)
        list(APPEND found ${below})
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# Whether `target` links Qt, itself or through the libraries it links.
function(tarvelin_links_qt target out)
    set(result FALSE)
    get_target_property(libraries ${target} LINK_LIBRARIES)
    foreach(library IN LISTS libraries)
        if(library MATCHES "^Qt[0-9]*::")
            set(result TRUE)
        elseif(TARGET ${library})
            get_target_property(imported ${library} IMPORTED)
            if(NOT imported)
                tarvelin_links_qt(${library} result)
            endif()
        endif()
        if(result)
            break()
        endif()
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

tarvelin_commands_in("${PROJECT_SOURCE_DIR}" tarvelin_commands)
list(SORT tarvelin_commands)
set(man_folder "${PROJECT_BINARY_DIR}/man")
set(man_pages "")
foreach(command IN LISTS tarvelin_commands)
    set(page "${PROJECT_SOURCE_DIR}/resources/${command}.1")
    if(NOT EXISTS "${page}")
        message(FATAL_ERROR "The command ${command} has no man page: write resources/${command}.1")
    endif()
    if(WIN32)
        tarvelin_links_qt(${command} uses_qt)
        if(MINGW AND NOT uses_qt)
            target_link_options(${command} PRIVATE -static)
        endif()
        continue()  # neither man pages nor bash there
    endif()
    set(compressed "${man_folder}/${command}.1.gz")
    add_custom_command(
        OUTPUT "${compressed}"
        COMMAND ${CMAKE_COMMAND} -E copy "${page}" "${man_folder}/${command}.1"
        COMMAND gzip -9 -n -f "${man_folder}/${command}.1"
        DEPENDS "${page}"
        VERBATIM)
    list(APPEND man_pages "${compressed}")
    install(FILES "${compressed}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
    install(FILES "${PROJECT_SOURCE_DIR}/resources/tarvelin.bash-completion"
            DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions"
            RENAME "${command}")
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_pages})
