# The test driver a running program serves to end-to-end tests (see
# include/toolkit/driver/test_driver.h), and its client. Not part of `toolkit`: the loadable
# app links toolkit_driver itself.
#
# The driver is compiled in only with ORVELLA_TEST_DRIVER, off by default in release builds:
# there toolkit_driver is the variant without it, which never listens, whatever the environment.
if(CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel|RelWithDebInfo)$")
  set(_orvella_driver_default OFF)
else()
  set(_orvella_driver_default ON)
endif()
option(ORVELLA_TEST_DRIVER "Compile the test driver into the app (never in a shipped build)"
       ${_orvella_driver_default})

find_package(nlohmann_json 3 REQUIRED)

if(ORVELLA_TEST_DRIVER)
  add_library(toolkit_driver STATIC src/driver/driver_setting.cpp src/driver/test_driver.cpp
                                    src/driver/driver_commands.cpp)
else()
  add_library(toolkit_driver STATIC src/driver/driver_setting.cpp src/driver/driver_off.cpp)
endif()
target_include_directories(toolkit_driver PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
target_link_libraries(toolkit_driver PUBLIC toolkit_widgets
                      PRIVATE toolkit_driving toolkit_input nlohmann_json::nlohmann_json Threads::Threads
                              orvella_warnings)

add_library(toolkit_driver_client STATIC src/driver/driver_client.cpp)
target_include_directories(toolkit_driver_client PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
target_link_libraries(toolkit_driver_client PUBLIC nlohmann_json::nlohmann_json
                      PRIVATE orvella_warnings)

if(BUILD_TESTING)
  # What a release build links, tested in every build.
  add_library(toolkit_driver_off STATIC src/driver/driver_setting.cpp src/driver/driver_off.cpp)
  target_include_directories(toolkit_driver_off PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(toolkit_driver_off PUBLIC toolkit_widgets PRIVATE orvella_warnings)
  orvella_test(NAME toolkit_driver_off_tests
    SOURCES tests/driver/driver_off_test.cpp
    LIBS toolkit_driver_off toolkit_driver_client toolkit_headless)
  if(ORVELLA_TEST_DRIVER)
    orvella_test(NAME toolkit_driver_tests
      SOURCES tests/driver/test_driver_test.cpp tests/driver/driver_commands_test.cpp
      LIBS toolkit_driver toolkit_driver_client toolkit_testing toolkit_input toolkit_controls
           toolkit_scrolling)
    target_compile_definitions(toolkit_driver_tests PRIVATE
      ORVELLA_TESTING_OUT_DIR="${CMAKE_BINARY_DIR}/testing-out")
    # The command runner is tested apart from the socket as well.
    target_include_directories(toolkit_driver_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src/driver)
  endif()
endif()
