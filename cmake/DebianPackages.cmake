# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# Debian packages: `cpack -G DEB` in a tree configured for /usr (the `deb`
# presets: `cmake --workflow --preset deb`) writes one package per install
# component of Packaging.cmake, each with its copyright (machine-readable,
# from LICENSE) and changelog (cmake/debian/changelog) in
# /usr/share/doc/<package>. The runtime dependencies are read off the binaries
# (dpkg-shlibdeps, from dpkg-dev); the library package carries shlibs and a
# symbols file (cmake/debian/<package>.symbols).
#
# A new package is one more install component and one twfilter_deb_package()
# call below: a second shared library gets a runtime package of its own (with
# SHLIBS) and adds its headers and links to the Development component; a
# second program adds its files to the Tools component; the Python module has
# the component Python and the package python3-twfilter.

set(CPACK_PACKAGE_NAME twfilter)
set(CPACK_PACKAGE_VENDOR "The twfilter developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Each package's description starts with its own synopsis; CPack puts the
# summary before it unless the summary is CPack's own default.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_PACKAGE_CONTACT "The twfilter developers <twfilter@example.org>" CACHE STRING
  "Maintainer of the Debian packages, as 'Name <address>'")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SOURCE twfilter)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# A program built against a library runs with any later release of the same
# SONAME (libtwfilter.so.1, libtwdoc.so.2).
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_STRIP_FILES ON)
# Modes are set, never copied from the tree or the builder's umask: control
# files 0644 and maintainer scripts 0755 (CPack would otherwise keep the
# modes of the files given it); the installed files and directories get
# theirs from the install rules (CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
# in the top-level CMakeLists.txt).
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/build-.*/" "/out/")

if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(CPACK_GENERATOR DEB)
else()
  # Debian packages install into /usr with the multiarch library directory,
  # which GNUInstallDirs chooses only for that prefix.
  set(CPACK_GENERATOR TGZ)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
endif()

set(_deb_dir ${CMAKE_CURRENT_LIST_DIR}/debian)
set(_deb_out ${PROJECT_BINARY_DIR}/debian)
file(MAKE_DIRECTORY ${_deb_out})

# The copyright file in the machine-readable format, with the licence of
# LICENSE (MIT, which Debian calls Expat) as its text.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE _license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _notice "${_license}")
set(TWFILTER_COPYRIGHT "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" _license_text "${_license}")
string(REGEX REPLACE "\n+$" "" _license_text "${_license_text}")
string(REPLACE "\n\n" "\n.\n" _license_text "${_license_text}")
string(REPLACE "\n" "\n " TWFILTER_LICENSE_TEXT " ${_license_text}")
configure_file(${_deb_dir}/copyright.in ${_deb_out}/copyright @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)

