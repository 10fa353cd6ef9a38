// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// twfilter.Document's methods: its properties, the conversions, paragraphs()
// and the position (tell, seek), close and the with statement.
#include <pybind11/stl.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>

#include <twfilter/document.hpp>

#include "document.h"
#include "document_bindings.h"
#include "errors.h"
#include "library.h"
#include "paragraphs.h"
#include "types.h"

namespace twpy {

using namespace pybind11::literals;

namespace {

// Runs before the document is locked and with the GIL held, because memory_limit is a Python
// object. Of the document it reads only the title, which does not change after opening, so it
// needs no mutex.
twdoc::ConvertOptions convert_options(const Doc &d, bool show_commands, bool keep_tabs, bool headers,
                                      const std::optional<std::string> &title,
                                      const std::optional<std::string> &font = std::nullopt,
                                      const std::optional<std::string> &paper = std::nullopt,
                                      const py::handle &memory_limit = py::none()) {
    twdoc::ConvertOptions o;
    o.show_commands = show_commands;
    o.keep_tabs = keep_tabs;
    o.markdown_headers = headers;
    // An empty title given by the caller counts as given; only None falls back to the file name
    // without its directories.
    o.title = title ? *title : d.title;
    // Left alone when not given, so that the library's own default stands.
    if (font) o.font = *font;
    o.paper = paper_named(paper);
    o.memory_limit = memory_limit_from(memory_limit);
    return o;
}

// The result is a C++ string because the conversion runs without the GIL; callers make the Python
// object from it afterwards. Neither the cursor nor the queue of paragraphs read ahead is touched,
// so a conversion in the middle of an iteration does not move the document's position.
std::string convert_to_string(Doc &d, twdoc::Format format, const twdoc::ConvertOptions &options) {
    return locked(d, [&](Doc &doc) { return doc.doc->convert(format, options); });
}

// Module help for Document; __init__.py's docstrings cover the rest.
constexpr const char *kDocumentDoc = R"(A TotalWord document, opened by twfilter.open().

Conversions (text, html, markdown, convert, save) read the whole document
from its start each time. paragraphs() reads it one paragraph at a time
from the document's position, which tell() reports and seek() restores, as
a file's position. Close it (or use it in a with statement) to let go of
its file at once.

A document may be used from several threads; their calls on it take turns.
Different documents convert in parallel: the GIL is released while the
filter reads.)";

// The document of a Document object, a share of it; null for one not made.
std::shared_ptr<Doc> held(PyObject *self) {
    // The callers are slots that Python's C code calls, which no C++ exception may cross, so
    // whatever the cast throws becomes null.
    try {
        return py::cast<std::shared_ptr<Doc>>(py::handle(self));
    } catch (...) {
        return nullptr;
    }
}

// What the garbage collector sees of a Document: of the Python objects its
// document holds, only a file object can lead back to it (as an attribute
// that keeps the document); paragraphs, formats and bytes cannot. The file
// object is shown only while this Document is its document's one owner
// (with `self`, the share looked at): a paragraph iterator holds a share
// unseen, and then nothing is collected. Clearing closes the document.
void collectable(PyHeapTypeObject *heap_type) {
    // pybind11 runs this while it sets up the type, before the type is made ready, which is when
    // the flag and the slots must be in place. The lambdas capture nothing, so they convert to the
    // plain function pointers the slots take.
    PyTypeObject &type = heap_type->ht_type;
    type.tp_flags |= Py_TPFLAGS_HAVE_GC;
    type.tp_traverse = [](PyObject *self, visitproc visit, void *arg) -> int {
        // An instance of a heap type holds a reference to its type, so the type is shown whatever
        // state the document is in.
        Py_VISIT(Py_TYPE(self));
        const std::shared_ptr<Doc> d = held(self);
        // Two shares are the Python object's own and d here. With a paragraph iterator alive the
        // count is 3, the file object is not shown, and the collector takes it to be referenced
        // from outside. After close_doc() file is null and there is nothing more to show.
        if (d && d.use_count() == 2 && d->file) Py_VISIT(d->file->object());
        return 0;
    };
    type.tp_clear = [](PyObject *self) -> int {
        const std::shared_ptr<Doc> d = held(self);
        // The same test as in the traversal: a document that something else still shares must not
        // be closed under it. Returning 0 is what the slot's protocol expects in every case.
        if (!d || d.use_count() != 2) return 0;
        try {
            close_doc(*d);
        } catch (py::error_already_set &e) {
            // There is no caller to raise to during a collection, so a Python error is reported as
            // unraisable.
            e.discard_as_unraisable(py::reinterpret_borrow<py::object>(self));
        } catch (...) {
        }
        return 0;
    };
}

}  // namespace

