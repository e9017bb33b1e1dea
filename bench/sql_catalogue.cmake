# The SQLite catalogue's file look-up over sources of 1,000 to 1,000,000 entries, and its name
# look-ups.
zolk_add_bench(sql_catalogue_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sql_catalogue_bench.cpp
  LIBS zolk_db zolk_fixtures)

# The sample's jobs through the program over catalogues of a million more rows a source (SQLite
# and the MariaDB test server), and the first look-up of such a source; built only with the
# tests, whose sample set-up it runs.
if(TARGET zolk_e2e_support)
  zolk_add_bench(sample_catalogue_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/sample_catalogue_bench.cpp
    LIBS zolk_e2e_support zolk_db zolk_config SQLite::SQLite3)
endif()
