# cmake -DPROGRAM=<program> [-DEMULATOR=<runner>] -DSAYS=<words> -P CheckStartFailure.cmake
# Runs a program that cannot start in the environment the test gives it:
# it must end with status 1 and one line on standard error, `SAYS`, ": "
# and the reason (the library's own words, not pinned here).
execute_process(COMMAND ${EMULATOR} ${PROGRAM} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REPLACE "\r" "" err "${err}")
if(NOT status STREQUAL "1")
  message(FATAL_ERROR "${PROGRAM} ended with ${status}, not 1; it said:\n${out}${err}")
endif()
string(LENGTH "${SAYS}: " head)
string(FIND "${err}" "\n" newline)
string(LENGTH "${err}" length)
string(FIND "${err}" "${SAYS}: " at)
math(EXPR last "${length} - 1")
if(NOT at EQUAL 0 OR NOT newline EQUAL last OR newline LESS_EQUAL head)
  message(FATAL_ERROR "${PROGRAM} did not say \"${SAYS}: <reason>\" alone; it said:\n${err}")
endif()
message(STATUS "${PROGRAM}: ${err}")
