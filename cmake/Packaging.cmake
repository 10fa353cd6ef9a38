# Install rules, the CMake package, the pkg-config file and the Debian package.
#
# Everything installed here is relative to the install prefix, so a tree
# installed with `cmake --install build --prefix X`, staged by CPack or
# unpacked from the .deb anywhere works from where it lies.

include(CMakePackageConfigHelpers)

set(TWFILTER_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/twfilter)
set(TWFILTER_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The library: libtwfilter.so.1.0.0, the SONAME link libtwfilter.so.1 (what
# hosts load) and the link libtwfilter.so (what a host build links against).
install(TARGETS twfilter
  EXPORT twfilterTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/twfilter/twfilter.h ${PROJECT_BINARY_DIR}/include/twfilter/version.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/twfilter COMPONENT Development)

# The C++ document library, libtwdoc.so.1 beside libtwfilter (where it looks
# for the filter), its header and the target twfilter::document.
install(TARGETS twdoc
  EXPORT twfilterTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/twfilter/document.hpp
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/twfilter COMPONENT Development)

if(TARGET twview)
  install(TARGETS twview RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
  install(FILES ${PROJECT_SOURCE_DIR}/man/twview.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Runtime)
endif()
# twless, the terminal viewer, goes with twview.
if(TARGET twless)
  install(TARGETS twless RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
  install(FILES ${PROJECT_SOURCE_DIR}/man/twless.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Runtime)
endif()

# find_package(twfilter CONFIG): the imported targets twfilter::twfilter and
# twfilter::document. The
# targets file finds the prefix from its own location, so it is relocatable.
install(EXPORT twfilterTargets
  NAMESPACE twfilter::
  DESTINATION ${TWFILTER_CMAKE_DIR}
  COMPONENT Development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/twfilterConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/twfilterConfig.cmake
  INSTALL_DESTINATION ${TWFILTER_CMAKE_DIR})
# Same major version: 1.x keeps every entry point of 1.0 (see src/twfilter.map).
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/twfilterConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/twfilterConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/twfilterConfigVersion.cmake
  DESTINATION ${TWFILTER_CMAKE_DIR}
  COMPONENT Development)

# pkg-config: the prefix is found from the .pc file's own directory, because
# the prefix given at configure time need not be the one installed into
# (`cmake --install --prefix`, CPack staging, an unpacked .deb).
if(IS_ABSOLUTE ${CMAKE_INSTALL_LIBDIR} OR IS_ABSOLUTE ${CMAKE_INSTALL_INCLUDEDIR})
  message(FATAL_ERROR "twfilter installs relocatably: give CMAKE_INSTALL_LIBDIR and CMAKE_INSTALL_INCLUDEDIR relative to the prefix")
endif()
file(RELATIVE_PATH TWFILTER_PC_TO_PREFIX /prefix/${TWFILTER_PKGCONFIG_DIR} /prefix)
string(REGEX REPLACE "/$" "" TWFILTER_PC_TO_PREFIX "${TWFILTER_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/twfilter.pc.in ${CMAKE_CURRENT_BINARY_DIR}/twfilter.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/twfilter.pc DESTINATION ${TWFILTER_PKGCONFIG_DIR} COMPONENT Development)

# cpack -G DEB: one package with the library, the header, the development
# files, twview and its manual page. The runtime dependencies are read off the
# binaries (dpkg-shlibdeps, from dpkg-dev).
set(CPACK_PACKAGE_NAME twfilter)
set(CPACK_PACKAGE_VENDOR "twfilter developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "twfilter developers <twfilter@localhost>" CACHE STRING "Maintainer of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The summary becomes the synopsis line; CPack indents this text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "libtwfilter reads documents of the TotalWord word processor for a host
viewer, indexer or converter: the host hands it an open file and output
routines and pulls the document through paragraph by paragraph.

This package holds the shared library and its C header, the C++ document
library libtwdoc (pages, paragraphs and runs, conversion to text, HTML and
Markdown) and its header, the CMake and pkg-config files for building hosts,
twview, the command line that converts TotalWord documents to plain
text, HTML, Markdown or a trace of the filter's calls, and twless, which
pages through a TotalWord document in the terminal.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/build-.*/" "/out/")
include(CPack)
