# SPDX licence headers of the tracked source files.
#
#   cmake -DMODE=check -P cmake/spdx_headers.cmake   lists the files without one; fails if any
#   cmake -DMODE=add -P cmake/spdx_headers.cmake     gives every such file its header
#
# The header is two comment lines in the file's own comment style, after a
# "#!" line where there is one:
#   SPDX-FileCopyrightText: <the copyright of LICENSE>
#   SPDX-License-Identifier: MIT
# Data (documents, corpora, expected outputs, JSON) carries none.
if(NOT MODE MATCHES "^(check|add)$")
  message(FATAL_ERROR "MODE must be check or add")
endif()
get_filename_component(root ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

file(READ ${root}/LICENSE license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" notice "${license}")
set(copyright "${CMAKE_MATCH_1}")

execute_process(COMMAND git ls-files WORKING_DIRECTORY ${root} OUTPUT_VARIABLE files RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "git ls-files failed in ${root}")
endif()
string(REPLACE "\n" ";" files "${files}")

# The comment that opens and closes a header line for a file, or nothing.
function(comment_style path open_var close_var)
  get_filename_component(name ${path} NAME)
  set(open "")
  set(close "")
  if(name MATCHES "\\.(cpp|cc|hpp)$")
    set(open "// ")
  elseif(name MATCHES "\\.(c|h)$" OR name MATCHES "\\.h\\.in$")
    set(open "/* ")
    set(close " */")
  elseif(name MATCHES "\\.(cmake|sh|py|pyi|pc\\.in|cmake\\.in)$" OR name STREQUAL "CMakeLists.txt"
         OR name MATCHES "^\\.(gitignore|clang-format)$" OR path MATCHES "^\\.ci/" OR name MATCHES "\\.map$")
    set(open "# ")
  elseif(NOT name MATCHES "\\." AND EXISTS ${root}/${path})
    # A script without a suffix (tools/setup): "#" comments after its "#!".
    file(READ ${root}/${path} first LIMIT 2)
    if(first MATCHES "^#!")
      set(open "# ")
    endif()
  elseif(name MATCHES "\\.[1-9]$")
    set(open ".\\\" ")
  elseif(name MATCHES "\\.md$")
    set(open "<!-- ")
    set(close " -->")
  endif()
  if(name MATCHES "\\.map$")
    set(open "/* ")
    set(close " */")
  endif()
  set(${open_var} "${open}" PARENT_SCOPE)
  set(${close_var} "${close}" PARENT_SCOPE)
endfunction()

set(missing "")
set(added 0)
foreach(f IN LISTS files)
  if(f STREQUAL "" OR f MATCHES "^samples/.*\\.tw$" OR f MATCHES "^(fuzz/corpus|fuzz/regressions|tests/[a-z]+/expected)/" OR f MATCHES "\\.json$"
     OR f STREQUAL "LICENSE" OR f MATCHES "^cmake/debian/")
    continue()
  endif()
  comment_style(${f} open close)
  if(open STREQUAL "")
    continue()
  endif()
  file(READ ${root}/${f} text)
  if(text MATCHES "SPDX-License-Identifier:")
    continue()
  endif()
  if(MODE STREQUAL "check")
    list(APPEND missing ${f})
    continue()
  endif()
  set(header "${open}SPDX-FileCopyrightText: ${copyright}${close}\n${open}SPDX-License-Identifier: MIT${close}\n")
  if(text MATCHES "^#![^\n]*\n")
    string(LENGTH "${CMAKE_MATCH_0}" n)
    string(SUBSTRING "${text}" 0 ${n} first)
    string(SUBSTRING "${text}" ${n} -1 rest)
    set(text "${first}${header}${rest}")
  else()
    set(text "${header}${text}")
  endif()
  file(WRITE ${root}/${f} "${text}")
  math(EXPR added "${added} + 1")
endforeach()

if(MODE STREQUAL "add")
  message(STATUS "SPDX headers added to ${added} files")
elseif(missing)
  list(LENGTH missing n)
  list(JOIN missing "\n  " shown)
  message(FATAL_ERROR "${n} files without an SPDX header:\n  ${shown}")
else()
  message(STATUS "every source file has an SPDX header")
endif()
