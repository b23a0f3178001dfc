# The app library's side of the real engine: runs the toolkit on the engine's services. Only the
# loadable app (and its tests) link it; it is not part of `toolkit`.
add_library(toolkit_embedding STATIC src/embedding/embedded_app.cpp src/embedding/abi_events.cpp)
target_include_directories(toolkit_embedding PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/include")
target_link_libraries(toolkit_embedding PUBLIC toolkit_widgets toolkit_focus engine_app_client
                                        PRIVATE orvella_warnings)

if(BUILD_TESTING)
  orvella_test(NAME toolkit_embedding_tests
               SOURCES tests/embedding/embedded_app_test.cpp
               LIBS toolkit_embedding)
endif()
