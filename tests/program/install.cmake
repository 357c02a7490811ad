# Installs the build into a scratch prefix: exactly the expected files land there.
# cmake -DBUILD=<build folder> -DPREFIX=<scratch prefix> -P install.cmake
include("${CMAKE_CURRENT_LIST_DIR}/expected_files.cmake")
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${result}):\n${output}")
endif()
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${PREFIX}" "${PREFIX}/*")
expect_files("Installing put other files in ${PREFIX} than expected." "${installed}")
message(STATUS "Installed exactly the expected files in ${PREFIX}")
