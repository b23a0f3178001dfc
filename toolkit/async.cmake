# The foundation helpers everything else builds on (debug log, start trace, text utilities,
# environment switches): no event loop, so that native plugins may log without linking the
# toolkit's loop.
add_library(toolkit_foundation STATIC
  src/foundation/debug_log.cpp
  src/foundation/environment.cpp
  src/foundation/start_trace.cpp
  src/foundation/text_utils.cpp
)
target_include_directories(toolkit_foundation PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
target_compile_features(toolkit_foundation PUBLIC cxx_std_20)
target_link_libraries(toolkit_foundation PUBLIC Threads::Threads PRIVATE orvella_warnings)

# Scaffolding the tests of every module share (a temporary folder); it needs nothing but the
# standard library, so that the store's tests may link it as well as the app's.
add_library(toolkit_test_support STATIC tests/support/temp_dir.cpp)
target_include_directories(toolkit_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/include)
target_compile_features(toolkit_test_support PUBLIC cxx_std_20)
target_link_libraries(toolkit_test_support PRIVATE orvella_warnings)

# The async layer: event loop, clocks, timers, futures, streams, coroutines, errors.
add_library(toolkit_async STATIC
  src/async/error.cpp
  src/async/event_loop.cpp
  src/async/timer.cpp
)
target_include_directories(toolkit_async PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
target_compile_features(toolkit_async PUBLIC cxx_std_20)
target_link_libraries(toolkit_async PUBLIC toolkit_foundation Threads::Threads PRIVATE orvella_warnings)
target_link_libraries(toolkit INTERFACE toolkit_async)

if(BUILD_TESTING)
  orvella_test(NAME toolkit_async_tests
    SOURCES
      tests/async/event_loop_test.cpp
      tests/async/future_test.cpp
      tests/async/stream_test.cpp
      tests/async/coroutine_test.cpp
      tests/async/value_handover_test.cpp
      tests/async/log_and_rethrow_test.cpp
    LIBS toolkit_async)

  orvella_test(NAME toolkit_foundation_tests
    SOURCES
      tests/foundation/text_utils_test.cpp
      tests/foundation/debug_log_test.cpp
      tests/foundation/environment_test.cpp
      tests/foundation/start_trace_test.cpp
      tests/support/temp_dir_test.cpp
    LIBS toolkit_foundation toolkit_test_support)
endif()
