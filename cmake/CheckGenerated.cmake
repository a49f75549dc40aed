# cmake -DPYTHON=<interpreter> -DGENERATOR=<script> -DCOMMITTED=<folder> -DWORK=<folder> -P CheckGenerated.cmake
# Runs a generator script, which writes into the folder it is given, into
# a fresh WORK folder, and compares each file of COMMITTED with the one it
# wrote. Every path goes to its program as one argument, no shell between,
# whatever characters it holds.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${PYTHON}" "${GENERATOR}" "${WORK}" RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "${GENERATOR} ended with ${status}")
endif()
file(GLOB committed RELATIVE "${COMMITTED}" "${COMMITTED}/*")
foreach(name IN LISTS committed)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${COMMITTED}/${name}" "${WORK}/${name}"
    RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${COMMITTED}/${name} is not what ${GENERATOR} writes today (${WORK}/${name})")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