void bind_document(py::module_ &m) {
    // Held by shared_ptr so that a paragraph iterator can keep the document alive after its Python
    // object is gone.
    py::class_<Doc, std::shared_ptr<Doc>> doc(m, "Document", kDocumentDoc, py::custom_type_setup(collectable));
    // Makes the class show as twfilter.Document, not under the extension module that defines it.
    doc.attr("__module__") = "twfilter";

    doc.def_property_readonly(
           "name", [](const Doc &d) { return filename_object(d.name); },
           "The name it was opened under (the path, or the name given).")
        .def_property_readonly(
            "size", [](const Doc &d) { return d.size; }, "Its size in bytes.")
        .def_property_readonly(
            "identity", [](const Doc &d) { return identity_object(d.identity); },
            "What it is, a twfilter.Identity: a document, or what else when opened with force=True.")
        .def_property_readonly(
            "mended", [](const Doc &d) { return d.mended; },
            R"(True when its CR LF line ends had become LF (a text-mode transfer) and
it is read with CR LF put back, as the document it was (open()'s mend).)")
        .def_property_readonly(
            "closed", [](Doc &d) { return !d.doc.has_value(); }, "Whether close() was called.")
        .def(
            "text",
            [](Doc &d, bool show_commands, bool keep_tabs) {
                // The fourth argument, false, is the headers option, which sets only
                // markdown_headers. Without a title or paper the defaults of convert_options()
                // apply.
                return to_str(convert_to_string(d, twdoc::Format::text,
                                                convert_options(d, show_commands, keep_tabs, false, std::nullopt)));
            },
            py::kw_only(), "show_commands"_a = false, "keep_tabs"_a = false,
            R"(The document as UTF-8 plain text laid out in ruler columns.

show_commands: keep the echoes of dot commands ("..PAGE").
keep_tabs: tab characters instead of blanks to the layout's tab stops.)")
        .def(
            "html",
            [](Doc &d, std::optional<std::string> title, bool show_commands, std::optional<std::string> paper) {
                // keep_tabs and headers are not offered for HTML and are passed as false; the
                // nullopt after the title stands for the font, which has to be filled to reach
                // paper.
                return to_str(convert_to_string(
                    d, twdoc::Format::html, convert_options(d, show_commands, false, false, title, std::nullopt, paper)));
            },
            py::kw_only(), "title"_a = py::none(), "show_commands"_a = false, "paper"_a = py::none(),
            R"(The document as one standalone HTML5 page.

title: the page's title; by default the document's file name.
show_commands: keep the echoes of dot commands.
paper: the sheet it prints on, "letter" or "a4"; by default the locale's
(LC_PAPER), as twview --paper.)")
        .def(
            "markdown",
            [](Doc &d, bool show_commands, bool headers) {
                return to_str(convert_to_string(d, twdoc::Format::markdown,
                                                convert_options(d, show_commands, false, headers, std::nullopt)));
            },
            py::kw_only(), "show_commands"_a = false, "headers"_a = false,
            R"(The document as GitHub-flavoured Markdown.

show_commands: keep the echoes of dot commands.
headers: write running headers and footers, once per page.)")
        .def(
            "convert",
            [](Doc &d, const std::string &format, bool show_commands, bool keep_tabs, bool headers,
               std::optional<std::string> title, std::optional<std::string> font, std::optional<std::string> paper,
               const py::object &memory_limit) {
                // The name is looked up before the options are made and the document is locked, so
                // one that is refused costs no reading and no wait for another thread.
                const twdoc::Format f = format_named(format);
                const std::string out = convert_to_string(
                    d, f, convert_options(d, show_commands, keep_tabs, headers, title, font, paper, memory_limit));
                // The whole output is in memory twice for a moment, in the string and in the bytes
                // copied from it; save() hands the library a path and has no such copies.
                return py::bytes(out);
            },
            "format"_a, py::kw_only(), "show_commands"_a = false, "keep_tabs"_a = false, "headers"_a = false,
            "title"_a = py::none(), "font"_a = py::none(), "paper"_a = py::none(), "memory_limit"_a = py::none(),
            R"(The document in any format of twfilter.FORMATS, as bytes.

The options are those of text(), html() and markdown(); each applies to
the formats it belongs to. font: the typeface of "odt" and "fodt"
(default: Liberation Mono). paper: the sheet of "html", "odt" and "fodt",
"letter" or "a4" (default: the locale's, LC_PAPER). memory_limit: the
bytes of memory "odt" and "fodt" may take (their generator holds the whole
document): a document whose estimate passes it is refused before it is
read, with twfilter.Error; None: twfilter.default_memory_limit(), half of
the machine's physical memory; math.inf: none. The other formats stream
and ignore it.)")
        .def(
            "save",
            [](Doc &d, const py::bytes &path_bytes, const std::string &format, bool show_commands, bool keep_tabs,
               bool headers, std::optional<std::string> title, std::optional<std::string> font,
               std::optional<std::string> paper, const py::object &memory_limit) {
                const twdoc::Format f = format_named(format);
                // The path's bytes are taken as they are, without decoding, so a file name that is
                // not valid UTF-8 still works.
                const std::filesystem::path path(static_cast<std::string>(path_bytes));
                const auto options =
                    convert_options(d, show_commands, keep_tabs, headers, title, font, paper, memory_limit);
                // Path and options are complete C++ values by now, so the lambda needs no GIL
                // while the library reads and writes.
                locked(d, [&](Doc &doc) { doc.doc->convert(f, path, options); });
            },
            "path"_a, "format"_a, py::kw_only(), "show_commands"_a = false, "keep_tabs"_a = false,
            "headers"_a = false, "title"_a = py::none(), "font"_a = py::none(), "paper"_a = py::none(),
            "memory_limit"_a = py::none(), "Writes the document to a file (see twfilter.Document.save).")
        .def(
            "paragraphs", [](const std::shared_ptr<Doc> &d) { return ParagraphIterator{d}; },
            R"(An iterator of twfilter.Paragraph from the document's position on.

It reads a few paragraphs ahead at most, so memory stays flat whatever
the document's size. Every paragraph comes: text, empty and command-only ones,
of the body and running headers and footers (role "header" or "footer",
given where the document defines them). Iterators of one document share
its position, as a file's lines do; seek(0) goes back to the start.)")
        .def(
            "tell",
            [](Doc &d) {
                // position() looks at the paragraphs read ahead first, so the bytes tell where the
                // next paragraph to be handed out begins, not how far the reader has got. They
                // leave the lock as a C++ string, since a Python object cannot be made without the
                // GIL.
                const std::string bytes = locked(d, [](Doc &doc) { return doc.position().to_bytes(); });
                return py::bytes(bytes);
            },
            R"(The position of the next paragraph, as bytes.

It holds the filter's 44-byte save block, what checks it against this
document, the format in force there and a checksum over it all (112
bytes, and 8 more for each tab stop of the layout in force); seek() takes
it back, also in another process or a later session, for as long as the
file is unchanged, and the paragraphs from there are those of reading
straight through.)")
        .def(
            "seek",
            [](Doc &d, const py::object &position) {
                // bool is a subclass of int in Python, so without the second test seek(False)
                // would go to the start. As it is, a bool falls through to the buffer test and
                // raises TypeError.
                if (PyLong_Check(position.ptr()) && !PyBool_Check(position.ptr())) {
                    if (position.cast<long long>() != 0)
                        throw py::value_error("a document's position is bytes from tell(), or 0 for the start");
                    std::deque<Doc::Ahead> ahead;  // read ahead of the old position; let go of with the GIL
                    // Declared outside, ahead is destroyed after locked() has taken the GIL back,
                    // as its paragraphs are Python objects.
                    locked(d, [&](Doc &doc) {
                        // A new cursor is at the start already.
                        std::optional<twdoc::Position> keep;
                        // With resume taken out, ensure_cursor() does not first go to the old
                        // place, a reading that would be wasted and might fail again.
                        keep.swap(doc.resume);
                        try {
                            doc.ensure_cursor();
                        } catch (const twdoc::Error &) {
                            // No cursor was made, so the old resume point goes back and the next
                            // call continues from there.
                            doc.resume = keep;
                            throw;
                        }
                        // start is known only once a cursor has been made, which is why
                        // ensure_cursor() comes first. A cursor that existed already is moved back
                        // by this call.
                        doc.seek(doc.start);
                        // Emptied only after the seek succeeded. If the seek throws, the queue
                        // stays, and its front still gives the position. Left in place after a
                        // success, it would hand out paragraphs from before the seek.
                        ahead = doc.take_ahead();
                    });
                    return;
                }
                // Lets through bytes, bytearray and memoryview; a str, a float or None raises
                // TypeError.
                if (!PyObject_CheckBuffer(position.ptr()) || PyUnicode_Check(position.ptr()))
                    throw py::type_error("a document's position is bytes from tell(), or 0 for the start");
                Py_buffer view;
                // The copy below takes view.len bytes in one run, so the buffer must be
                // contiguous. A memoryview with a step, such as m[::2], fails here, and Python's
                // own exception is passed on.
                if (PyObject_GetBuffer(position.ptr(), &view, PyBUF_C_CONTIGUOUS) != 0) throw py::error_already_set();
                // Copied so that the view can be released while the GIL is still held, and so that
                // a bytearray changed by another thread during the seek does not matter.
                const std::string bytes(static_cast<const char *>(view.buf), static_cast<size_t>(view.len));
                PyBuffer_Release(&view);
                std::deque<Doc::Ahead> ahead;
                locked(d, [&](Doc &doc) {
                    twdoc::Position p;
                    try {
                        p = twdoc::Position::from_bytes(bytes);
                    } catch (const twdoc::Error &) {
                        // from_bytes() sees only the bytes, so the document's name is supplied
                        // here.
                        rethrow_named(doc.name);
                    }
                    // Bytes that parse may still come from another document; the fingerprint test
                    // in Doc::seek() refuses those before the cursor is touched.
                    doc.seek(p);
                    ahead = doc.take_ahead();
                });
            },
            "position"_a,
            R"(Goes to a position that tell() gave (0: the start).

A position of another document, or bytes that are no position (damaged
ones too, which the checksum shows), raise twfilter.Error and leave the
position as it was.)")
        .def("close", &close_doc, "Lets go of the document's file; further calls raise ValueError.")
        .def("__enter__", [](const std::shared_ptr<Doc> &d) { return d; })
        .def(
            "__exit__", [](Doc &d, const py::args &) { close_doc(d); return false; })
        .def("__repr__", [](const Doc &d) {
            // The name goes through Python's repr, so it is quoted and escaped, as in
            // <twfilter.Document 'docs/a.tw' (closed)>. It is a copy kept beside the document, so
            // it still shows after close().
            py::object name = filename_object(d.name);
            return "<twfilter.Document " + py::repr(name).cast<std::string>() + (d.doc ? "" : " (closed)") + ">";
        });
}

}  // namespace twpy
