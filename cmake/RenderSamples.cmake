# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# render-samples renders every bundled sample in each format of this build
# (the README's first job): text, HTML, Markdown and ODT, less those whose
# libraries this build lacks, which it names with what brings them. It never
# fails for a missing writer; its last line says where and which formats.
file(GLOB TWVIEW_SAMPLES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/samples/*.tw)
set(TWVIEW_SAMPLES_OUT ${PROJECT_BINARY_DIR}/samples-out)
set(_render "")
set(_rendered "")
set(_skipped "")
foreach(_format text html markdown odt)
  set(_name ${_format})
  if(NOT _format STREQUAL "text")
    string(TOUPPER ${_format} _name)
    string(REPLACE "MARKDOWN" "Markdown" _name ${_name})
  endif()
  if(_format IN_LIST TWFILTER_FORMATS)
    list(APPEND _render COMMAND twview --format ${_format} -o ${TWVIEW_SAMPLES_OUT} ${TWVIEW_SAMPLES})
    list(APPEND _rendered ${_name})
  else()
    list(APPEND _skipped ${_name})
  endif()
endforeach()
# "a, b and c"
function(twfilter_words out)
  set(words ${ARGN})
  list(POP_BACK words last)
  if(words)
    list(JOIN words ", " first)
    set(last "${first} and ${last}")
  endif()
  set(${out} "${last}" PARENT_SCOPE)
endfunction()
twfilter_words(_rendered ${_rendered})
set(_said "")
if(_skipped)
  twfilter_words(_skipped ${_skipped})
  foreach(_lacking IN LISTS TWFILTER_LACKING)
    list(APPEND _said COMMAND ${CMAKE_COMMAND} -E echo "Not rendered: this build lacks ${_lacking}")
  endforeach()
  set(_rendered "${_rendered}, without ${_skipped}")
endif()
add_custom_target(render-samples
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TWVIEW_SAMPLES_OUT}
  ${_render}
  ${_said}
  COMMAND ${CMAKE_COMMAND} -E echo "Rendered samples (${_rendered}) are in ${TWVIEW_SAMPLES_OUT}"
  VERBATIM)
add_dependencies(render-samples twview twfilter)
