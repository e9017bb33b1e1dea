# The conversion engine: the table's row writer against the floor of std::to_chars and against
# printf, in values per second; and a day's conversion through the program (time and peak
# memory), on the end-to-end tests' installation.
zolk_add_bench(row_writer_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/row_writer_bench.cpp
  LIBS zolk_engine)
if(TARGET zolk_e2e_support)
  zolk_add_bench(conversion_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/conversion_bench.cpp
    LIBS zolk_e2e_support)
endif()
