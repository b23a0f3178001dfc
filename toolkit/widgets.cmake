# Widgets layer: the widget/element/state framework, render objects, layout widgets, gestures
# and the binding that drives frames.
file(GLOB_RECURSE _toolkit_widgets_sources CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/src/widgets/*.cpp)
add_library(toolkit_widgets STATIC ${_toolkit_widgets_sources})
target_include_directories(toolkit_widgets PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
target_link_libraries(toolkit_widgets PUBLIC toolkit_async toolkit_painting
                      PRIVATE orvella_warnings)
target_link_libraries(toolkit INTERFACE toolkit_widgets)

if(BUILD_TESTING)
  file(GLOB _toolkit_widgets_tests CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/tests/widgets/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/tests/rendering/*.cpp)
  if(_toolkit_widgets_tests)
    orvella_test(NAME toolkit_widgets_tests SOURCES ${_toolkit_widgets_tests}
                 LIBS toolkit_widgets)
    target_compile_definitions(toolkit_widgets_tests PRIVATE
      ORVELLA_WIDGETS_OUT_DIR="${CMAKE_BINARY_DIR}/widgets-out")
  endif()
endif()
