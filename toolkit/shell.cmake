# Shell layer: application widget, navigator with routes and route handles, dialogs, bottom
# sheets, snack bars, scaffold and bars, themes, localisations, observable models, animation.
file(GLOB_RECURSE _toolkit_shell_sources CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/src/shell/*.cpp)
add_library(toolkit_shell STATIC ${_toolkit_shell_sources})
target_include_directories(toolkit_shell PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                           PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src/shell)
# Routes are focus scopes; toolkit_focus needs only the widgets layer, so there is no cycle with
# the input layer (which builds on this one).
target_link_libraries(toolkit_shell PUBLIC toolkit_widgets PRIVATE toolkit_focus orvella_warnings)
# g++ 12 reports every member left out of a designated initializer, which is how props are
# meant to be written; the warning says nothing useful about such code.
target_link_libraries(toolkit INTERFACE toolkit_shell)

# The testing layer is configured after this one; target names resolve at generate time.
if(BUILD_TESTING AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/testing.cmake)
  file(GLOB _toolkit_shell_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/*.cpp)
  if(_toolkit_shell_tests)
    orvella_test(NAME toolkit_shell_tests SOURCES ${_toolkit_shell_tests}
                 LIBS toolkit_shell toolkit_input toolkit_testing)
  endif()
endif()
