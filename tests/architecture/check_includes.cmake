# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# Fails on an include that goes against the floors of a rules file (see
# include_rules.txt): a file of a listed folder that includes a project file
# of a folder it may not include.
#
#   cmake -DROOT=dir -DRULES=file -P check_includes.cmake
#
# An include is looked for beside the including file and then in each folder
# above it up to ROOT, as the compiler's include paths find it; one that names
# no file there is taken for a system header.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT OR NOT RULES)
  message(FATAL_ERROR "usage: cmake -DROOT=dir -DRULES=file -P check_includes.cmake")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

file(STRINGS "${RULES}" lines)
set(folders "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(STRIP "${line}" line)
  if(line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^([^: \t]+)[ \t]*:(.*)$")
    message(FATAL_ERROR "${RULES}: not a rule: ${line}")
  endif()
  set(folder "${CMAKE_MATCH_1}")
  string(STRIP "${CMAKE_MATCH_2}" allowed)
  separate_arguments(allowed UNIX_COMMAND "${allowed}")
  if(NOT IS_DIRECTORY "${ROOT}/${folder}")
    message(FATAL_ERROR "${RULES}: no folder ${folder} under ${ROOT}")
  endif()
  list(APPEND folders "${folder}")
  set("may_${folder}" "${folder}" ${allowed})
endforeach()
if(NOT folders)
  message(FATAL_ERROR "${RULES}: no rules")
endif()

# The deepest listed folder holding `path` (relative to ROOT), or "".
function(floor_of path out)
  set(best "")
  foreach(folder IN LISTS folders)
    string(LENGTH "${folder}" n)
    string(LENGTH "${best}" b)
    if((path MATCHES "^${folder}/") AND n GREATER b)
      set(best "${folder}")
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# True when `path` lies in one of the folders of `allowed` or below it.
function(within path allowed out)
  foreach(folder IN LISTS allowed)
    if(path MATCHES "^${folder}/")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

set(wrong "")
set(checked 0)
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.hpp"
       "${ROOT}/${folder}/*.c" "${ROOT}/${folder}/*.cpp" "${ROOT}/${folder}/*.cc")
  foreach(source IN LISTS sources)
    floor_of("${source}" floor)
    if(NOT floor STREQUAL folder)
      continue()  # checked with its deeper folder
    endif()
    math(EXPR checked "${checked} + 1")
    file(STRINGS "${ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
      string(REGEX MATCH "[<\"]([^>\"]+)[>\"]" written "${line}")
      set(name "${CMAKE_MATCH_1}")
      # Beside the file, then in each folder above it.
      get_filename_component(dir "${ROOT}/${source}" DIRECTORY)
      set(found "")
      while(TRUE)
        if(EXISTS "${dir}/${name}" AND NOT IS_DIRECTORY "${dir}/${name}")
          get_filename_component(found "${dir}/${name}" REALPATH)
          break()
        endif()
        if(dir STREQUAL ROOT)
          break()
        endif()
        get_filename_component(dir "${dir}" DIRECTORY)
      endwhile()
      if(found STREQUAL "")
        continue()  # a system header
      endif()
      file(RELATIVE_PATH target "${ROOT}" "${found}")
      within("${target}" "include" public)
      within("${target}" "${may_${folder}}" allowed)
      if(NOT public AND NOT allowed)
        list(JOIN may_${folder} ", " may)
        list(APPEND wrong "${source} includes ${target} (as ${written}: ${folder} may include ${may})")
      endif()
    endforeach()
  endforeach()
endforeach()

if(wrong)
  list(LENGTH wrong n)
  list(JOIN wrong "\n  " shown)
  message(FATAL_ERROR "${n} include(s) against the floors of ${RULES}:\n  ${shown}")
endif()
list(JOIN folders ", " shown)
message(STATUS "${checked} files of ${shown}: every include keeps to the floors")
