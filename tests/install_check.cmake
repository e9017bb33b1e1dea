# Installs the build BUILD into the fresh prefix PREFIX and checks that the program lands in
# bin/, its window module in lib/zolktopds/ and the MySQL catalogue's function module in lib/;
# then that the installed program, started without arguments on the sample installation that
# SAMPLE_WRITER writes, finds and loads its window module (and so ends in Xt for want of a
# display, not for want of the module).
#   cmake -DBUILD=<build dir> -DPREFIX=<dir> -DSAMPLE_WRITER=<zolk_make_sample> -P install_check.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${output}")
endif()
foreach(file bin/ZOLKtoPDS lib/zolktopds/zolk_window.so lib/zolk_mysql_functions.so)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "${file} was not installed:\n${output}")
  endif()
endforeach()

execute_process(COMMAND "${SAMPLE_WRITER}" "${PREFIX}/sample" RESULT_VARIABLE status
  OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${SAMPLE_WRITER} failed (${status})")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env --unset=DISPLAY "ORMAK_HOME=${PREFIX}/sample"
    "${PREFIX}/bin/ZOLKtoPDS"
  WORKING_DIRECTORY "${PREFIX}/sample/work"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 1 OR NOT output MATCHES "Can't open display")
  message(FATAL_ERROR "the installed program did not reach its window (${status}):\n${output}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
