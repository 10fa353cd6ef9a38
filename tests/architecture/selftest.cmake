# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# The include check on a small tree of its own: it passes where every arrow
# goes down, and names each include that goes up, whichever way it is
# written, and only those.
#
#   cmake -DCHECK=check_includes.cmake -DWORK=dir -P selftest.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/rules.txt "# a comment\nsrc/top: src/low\n\nsrc/low:  # none\n")
file(WRITE ${WORK}/include/pub/api.h "")
file(WRITE ${WORK}/src/low/base.h "#include <vector>\n#include <pub/api.h>\n")
file(WRITE ${WORK}/src/low/deep/more.h "#include \"low/base.h\"\n#include \"../base.h\"\n")
file(WRITE ${WORK}/src/top/top.h "#include \"low/deep/more.h\"\n")
file(WRITE ${WORK}/src/top/top.cpp "#include \"top.h\"\n  #  include \"low/base.h\"\n")
file(WRITE ${WORK}/src/other/free.cpp "#include \"top/top.h\"\n")

function(run_check expect_ok)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -DRULES=${WORK}/rules.txt -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expect_ok AND NOT rc EQUAL 0)
    message(FATAL_ERROR "the check failed on a tree whose arrows all go down:\n${out}")
  endif()
  if(NOT expect_ok AND rc EQUAL 0)
    message(FATAL_ERROR "the check passed a tree with arrows going up:\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

run_check(TRUE)
if(NOT out MATCHES "4 files of src/top, src/low")
  message(FATAL_ERROR "the check did not look at the files of the listed folders:\n${out}")
endif()

# Up from the lower floor: by the include path, relative to the file, and
# in angle brackets.
file(WRITE ${WORK}/src/low/deep/more.h "#include \"low/base.h\"\n#include \"top/top.h\"\n")
file(WRITE ${WORK}/src/low/up.cpp "#include \"../top/top.h\"\n#include <top/top.h>\n#include <pub/api.h>\n")
run_check(FALSE)
foreach(arrow "src/low/deep/more.h includes src/top/top.h" "src/low/up.cpp includes src/top/top.h")
  if(NOT out MATCHES "${arrow}")
    message(FATAL_ERROR "the check did not name '${arrow}':\n${out}")
  endif()
endforeach()
if(NOT out MATCHES "3 include\\(s\\) against the floors" OR out MATCHES "api.h|base.h|src/other")
  message(FATAL_ERROR "the check named other includes than the three that go up:\n${out}")
endif()
