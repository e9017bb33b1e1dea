# The binary ("V2.1") MUBE loader and its answers, and the program that writes its seed
# corpus with the binary description writer. The reader is instrumented for coverage.
target_compile_options(zolk_mube PRIVATE -fsanitize=fuzzer-no-link,address,undefined)

zolk_add_fuzzer(mube_binary_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/mube_binary_fuzz.cpp
  LIBS zolk_mube SEEDS mube_fuzz_seeds)

add_executable(mube_fuzz_seeds ${CMAKE_CURRENT_LIST_DIR}/mube_fuzz_seeds.cpp)
target_link_libraries(mube_fuzz_seeds PRIVATE zolk_fixtures)
