# The SQLite catalogue's file look-up over sources of 1,000 to 1,000,000 entries, and its name
# look-ups.
zolk_add_bench(sql_catalogue_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sql_catalogue_bench.cpp
  LIBS zolk_db zolk_fixtures)
