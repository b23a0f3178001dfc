# Compiles each host source with mingw-w64 (syntax and semantics only, no object written).
foreach(src IN LISTS SOURCES)
  set(flags -std=c++20 -Wall -Wextra -Werror -municode -DUNICODE -D_UNICODE -DNOMINMAX -fsyntax-only)
  foreach(dir IN LISTS INCLUDES)
    list(APPEND flags "-I${dir}")
  endforeach()
  execute_process(COMMAND ${COMPILER} ${flags} ${src} RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "mingw-w64 rejects ${src}:\n${out}${err}")
  endif()
endforeach()
message(STATUS "mingw-w64 accepts every host source")
