# The dBase table and index library and the dBase catalogue back end, fed table/index pairs,
# and the program that writes their seed corpus with the fixture writers. Both libraries are
# instrumented for coverage, so every program linking them in this build links the runtimes.
foreach(library zolk_dbf zolk_db)
  target_compile_options(${library} PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
  target_link_options(${library} INTERFACE -fsanitize=fuzzer-no-link,address,undefined)
endforeach()

zolk_add_fuzzer(dbf_table_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/dbf_table_fuzz.cpp
  LIBS zolk_dbf SEEDS dbf_fuzz_seeds table)
zolk_add_fuzzer(dbf_catalogue_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/dbf_catalogue_fuzz.cpp
  LIBS zolk_db zolk_fixtures SEEDS dbf_fuzz_seeds catalogue)

add_executable(dbf_fuzz_seeds ${CMAKE_CURRENT_LIST_DIR}/dbf_fuzz_seeds.cpp)
target_link_libraries(dbf_fuzz_seeds PRIVATE zolk_fixtures)
