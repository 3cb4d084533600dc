# Writes the CTest file of one test program: one test per test suite, so that the
# tests of a suite share one process (a process start costs far more than most
# tests). Run after the program is linked:
#   cmake -DPROGRAM=<test program> -DPREFIX=<name prefix> -DOUTPUT=<file>
#         -DRUNNER=<command that runs it, '|'-separated> -DTIMEOUT=<seconds>
#         [-DFIXTURES=<test fixtures every suite requires>] -P SuiteTests.cmake
execute_process(COMMAND ${PROGRAM} --gtest_list_tests
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status}):\n${errors}")
endif()
# Suite lines start at the left margin and end with a dot; tests are indented.
# Comments (type and value parameters) may hold any character: they go first.
string(REGEX REPLACE "#[^\n]*" "" listing "${listing}")
string(REPLACE ";" "" listing "${listing}")
string(REGEX MATCHALL "(^|\n)[^ \n][^\n]*\\." lines "${listing}")
string(REPLACE "|" ";" runner "${RUNNER}")
set(content "# Written by SuiteTests.cmake from ${PROGRAM} --gtest_list_tests.\n")
foreach(line IN LISTS lines)
  string(STRIP "${line}" suite)
  string(REGEX REPLACE "\\.$" "" suite "${suite}")
  if(suite STREQUAL "" OR suite MATCHES "^Running main")
    continue()
  endif()
  # "@SUITE@" in the runner's words names what is the suite's own (its registry store
  # and its picture folder).
  string(REGEX REPLACE "[^A-Za-z0-9_.]" "_" own "${PREFIX}.${suite}")
  set(args "")
  foreach(word IN LISTS runner)
    string(REPLACE "@SUITE@" "${own}" word "${word}")
    string(APPEND args " [==[${word}]==]")
  endforeach()
  string(APPEND content
    "add_test([==[${PREFIX}.${suite}]==]${args} [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${PREFIX}.${suite}]==] PROPERTIES TIMEOUT ${TIMEOUT} LABELS ${PREFIX})\n")
  if(FIXTURES)
    string(APPEND content "set_tests_properties([==[${PREFIX}.${suite}]==] PROPERTIES FIXTURES_REQUIRED [==[${FIXTURES}]==])\n")
  endif()
endforeach()
file(WRITE "${OUTPUT}.new" "${content}")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
