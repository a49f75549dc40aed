# cmake -DBUILD=<library's build dir> -DSCRIPT=<script> -DLIBRARY=<static library> -P after-install.cmake
# Runs <script> <nm> <objcopy> <library> with the binutils that the library's
# own build took from the toolchain.
load_cache(${BUILD} READ_WITH_PREFIX build_ CMAKE_NM CMAKE_OBJCOPY)
execute_process(COMMAND ${SCRIPT} ${build_CMAKE_NM} ${build_CMAKE_OBJCOPY} ${LIBRARY}
  COMMAND_ERROR_IS_FATAL ANY)
