# Driving layer: finders and gesture scripts, shared by WidgetTester (testing) and the test
# driver of a running program (driver), so that both find and act on widgets the same way.
# It sees the shell's and the controls' widgets (the icon finder); neither depends on it.
add_library(toolkit_driving STATIC
  src/driving/finder.cpp
  src/driving/hit_target.cpp
  src/driving/input_script.cpp
  src/driving/text_of.cpp
)
target_include_directories(toolkit_driving PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
target_link_libraries(toolkit_driving PUBLIC toolkit_widgets toolkit_shell toolkit_controls
                      PRIVATE orvella_warnings)
