# Scrolling layer: scroll positions and controllers, scrollables, single-child scroll views,
# lazily built lists and grids, page views, pull-to-refresh, and future/stream builders.
file(GLOB_RECURSE _toolkit_scrolling_sources CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/src/scrolling/*.cpp)
add_library(toolkit_scrolling STATIC ${_toolkit_scrolling_sources})
target_include_directories(toolkit_scrolling PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                           PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src/scrolling)
target_link_libraries(toolkit_scrolling PUBLIC toolkit_widgets toolkit_shell toolkit_focus
                      PRIVATE orvella_warnings)
target_link_libraries(toolkit INTERFACE toolkit_scrolling)

if(BUILD_TESTING AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/testing.cmake)
  file(GLOB _toolkit_scrolling_tests CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/tests/scrolling/*.cpp)
  if(_toolkit_scrolling_tests)
    orvella_test(NAME toolkit_scrolling_tests SOURCES ${_toolkit_scrolling_tests}
                 LIBS toolkit_scrolling toolkit_testing)
    target_compile_definitions(toolkit_scrolling_tests PRIVATE
      ORVELLA_SCROLLING_OUT_DIR="${CMAKE_BINARY_DIR}/scrolling-out")
  endif()
endif()
