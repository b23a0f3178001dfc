# Input layer: focus and keyboard traversal, text editing controllers, text fields with
# decorations, forms with validation, input formatters and the clipboard.
#
# Focus is a library of its own that needs only the widgets layer, so that the shell (routes,
# dialogs) can put focus scopes around its content without depending on text fields.
add_library(toolkit_focus STATIC ${CMAKE_CURRENT_SOURCE_DIR}/src/input/focus.cpp)
target_include_directories(toolkit_focus PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
target_link_libraries(toolkit_focus PUBLIC toolkit_widgets PRIVATE orvella_warnings)

file(GLOB_RECURSE _toolkit_input_sources CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/src/input/*.cpp)
list(REMOVE_ITEM _toolkit_input_sources ${CMAKE_CURRENT_SOURCE_DIR}/src/input/focus.cpp)
add_library(toolkit_input STATIC ${_toolkit_input_sources})
target_include_directories(toolkit_input PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
target_link_libraries(toolkit_input PUBLIC toolkit_focus toolkit_widgets toolkit_shell
                      PRIVATE orvella_warnings)
target_link_libraries(toolkit INTERFACE toolkit_input)

if(BUILD_TESTING AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/testing.cmake)
  file(GLOB _toolkit_input_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/input/*.cpp)
  if(_toolkit_input_tests)
    orvella_test(NAME toolkit_input_tests SOURCES ${_toolkit_input_tests}
                 LIBS toolkit_input toolkit_testing)
    target_compile_definitions(toolkit_input_tests PRIVATE
      ORVELLA_INPUT_OUT_DIR="${CMAKE_BINARY_DIR}/input-out")
  endif()
endif()
