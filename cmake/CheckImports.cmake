# cmake -DOBJDUMP=<objdump> -DPROGRAM=<exe> -P CheckImports.cmake
# Fails unless the Windows program imports system DLLs only, so that it runs
# on a bare Windows with nothing installed beside it.
set(system_dlls
  advapi32 avrt comdlg32 dsound gdi32 imm32 kernel32 msvcrt ole32 oleaut32 opengl32 setupapi
  shell32 shlwapi user32 version winmm winspool ws2_32)
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
if(NOT imports)
  message(FATAL_ERROR "${PROGRAM} shows no imports")
endif()
set(foreign "")
foreach(line IN LISTS imports)
  string(REPLACE "DLL Name: " "" dll "${line}")
  string(TOLOWER "${dll}" name)
  string(REGEX REPLACE "\\.dll$" "" name "${name}")
  list(FIND system_dlls "${name}" known)
  if(known LESS 0)
    list(APPEND foreign "${dll}")
  endif()
  message(STATUS "imports ${dll}")
endforeach()
if(foreign)
  message(FATAL_ERROR "${PROGRAM} imports DLLs that Windows does not ship: ${foreign}")
endif()
