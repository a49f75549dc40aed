# The steps of the library builder, for a superbuild that sets
#   WINLIBS_CACHE         the folder of the built libraries
#   winlibs_common_args   the CMake options of every library
#   winlibs_common_key    what else every library's build depends on
#   winlibs_fetch         the program that fetches a package's sources (fetch.sh)
# then calls windows_library() once per library and windows_library_list()
# at the end.

# Each library's build runs under $(MAKE), so that it shares the top build's
# job limit: only make can run that.
if(NOT CMAKE_GENERATOR STREQUAL "Unix Makefiles")
  message(FATAL_ERROR "The Windows libraries are built with -G \"Unix Makefiles\", not ${CMAKE_GENERATOR}: "
    "each library's build runs under the top build's make")
endif()

# The version of an installed Debian package.
function(installed_version out package)
  execute_process(COMMAND dpkg-query -W -f=\${Version} ${package}
    OUTPUT_VARIABLE version RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${package} is not installed")
  endif()
  set(${out} ${version} PARENT_SCOPE)
endfunction()

# Appends to the key in <var> the SHA-256 of each file.
function(append_hashes var)
  set(key "${${var}}")
  foreach(file ${ARGN})
    file(SHA256 ${file} hash)
    string(APPEND key ";${hash}")
  endforeach()
  set(${var} "${key}" PARENT_SCOPE)
endfunction()

set(winlibs_libraries "")
# windows_library(<name> PACKAGE <installed package> [SOURCE_DIR <dir>]
#                 [OPTIONS <CMake options...>] [PATCH <file>]
#                 [AFTER_INSTALL <script> LIBRARY <installed static library>])
# Built from the source package of the installed package (winlibs_fetch) or,
# given SOURCE_DIR, from the sources that package installed. PATCH applies
# to the sources that need it (apply-patch.sh); AFTER_INSTALL runs on the
# library, given the binutils of the library's own build (after-install.cmake).
# Whether it is cached is found at build time (build-library.sh):
# its prefix is named by the key made here and the version of the sources.
function(windows_library name)
  cmake_parse_arguments(L "" "PACKAGE;SOURCE_DIR;PATCH;AFTER_INSTALL;LIBRARY" "OPTIONS" ${ARGN})
  set(here ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  installed_version(version ${L_PACKAGE})
  set(key "${winlibs_common_key};${name};${L_PACKAGE}=${version};${L_SOURCE_DIR};${L_OPTIONS}")
  append_hashes(key ${L_PATCH} ${L_AFTER_INSTALL} ${here}/apply-patch.sh ${here}/build-library.sh)
  if(L_AFTER_INSTALL)
    append_hashes(key ${here}/after-install.cmake)
  endif()
  string(SHA256 key "${key}")
  string(SUBSTRING ${key} 0 16 key)

  if(L_SOURCE_DIR)
    set(source --source ${L_SOURCE_DIR} ${version})
  else()
    set(source --fetch ${winlibs_fetch} ${WINLIBS_CACHE}/apt ${L_PACKAGE})
  endif()
  set(steps "")
  if(L_PATCH)
    list(APPEND steps --patch ${L_PATCH})
  endif()
  if(L_AFTER_INSTALL)
    list(APPEND steps --after-install ${L_AFTER_INSTALL} ${L_LIBRARY})
  endif()
  # $(MAKE) lets the library's build share the job limit of the top build.
  add_custom_target(${name} ALL
    COMMAND ${here}/build-library.sh --name ${name} --cache ${WINLIBS_CACHE} --key ${key}
      --work ${CMAKE_BINARY_DIR}/${name} --cmake ${CMAKE_COMMAND} --make $(MAKE) ${source} ${steps}
      -- ${winlibs_common_args} ${L_OPTIONS}
    VERBATIM)
  set(winlibs_libraries ${winlibs_libraries} ${name} PARENT_SCOPE)
endfunction()

# Once every library is there: <build dir>/prefixes.txt lists their
# prefixes, one a line, for the build that uses them (rewritten only when
# it changes), and <build dir>/libraries.txt says what was done.
function(windows_library_list)
  add_custom_target(prefix_list ALL
    COMMAND ${CMAKE_COMMAND} -DDIR=${CMAKE_BINARY_DIR} "-DLIBRARIES=${winlibs_libraries}"
      -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/write-prefix-list.cmake
    VERBATIM)
  add_dependencies(prefix_list ${winlibs_libraries})
endfunction()
