# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# Compares the dynamic symbols that LIBRARY defines with the list in EXPECTED.
# Usage: cmake -DNM=<nm> -DLIBRARY=<libtwfilter.so> -DEXPECTED=<list> -P check_exported_symbols.cmake
foreach(var NM LIBRARY EXPECTED)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE nm_out ERROR_VARIABLE nm_err RESULT_VARIABLE nm_rc)
if(NOT nm_rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}: ${nm_err}")
endif()

# Lines are "<address> <type> <name>[@[@]<version>]". Some nm versions list
# the version node as an absolute symbol of its own, others only as a suffix,
# so every version named in a suffix counts as defined too.
set(actual)
string(REPLACE "\n" ";" nm_lines "${nm_out}")
foreach(l IN LISTS nm_lines)
  if(l MATCHES "^[0-9a-fA-F]* *[A-Za-z] +([^@ ]+)(@@?([^ ]+))?$")
    list(APPEND actual "${CMAKE_MATCH_1}")
    if(CMAKE_MATCH_3)
      list(APPEND actual "${CMAKE_MATCH_3}")
    endif()
  elseif(NOT l STREQUAL "")
    message(FATAL_ERROR "unexpected line from ${NM}: '${l}'")
  endif()
endforeach()
list(REMOVE_DUPLICATES actual)

file(STRINGS ${EXPECTED} expected REGEX "^[^#]")
list(REMOVE_DUPLICATES expected)

set(extra ${actual})
list(REMOVE_ITEM extra ${expected})
set(missing ${expected})
if(actual)
  list(REMOVE_ITEM missing ${actual})
endif()

if(extra OR missing)
  list(SORT extra)
  list(SORT missing)
  message(FATAL_ERROR "exported symbols differ from ${EXPECTED}\n  extra:   ${extra}\n  missing: ${missing}")
endif()
list(LENGTH actual n)
message(STATUS "${n} exported symbols, as listed")
