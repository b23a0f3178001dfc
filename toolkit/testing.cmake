# Testing layer: finders and WidgetTester over the headless engine. Not part of `toolkit`: a
# test links toolkit_testing itself.
#
# The toolkit is configured before the engine module, so the headless engine is added from
# here; engine/headless/CMakeLists.txt skips itself when its target already exists.
if(NOT TARGET engine_headless)
  add_subdirectory(${PROJECT_SOURCE_DIR}/engine/headless ${CMAKE_BINARY_DIR}/engine/headless-for-toolkit)
endif()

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
target_link_libraries(toolkit_testing PUBLIC engine_headless toolkit_driving toolkit_widgets
                      toolkit_shell toolkit_controls toolkit_control_samples GTest::gmock
                      GTest::gtest PRIVATE orvella_warnings)

if(BUILD_TESTING)
  orvella_test(NAME toolkit_testing_tests
    SOURCES
      tests/testing/widget_tester_test.cpp
      tests/testing/headless_engine_test.cpp
      tests/testing/shell_readers_test.cpp
      tests/testing/enter_text_test.cpp
    LIBS toolkit_testing toolkit_input toolkit_controls)
  target_compile_definitions(toolkit_testing_tests PRIVATE
    ORVELLA_TESTING_OUT_DIR="${CMAKE_BINARY_DIR}/testing-out")
endif()
