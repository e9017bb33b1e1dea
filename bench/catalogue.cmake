# The dBase catalogue's file look-up over a catalogue of 100,000 entries.
zolk_add_bench(catalogue_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/catalogue_bench.cpp
  LIBS zolk_db zolk_fixtures)
