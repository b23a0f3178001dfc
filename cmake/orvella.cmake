# Shared build helpers for every module.

# Warnings every target of ours builds with.
add_library(orvella_warnings INTERFACE)
# Props structs are filled with designated initializers that name only what differs from the
# defaults, so the missing-initializer warning would fire on every widget.
target_compile_options(orvella_warnings INTERFACE -Wall -Wextra -Wno-missing-field-initializers)

# orvella_test(NAME <name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable, registered with ctest test by test.
include(GoogleTest)
function(orvella_test)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main
                                            orvella_warnings)
  gtest_discover_tests(${ARG_NAME} TEST_PREFIX "${ARG_NAME}." DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300)
endfunction()

# orvella_bench(NAME <name> SOURCES <files...> LIBS <targets...>)
# A Google Benchmark executable; ctest runs it once on a tiny size so it keeps building and running.
function(orvella_bench)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS;SMOKE_ARGS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} benchmark::benchmark orvella_warnings)
  add_test(NAME ${ARG_NAME}.smoke
           COMMAND ${ARG_NAME} --benchmark_min_time=0.001 ${ARG_SMOKE_ARGS})
  set_tests_properties(${ARG_NAME}.smoke PROPERTIES LABELS bench ENVIRONMENT "ORVELLA_BENCH_SMOKE=1")
endfunction()
