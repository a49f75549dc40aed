# Project-wide compile settings and the helpers every module's CMakeLists uses.

# 32-bit IEEE arithmetic as written: no contraction into fused multiply-add.
add_compile_options(-Wall -Wextra -Wformat-security -ffp-contract=off)

if(WIN32)
  # One self-contained program: the C and C++ runtimes and winpthreads are
  # linked in, and so is every library found (static archives only).
  add_link_options(-static)
  set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
  # What the C headers offer on Linux by default: M_PI, gmtime_r, 64-bit
  # file offsets.
  add_compile_definitions(_USE_MATH_DEFINES _POSIX_THREAD_SAFE_FUNCTIONS _FILE_OFFSET_BITS=64)
  # The format attributes' "printf" means Microsoft's rules here, while the
  # program prints through MinGW's C99 printf (libstdc++ selects it): the
  # Linux build checks the formats.
  add_compile_options(-Wno-format -Wno-format-security)
  # The static FreeType needs zlib, which its imported target does not name.
  set(CMAKE_CXX_STANDARD_LIBRARIES "${CMAKE_CXX_STANDARD_LIBRARIES} -lz")
endif()

# Tests that need peers found only on Linux: libvorbis and libogg as the
# reference decoder, sox and oggenc making fixtures at run time, the
# benchmark library, xdotool and the X display, the shell.
if(NOT WIN32)
  set(ORVALIS_LINUX_PEERS ON)
endif()

# The window system and GL by library name, for cmake/CheckImports.cmake's
# FORBIDDEN: what a program that opens no window must not load.
if(WIN32)
  set(ORVALIS_WINDOW_SYSTEM_LIBRARIES opengl32 gdi32 user32)
else()
  set(ORVALIS_WINDOW_SYSTEM_LIBRARIES libX11 libxcb libGL libGLX libOpenGL libglfw)
endif()

option(ORVALIS_TSAN "Build with ThreadSanitizer" OFF)
if(ORVALIS_TSAN)
  add_compile_options(-fsanitize=thread)
  add_link_options(-fsanitize=thread)
endif()

if(ORVALIS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# orvalis_module(<name> [SOURCES ...] [DEPS ...] [PRIVATE_DEPS ...])
# One library per module; headers are included as "<module path>/<file>.h"
# relative to engine/ (for example "gls/gls.h", "audio/vorbis/decoder.h").
function(orvalis_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(M_SOURCES)
    add_library(${name} STATIC ${M_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/engine)
    target_link_libraries(${name} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/engine)
    target_link_libraries(${name} INTERFACE ${M_DEPS})
  endif()
endfunction()

# orvalis_test(<name> SOURCES ... [DEPS ...] [GL] [TSAN] [LABELS ...])
# A GoogleTest executable registered with CTest. GL tests need a display and
# carry the label "gl"; the test scripts run them under Xvfb. TSAN tests
# (label "tsan", target tsan_tests) also run in a ThreadSanitizer build.
if(ORVALIS_TESTS)
  add_custom_target(tsan_tests)
endif()
function(orvalis_test name)
  if(NOT ORVALIS_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "GL;TSAN" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main)
  if(WIN32)
    # The Windows tests' own sources unoptimised: they compile in two thirds
    # of the time, while the engine's modules they test stay as released.
    target_compile_options(${name} PRIVATE -O0)
  endif()
  if(T_GL)
    target_link_libraries(${name} PRIVATE gltest)
    list(APPEND T_LABELS gl)
  endif()
  if(T_TSAN)
    list(APPEND T_LABELS tsan)
    add_dependencies(tsan_tests ${name})
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
endfunction()

# orvalis_bench(<name> SOURCES ... [DEPS ...])
# A benchmark program; `./build.sh bench` runs every one. Never part of CTest;
# left out of a sanitizer build's default target, since only its tests run.
function(orvalis_bench name)
  if(NOT ORVALIS_TESTS)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_DEPS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  if(ORVALIS_SANITIZE)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endfunction()

# orvalis_fuzz(<name> SOURCES ... [DEPS ...] CORPUS <dir>)
# The sources define LLVMFuzzerTestOneInput. With ORVALIS_FUZZ (a clang build)
# this makes a libFuzzer program; in every other build it makes a test that
# replays each file of the corpus through the same entry point.
option(ORVALIS_FUZZ "Build the libFuzzer programs (needs clang)" OFF)
if(ORVALIS_FUZZ)
  # Coverage of every library, not only of the entry points.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
function(orvalis_fuzz name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;DEPS" ${ARGN})
  if(ORVALIS_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${F_DEPS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    # `./build.sh test` runs each fuzzer for a while from a copy of its corpus.
    file(WRITE ${CMAKE_BINARY_DIR}/fuzz/${name}.corpus "${F_CORPUS}")
    if(NOT TARGET fuzzers)
      add_custom_target(fuzzers)
    endif()
    add_dependencies(fuzzers ${name})
  elseif(ORVALIS_TESTS)
    add_executable(${name}_replay ${F_SOURCES} ${PROJECT_SOURCE_DIR}/engine/testsupport/fuzz_replay.cpp)
    target_link_libraries(${name}_replay PRIVATE ${F_DEPS})
    add_test(NAME ${name}_replay COMMAND ${name}_replay ${F_CORPUS})
  endif()
endfunction()
