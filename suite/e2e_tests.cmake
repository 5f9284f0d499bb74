# The end-to-end tests: copies of the suite against fixture roots that the
# tests fill with golden files and copies of the fixture kiv, run as a user
# runs them. The Windows build runs them under wine, where the roots and the
# executables are Windows paths, as the suite under wine sees them.

# A local path as the tests see it: under wine through drive Z:, on Windows
# with backslashes.
function(golden_kiv_test_path out path)
  if(GOLDEN_KIV_WINE_BUILD)
    golden_kiv_wine_path(seen "${path}")
  elseif(WIN32)
    string(REPLACE "/" "\\" seen "${path}")
  else()
    set(seen "${path}")
  endif()
  set(${out} "${seen}" PARENT_SCOPE)
endfunction()

# A C++ string literal's contents for a path.
function(golden_kiv_path_literal out path)
  string(REPLACE "\\" "\\\\" literal "${path}")
  string(REPLACE "\"" "\\\"" literal "${literal}")
  set(${out} "${literal}" PARENT_SCOPE)
endfunction()

# A copy of the suite at target `name` built against `root`, a local path;
# sets `literal` to the root as the tests see it, as literal contents.
function(golden_kiv_fixture_suite name root literal)
  golden_kiv_test_path(seen "${root}")
  add_executable(${name} main.cc)
  target_link_libraries(${name} PRIVATE golden_cases)
  golden_kiv_project_root(${name} "${seen}")
  golden_kiv_path_literal(seen_literal "${seen}")
  set(${literal} "${seen_literal}" PARENT_SCOPE)
endfunction()

golden_kiv_fixture_suite(golden_kiv_fixture "${CMAKE_CURRENT_BINARY_DIR}/fixture_root"
                         fixture_root_literal)
# And one against a root whose path a shell and a JSON text must quote. A
# Windows file name cannot hold a double quote.
if(WIN32)
  set(awkward_root "${CMAKE_CURRENT_BINARY_DIR}/fixture root it's $HOME")
else()
  set(awkward_root "${CMAKE_CURRENT_BINARY_DIR}/fixture \"root\" it's $HOME")
endif()
golden_kiv_fixture_suite(golden_kiv_awkward "${awkward_root}" awkward_root_literal)
golden_kiv_test_path(source_root "${CMAKE_SOURCE_DIR}")
golden_kiv_path_literal(source_root_literal "${source_root}")

# What every end-to-end test executable is built with: the fixture, the
# registry it takes the case names from (the cases it links need a project
# root, which the tests never run them against) and the executables by the
# paths the test opens them at.
function(golden_kiv_e2e_test target)
  add_executable(${target} ${ARGN}
    testing/e2e_fixture.cc
    testing/e2e_fixture-${platform_suffix}.cc
    testing/e2e_report.cc
  )
  target_link_libraries(${target} PRIVATE
    golden_cases golden_platform golden_platform_testing GTest::gmock GTest::gtest_main)
  golden_kiv_test_path(fixture_root "${CMAKE_CURRENT_BINARY_DIR}/fixture_root")
  golden_kiv_project_root(${target} "${fixture_root}")
  target_compile_definitions(${target} PRIVATE
    FIXTURE_ROOT="${fixture_root_literal}"
    FIXTURE_SUITE="${GOLDEN_KIV_HOST_DRIVE}$<TARGET_FILE:golden_kiv_fixture>"
    AWKWARD_ROOT="${awkward_root_literal}"
    AWKWARD_SUITE="${GOLDEN_KIV_HOST_DRIVE}$<TARGET_FILE:golden_kiv_awkward>"
    SOURCE_ROOT="${source_root_literal}"
    FIXTURE_TOOL="${GOLDEN_KIV_HOST_DRIVE}$<TARGET_FILE:fixture_kiv>"
    STANDIN_TOOL="${GOLDEN_KIV_HOST_DRIVE}$<TARGET_FILE:kiv>"
  )
  add_dependencies(${target} golden_kiv_fixture golden_kiv_awkward kiv fixture_kiv)
  if(WIN32)
    target_compile_definitions(${target} PRIVATE
      BASH_STANDIN="${GOLDEN_KIV_HOST_DRIVE}$<TARGET_FILE:bash_standin>")
    add_dependencies(${target} bash_standin)
  endif()
endfunction()

golden_kiv_e2e_test(suite_e2e_test
  cases_e2e_test.cc
  golden_e2e_test.cc
  quoting_e2e_test.cc
  report_e2e_test.cc
  shard_e2e_test.cc
  spine_e2e_test.cc
  spine_e2e_${platform_suffix}_test.cc
)
if(NOT WIN32)
  target_sources(suite_e2e_test PRIVATE
    cases_e2e_posix_test.cc
    golden_e2e_posix_test.cc
    interrupt_e2e_posix_test.cc
    removal_e2e_posix_test.cc
    reproduction_e2e_posix_test.cc
    shard_e2e_posix_test.cc
  )
endif()
add_test(NAME suite_e2e_test COMMAND suite_e2e_test)
# A run that fails to end (an interruption not carried through, a child
# that holds a pipe) shows as a hang; this makes it a failure. Wine starts
# each process slowly, so the Windows build gets longer.
if(WIN32)
  set_tests_properties(suite_e2e_test PROPERTIES TIMEOUT 900)
else()
  set_tests_properties(suite_e2e_test PROPERTIES TIMEOUT 300)
endif()

# The reproduction block typed into cmd.exe through a console, in an
# executable of its own: the console it needs would reach every child of
# the other tests. Under wine the console comes from a terminal
# (testing/with_terminal.py), which only a POSIX host can give.
if(WIN32)
  golden_kiv_e2e_test(suite_paste_e2e_test reproduction_e2e_windows_test.cc)
  if(GOLDEN_KIV_WINE_BUILD)
    find_package(Python3 COMPONENTS Interpreter)
    if(Python3_Interpreter_FOUND)
      add_test(NAME suite_paste_e2e_test
               COMMAND "${Python3_EXECUTABLE}" ${CMAKE_CURRENT_SOURCE_DIR}/testing/with_terminal.py
                       ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:suite_paste_e2e_test>)
    else()
      message(WARNING "python3 not found: the test of pasting into cmd.exe is left out")
    endif()
  else()
    add_test(NAME suite_paste_e2e_test COMMAND suite_paste_e2e_test)
  endif()
  if(TEST suite_paste_e2e_test)
    set_tests_properties(suite_paste_e2e_test PROPERTIES TIMEOUT 900)
  endif()
  if(GOLDEN_KIV_WINE_BUILD AND TEST suite_paste_e2e_test)
    # A program that crashes under wine with a terminal for its console
    # gets wine's debugger, which then ends it with status 0, so the status
    # alone would pass a crash: what wine and GoogleTest write of a crash or
    # a failure fails the entry too.
    set_tests_properties(suite_paste_e2e_test PROPERTIES
                         FAIL_REGULAR_EXPRESSION "wine: Unhandled;\\[  FAILED  \\]")
  endif()
endif()
