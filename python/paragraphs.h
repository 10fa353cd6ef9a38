// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// Paragraphs as Python objects (twfilter.Paragraph, Run, ParagraphFormat,
// TabStop), read ahead a few at a time and handed out by an iterator.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>

#include "document.h"

namespace twpy {

namespace py = pybind11;

// The paragraphs from the document's position on.
struct ParagraphIterator {
    std::shared_ptr<Doc> doc;
    py::object next();
};

// The class ParagraphIterator.
void bind_paragraphs(py::module_ &m);

}  // namespace twpy
