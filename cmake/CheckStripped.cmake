# cmake -DOBJDUMP=<objdump> -DPROGRAM=<exe> -P CheckStripped.cmake
# Fails when the program carries debug sections: megabytes that nobody who
# runs it needs.
execute_process(COMMAND ${OBJDUMP} -h ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -h ${PROGRAM} failed")
endif()
string(REGEX MATCHALL "\n +[0-9]+ \\.debug_[a-z_]+" sections "${dump}")
if(sections)
  string(REGEX REPLACE "\n +[0-9]+ " "" sections "${sections}")
  message(FATAL_ERROR "${PROGRAM} carries debug sections: ${sections}")
endif()
