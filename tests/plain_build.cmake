# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# Builds plain copies of some targets (no sanitizers, -O1 with debug
# information) in a nested tree. Expects SOURCE_DIR, BUILD_DIR, GENERATOR,
# CC, CXX and TARGETS (comma-separated).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/robustness/nested_common.cmake)
string(REPLACE "," ";" targets "${TARGETS}")
nested_build("-g -O1" RelWithDebInfo "${targets}" -DTWFILTER_BUILD_TESTS=ON -DTWFILTER_BUILD_FUZZ=OFF)
