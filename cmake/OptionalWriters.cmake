# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# The document library's writers that need libraries of their own: Markdown
# (cmark-gfm) and ODT with flat ODT (librevenge, libodfgen, libzip). Text,
# HTML and the trace need nothing.
#
# A writer is built where its libraries are found. One turned off on purpose
# (-DTWFILTER_WITH_MARKDOWN=OFF, -DTWFILTER_WITH_ODT=OFF) is left out quietly;
# one whose libraries are missing is left out with a warning naming the
# Debian packages that bring them (tools/setup installs them), except in CI,
# where tools/setup has installed them and a missing one fails configure.
#
# Sets TWDOC_HAVE_CMARK and TWDOC_HAVE_ODT (0 or 1), the cmark-gfm paths
# TWDOC_CMARK_INCLUDE, TWDOC_CMARK_LIB and TWDOC_CMARK_EXT_LIB, the imported
# target PkgConfig::TWDOC_ODT, and for the samples target TWFILTER_FORMATS,
# twview's names of the formats this build writes, and TWFILTER_LACKING, one
# "<writer> (<why>)" for each writer it lacks.
option(TWFILTER_WITH_MARKDOWN "Build the Markdown writer (needs cmark-gfm)" ON)
option(TWFILTER_WITH_ODT "Build the ODT writer and the librevenge adapter (needs librevenge, libodfgen, libzip)" ON)

set(TWFILTER_FORMATS text html trace)
set(TWFILTER_LACKING "")

# twfilter_writer_lacking(<writer> <option> <found> <what> <packages>...):
# the writer is built if <found>; else it is lacking, turned off by <option>
# or for want of <what>, which the Debian <packages> bring.
function(twfilter_writer_lacking writer option found what)
  if(found)
    return()
  endif()
  if(NOT ${option})
    set(why "turned off: ${option}=OFF")
  else()
    list(JOIN ARGN " " packages)
    set(why "${what} not found: Debian packages ${packages}, which tools/setup installs")
    if(DEFINED ENV{CI})
      message(FATAL_ERROR "twdoc: no ${writer} writer: ${why}. CI builds every writer "
                          "(-D${option}=OFF leaves one out on purpose).")
    endif()
    message(WARNING "twdoc: building without the ${writer} writer: ${why}")
  endif()
  set(lacking ${TWFILTER_LACKING})
  list(APPEND lacking "${writer} (${why})")
  set(TWFILTER_LACKING ${lacking} PARENT_SCOPE)
endfunction()

set(TWDOC_HAVE_CMARK 0)
if(TWFILTER_WITH_MARKDOWN)
  find_path(TWDOC_CMARK_INCLUDE cmark-gfm-core-extensions.h)
  find_library(TWDOC_CMARK_LIB cmark-gfm)
  find_library(TWDOC_CMARK_EXT_LIB cmark-gfm-extensions)
  if(TWDOC_CMARK_INCLUDE AND TWDOC_CMARK_LIB AND TWDOC_CMARK_EXT_LIB)
    set(TWDOC_HAVE_CMARK 1)
    list(APPEND TWFILTER_FORMATS markdown)
    message(STATUS "twdoc: Markdown writer with cmark-gfm (${TWDOC_CMARK_LIB})")
  endif()
endif()
twfilter_writer_lacking(Markdown TWFILTER_WITH_MARKDOWN ${TWDOC_HAVE_CMARK} "cmark-gfm"
  libcmark-gfm-dev libcmark-gfm-extensions-dev)

set(TWDOC_HAVE_ODT 0)
set(_odt_packages librevenge-dev libodfgen-dev libzip-dev)
if(TWFILTER_WITH_ODT)
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(TWDOC_ODT QUIET IMPORTED_TARGET GLOBAL librevenge-0.0 libodfgen-0.1 libzip)
  else()
    list(PREPEND _odt_packages pkg-config)
  endif()
  if(TWDOC_ODT_FOUND)
    set(TWDOC_HAVE_ODT 1)
    list(APPEND TWFILTER_FORMATS odt fodt)
    message(STATUS "twdoc: ODT writer with librevenge, libodfgen and libzip")
  endif()
endif()
twfilter_writer_lacking(ODT TWFILTER_WITH_ODT ${TWDOC_HAVE_ODT} "librevenge, libodfgen or libzip"
  ${_odt_packages})

list(JOIN TWFILTER_FORMATS ", " _formats)
message(STATUS "twdoc: formats of this build: ${_formats}")
foreach(_lacking IN LISTS TWFILTER_LACKING)
  message(STATUS "twdoc: this build lacks ${_lacking}")
endforeach()
