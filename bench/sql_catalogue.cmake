# The SQLite catalogue's file look-up over a catalogue of 100,000 entries.
zolk_add_bench(sql_catalogue_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sql_catalogue_bench.cpp
  LIBS zolk_db zolk_fixtures)
