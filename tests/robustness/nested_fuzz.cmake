# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# Builds the fuzz targets with clang in a nested tree and fuzzes each for a
# bounded time from the seed corpus and the regression fixtures. Any crash,
# leak, timeout or abort of the protocol or the positions driver fails the
# test.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/nested_common.cmake)

execute_process(COMMAND ${CXX} --version RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 0)
  message("NESTED-SKIP: ${CXX} does not run")
  return()
endif()
nested_build("" Release twfilter_objects -DTWFILTER_BUILD_TESTS=OFF -DTWFILTER_BUILD_TOOLS=OFF)
nested_cache_value(TWFILTER_HAVE_LIBFUZZER have)
if(NOT have)
  message("NESTED-SKIP: ${CXX} cannot link -fsanitize=fuzzer (install libclang-rt-*-dev)")
  return()
endif()
nested_build("" Release "twfilter_fuzz;twdoc_positions_fuzz")

known_failures(${KNOWN_FAILURES} skip faults)
file(GLOB seeds ${FUZZ_DIR}/corpus/* ${FUZZ_DIR}/regressions/*)

# Each target from the same seeds, in a work folder of its own.
function(fuzz target)
  set(work ${BUILD_DIR}/corpus-run-${target})
  set(artifacts ${BUILD_DIR}/artifacts-${target}/)
  file(REMOVE_RECURSE ${work} ${artifacts})
  file(MAKE_DIRECTORY ${work} ${artifacts})
  foreach(seed IN LISTS seeds)
    get_filename_component(name ${seed} NAME)
    if(NOT name IN_LIST skip)
      file(COPY ${seed} DESTINATION ${work})
    endif()
  endforeach()
  execute_process(
    # A fixed seed: the same inputs on every run, so CI fails only for a change.
    COMMAND ${BUILD_DIR}/fuzz/${target} -seed=1 -max_total_time=${FUZZ_SECONDS} -rss_limit_mb=2048 -timeout=10
            -max_len=8192 -print_final_stats=1 -artifact_prefix=${artifacts} ${work}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX MATCHALL "#[0-9]+[ \t]+DONE[^\n]*" done "${out}")
  string(REGEX MATCHALL "stat::[^\n]*" stats "${out}")
  message("${target}: ${done}")
  string(REPLACE ";" "\n" stats "${stats}")
  message("${stats}")
  if(NOT rc EQUAL 0)
    file(GLOB found ${artifacts}*)
    string(LENGTH "${out}" len)
    if(len GREATER 20000)
      math(EXPR from "${len} - 20000")
      string(SUBSTRING "${out}" ${from} -1 out)
    endif()
    message(FATAL_ERROR "${target} failed (exit ${rc}); inputs: ${found}\n"
                        "Minimise with -minimize_crash=1 and add the input to fuzz/regressions.\n${out}")
  endif()
endfunction()

fuzz(twfilter_fuzz)
fuzz(twdoc_positions_fuzz)
