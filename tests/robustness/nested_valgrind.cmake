# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# Valgrind memcheck over the corpus replay (MODE replay) or over twview on
# the samples (MODE twview), plain programs (tests/plain_build.cmake builds
# them in a sanitized tree).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/nested_common.cmake)

set(memcheck ${VALGRIND} --error-exitcode=1 --leak-check=full --track-origins=yes -q)
set(failed "")
function(memcheck name)
  execute_process(COMMAND ${memcheck} ${ARGN} RESULT_VARIABLE rc OUTPUT_FILE ${OUT_DIR}/${name}.out
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message("${name}: exit ${rc}\n${err}")
    set(failed "${failed} ${name}" PARENT_SCOPE)
  endif()
endfunction()

file(MAKE_DIRECTORY ${OUT_DIR})
known_failures(${KNOWN_FAILURES} skip faults)
if(MODE STREQUAL "replay")
  memcheck(replay ${REPLAY} --known-failures ${KNOWN_FAILURES} ${FUZZ_DIR}/corpus ${FUZZ_DIR}/regressions)
elseif(MODE STREQUAL "twview")
  string(REPLACE "|" ";" samples "${SAMPLES}")
  foreach(format text html trace)
    file(MAKE_DIRECTORY ${OUT_DIR}/${format})
    memcheck(twview-${format} ${TWVIEW} --format ${format} -j 2 -o ${OUT_DIR}/${format} ${samples})
  endforeach()
  foreach(sample IN LISTS samples)
    get_filename_component(name ${sample} NAME_WE)
    memcheck(twview-${name}-stops ${TWVIEW} --format trace --break-answer 1 ${sample})
  endforeach()
endif()
if(failed)
  message(FATAL_ERROR "valgrind found errors or leaks in:${failed}")
endif()
