# Testing layer: the headless engine, finders and WidgetTester. Not part of `toolkit`: a test
# or tool links toolkit_testing (or only toolkit_headless) itself.

# The headless engine: the toolkit's embedder for tests, tools and benchmarks. It offers the
# engine's services in-process, without a window (frames into a bitmap, in-memory clipboard,
# in-process channels, a temporary app-data folder), and drives the widgets binding. It sees the
# engine only through the messaging interface. No GoogleTest here, so programs can link it.
add_library(toolkit_headless STATIC
  src/testing/headless/headless_engine.cpp
  src/testing/headless/messenger_pair.cpp
)
target_include_directories(toolkit_headless PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
target_link_libraries(toolkit_headless PUBLIC toolkit_widgets toolkit_painting toolkit_async
                      engine_messaging PRIVATE toolkit_test_support orvella_warnings)

# Sample screens of the controls, shared by the controls tests and the gallery program; apart
# from toolkit_testing so that a program can show them without linking GoogleTest.
add_library(toolkit_control_samples STATIC src/testing/control_samples.cpp)
target_include_directories(toolkit_control_samples PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
target_link_libraries(toolkit_control_samples PUBLIC toolkit_controls PRIVATE orvella_warnings)

add_library(toolkit_testing STATIC
  src/testing/shell_readers.cpp
  src/testing/widget_tester.cpp
)
target_include_directories(toolkit_testing PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
# The shell readers see the shell's and the controls' widgets; neither library depends on this
# one, so tests of every layer can link it. Finding and acting come from the driving layer.
target_link_libraries(toolkit_testing PUBLIC toolkit_headless toolkit_driving toolkit_widgets
                      toolkit_shell toolkit_controls toolkit_control_samples GTest::gmock
                      GTest::gtest PRIVATE orvella_warnings)

if(BUILD_TESTING)
  orvella_test(NAME toolkit_testing_tests
    SOURCES
      tests/testing/widget_tester_test.cpp
      tests/testing/headless_engine_test.cpp
      tests/testing/shell_readers_test.cpp
      tests/testing/enter_text_test.cpp
      tests/testing/await_future_test.cpp
    LIBS toolkit_testing toolkit_input toolkit_controls)
  target_compile_definitions(toolkit_testing_tests PRIVATE
    ORVELLA_TESTING_OUT_DIR="${CMAKE_BINARY_DIR}/testing-out")
endif()
