# cmake -DEMULATOR=<runner> -DPROGRAM=<program> -P CheckCrashEnds.cmake
# Runs a program that dies of an unhandled access violation: it must end at
# once with that exception's status (0xC0000005, of which the runner's exit
# status keeps the low byte, 5). Under Wine a crash debugger that starts
# instead can keep the program, and the test's output, waiting for ever: the
# test prefix names none (build.sh, test_windows).
execute_process(COMMAND ${EMULATOR} ${PROGRAM} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err
  TIMEOUT 30)
string(REPLACE "\r" "" err "${err}")
if(NOT status STREQUAL "5")
  message(FATAL_ERROR "${PROGRAM} ended with \"${status}\", not 5; it said:\n${out}${err}")
endif()