# The changelog, compressed as Debian wants it; a native package (no Debian
# revision) keeps it as changelog.gz. Its first entry is this version's.
set(TWFILTER_DEB_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
configure_file(${_deb_dir}/changelog ${_deb_out}/changelog @ONLY)
find_program(TWFILTER_GZIP gzip)
if(TWFILTER_GZIP)
  execute_process(COMMAND ${TWFILTER_GZIP} -9nc ${_deb_out}/changelog OUTPUT_FILE ${_deb_out}/changelog.gz)
endif()

set(CPACK_COMPONENTS_ALL "")

# twfilter_deb_package(<component> NAME <package> SECTION <section>
#   SUMMARY <one line> DESCRIPTION <paragraphs> [DEPENDS <component>...]
#   [EXTRA_DEPENDS <Debian relation>...] [SHLIBS] [ARCHITECTURE all])
# Makes <component> the Debian package <package>. DEPENDS names components
# whose packages it needs at exactly this version (beyond what
# dpkg-shlibdeps finds); SHLIBS marks a package holding shared libraries:
# it gets a shlibs file, an ldconfig trigger, and cmake/debian/<package>.symbols.
# ARCHITECTURE all marks a package without binaries.
function(twfilter_deb_package component)
  cmake_parse_arguments(PARSE_ARGV 1 arg "SHLIBS" "NAME;SECTION;SUMMARY;DESCRIPTION;ARCHITECTURE" "DEPENDS;EXTRA_DEPENDS")
  string(TOUPPER ${component} up)
  set(CPACK_COMPONENTS_ALL ${CPACK_COMPONENTS_ALL} ${component} PARENT_SCOPE)
  set(CPACK_DEBIAN_${up}_PACKAGE_NAME ${arg_NAME} PARENT_SCOPE)
  set(CPACK_DEBIAN_${up}_FILE_NAME DEB-DEFAULT PARENT_SCOPE)
  set(CPACK_DEBIAN_${up}_PACKAGE_SECTION ${arg_SECTION} PARENT_SCOPE)
  set(CPACK_DEBIAN_${up}_DESCRIPTION "${arg_SUMMARY}\n${arg_DESCRIPTION}" PARENT_SCOPE)
  set(CPACK_DEBIAN_${up}_PACKAGE_SHLIBDEPS ON PARENT_SCOPE)
  set(CPACK_COMPONENT_${up}_DEPENDS ${arg_DEPENDS} PARENT_SCOPE)
  if(arg_ARCHITECTURE)
    set(CPACK_DEBIAN_${up}_PACKAGE_ARCHITECTURE ${arg_ARCHITECTURE} PARENT_SCOPE)
  endif()
  if(arg_EXTRA_DEPENDS)
    list(JOIN arg_EXTRA_DEPENDS ", " extra)
    set(CPACK_DEBIAN_${up}_PACKAGE_DEPENDS "${extra}" PARENT_SCOPE)
  endif()
  if(arg_SHLIBS)
    set(control ${_deb_out}/${arg_NAME})
    # The loader's cache is renewed by libc's ldconfig trigger. (CPack also
    # writes a postinst and postrm that call ldconfig, which lintian notes as
    # redundant; they cannot be turned off.)
    file(WRITE ${control}/triggers "activate-noawait ldconfig\n")
    file(CHMOD ${control}/triggers FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    set(extra ${control}/triggers)
    # A C library lists its symbols; a C++ one (whose mangled names change
    # with the compiler) is covered by its shlibs file alone.
    if(EXISTS ${_deb_dir}/${arg_NAME}.symbols)
      configure_file(${_deb_dir}/${arg_NAME}.symbols ${control}/symbols COPYONLY
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
      list(PREPEND extra ${control}/symbols)
    endif()
    set(CPACK_DEBIAN_${up}_PACKAGE_CONTROL_EXTRA ${extra} PARENT_SCOPE)
  endif()
  install(FILES ${_deb_out}/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${arg_NAME} COMPONENT ${component}
          EXCLUDE_FROM_ALL)
  if(EXISTS ${_deb_out}/changelog.gz)
    install(FILES ${_deb_out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${arg_NAME}
            COMPONENT ${component} EXCLUDE_FROM_ALL)
  endif()
endfunction()

set(_about "twfilter reads documents of the TotalWord word processor for a host
viewer, indexer or converter: the host hands it an open file and output
routines and pulls the document through paragraph by paragraph, with its
attributes, indents, tab stops, type sizes and page breaks.")

# What a build with the ODT writer adds to the descriptions.
set(_doc_formats "conversion to text, HTML and Markdown.")
set(_tools_summary "text, HTML and Markdown")
set(_tools_formats "text, a standalone HTML page or GitHub-flavoured Markdown, several files in
parallel, or traces every call that the twfilter document filter makes.")
if(TWDOC_HAVE_ODT)
  set(_doc_formats "conversion to text, HTML, Markdown and OpenDocument text, and a
librevenge text interface.")
  set(_tools_summary "text, HTML, Markdown and ODT")
  set(_tools_formats "text, a standalone HTML page, GitHub-flavoured Markdown or an OpenDocument
text that office suites open for editing, several files in parallel, or
traces every call that the twfilter document filter makes.")
endif()

# Each library's package is named after its own SONAME: libtwfilter.so.1
# follows the project's version, libtwdoc.so.2 its own (TWDOC_VERSION).
# Both packages carry the project's version, which their shlibs ask for.
twfilter_deb_package(Runtime
  NAME libtwfilter${PROJECT_VERSION_MAJOR}
  SECTION libs
  SUMMARY "document filter for TotalWord files - shared library"
  DESCRIPTION "${_about}\n\nThis package holds the shared library."
  SHLIBS)
twfilter_deb_package(DocRuntime
  NAME libtwdoc${TWDOC_VERSION_MAJOR}
  SECTION libs
  SUMMARY "TotalWord documents for C++ programs - shared library"
  DESCRIPTION "${_about}\n\nThis package holds libtwdoc, the C++ document library on top of the filter:
pages, paragraphs with their layout and runs of attributes, positions to
return to, ${_doc_formats}"
  DEPENDS Runtime
  SHLIBS)
twfilter_deb_package(Development
  NAME libtwfilter-dev
  SECTION libdevel
  SUMMARY "document filter for TotalWord files - development files"
  DESCRIPTION "${_about}\n\nThis package holds the C header, the C++ document library's headers, the
header-only C++ host kit, the CMake package and the pkg-config file for
building hosts, and example hosts."
  DEPENDS Runtime DocRuntime)
if(TARGET twview)
  set(_tools_twless "")
  if(TARGET twless)
    set(_tools_twless "\n\ntwless pages through a TotalWord document in the terminal, laid out with
its indents, alignment and tab stops, and searches it.")
  endif()
  twfilter_deb_package(Tools
    NAME twview
    SECTION text
    SUMMARY "convert TotalWord documents to ${_tools_summary}"
    DESCRIPTION "twview converts documents of the TotalWord word processor to UTF-8
${_tools_formats}${_tools_twless}

It loads the filter from the libtwfilter package at run time."
    DEPENDS Runtime)
endif()
if(TARGET twfilter_python)
  # The module links libtwdoc of this build (a package of its own, DEPENDS
  # below), which dpkg-shlibdeps finds here rather than installed.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/src)
  string(REPLACE "." ";" _py "${TWFILTER_PYTHON_VERSION}")
  list(GET _py 0 _py_major)
  list(GET _py 1 _py_minor)
  math(EXPR _py_next "${_py_minor} + 1")
  twfilter_deb_package(Python
    NAME python3-twfilter
    SECTION python
    SUMMARY "TotalWord documents for Python"
    DESCRIPTION "${_about}\n\nThis package holds the Python module twfilter: open a document from a
path, bytes or a file object, convert it to text, HTML or Markdown, read
it paragraph by paragraph with its runs, layout and pages, return to saved
positions, and convert batches on threads."
    DEPENDS DocRuntime
    # Built for one Python version (the module's file name carries it).
    EXTRA_DEPENDS "python3 (>= ${TWFILTER_PYTHON_VERSION})" "python3 (<< ${_py_major}.${_py_next})")
endif()

if(TARGET twfilter_libreoffice)
  # Python and XML only, for any architecture; the module it runs on is
  # python3-twfilter of this version or later (an exact version would break
  # with a rebuild of that package alone), LibreOffice's Python bridge loads
  # it, and either Writer opens the documents.
  twfilter_deb_package(LibreOffice
    NAME libreoffice-totalword
    SECTION editors
    ARCHITECTURE all
    SUMMARY "TotalWord documents for LibreOffice Writer"
    DESCRIPTION "${_about}\n\nThis package holds the LibreOffice extension that opens TotalWord documents
in Writer (File > Open, soffice --convert-to) with their page styles,
running headers and footers, indents, alignment, line spacing, tab stops and
character attributes, and the document type for file managers."
    EXTRA_DEPENDS "python3-twfilter (>= ${PROJECT_VERSION})" python3-uno "libreoffice-writer | libreoffice-writer-nogui")
endif()

include(CPack)
