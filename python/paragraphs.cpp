// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "paragraphs.h"

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <twfilter/document.hpp>

#include "types.h"

namespace twpy {

namespace {

// Plain C++ data, so extract() needs no GIL to fill it; paragraph_object() makes the Python
// objects from it later.
struct RunData {
    std::string text;
    twdoc::AttrSet attrs = 0;
    int32_t type_size = 0;
};

struct ParagraphData {
    twdoc::Paragraph::Kind kind = twdoc::Paragraph::text;
    twdoc::Paragraph::Role role = twdoc::Paragraph::body;
    uint32_t page = 1;
    std::string text;
    std::vector<RunData> runs;
    std::vector<std::string> commands;
};

// A paragraph's pieces as runs of text with one set of attributes: tabs,
// the document's hyphens and hard spaces are text ('\t', '-', U+00A0), as in
// the library's plain text; command echoes are kept apart.
ParagraphData extract(const twdoc::Paragraph &p) {
    ParagraphData d{p.kind, p.role, p.page, {}, {}, {}};
    auto cursor = p.content.cursor();
    twdoc::Piece piece;
    while (cursor.next(piece)) {
        if (piece.kind == twdoc::Piece::command) {
            d.commands.emplace_back(piece.utf8);
            continue;
        }
        // A new run starts when the attributes or the type size differ from the last run's. Only
        // the last run is compared, which keeps the text in order: bold, plain, bold makes three
        // runs.
        if (d.runs.empty() || d.runs.back().attrs != piece.attrs || d.runs.back().type_size != piece.type_size)
            d.runs.push_back({{}, piece.attrs, piece.type_size});
        std::string &t = d.runs.back().text;
        switch (piece.kind) {
            case twdoc::Piece::text: t += piece.utf8; break;
            case twdoc::Piece::tab: t.append(piece.count, '\t'); break;
            case twdoc::Piece::hyphen: t.append(piece.count, '-'); break;
            case twdoc::Piece::hard_space:
                // U+00A0 takes two bytes in UTF-8, so a count of 3 reserves 6 more. size_t{}
                // widens the count before it is multiplied.
                t.reserve(t.size() + 2 * size_t{piece.count});
                for (uint32_t i = 0; i < piece.count; ++i) t += "\xC2\xA0";
                break;
            case twdoc::Piece::command: break;
        }
        // Only a run just begun can be empty, for instance from a tab piece with a count of 0.
        // Taking it out lets the next piece join the run before: bold "a", an empty plain piece
        // and bold "b" give one run "ab".
        if (t.empty()) d.runs.pop_back();
    }
    size_t total = 0;
    for (const auto &r : d.runs) total += r.text.size();
    d.text.reserve(total);
    for (const auto &r : d.runs) d.text += r.text;
    return d;
}

// type(*args), for args that are new references (null where making one
// failed). A NamedTuple is made as tuple.__new__(type, args) makes it,
// without the Python-level __new__ that calling the class runs: that is most
// of what a paragraph costs, with the GIL held.
py::object call(PyObject *type, std::initializer_list<PyObject *> args) {
    bool made = true;
    for (PyObject *a : args) made = made && a != nullptr;
    auto items = py::reinterpret_steal<py::object>(made ? PyTuple_New(static_cast<Py_ssize_t>(args.size())) : nullptr);
    // call() owns args from the start, so on failure it must release those that were made. The
    // step that failed has already set the Python error.
    if (!items) {
        for (PyObject *a : args) Py_XDECREF(a);
        throw py::error_already_set();
    }
    Py_ssize_t i = 0;
    for (PyObject *a : args) PyTuple_SET_ITEM(items.ptr(), i++, a);  // steals
    PyObject *r;
    if (PyType_IsSubtype(reinterpret_cast<PyTypeObject *>(type), &PyTuple_Type)) {
        // tuple.__new__ takes one iterable, so the fields are wrapped once more: ((a, b),) makes
        // the tuple (a, b). It does not check the number of fields, so callers must pass them
        // complete and in the class's order.
        auto packed = py::reinterpret_steal<py::object>(PyTuple_Pack(1, items.ptr()));
        if (!packed) throw py::error_already_set();
        r = PyTuple_Type.tp_new(reinterpret_cast<PyTypeObject *>(type), packed.ptr(), nullptr);
    } else {
        r = PyObject_Call(type, items.ptr(), nullptr);
    }
    if (!r) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(r);
}

PyObject *new_ref(PyObject *o) {
    Py_INCREF(o);
    return o;
}
PyObject *str_of(const std::string &s) {
    return PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "replace");
}
PyObject *int_of(int64_t v) { return PyLong_FromLongLong(v); }
PyObject *bool_of(bool b) { return new_ref(b ? Py_True : Py_False); }

// Codes 1 to 4 pick their own entry; any other value, such as 0 or 7, gives names[0].
template <typename E>
PyObject *name_of(PyObject *const (&names)[5], E code) {
    const int i = static_cast<int>(code);
    return new_ref(names[i >= 1 && i <= 4 ? i : 0]);
}

py::object format_object(Doc &d, const twdoc::Paragraph &p) {
    // Only the last format is kept: a paragraph with the same format and rest margins gets the
    // very same Python object, and no tab stops are built again. Call it with the GIL held, as
    // returning the object changes its reference count.
    if (d.format_key && d.format_key->same(p)) return d.format_object;
    const auto &f = p.format;
    auto stops = py::reinterpret_steal<py::object>(PyTuple_New(static_cast<Py_ssize_t>(f.tabs.size())));
    if (!stops) throw py::error_already_set();
    for (size_t i = 0; i < f.tabs.size(); ++i) {
        const auto &t = f.tabs[i];
        // The index into types.align_char: 1 for a comma, 2 for a point, 0 for anything else.
        const int ch = t.align_char == SO_TAB_ALIGN_COMMA ? 1 : t.align_char == SO_TAB_ALIGN_POINT ? 2 : 0;
        py::object stop =
            call(types.tab_stop, {name_of(types.tab_kind, t.kind), int_of(t.position), new_ref(types.align_char[ch])});
        // PyTuple_SET_ITEM steals the reference, so release() hands it over. If a later stop
        // fails, the tuple frees those already in it.
        PyTuple_SET_ITEM(stops.ptr(), static_cast<Py_ssize_t>(i), stop.release().ptr());
    }
    py::object o = call(types.format, {name_of(types.align, f.align), int_of(f.left), int_of(f.right), int_of(f.first),
                                       int_of(p.rest_left), int_of(p.rest_right), stops.release().ptr(),
                                       int_of(f.type_size), int_of(f.line_height)});
    // Key and object are stored only after the making succeeded, so a throw above leaves the old
    // pair matched.
    d.format_key = FormatKey{f, p.rest_left, p.rest_right};
    d.format_object = o;
    return o;
}

// p serves only to find the format; text, runs, page, role, kind and commands come from data.
// Needs the GIL.
py::object paragraph_object(Doc &d, const twdoc::Paragraph &p, const ParagraphData &data) {
    using twdoc::has;
    auto runs = py::reinterpret_steal<py::object>(PyTuple_New(static_cast<Py_ssize_t>(data.runs.size())));
    if (!runs) throw py::error_already_set();
    for (size_t i = 0; i < data.runs.size(); ++i) {
        const RunData &r = data.runs[i];
        py::object run = call(types.run, {str_of(r.text), bool_of(has(r.attrs, SO_ATTR_BOLD)),
                                          bool_of(has(r.attrs, SO_ATTR_ITALIC)), bool_of(has(r.attrs, SO_ATTR_UNDERLINE)),
                                          bool_of(has(r.attrs, SO_ATTR_DOUBLE_UNDERLINE)),
                                          bool_of(has(r.attrs, SO_ATTR_SUPERSCRIPT)),
                                          bool_of(has(r.attrs, SO_ATTR_SUBSCRIPT)), int_of(r.type_size)});
        PyTuple_SET_ITEM(runs.ptr(), static_cast<Py_ssize_t>(i), run.release().ptr());
    }
    auto commands = py::reinterpret_steal<py::object>(PyTuple_New(static_cast<Py_ssize_t>(data.commands.size())));
    if (!commands) throw py::error_already_set();
    for (size_t i = 0; i < data.commands.size(); ++i) {
        PyObject *c = str_of(data.commands[i]);
        if (!c) throw py::error_already_set();
        PyTuple_SET_ITEM(commands.ptr(), static_cast<Py_ssize_t>(i), c);
    }
    py::object format = format_object(d, p);
    // A role or kind above 2 falls back to entry 0, so an unknown value does not index past the
    // names.
    return call(types.paragraph, {str_of(data.text), runs.release().ptr(), format.release().ptr(), int_of(data.page),
                                  new_ref(types.role[data.role <= 2 ? data.role : 0]),
                                  new_ref(types.kind[data.kind <= 2 ? data.kind : 0]), commands.release().ptr()});
}

// At most this many paragraphs, or about this much text, are read ahead.
constexpr size_t kAheadParagraphs = 64;
// Tested before each paragraph, so the last one may go beyond it: at 1,000,000 bytes a paragraph
// of 200,000 is still read, and the batch ends at 1,200,000.
constexpr size_t kAheadBytes = size_t{1} << 20;

// Holds one paragraph between its reading and the making of its Python object, so that the GIL is
// taken once for a whole batch.
struct Taken {
    twdoc::Position position;
    twdoc::Paragraph paragraph;  // without its content, the bulk of it
    ParagraphData data;
};

// Reads ahead; false at the end of the text.
bool read_ahead(Doc &d) {
    return locked(d, [](Doc &doc) {
        std::vector<Taken> batch;
        size_t bytes = 0;
        try {
            while (batch.size() < kAheadParagraphs && bytes < kAheadBytes) {
                doc.ensure_cursor();
                // The position is taken before next() moves the cursor, so it is the one this
                // paragraph is read from.
                twdoc::Position at = doc.cursor->position();
                const twdoc::Paragraph *p = doc.next();
                if (!p) break;
                Taken t;
                t.position = std::move(at);
                t.data = extract(*p);
                t.paragraph.kind = p->kind;
                t.paragraph.role = p->role;
                t.paragraph.page = p->page;
                t.paragraph.format = p->format;
                t.paragraph.rest_left = p->rest_left;
                t.paragraph.rest_right = p->rest_right;
                bytes += t.data.text.size();
                batch.push_back(std::move(t));
            }
        } catch (const twdoc::Error &) {
            // What was read comes first; the next reading meets the fault
            // again (the cursor went on from where it failed).
            if (batch.empty()) throw;
        }
        if (batch.empty()) return false;
        py::gil_scoped_acquire gil;
        // Declared after gil, so that on a throw the Python objects in it are let go of while the
        // GIL is still held.
        std::deque<Doc::Ahead> made;
        for (Taken &t : batch) made.push_back({std::move(t.position), paragraph_object(doc, t.paragraph, t.data)});
        // Here and in ParagraphIterator::next() the GIL is taken before ahead_mutex; the opposite
        // order in one of them could deadlock. The objects are complete by now, so the mutex is
        // held only while they are moved into the queue.
        std::lock_guard<std::mutex> lock(doc.ahead_mutex);
        for (auto &a : made) doc.ahead.push_back(std::move(a));
        return true;
    });
}

}  // namespace

py::object ParagraphIterator::next() {
    if (!types.paragraph) throw py::value_error("twfilter._twfilter is not initialised");
    Doc &d = *doc;
    // The queue belongs to the document, so two iterators over it divide the paragraphs between
    // them. Another thread may empty the queue after read_ahead() has filled it, hence the loop.
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(d.ahead_mutex);
            if (!d.ahead.empty()) {
                py::object p = std::move(d.ahead.front().paragraph);
                d.ahead.pop_front();
                return p;
            }
        }
        // Called with ahead_mutex released, as read_ahead() locks it itself and std::mutex is not
        // recursive.
        if (!read_ahead(d)) throw py::stop_iteration();
    }
}

void bind_paragraphs(py::module_ &m) {
    py::class_<ParagraphIterator>(m, "ParagraphIterator", "The paragraphs of a document, one at a time.")
        .def("__iter__", [](py::object self) { return self; })
        .def("__next__", &ParagraphIterator::next);
    m.attr("ParagraphIterator").attr("__module__") = "twfilter";
}

}  // namespace twpy
