# Images layer: the asset bundle, decoding and fetching off the main thread (memory and disk
# caches), and the image widgets: raster, SVG with tint, cached network images, hero, shimmer.
pkg_check_modules(ORVELLA_IMAGES_DEPS REQUIRED IMPORTED_TARGET librsvg-2.0 libcurl)

file(GLOB_RECURSE _toolkit_images_sources CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/src/images/*.cpp)
add_library(toolkit_images STATIC ${_toolkit_images_sources})
target_include_directories(toolkit_images PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                           PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src/images)
target_link_libraries(toolkit_images PUBLIC toolkit_shell
                      PRIVATE PkgConfig::ORVELLA_IMAGES_DEPS orvella_warnings)
target_link_libraries(toolkit INTERFACE toolkit_images)

if(BUILD_TESTING AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/testing.cmake)
  file(GLOB _toolkit_images_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/images/*.cpp)
  if(_toolkit_images_tests)
    orvella_test(NAME toolkit_images_tests SOURCES ${_toolkit_images_tests}
                 LIBS toolkit_images toolkit_testing toolkit_test_support)
    target_compile_definitions(toolkit_images_tests PRIVATE
      ORVELLA_IMAGES_OUT_DIR="${CMAKE_BINARY_DIR}/images-out"
      ORVELLA_APP_ASSETS_DIR="${PROJECT_SOURCE_DIR}/app")
  endif()
endif()
if(TARGET toolkit_images_tests)
  # The tests reach the loader's internal caches directly.
  target_include_directories(toolkit_images_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src/images)
endif()
