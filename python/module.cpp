// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// twfilter._twfilter: the document library (twdoc) for Python.
//
// The package twfilter (twfilter/__init__.py) is the public face: it opens
// documents through this module and defines the plain data types that
// paragraphs are made of, which it hands in once with _init(). The module's
// parts, each with its header:
//
//   types          what __init__.py hands in; library values as Python objects
//   errors         twdoc::Error and its kinds as Python's exceptions
//   library        the filter and code pages every document shares; the formats
//   sources        file objects and buffers as the library's Sources
//   document       a document as Python holds it, its locking, opening one
//   paragraphs     paragraphs as Python objects, read ahead, their iterator
//   document_bindings  the class Document: conversions, paragraphs, positions
//
// This file only assembles them. The classes come before the functions that
// return them, so that their signatures name them.
#include <pybind11/pybind11.h>

#include "document.h"
#include "document_bindings.h"
#include "errors.h"
#include "library.h"
#include "paragraphs.h"
#include "types.h"

PYBIND11_MODULE(_twfilter, m) {
    using namespace twpy;
    m.doc() = "The document library's binding; use the package twfilter.";
    register_errors();
    bind_types(m);
    bind_library(m);
    bind_paragraphs(m);
    bind_document(m);
    bind_opening(m);
}
