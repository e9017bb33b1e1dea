# MUBE descriptions: windows of table values from a text description (cached and uncached) and
# from a binary one, scalar answers, and opening each format.
zolk_add_bench(mube_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/mube_bench.cpp
               LIBS zolk_mube zolk_fixtures)

# Selecting a key's description through the catalogue for ranges that start before its span.
zolk_add_bench(mube_open_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/mube_open_bench.cpp
               LIBS zolk_mube zolk_config zolk_fixtures)
