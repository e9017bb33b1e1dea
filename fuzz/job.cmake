# The job-file reader over mutated job and answer files, with the program that writes the seed
# corpus with the job writer. The job and block libraries are instrumented for coverage.
target_compile_options(zolk_engine PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
target_compile_options(zolk_blocks PRIVATE -fsanitize=fuzzer-no-link,address,undefined)

zolk_add_fuzzer(job_file_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/job_file_fuzz.cpp
  LIBS zolk_engine SEEDS job_fuzz_seeds)

add_executable(job_fuzz_seeds ${CMAKE_CURRENT_LIST_DIR}/job_fuzz_seeds.cpp)
target_link_libraries(job_fuzz_seeds PRIVATE zolk_fixtures)
