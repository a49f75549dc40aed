# Cross-compiling for 64-bit Windows with Debian's MinGW-w64, posix thread
# model (std::thread over winpthreads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORVALIS_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ORVALIS_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORVALIS_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ORVALIS_MINGW}-windres)
set(CMAKE_ASM_COMPILER ${ORVALIS_MINGW}-gcc-posix)

# Libraries and headers come from the MinGW sysroot and the prefixes given
# in CMAKE_PREFIX_PATH (the libraries built for Windows), never from the
# build machine; programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${ORVALIS_MINGW} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
