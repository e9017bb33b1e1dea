# The label writer: a long DESCRIPTION broken into label lines, against a plain copy of the text.
zolk_add_bench(label_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/label_bench.cpp
  LIBS zolk_engine)
