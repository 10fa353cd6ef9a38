# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# Configures (once) and builds a nested tree of this project with another
# compiler or other flags. Expects SOURCE_DIR, BUILD_DIR, GENERATOR, CC, CXX.
function(nested_build flags build_type targets)
  if(NOT EXISTS ${BUILD_DIR}/CMakeCache.txt)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -G ${GENERATOR}
              -DCMAKE_C_COMPILER=${CC} -DCMAKE_CXX_COMPILER=${CXX}
              -DCMAKE_BUILD_TYPE=${build_type}
              "-DCMAKE_C_FLAGS=${flags}" "-DCMAKE_CXX_FLAGS=${flags}"
              "-DCMAKE_EXE_LINKER_FLAGS=${flags}" "-DCMAKE_SHARED_LINKER_FLAGS=${flags}"
              -DTWFILTER_WERROR=OFF -DTWFILTER_SANITIZE=OFF -DTWFILTER_BUILD_BENCH=OFF
              -DTWFILTER_ROBUSTNESS_NESTED=ON ${ARGN}
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
      file(REMOVE ${BUILD_DIR}/CMakeCache.txt)
      message(FATAL_ERROR "nested configure failed:\n${out}")
    endif()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${targets}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nested build failed:\n${out}")
  endif()
endfunction()

# The cached value of `var` in the nested tree.
function(nested_cache_value var out_var)
  file(STRINGS ${BUILD_DIR}/CMakeCache.txt line REGEX "^${var}:")
  string(REGEX REPLACE "^[^=]*=" "" value "${line}")
  set(${out_var} "${value}" PARENT_SCOPE)
endfunction()

# The input names and the fault names of a known-failures file.
function(known_failures file names_var faults_var)
  set(names "")
  set(faults "")
  if(EXISTS ${file})
    file(STRINGS ${file} lines)
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "#.*" "" line "${line}")
      string(STRIP "${line}" line)
      if(line)
        string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
        list(GET fields 0 name)
        list(APPEND names ${name})
        list(LENGTH fields n)
        if(n GREATER 1)
          list(GET fields 1 fault)
          list(APPEND faults ${fault})
        endif()
      endif()
    endforeach()
  endif()
  list(REMOVE_DUPLICATES faults)
  set(${names_var} "${names}" PARENT_SCOPE)
  set(${faults_var} "${faults}" PARENT_SCOPE)
endfunction()
