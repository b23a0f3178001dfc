# Shared build helpers for every module.

# Warnings every target of ours builds with.
add_library(orvella_warnings INTERFACE)
# Props structs are filled with designated initializers that name only what differs from the
# defaults, so the missing-initializer warning would fire on every widget.
target_compile_options(orvella_warnings INTERFACE -Wall -Wextra -Wno-missing-field-initializers)

# orvella_test(NAME <name> SOURCES <files...> LIBS <targets...> [PROPERTIES <ctest properties>])
# One GoogleTest executable, registered with ctest test by test; PROPERTIES (e.g. LABELS wine)
# are set on each of its tests.
include(GoogleTest)
function(orvella_test)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main
                                            orvella_warnings)
  gtest_discover_tests(${ARG_NAME} TEST_PREFIX "${ARG_NAME}." DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300 ${ARG_PROPERTIES})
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

# orvella_require_commands(<part>)
# Fails the configure step, with the line scripts/check-commands prints, when a command that
# scripts/commands lists for <part> is not on PATH.
function(orvella_require_commands part)
  file(STRINGS "${PROJECT_SOURCE_DIR}/scripts/commands" _rows REGEX "^[^#]")
  set(_missing "")
  foreach(_row IN LISTS _rows)
    string(REGEX MATCHALL "[^ \t]+" _fields "${_row}")
    list(GET _fields 0 _command)
    list(GET _fields 1 _package)
    list(GET _fields 2 _part)
    if(_part STREQUAL part)
      # By PATH, as the build and the scripts call them.
      unset(_path)
      find_program(_path NAMES "${_command}" NO_CACHE NO_DEFAULT_PATH PATHS ENV PATH)
      if(NOT _path)
        list(APPEND _missing "${_command} (package ${_package})")
      endif()
    endif()
  endforeach()
  if(_missing)
    list(JOIN _missing ", " _names)
    message(FATAL_ERROR "missing commands: ${_names}\n"
                        "Install them with scripts/setup, or configure with "
                        "-DORVELLA_BUILD_HOST=OFF to build without the Windows program and its "
                        "tests under Wine.")
  endif()
endfunction()
