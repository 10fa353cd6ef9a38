# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# ODT's peak memory and time against document size, beside the text format:
#   cmake --build <dir> --target bench_odt_memory
if(TARGET twview AND TWDOC_HAVE_ODT)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  add_custom_target(bench_odt_memory
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/work
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/run_odt_memory.sh $<TARGET_FILE:twview> ${CMAKE_CURRENT_BINARY_DIR}/work
    DEPENDS twview
    USES_TERMINAL
    COMMENT "Measuring ODT's peak memory and time")
endif()
