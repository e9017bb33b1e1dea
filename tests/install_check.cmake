# Installs the build BUILD into the fresh prefix PREFIX and checks that the program lands in
# bin/ and the MySQL catalogue's function module in lib/.
#   cmake -DBUILD=<build dir> -DPREFIX=<dir> -P install_check.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${output}")
endif()
foreach(file bin/ZOLKtoPDS lib/zolk_mysql_functions.so)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "${file} was not installed:\n${output}")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
