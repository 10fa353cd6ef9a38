# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# Builds the robustness tests with ThreadSanitizer in a nested tree and runs
# the thread tests there; skipped when this machine cannot run TSan programs.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/nested_common.cmake)

set(probe_dir ${BUILD_DIR}-probe)
file(MAKE_DIRECTORY ${probe_dir})
file(WRITE ${probe_dir}/probe.cpp "#include <thread>\nint main() { std::thread t([] {}); t.join(); }\n")
execute_process(COMMAND ${CXX} -fsanitize=thread -pthread ${probe_dir}/probe.cpp -o ${probe_dir}/probe
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc EQUAL 0)
  execute_process(COMMAND ${probe_dir}/probe RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
endif()
if(NOT rc EQUAL 0)
  message("NESTED-SKIP: ThreadSanitizer programs cannot run here:\n${out}")
  return()
endif()

nested_build("-fsanitize=thread -g -O1" RelWithDebInfo robustness_tests
             -DTWFILTER_BUILD_TESTS=ON -DTWFILTER_BUILD_TOOLS=OFF -DTWFILTER_BUILD_FUZZ=OFF)
set(ENV{TSAN_OPTIONS} "halt_on_error=1 exitcode=66 second_deadlock_stack=1")
execute_process(COMMAND ${BUILD_DIR}/tests/robustness/robustness_tests --gtest_filter=Threads.*
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "thread tests under ThreadSanitizer failed (exit ${rc})")
endif()
