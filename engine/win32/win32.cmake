# The engine's Win32 view. Compiled by wineg++ into each program that shows the engine; the
# host picks the list up from this global property.
set_property(GLOBAL PROPERTY ORVELLA_ENGINE_WIN32_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/win32/dpi.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win32/output.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win32/text.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win32/engine_view.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win32/engine_view_controller.cpp)
set_property(GLOBAL PROPERTY ORVELLA_ENGINE_WIN32_SYSLIBS
  -lshcore -limm32 -lshell32 -lole32 -luuid -luser32 -lgdi32 -ladvapi32)
set_property(GLOBAL PROPERTY ORVELLA_ENGINE_INCLUDE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/include)
