# dBase index search: dbFind on loaded indexes of 1,000 to 1,000,000 catalogue entries.
zolk_add_bench(dbf_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/dbf_bench.cpp LIBS zolk_dbf zolk_fixtures)
