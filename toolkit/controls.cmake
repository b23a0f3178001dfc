# Controls layer: icons, ink highlights, buttons, popup menus, cards, list tiles, dividers,
# avatars, badges, switches, checkboxes, radios, sliders, progress indicators and drop-downs.
file(GLOB_RECURSE _toolkit_controls_sources CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/src/controls/*.cpp)
add_library(toolkit_controls STATIC ${_toolkit_controls_sources})
target_include_directories(toolkit_controls PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                           PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src/controls)
target_link_libraries(toolkit_controls PUBLIC toolkit_widgets toolkit_shell toolkit_input
                      PRIVATE orvella_warnings)
target_link_libraries(toolkit INTERFACE toolkit_controls)

if(BUILD_TESTING AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/testing.cmake)
  file(GLOB _toolkit_controls_tests CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/tests/controls/*.cpp)
  if(_toolkit_controls_tests)
    orvella_test(NAME toolkit_controls_tests SOURCES ${_toolkit_controls_tests}
                 LIBS toolkit_controls toolkit_testing)
    target_compile_definitions(toolkit_controls_tests PRIVATE
      ORVELLA_CONTROLS_OUT_DIR="${CMAKE_BINARY_DIR}/controls-out")
  endif()
endif()
