# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# Install rules, the CMake package and the pkg-config file; the Debian
# packages made of them are described in DebianPackages.cmake.
#
# Everything installed here is relative to the install prefix, so a tree
# installed with `cmake --install build --prefix X`, staged by CPack or
# unpacked from the .deb anywhere works from where it lies.
#
# Every file belongs to one install component, and each component becomes one
# Debian package:
#   Runtime      the filter, libtwfilter.so.1             libtwfilter1
#   DocRuntime   the document library, libtwdoc.so.2     libtwdoc2
#   Development  headers, .so links, CMake and pkg-config
#                files (twfilter.pc, twdoc.pc), the examples libtwfilter-dev
#   Tools        twview, twless and their manual pages    twview
#   Python       the Python module (python/)              python3-twfilter
#   LibreOffice  the LibreOffice extension, its document
#                type and desktop entry (tools/libreoffice) libreoffice-totalword

include(CMakePackageConfigHelpers)

set(TWFILTER_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/twfilter)
set(TWFILTER_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
set(TWFILTER_EXAMPLES_DIR ${CMAKE_INSTALL_DOCDIR}/examples)

# The library: libtwfilter.so.1.1.0, the SONAME link libtwfilter.so.1 (what
# hosts load) and the link libtwfilter.so (what a host build links against).
install(TARGETS twfilter
  EXPORT twfilterTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/twfilter/twfilter.h ${PROJECT_BINARY_DIR}/include/twfilter/version.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/twfilter COMPONENT Development)

# The example hosts as a CMake project of their own (examples/consumer).
install(FILES ${PROJECT_SOURCE_DIR}/examples/consumer/CMakeLists.txt
              ${PROJECT_SOURCE_DIR}/examples/consumer/minimal_host.c
              ${PROJECT_SOURCE_DIR}/examples/consumer/convert_document.cpp
              ${PROJECT_SOURCE_DIR}/examples/consumer/trace_document.cpp
  DESTINATION ${TWFILTER_EXAMPLES_DIR}/consumer COMPONENT Development)

# Manual pages are installed compressed, as man reads them and Debian wants
# them (gzip -9n: the same bytes on every build).
function(twfilter_install_man_page page section component)
  get_filename_component(name ${page} NAME)
  find_program(TWFILTER_GZIP gzip)
  if(TWFILTER_GZIP)
    set(out ${PROJECT_BINARY_DIR}/man/${name}.gz)
    file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/man)
    execute_process(COMMAND ${TWFILTER_GZIP} -9nc ${page} OUTPUT_FILE ${out} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "gzip ${page} failed")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${page})
  else()
    message(STATUS "gzip not found: ${name} is installed uncompressed")
    set(out ${page})
  endif()
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endfunction()

# The C++ document library, libtwdoc.so.2 beside libtwfilter (where it looks
# for the filter), its header and the target twfilter::document.
install(TARGETS twdoc
  EXPORT twfilterTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT DocRuntime NAMELINK_COMPONENT Development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/twfilter/document.hpp ${PROJECT_SOURCE_DIR}/include/twfilter/layout.hpp
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/twfilter COMPONENT Development)
# The host kit, header-only: its headers and the target twfilter::host.
install(TARGETS twhost EXPORT twfilterTargets)
install(FILES ${PROJECT_SOURCE_DIR}/include/twfilter/host/call_sink.hpp
              ${PROJECT_SOURCE_DIR}/include/twfilter/host/memory_file.hpp
              ${PROJECT_SOURCE_DIR}/include/twfilter/host/protocol.hpp
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/twfilter/host COMPONENT Development)
# Its librevenge adapter, in a build with the ODT writer.
if(TWDOC_HAVE_ODT)
  install(FILES ${PROJECT_SOURCE_DIR}/include/twfilter/revenge.hpp
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/twfilter COMPONENT Development)
endif()

if(TARGET twview)
  install(TARGETS twview RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Tools)
  twfilter_install_man_page(${PROJECT_SOURCE_DIR}/man/twview.1 1 Tools)
endif()
# twless, the terminal viewer, goes with twview.
if(TARGET twless)
  install(TARGETS twless RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Tools)
  twfilter_install_man_page(${PROJECT_SOURCE_DIR}/man/twless.1 1 Tools)
endif()

# find_package(twfilter CONFIG): the imported targets twfilter::twfilter,
# twfilter::document and twfilter::host. The targets file finds the prefix
# from its own location, so it is relocatable.
install(EXPORT twfilterTargets
  NAMESPACE twfilter::
  DESTINATION ${TWFILTER_CMAKE_DIR}
  COMPONENT Development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/twfilterConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/twfilterConfig.cmake
  INSTALL_DESTINATION ${TWFILTER_CMAKE_DIR})
# The package's version is the filter's. Same major version: 1.x keeps
# every entry point of 1.0 (see src/twfilter.map). The document library's
# own version is twfilter_document_VERSION (twfilterConfig.cmake).
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/twfilterConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/twfilterConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/twfilterConfigVersion.cmake
  DESTINATION ${TWFILTER_CMAKE_DIR}
  COMPONENT Development)

# pkg-config: the prefix is found from the .pc files' own directory, because
# the prefix given at configure time need not be the one installed into
# (`cmake --install --prefix`, CPack staging, an unpacked .deb).
if(IS_ABSOLUTE ${CMAKE_INSTALL_LIBDIR} OR IS_ABSOLUTE ${CMAKE_INSTALL_INCLUDEDIR})
  message(FATAL_ERROR "twfilter installs relocatably: give CMAKE_INSTALL_LIBDIR and CMAKE_INSTALL_INCLUDEDIR relative to the prefix")
endif()
file(RELATIVE_PATH TWFILTER_PC_TO_PREFIX /prefix/${TWFILTER_PKGCONFIG_DIR} /prefix)
string(REGEX REPLACE "/$" "" TWFILTER_PC_TO_PREFIX "${TWFILTER_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/twfilter.pc.in ${CMAKE_CURRENT_BINARY_DIR}/twfilter.pc @ONLY)
# The document library's, for C++ programs built with pkg-config (twdoc.pc).
configure_file(${CMAKE_CURRENT_LIST_DIR}/twdoc.pc.in ${CMAKE_CURRENT_BINARY_DIR}/twdoc.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/twfilter.pc ${CMAKE_CURRENT_BINARY_DIR}/twdoc.pc
  DESTINATION ${TWFILTER_PKGCONFIG_DIR} COMPONENT Development)

include(${CMAKE_CURRENT_LIST_DIR}/DebianPackages.cmake)
