# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# Something optional that is not installed: a build goes on without what
# needs it and says so; in CI (which installs everything, tools/setup)
# configuring fails instead, so that nothing goes untested unnoticed.
#
#   twfilter_missing(<why> <what is left out>)
function(twfilter_missing why consequence)
  if(DEFINED ENV{CI})
    message(FATAL_ERROR "${why}")
  endif()
  message(WARNING "${why}: ${consequence}")
endfunction()

# Programs that checks hand files to: each PROGRAM:PACKAGE found as
# <prefix>_<PROGRAM> (upper case, '-' as '_'), and the packages of those
# not found appended to the list <missing>.
#
#   twfilter_find_programs(<prefix> <missing> PROGRAM:PACKAGE...)
function(twfilter_find_programs prefix missing)
  set(_list ${${missing}})
  foreach(_what ${ARGN})
    string(REPLACE ":" ";" _what ${_what})
    list(GET _what 0 _program)
    list(GET _what 1 _package)
    string(TOUPPER "${prefix}_${_program}" _var)
    string(MAKE_C_IDENTIFIER "${_var}" _var)
    find_program(${_var} ${_program})
    if(NOT ${_var})
      list(APPEND _list ${_package})
    endif()
  endforeach()
  set(${missing} ${_list} PARENT_SCOPE)
endfunction()
