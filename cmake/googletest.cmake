# GoogleTest for a cross build: Debian's googletest package ships the sources
# (/usr/src/googletest), built here with the cross compiler, so the Windows test programs need
# no prebuilt library of the target and nothing is downloaded. Gives GTest::gtest and
# GTest::gtest_main, as find_package(GTest) does on the build machine. Included by the root
# CMakeLists.txt when cross compiling.

set(MIRUKARU_GOOGLETEST_SOURCE /usr/src/googletest
    CACHE PATH "GoogleTest sources to build for the target (Debian: package googletest)")
if(NOT EXISTS ${MIRUKARU_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources at ${MIRUKARU_GOOGLETEST_SOURCE} "
                      "(install Debian's googletest or set MIRUKARU_GOOGLETEST_SOURCE)")
endif()

set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
add_subdirectory(${MIRUKARU_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL
                 SYSTEM)
# Their sources are not ours: our warning flags stay off them.
foreach(target IN ITEMS gtest gtest_main)
  target_compile_options(${target} PRIVATE -w)
endforeach()
if(NOT TARGET GTest::gtest)
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
endif()
