include_guard(GLOBAL)

# orvella_keep_module_links(ALLOWED <modules or targets...>)
# Keeps the module graph pointing one way: fails the configure step when a target defined in the
# calling module's folder links a target of this repository that is neither named in ALLOWED nor
# part of a module named there (its own module and the root's helper targets always are). The
# check runs once the whole project has been read, so a link added later, from any folder,
# counts too.
function(orvella_keep_module_links)
  cmake_parse_arguments(ARG "" "" "ALLOWED" ${ARGN})
  file(RELATIVE_PATH _rel "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REGEX REPLACE "/.*" "" _module "${_rel}")
  # Deferred arguments are read when the call runs; EVAL fixes them now.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL
       _orvella_check_module_links [[${CMAKE_CURRENT_SOURCE_DIR}]] [[${_module}]]
       [[${_module};${ARG_ALLOWED}]])")
endfunction()

# The module (first folder under the project root) a target of ours was defined in; empty for
# the root's own targets and for anything imported.
function(_orvella_module_of target out)
  set(${out} "" PARENT_SCOPE)
  get_target_property(_aliased ${target} ALIASED_TARGET)
  if(_aliased)
    set(target ${_aliased})
  endif()
  get_target_property(_imported ${target} IMPORTED)
  if(_imported)
    return()
  endif()
  get_target_property(_dir ${target} SOURCE_DIR)
  file(RELATIVE_PATH _rel "${PROJECT_SOURCE_DIR}" "${_dir}")
  string(REGEX REPLACE "/.*" "" _module "${_rel}")
  set(${out} "${_module}" PARENT_SCOPE)
endfunction()

function(_orvella_check_module_links dir module allowed)
  get_property(_targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  set(_wrong "")
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    if(_type STREQUAL "UTILITY")
      continue()
    endif()
    set(_links "")
    foreach(_property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(_items ${_target} ${_property})
      if(_items)
        list(APPEND _links ${_items})
      endif()
    endforeach()
    foreach(_item IN LISTS _links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _item "${_item}")
      if(NOT TARGET "${_item}")
        continue()
      endif()
      _orvella_module_of(${_item} _to)
      if(NOT _to STREQUAL "" AND NOT _to IN_LIST allowed AND NOT _item IN_LIST allowed)
        list(APPEND _wrong "${_target} -> ${_item} (${_to})")
      endif()
    endforeach()
  endforeach()
  if(_wrong)
    # A static library's private link shows in both properties.
    list(REMOVE_DUPLICATES _wrong)
    list(JOIN _wrong "\n  " _lines)
    list(REMOVE_ITEM allowed "${module}")
    if(allowed)
      list(JOIN allowed ", " _names)
      set(_rule "may link only its own targets and those of: ${_names}")
    else()
      set(_rule "may link only its own targets")
    endif()
    message(FATAL_ERROR "${module} ${_rule}\n  ${_lines}")
  endif()
endfunction()
