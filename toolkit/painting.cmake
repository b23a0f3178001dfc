# Painting layer: geometry, colours, bitmaps, images, the Cairo canvas and Pango text.
pkg_check_modules(ORVELLA_PAINTING_DEPS REQUIRED IMPORTED_TARGET
                  cairo pangocairo pangoft2 gdk-pixbuf-2.0 fontconfig)

add_library(toolkit_painting STATIC
  src/painting/bitmap.cpp
  src/painting/image.cpp
  src/painting/path.cpp
  src/painting/paint.cpp
  src/painting/shadow.cpp
  src/painting/shadow_mask.cpp
  src/painting/scaled_images.cpp
  src/painting/gradient_tiles.cpp
  src/painting/canvas.cpp
  src/painting/font_context.cpp
  src/painting/fonts.cpp
  src/painting/paragraph.cpp
)
target_include_directories(toolkit_painting
  PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
  PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src/painting)
# toolkit_async brings the Error type painting errors derive from.
target_link_libraries(toolkit_painting PUBLIC PkgConfig::ORVELLA_PAINTING_DEPS toolkit_async
                      PRIVATE orvella_warnings)
target_link_libraries(toolkit INTERFACE toolkit_painting)

if(BUILD_TESTING)
  orvella_test(NAME toolkit_painting_tests
    SOURCES
      tests/painting/bitmap_test.cpp
      tests/painting/canvas_test.cpp
      tests/painting/shadow_test.cpp
      tests/painting/image_test.cpp
      tests/painting/paragraph_test.cpp
      tests/painting/sample_sheet_test.cpp
    LIBS toolkit_painting)
  # The blur is tested directly, below the canvas.
  target_include_directories(toolkit_painting_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src/painting)
  target_compile_definitions(toolkit_painting_tests PRIVATE
    ORVELLA_PAINTING_OUT_DIR="${CMAKE_BINARY_DIR}/painting-out")
endif()
