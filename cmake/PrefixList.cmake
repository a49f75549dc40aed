# ORVALIS_PREFIX_LIST names a file of the prefixes to find the libraries in,
# one a line, such as tools/winlibs writes for the Windows build. Included
# before project(), so that a toolchain file sees them in CMAKE_PREFIX_PATH.
# The file is read at every configure, and a change of it makes the build
# configure again; when its list changed, every path found in the folders
# that hold the old or new prefixes is forgotten, so that each package is
# looked for anew rather than kept from another build of the library.
set(ORVALIS_PREFIX_LIST "" CACHE FILEPATH "A file of the prefixes to find the libraries in, one a line")

# Forgets the cached paths (those that find_* keep) inside the folders.
function(orvalis_forget_paths_in)
  get_property(entries DIRECTORY PROPERTY CACHE_VARIABLES)
  foreach(entry ${entries})
    get_property(type CACHE ${entry} PROPERTY TYPE)
    if(NOT type MATCHES "^(FILE)?PATH$" OR entry STREQUAL "ORVALIS_PREFIX_LIST")
      continue()
    endif()
    foreach(folder ${ARGN})
      string(FIND "$CACHE{${entry}}" "${folder}/" at)
      if(at EQUAL 0)
        unset(${entry} CACHE)
        break()
      endif()
    endforeach()
  endforeach()
endfunction()

# Sets CMAKE_PREFIX_PATH to the list in the file.
function(orvalis_read_prefix_list file)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "ORVALIS_PREFIX_LIST: no file ${file}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(STRINGS ${file} prefixes)
  if(NOT "${prefixes}" STREQUAL "${ORVALIS_PREFIXES_SEEN}")
    set(folders "")
    foreach(prefix ${prefixes} ${ORVALIS_PREFIXES_SEEN})
      get_filename_component(folder ${prefix} DIRECTORY)
      list(APPEND folders ${folder})
    endforeach()
    list(REMOVE_DUPLICATES folders)
    orvalis_forget_paths_in(${folders})
    set(ORVALIS_PREFIXES_SEEN "${prefixes}" CACHE INTERNAL "The prefixes of the last configure")
  endif()
  set(CMAKE_PREFIX_PATH ${prefixes} PARENT_SCOPE)
endfunction()

if(ORVALIS_PREFIX_LIST)
  orvalis_read_prefix_list(${ORVALIS_PREFIX_LIST})
endif()
