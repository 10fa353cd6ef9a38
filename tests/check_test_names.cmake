# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# Every CTest name must be the same in every build and run, so that
# `ctest -R NAME` and `ctest --rerun-failed` find it again. Names that carry a
# printed parameter value (GoogleTest's "# GetParam() = ..." with the bytes of
# an object, or an address) change between builds: this fails on any of them.
#
# cmake -DCTEST=ctest -DBUILD_DIR=dir -P check_test_names.cmake
execute_process(COMMAND ${CTEST} --show-only=json-v1 WORKING_DIRECTORY ${BUILD_DIR}
  RESULT_VARIABLE rc OUTPUT_VARIABLE json ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ctest --show-only failed: ${err}")
endif()
string(JSON count LENGTH "${json}" tests)
if(count EQUAL 0)
  message(FATAL_ERROR "no tests listed in ${BUILD_DIR}")
endif()
set(bad "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${json}" tests ${i} name)
  # A printed value, raw object bytes ("<80-F9 ...>"), an address, or blanks.
  if(name MATCHES "GetParam|TypeParam|#|<|>|[0-9A-Fa-f][0-9A-Fa-f]-[0-9A-Fa-f][0-9A-Fa-f]|0x[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]|[ \t]")
    list(APPEND bad "${name}")
  endif()
endforeach()
if(bad)
  list(LENGTH bad n)
  list(JOIN bad "\n  " shown)
  message(FATAL_ERROR "${n} of ${count} test names change from build to build; give the parameterised tests a name "
                      "generator and discover them with NO_PRETTY_VALUES:\n  ${shown}")
endif()
message(STATUS "${count} test names, none with a printed value")
