# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# Compiles a file holding nothing but `#include <HEADER>`, for each header
# given, with each compiler given, in each language standard a host may use,
# with every warning an error. A compiler that is not installed is reported
# and left out.
#
# cmake -DC_COMPILERS=cc;clang -DCXX_COMPILERS=c++;clang++
#       -DINCLUDE_DIRS=include;build/include -DWORK_DIR=dir -P compile_alone.cmake
# Optional: -DHEADERS=twfilter/host/protocol.hpp;... (default
# twfilter/twfilter.h), -DC_STANDARDS=..., -DCXX_STANDARDS=... (default every
# standard from C99 and C++98 on).
if(NOT DEFINED HEADERS)
  set(HEADERS twfilter/twfilter.h)
endif()
if(NOT DEFINED C_STANDARDS)
  set(C_STANDARDS c99 c11 c17)
endif()
if(NOT DEFINED CXX_STANDARDS)
  set(CXX_STANDARDS c++98 c++11 c++17 c++20)
endif()
file(MAKE_DIRECTORY ${WORK_DIR})
set(_includes "")
foreach(dir IN LISTS INCLUDE_DIRS)
  list(APPEND _includes -I${dir})
endforeach()

set(_failed "")
set(_checked 0)
function(compile_alone compiler source)
  set(checked ${_checked})
  set(failed ${_failed})
  foreach(std IN LISTS ARGN)
    execute_process(
      COMMAND ${compiler} -std=${std} -Wall -Wextra -Wpedantic -Werror ${_includes} -fsyntax-only ${source}
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    math(EXPR checked "${checked} + 1")
    if(rc EQUAL 0)
      message(STATUS "ok: ${compiler} -std=${std} ${source}")
    else()
      message(STATUS "FAILED: ${compiler} -std=${std} ${source}\n${out}")
      list(APPEND failed "${compiler} -std=${std} ${source}")
    endif()
  endforeach()
  set(_checked ${checked} PARENT_SCOPE)
  set(_failed ${failed} PARENT_SCOPE)
endfunction()

foreach(header IN LISTS HEADERS)
  string(MAKE_C_IDENTIFIER ${header} _name)
  file(WRITE ${WORK_DIR}/${_name}.c "#include <${header}>\n")
  file(WRITE ${WORK_DIR}/${_name}.cpp "#include <${header}>\n")
  foreach(cc IN LISTS C_COMPILERS)
    if(cc MATCHES "NOTFOUND$" OR cc STREQUAL "")
      message(STATUS "skipped: a C compiler is not installed (${cc})")
      continue()
    endif()
    compile_alone(${cc} ${WORK_DIR}/${_name}.c ${C_STANDARDS})
  endforeach()
  foreach(cxx IN LISTS CXX_COMPILERS)
    if(cxx MATCHES "NOTFOUND$" OR cxx STREQUAL "")
      message(STATUS "skipped: a C++ compiler is not installed (${cxx})")
      continue()
    endif()
    compile_alone(${cxx} ${WORK_DIR}/${_name}.cpp ${CXX_STANDARDS})
  endforeach()
endforeach()

if(_failed)
  message(FATAL_ERROR "a header does not compile alone with: ${_failed}")
endif()
message(STATUS "the headers compile alone in ${_checked} compiler, standard and header triples")
