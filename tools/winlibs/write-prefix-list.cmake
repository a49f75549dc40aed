# cmake -DDIR=<build dir> -DLIBRARIES=<names> -P write-prefix-list.cmake
# Gathers what build-library.sh wrote for each library into <DIR>/prefixes.txt
# (one prefix a line, rewritten only when it changes: the build that reads
# it configures again when it does) and <DIR>/libraries.txt.
set(prefixes "")
set(statuses "")
foreach(library ${LIBRARIES})
  file(READ ${DIR}/${library}.prefix prefix)
  file(READ ${DIR}/${library}.status status)
  string(APPEND prefixes "${prefix}")
  string(APPEND statuses "${status}")
endforeach()
file(CONFIGURE OUTPUT ${DIR}/prefixes.txt CONTENT "${prefixes}")
file(WRITE ${DIR}/libraries.txt "${statuses}")
