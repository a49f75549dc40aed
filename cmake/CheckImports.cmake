# cmake -DOBJDUMP=<objdump> -DPROGRAM=<program> [-DSYSTEM_ONLY=ON] [-DFORBIDDEN=<names>] -P CheckImports.cmake
# Checks the libraries a program loads at start (a Windows program's DLLs,
# an ELF program's NEEDED entries). With SYSTEM_ONLY, fails unless a Windows
# program imports system DLLs only, so that it runs on a bare Windows with
# nothing installed beside it. FORBIDDEN lists libraries it must not load at
# all, by name without version or extension, in any case ("opengl32",
# "libX11").
set(system_dlls
  advapi32 avrt comdlg32 dsound gdi32 imm32 kernel32 msvcrt ole32 oleaut32 opengl32 setupapi
  shell32 shlwapi user32 version winmm winspool ws2_32)
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed")
endif()
string(REGEX MATCHALL "(DLL Name:|NEEDED) +[^\n]+" imports "${dump}")
if(NOT imports)
  message(FATAL_ERROR "${PROGRAM} shows no imports")
endif()
string(TOLOWER "${FORBIDDEN}" forbidden)
set(foreign "")
set(unwanted "")
foreach(line IN LISTS imports)
  string(REGEX REPLACE "^(DLL Name:|NEEDED) +" "" library "${line}")
  string(TOLOWER "${library}" name)
  string(REGEX REPLACE "(\\.dll|\\.so(\\.[0-9]+)*)$" "" name "${name}")
  if(SYSTEM_ONLY)
    list(FIND system_dlls "${name}" known)
    if(known LESS 0)
      list(APPEND foreign "${library}")
    endif()
  endif()
  list(FIND forbidden "${name}" banned)
  if(banned GREATER_EQUAL 0)
    list(APPEND unwanted "${library}")
  endif()
  message(STATUS "imports ${library}")
endforeach()
if(foreign)
  message(FATAL_ERROR "${PROGRAM} imports DLLs that Windows does not ship: ${foreign}")
endif()
if(unwanted)
  message(FATAL_ERROR "${PROGRAM} loads what it must not: ${unwanted}")
endif()
