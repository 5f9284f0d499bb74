# The end-to-end tests of the Windows build, run under wine by ctest: a copy
# of the suite against a fixture root that the tests fill with golden files
# and copies of the fixture kiv, and the built golden_kiv against the
# stand-in. The roots are Windows paths, as the suite under wine sees them.
add_subdirectory(${CMAKE_SOURCE_DIR}/tests/fixture_kiv ${CMAKE_BINARY_DIR}/tests/fixture_kiv)

# A C++ string literal of a path with backslashes.
function(golden_kiv_path_literal out path)
  string(REPLACE "\\" "\\\\" literal "${path}")
  string(REPLACE "\"" "\\\"" literal "${literal}")
  set(${out} "${literal}" PARENT_SCOPE)
endfunction()

# A local path as the tests see it: under wine through drive Z:.
function(golden_kiv_test_path out path)
  if(GOLDEN_KIV_WINE_BUILD)
    golden_kiv_wine_path(windows "${path}")
  else()
    string(REPLACE "/" "\\" windows "${path}")
  endif()
  set(${out} "${windows}" PARENT_SCOPE)
endfunction()

golden_kiv_test_path(windows_fixture_root "${CMAKE_CURRENT_BINARY_DIR}/windows_fixture_root")
golden_kiv_test_path(windows_source_root "${CMAKE_SOURCE_DIR}")
golden_kiv_path_literal(windows_fixture_root_literal "${windows_fixture_root}")
golden_kiv_path_literal(windows_source_root_literal "${windows_source_root}")

add_executable(golden_kiv_windows_fixture main.cc)
target_link_libraries(golden_kiv_windows_fixture PRIVATE golden_cases)
golden_kiv_project_root(golden_kiv_windows_fixture "${windows_fixture_root}")

add_executable(e2e_windows_test
  testing/e2e_fixture-windows.cc
  testing/e2e_report.cc
  e2e_windows_test.cc
)
target_link_libraries(e2e_windows_test PRIVATE
  golden_platform golden_platform_testing GTest::gmock GTest::gtest_main)
# Executables by the paths the test opens them at.
target_compile_definitions(e2e_windows_test PRIVATE
  FIXTURE_ROOT="${windows_fixture_root_literal}"
  SOURCE_ROOT="${windows_source_root_literal}"
  FIXTURE_SUITE="${GOLDEN_KIV_HOST_DRIVE}$<TARGET_FILE:golden_kiv_windows_fixture>"
  BUILT_SUITE="${GOLDEN_KIV_HOST_DRIVE}$<TARGET_FILE:golden_kiv>"
  FIXTURE_TOOL="${GOLDEN_KIV_HOST_DRIVE}$<TARGET_FILE:fixture_kiv>"
  BASH_STANDIN="${GOLDEN_KIV_HOST_DRIVE}$<TARGET_FILE:bash_standin>"
)
add_dependencies(e2e_windows_test golden_kiv golden_kiv_windows_fixture kiv fixture_kiv bash_standin)
add_test(NAME e2e_windows_test COMMAND e2e_windows_test)
