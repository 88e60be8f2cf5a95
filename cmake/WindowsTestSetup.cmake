# Tests of a Windows cross-build: GoogleTest built from Debian's sources
# (/usr/src/googletest, package googletest) with the same compilers, and every
# test program run through wine, which CMake calls the emulator. The tests are
# listed when ctest runs (PRE_TEST), so building needs no wine.
set(VEL_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${VEL_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(lib gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${lib})
        add_library(GTest::${lib} ALIAS ${lib})
    endif()
endforeach()

set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name
                    OUTPUT_VARIABLE vel_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(vel_gcc_dir "${vel_libgcc}" DIRECTORY)
    set(vel_dll_dirs "${VEL_QT_MINGW_PREFIX}/bin:${vel_gcc_dir}:/usr/x86_64-w64-mingw32/lib")
    set(CMAKE_CROSSCOMPILING_EMULATOR
        ${PROJECT_SOURCE_DIR}/tests/wine/run.sh --dlls ${vel_dll_dirs})
endif()
