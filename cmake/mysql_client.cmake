# The MariaDB/MySQL client as the program uses it: MariaDB::Headers, its headers alone, and
# ZOLK_MYSQL_CLIENT_LIBRARY, the file of the client library the program loads when a run first
# talks to a MySQL server (catalogue/db/mysql_client.cpp): the library pkg-config found, named
# by its SONAME in the real directory it was found in, so that an update of the library that
# keeps its ABI is still found, and one that changes it is not taken.
#
# Needs the pkg-config module MARIADB (pkg_check_modules(MARIADB ... libmariadb)).
add_library(MariaDB::Headers INTERFACE IMPORTED GLOBAL)
set_target_properties(MariaDB::Headers PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${MARIADB_INCLUDE_DIRS}")

function(_zolk_mysql_client_library out)
  set(found ${MARIADB_LINK_LIBRARIES})
  list(FILTER found INCLUDE REGEX "mariadb[^/]*$")
  list(GET found 0 found)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${found}
    OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
  if(failed OR NOT headers MATCHES "SONAME +([^ \n]+)")
    message(FATAL_ERROR "No SONAME found in the MariaDB client library ${found}")
  endif()
  get_filename_component(dir ${found} DIRECTORY)
  file(REAL_PATH ${dir} dir)
  set(library ${dir}/${CMAKE_MATCH_1})
  if(NOT EXISTS ${library})
    message(FATAL_ERROR "The MariaDB client library ${library} does not exist")
  endif()
  set(${out} ${library} PARENT_SCOPE)
endfunction()

_zolk_mysql_client_library(ZOLK_MYSQL_CLIENT_LIBRARY)
message(STATUS "The MySQL client library, loaded when used: ${ZOLK_MYSQL_CLIENT_LIBRARY}")
