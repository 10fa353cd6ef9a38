# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# twview's peak memory in every format against document size, page breaks
# and long paragraphs of control bytes:
#   cmake --build <dir> --target bench_twview_memory
if(TARGET twview)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  add_custom_target(bench_twview_memory
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/work
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/run_twview_memory.sh $<TARGET_FILE:twview> ${CMAKE_CURRENT_BINARY_DIR}/work
    DEPENDS twview
    USES_TERMINAL
    COMMENT "Measuring twview's peak memory")
endif()
