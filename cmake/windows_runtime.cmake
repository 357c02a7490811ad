# Puts beside Windows programs the DLLs they need that Windows does not
# bring: for every .exe and .dll in FOLDER and in its Qt plugin folders, each
# DLL it imports that one of the SEARCH folders holds (Qt's, the compiler's),
# and theirs in turn. With QT_PLUGINS (Qt's plugin folder), the Windows
# platform plugin and style are copied first. With STRIP, what was copied is
# stripped. Used by the install of the Windows build and by scripts/windows.sh
# for the test programs.
# cmake -DFOLDER=<folder> "-DSEARCH=<folder>;..." -DOBJDUMP=<objdump>
#       [-DQT_PLUGINS=<folder>] [-DSTRIP=<strip>] -P windows_runtime.cmake
set(plugins platforms/qwindows.dll styles/qwindowsvistastyle.dll)
set(copied "")
if(QT_PLUGINS)
    foreach(plugin IN LISTS plugins)
        get_filename_component(plugin_folder "${plugin}" DIRECTORY)
        file(COPY "${QT_PLUGINS}/${plugin}" DESTINATION "${FOLDER}/${plugin_folder}")
        list(APPEND copied "${FOLDER}/${plugin}")
    endforeach()
endif()

set(changed TRUE)
while(changed)
    set(changed FALSE)
    file(GLOB binaries "${FOLDER}/*.exe" "${FOLDER}/*.dll" "${FOLDER}/platforms/*.dll"
         "${FOLDER}/styles/*.dll")
    foreach(binary IN LISTS binaries)
        execute_process(COMMAND "${OBJDUMP}" -p "${binary}" RESULT_VARIABLE result
                        OUTPUT_VARIABLE dump ERROR_VARIABLE errors)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "${OBJDUMP} -p ${binary}: ${errors}")
        endif()
        string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
        foreach(import IN LISTS imports)
            string(REPLACE "DLL Name: " "" dll "${import}")
            if(EXISTS "${FOLDER}/${dll}")
                continue()
            endif()
            foreach(from IN LISTS SEARCH)
                if(EXISTS "${from}/${dll}")
                    file(COPY "${from}/${dll}" DESTINATION "${FOLDER}")
                    list(APPEND copied "${FOLDER}/${dll}")
                    set(changed TRUE)
                    break()
                endif()
            endforeach()
        endforeach()
    endforeach()
endwhile()

if(STRIP)
    foreach(file IN LISTS copied)
        execute_process(COMMAND "${STRIP}" --strip-unneeded "${file}" RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "${STRIP} ${file} failed")
        endif()
    endforeach()
endif()
