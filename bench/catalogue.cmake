# The dBase catalogue's file look-up over catalogues of 1,000 to 1,000,000 entries.
zolk_add_bench(catalogue_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/catalogue_bench.cpp
  LIBS zolk_db zolk_fixtures)
