# GoogleTest for a Windows cross build, compiled from the sources Debian's
# googletest package ships: the libraries installed for the build machine are
# Linux ones. Its own CMake project provides the target names
# find_package(GTest) does (GTest::gtest_main, GTest::gmock, ...).
set(GOLDEN_KIV_GOOGLETEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest sources")
if(NOT EXISTS "${GOLDEN_KIV_GOOGLETEST_SOURCE}/CMakeLists.txt")
  message(FATAL_ERROR "No GoogleTest sources at ${GOLDEN_KIV_GOOGLETEST_SOURCE}; "
                      "install the googletest package (scripts/install-deps --windows)")
endif()

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory("${GOLDEN_KIV_GOOGLETEST_SOURCE}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL
                 SYSTEM)
