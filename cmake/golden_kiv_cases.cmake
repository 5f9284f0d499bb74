# Run by ctest (through the suite directory's TEST_INCLUDE_FILES) before it
# reads the tests: makes the golden/NAME entries from the built suite's own
# list of its cases, as gtest_discover_tests does for GoogleTest, so that the
# entries are exactly the cases the suite holds. The list is read again only
# when the suite, or how its entries are made, is newer than the entries.
#
# Set by the include file that CMake generates:
#   suite         the built suite
#   emulator      what runs it (the wine runner in the cross build), a list
#   kiv_binary    KIV_BINARY for the entries, or empty
#   cases_file    where the entries are kept between runs of ctest

if(NOT EXISTS "${suite}")
  # As gtest_discover_tests does: one entry that fails and says why.
  add_test([==[golden/NOT_BUILT]==] "${suite}")
  return()
endif()

if(NOT EXISTS "${cases_file}" OR "${suite}" IS_NEWER_THAN "${cases_file}"
   OR "${CMAKE_PARENT_LIST_FILE}" IS_NEWER_THAN "${cases_file}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${cases_file}")
  execute_process(
    COMMAND ${emulator} "${suite}" --list --format terse
    OUTPUT_VARIABLE listed
    ERROR_VARIABLE errors
    RESULT_VARIABLE status
    # The first run under wine makes the prefix, which takes a while.
    TIMEOUT 300)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "listing the cases of ${suite} failed (${status}):\n${errors}")
  endif()
  string(REPLACE "\r" "" listed "${listed}")
  string(REPLACE "\n" ";" lines "${listed}")
  set(entries "")
  set(count 0)
  foreach(line IN LISTS lines)
    if(line STREQUAL "")
      continue()
    endif()
    if(NOT line MATCHES "^(.+): test$")
      message(FATAL_ERROR "${suite} listed a line that names no case: ${line}")
    endif()
    set(name "${CMAKE_MATCH_1}")
    math(EXPR count "${count} + 1")
    # Bracket arguments keep the name and the expression as they are.
    string(REGEX REPLACE "([][.*+?^$()|\\\\])" "\\\\\\1" quoted "${name}")
    set(command "")
    foreach(word IN LISTS emulator)
      string(APPEND command " [==[${word}]==]")
    endforeach()
    string(APPEND entries
      "add_test([==[golden/${name}]==]${command} [==[${suite}]==] --exact [==[${name}]==])\n")
    # A run that selects nothing would pass; this one must run and pass its
    # case. The expression stands in for the exit status, which ctest then
    # ignores.
    string(APPEND entries
      "set_tests_properties([==[golden/${name}]==] PROPERTIES"
      " PASS_REGULAR_EXPRESSION [==[test ${quoted} \\.\\.\\. ok.*test result: ok\\. 1 passed; 0 failed;]==]"
      " TIMEOUT 300)\n")
    # A shard exported around ctest (a CI job's, or the GoogleTest
    # programs' own) would split the one case away; set empty, the
    # variables count as unset.
    set(environment "TEST_TOTAL_SHARDS=;TEST_SHARD_INDEX=;GTEST_TOTAL_SHARDS=;GTEST_SHARD_INDEX=")
    string(APPEND environment ";TESTBRIDGE_TEST_ONLY=;XML_OUTPUT_FILE=")
    if(NOT kiv_binary STREQUAL "")
      string(APPEND environment ";KIV_BINARY=${kiv_binary}")
    endif()
    string(APPEND entries
      "set_tests_properties([==[golden/${name}]==] PROPERTIES ENVIRONMENT [==[${environment}]==])\n")
  endforeach()
  if(count EQUAL 0)
    message(FATAL_ERROR "${suite} listed no case")
  endif()
  file(WRITE "${cases_file}" "${entries}")
endif()
include("${cases_file}")
