# Makes the Debian package from the build and checks its fields and that it
# holds exactly the installed files, under /usr.
# cmake -DBUILD=<build folder> -DWORK=<scratch folder> -P package.cmake
include("${CMAKE_CURRENT_LIST_DIR}/expected_files.cmake")
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND cpack --config "${BUILD}/CPackConfig.cmake" -G DEB -B "${WORK}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB packages "${WORK}/tarvelin_*.deb")
list(LENGTH packages count)
if(NOT result EQUAL 0 OR NOT count EQUAL 1)
    message(FATAL_ERROR "cpack made ${count} packages (${result}):\n${output}")
endif()

set(problems "")
# Field, then what its value must match.
set(fields
    "Package=^tarvelin$"
    "Version=^1\\.0$"
    "Section=^science$"
    "Architecture=^[a-z0-9]+$"
    "Maintainer=^The Tarvelin developers <[^>]+>$"
    "Description=^assistant that writes the Modtran 4 input deck \\(tape5\\)\n .*License: MIT"
    # Versioned by dpkg-shlibdeps from the program itself...
    "Depends=(^|, )libqt6widgets6 \\(>= "
    "Depends=(^|, )libqt6gui6 \\(>= "
    "Depends=(^|, )libqt6core6 \\(>= "
    "Depends=(^|, )libc6 \\(>= "
    "Depends=(^|, )libstdc\\+\\+6 \\(>= "
    # ...and what no library names.
    "Depends=(^|, )qt6-qpa-plugins(,|$)"
    "Depends=(^|, )fonts-noto-cjk \\| ")
foreach(entry IN LISTS fields)
    string(REGEX REPLACE "=.*" "" field "${entry}")
    string(REGEX REPLACE "^[^=]*=" "" pattern "${entry}")
    execute_process(COMMAND dpkg-deb -f "${packages}" ${field}
                    OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT value MATCHES "${pattern}")
        string(APPEND problems "\n  ${field}: \"${value}\" does not match ${pattern}")
    endif()
endforeach()

# Regular files only ("-rw-r--r-- root/root ... ./usr/bin/tarvelin").
execute_process(COMMAND dpkg-deb -c "${packages}" OUTPUT_VARIABLE listing)
string(REPLACE "\n" ";" listing "${listing}")
set(files "")
foreach(line IN LISTS listing)
    if(line MATCHES "^-[rwx-]+ root/root .* \\./usr/(.+)$")
        list(APPEND files "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^-")
        string(APPEND problems "\n  not a root-owned file under /usr: ${line}")
    endif()
endforeach()
if(problems)
    message(FATAL_ERROR "The package ${packages} fails:${problems}")
endif()
expect_files("The package holds other files than an installation." "${files}")
message(STATUS "${packages} holds exactly the installed files")
