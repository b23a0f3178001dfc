# Winelib builds: sources compiled by wineg++ through custom commands, so that one configure
# with the default g++ toolchain also builds the Win32 programs. g++-built static libraries
# link into them unchanged (same C++ ABI; only wchar_t differs, which no shared header uses).
find_program(ORVELLA_WINEGXX wineg++)
find_program(ORVELLA_WRC wrc)
if(ORVELLA_WINEGXX AND ORVELLA_WRC)
  set(ORVELLA_WINELIB_FOUND TRUE CACHE INTERNAL "winelib tools present")
else()
  set(ORVELLA_WINELIB_FOUND FALSE CACHE INTERNAL "winelib tools present")
  message(WARNING "wineg++/wrc not found: the Win32 host and its tests are not built")
endif()

# orvella_winelib_program(NAME <name> SOURCES <...> [INCLUDES <dirs>] [RESOURCES <.rc files>]
#                         [RESOURCE_INCLUDES <dirs>] [LIBS <static lib targets>]
#                         [SYSLIBS <-lfoo ...>] [OUTPUT_DIR <dir>] [GUI] [WIDE_ENTRY])
# GUI: a windows-subsystem program; WIDE_ENTRY: its entry is wWinMain/wmain.
# Builds <OUTPUT_DIR>/<name>.exe (a launcher script) and <name>.exe.so; target <name> builds it.
function(orvella_winelib_program)
  cmake_parse_arguments(ARG "GUI;WIDE_ENTRY" "NAME;OUTPUT_DIR"
                        "SOURCES;INCLUDES;RESOURCES;RESOURCE_INCLUDES;LIBS;SYSLIBS" ${ARGN})
  if(NOT ARG_OUTPUT_DIR)
    set(ARG_OUTPUT_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  set(objdir "${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}.winelib")
  set(cxxflags -std=c++20 -Wall -Wextra -DUNICODE -D_UNICODE -DNOMINMAX -fPIC)
  if(CMAKE_BUILD_TYPE STREQUAL "Debug" OR NOT CMAKE_BUILD_TYPE)
    list(APPEND cxxflags -g -O0)
  else()
    list(APPEND cxxflags -O2)
  endif()
  set(includes "")
  foreach(dir IN LISTS ARG_INCLUDES)
    list(APPEND includes "-I${dir}")
  endforeach()
  set(objects "")
  foreach(src IN LISTS ARG_SOURCES)
    get_filename_component(abs "${src}" ABSOLUTE)
    string(MD5 tag "${abs}")
    string(SUBSTRING "${tag}" 0 8 tag)
    get_filename_component(base "${abs}" NAME_WE)
    set(obj "${objdir}/${base}-${tag}.o")
    add_custom_command(
      OUTPUT "${obj}"
      COMMAND ${ORVELLA_WINEGXX} ${cxxflags} ${includes} -MD -MF "${obj}.d"
              -c "${abs}" -o "${obj}"
      DEPENDS "${abs}"
      DEPFILE "${obj}.d"
      COMMENT "wineg++ ${base}.cpp"
      VERBATIM)
    list(APPEND objects "${obj}")
  endforeach()
  foreach(rc IN LISTS ARG_RESOURCES)
    get_filename_component(abs "${rc}" ABSOLUTE)
    get_filename_component(base "${abs}" NAME_WE)
    get_filename_component(rcdir "${abs}" DIRECTORY)
    set(res "${objdir}/${base}.res")
    set(rcincludes "-I${rcdir}")
    set(rcdepends "${abs}")
    foreach(dir IN LISTS ARG_RESOURCE_INCLUDES)
      list(APPEND rcincludes "-I${dir}")
      file(GLOB extra "${dir}/*")
      list(APPEND rcdepends ${extra})
    endforeach()
    file(GLOB siblings "${rcdir}/*")
    add_custom_command(
      OUTPUT "${res}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${objdir}"
      COMMAND ${ORVELLA_WRC} ${rcincludes} -o "${res}" "${abs}"
      DEPENDS ${rcdepends} ${siblings}
      COMMENT "wrc ${base}.rc"
      VERBATIM)
    list(APPEND objects "${res}")
  endforeach()
  set(libfiles "")
  foreach(lib IN LISTS ARG_LIBS)
    list(APPEND libfiles "$<TARGET_FILE:${lib}>")
  endforeach()
  set(mode -mconsole)
  if(ARG_GUI)
    set(mode -mwindows)
  endif()
  if(ARG_WIDE_ENTRY)
    list(APPEND mode -municode)
  endif()
  set(out "${ARG_OUTPUT_DIR}/${ARG_NAME}.exe")
  add_custom_command(
    OUTPUT "${out}" "${out}.so"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${ARG_OUTPUT_DIR}"
    COMMAND ${ORVELLA_WINEGXX} ${mode} -o "${out}" ${objects} ${libfiles} ${ARG_SYSLIBS}
            -ldl -lpthread
    DEPENDS ${objects} ${ARG_LIBS}
    COMMENT "wineg++ link ${ARG_NAME}.exe"
    VERBATIM)
  add_custom_target(${ARG_NAME} ALL DEPENDS "${out}" "${out}.so")
endfunction()
