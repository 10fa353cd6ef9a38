// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// twfilter._twfilter: the document library (twdoc) for Python.
//
// The package twfilter (twfilter/__init__.py) is the public face: it opens
// documents through this module and defines the plain data types that
// paragraphs are made of, which it hands in once with _init().
//
// The GIL is released whenever the library reads, so documents convert in
// parallel on threads. A document may be used from several threads; its
// calls take turns on its own mutex, which is only ever waited for without
// the GIL (a thread that holds the mutex may need the GIL to call a file
// object's read()).
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <atomic>
#include <deque>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <twfilter/document.hpp>

#include "sources.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace twpy {

namespace {

// ---------------------------------------------------------------------------
// What __init__.py hands in, kept for the life of the process.

struct Types {
    PyObject *error = nullptr;  // twfilter.Error(file, reason)
    PyObject *not_a_document = nullptr;  // twfilter.NotADocumentError(file, identity)
    PyObject *identity = nullptr;        // twfilter.Identity(kind, reason)
    PyObject *tab_stop = nullptr;
    PyObject *format = nullptr;
    PyObject *run = nullptr;
    PyObject *paragraph = nullptr;
    // Interned names, indexed by the library's codes.
    PyObject *align[5] = {};     // SoAlign 1..4
    PyObject *tab_kind[5] = {};  // SoTabKind 1..4
    PyObject *role[3] = {};      // Paragraph::Role
    PyObject *kind[3] = {};      // Paragraph::Kind
    PyObject *align_char[3] = {};  // "", ",", "."
    PyObject *empty = nullptr;
};
Types types;

PyObject *intern(const char *s) { return PyUnicode_InternFromString(s); }

void init_types(py::handle error, py::handle not_a_document, py::handle identity, py::handle tab_stop,
                py::handle format, py::handle run, py::handle paragraph) {
    if (types.error) throw py::value_error("twfilter._twfilter is initialised already");
    types.error = error.inc_ref().ptr();
    types.not_a_document = not_a_document.inc_ref().ptr();
    types.identity = identity.inc_ref().ptr();
    types.tab_stop = tab_stop.inc_ref().ptr();
    types.format = format.inc_ref().ptr();
    types.run = run.inc_ref().ptr();
    types.paragraph = paragraph.inc_ref().ptr();
    const char *align[5] = {"left", "left", "right", "center", "justify"};
    const char *tab[5] = {"left", "left", "right", "center", "char"};
    for (int i = 0; i < 5; ++i) {
        types.align[i] = intern(align[i]);
        types.tab_kind[i] = intern(tab[i]);
    }
    const char *role[3] = {"body", "header", "footer"};
    const char *kind[3] = {"text", "empty", "command"};
    const char *chars[3] = {"", ",", "."};
    for (int i = 0; i < 3; ++i) {
        types.role[i] = intern(role[i]);
        types.kind[i] = intern(kind[i]);
        types.align_char[i] = intern(chars[i]);
    }
    types.empty = types.align_char[0];
}

// ---------------------------------------------------------------------------
// Formats: the library's table

twdoc::Format format_named(const std::string &name) {
    std::string known;
    for (const twdoc::FormatInfo &f : twdoc::formats()) {
        if (f.name == name) return f.format;
        known += (known.empty() ? "" : ", ") + std::string(f.name);
    }
    throw py::value_error("unknown format '" + name + "' (one of " + known + ")");
}

// ---------------------------------------------------------------------------
// Errors

py::object filename_object(const std::string &file) {
    return py::reinterpret_steal<py::object>(
        PyUnicode_DecodeFSDefaultAndSize(file.data(), static_cast<Py_ssize_t>(file.size())));
}

// Sets the Python error for a library error: OSError (FileNotFoundError,
// PermissionError, ...) for the system's reasons, twfilter.Error otherwise.
void set_error(const twdoc::Error &e) {
    py::object file = e.file().empty() ? py::none() : filename_object(e.file());
    if (!file) return;  // decoding failed; that error is set
    if (const int code = e.error_number()) {
        errno = code;
        if (file.is_none())
            PyErr_SetFromErrno(PyExc_OSError);
        else
            PyErr_SetFromErrnoWithFilenameObject(PyExc_OSError, file.ptr());
        return;
    }
    if (!types.error) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
        return;
    }
    auto reason = py::reinterpret_steal<py::object>(
        PyUnicode_DecodeUTF8(e.reason().data(), static_cast<Py_ssize_t>(e.reason().size()), "replace"));
    if (!reason) return;
    PyObject *exc = PyObject_CallFunctionObjArgs(types.error, file.is_none() ? types.empty : file.ptr(),
                                                 reason.ptr(), nullptr);
    if (!exc) return;
    PyErr_SetObject(types.error, exc);
    Py_DECREF(exc);
}

py::object identity_object(const twdoc::Identity &i) {
    if (!types.identity) throw py::value_error("twfilter._twfilter is not initialised");
    return py::reinterpret_borrow<py::object>(types.identity)(twdoc::kind_name(i.kind), i.reason);
}

// twfilter.NotADocumentError(file, identity) for a file the library refused.
void set_not_a_document(const twdoc::NotADocumentError &e) {
    if (!types.not_a_document) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
        return;
    }
    try {
        py::object file = filename_object(e.file());
        if (!file) throw py::error_already_set();
        py::object exc = py::reinterpret_borrow<py::object>(types.not_a_document)(file, identity_object(e.identity()));
        PyErr_SetObject(types.not_a_document, exc.ptr());
    } catch (py::error_already_set &failed) {
        failed.restore();
    }
}

// A library error that names no file names `name`.
[[noreturn]] void rethrow_named(const std::string &name) {
    try {
        throw;
    } catch (const twdoc::NotADocumentError &) {
        throw;
    } catch (const twdoc::Error &e) {
        if (e.file().empty()) throw e.with_file(name);
        throw;
    }
}

// ---------------------------------------------------------------------------
// What every document shares: one filter, one code page per encoding.

struct Shared {
    std::mutex mutex;
    std::shared_ptr<const twdoc::Filter> filter;
    std::map<std::string, std::shared_ptr<const twdoc::CodePage>> code_pages;
};

Shared &shared() {
    static Shared *s = new Shared();  // never destroyed: documents may outlive the interpreter's teardown
    return *s;
}

twdoc::OpenOptions open_options(const std::string &encoding, bool force = false) {
    Shared &s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    twdoc::OpenOptions o;
    o.force = force;
    if (!s.filter) s.filter = twdoc::Filter::find();
    o.filter = s.filter;
    auto &page = s.code_pages[encoding];
    if (!page) {
        try {
            page = twdoc::CodePage::open(encoding);
        } catch (const twdoc::Error &e) {
            s.code_pages.erase(encoding);
            throw py::value_error(e.reason());
        }
    }
    o.code_page = page;
    return o;
}

// ---------------------------------------------------------------------------
// A document as Python holds it

struct FormatKey {
    twdoc::ParagraphFormat format;
    int32_t rest_left = 0, rest_right = 0;
    bool same(const twdoc::Paragraph &p) const {
        const auto &f = p.format;
        return f.align == format.align && f.left == format.left && f.right == format.right &&
               f.first == format.first && f.type_size == format.type_size && f.line_height == format.line_height &&
               f.tabs == format.tabs && p.rest_left == rest_left && p.rest_right == rest_right;
    }
};

struct Doc {
    std::mutex mutex;
    std::atomic<std::thread::id> user{};  // the thread in a call, if any
    std::optional<twdoc::Document> doc;
    FileObjectSource *file = nullptr;  // the document's source, when a file object
    std::optional<twdoc::Reader> cursor;
    twdoc::Position start;
    std::string name, title;
    uint64_t size = 0;
    twdoc::Identity identity;
    // The last paragraph format made into a Python object, which the next
    // paragraphs mostly share. Touched only with the GIL.
    std::optional<FormatKey> format_key;
    py::object format_object;

    ~Doc() {
        // The Python object is let go of with the GIL (pybind deallocates with it).
        cursor.reset();
        doc.reset();
    }

    // Paragraphs read ahead and made into Python objects, each with the
    // position before it: the paragraph iterator hands them out holding the
    // GIL, without the document's mutex, so threads that iterate do not pass
    // the GIL back and forth for every paragraph. Filled and emptied with the
    // document's mutex held; ahead_mutex guards the queue itself and is taken
    // last, for no call of anything.
    struct Ahead {
        twdoc::Position position;
        py::object paragraph;
    };
    std::mutex ahead_mutex;
    std::deque<Ahead> ahead;
    // The queue, for the caller to let go of with the GIL.
    std::deque<Ahead> take_ahead() {
        std::lock_guard<std::mutex> lock(ahead_mutex);
        std::deque<Ahead> out;
        out.swap(ahead);
        return out;
    }
    // Where the next paragraph handed out begins.
    twdoc::Position position() {
        {
            std::lock_guard<std::mutex> lock(ahead_mutex);
            if (!ahead.empty()) return ahead.front().position;
        }
        ensure_cursor();
        return cursor->position();
    }

    // Where the cursor was when a reading failed. A reader whose source
    // failed keeps failing, so it is dropped, and the next call goes on with a
    // new one from here: a passing fault (a network file's) loses nothing.
    std::optional<twdoc::Position> resume;

    bool closed() const { return !doc; }

    void ensure_cursor() {
        if (cursor) return;
        try {
            cursor.emplace(doc->reader());
            start = cursor->position();
            if (resume) cursor->seek(*resume);
            resume.reset();
        } catch (const twdoc::Error &) {
            cursor.reset();
            throw;
        }
    }

    const twdoc::Paragraph *next() {
        ensure_cursor();
        try {
            return cursor->next();
        } catch (const twdoc::Error &) {
            drop_cursor();
            throw;
        }
    }

    void seek(const twdoc::Position &p) {
        if (p.fingerprint() != doc->fingerprint())
            throw twdoc::Error(twdoc::ErrorKind::bad_position, name, "the position belongs to another document");
        std::optional<twdoc::Position> before = resume;
        if (cursor) before = cursor->position();
        try {
            if (!cursor) {
                cursor.emplace(doc->reader());
                start = cursor->position();
            }
            cursor->seek(p);
            resume.reset();
        } catch (const twdoc::Error &e) {
            // A refused position is refused before the reader changes; a
            // reading that failed leaves the document where it was, too.
            if (e.kind() != twdoc::ErrorKind::bad_position) {
                cursor.reset();
                resume = before;
            }
            throw;
        }
    }

    void drop_cursor() {
        if (cursor) resume = cursor->position();
        cursor.reset();
    }
};

// Runs f(doc) without the GIL, with the document's mutex held. A library
// error caused by a file object's Python exception raises that exception.
template <class F>
decltype(auto) locked(Doc &d, F &&f) {
    if (d.user.load() == std::this_thread::get_id())
        throw py::value_error("the document is being read on this thread already (by a call its file object made)");
    if (d.file) d.file->take_failure();  // nothing left over from an earlier call
    std::optional<py::error_already_set> failure;
    {
        py::gil_scoped_release nogil;
        std::lock_guard<std::mutex> lock(d.mutex);
        struct User {
            Doc &d;
            explicit User(Doc &doc) : d(doc) { d.user = std::this_thread::get_id(); }
            ~User() { d.user = std::thread::id(); }
        } user(d);
        if (!d.doc) throw py::value_error("I/O operation on closed document");
        try {
            return f(d);
        } catch (const twdoc::Error &) {
            if (d.file) failure = d.file->take_failure();
            if (!failure) throw;
        }
    }
    throw std::move(*failure);
}

std::string base_name(const std::string &path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::shared_ptr<Doc> make_doc(twdoc::Document &&doc, FileObjectSource *file) {
    auto d = std::make_shared<Doc>();
    d->name = doc.name();
    d->title = base_name(d->name);
    d->size = doc.size();
    d->identity = doc.identity();
    d->file = file;
    d->doc.emplace(std::move(doc));
    return d;
}

std::shared_ptr<Doc> open_path(const py::bytes &path_bytes, const std::string &encoding, bool force) {
    const std::string path = path_bytes;
    twdoc::OpenOptions options = open_options(encoding, force);
    std::optional<twdoc::Document> doc;
    {
        py::gil_scoped_release nogil;
        doc.emplace(twdoc::Document::open(std::filesystem::path(path), std::move(options)));
    }
    return make_doc(std::move(*doc), nullptr);
}

// A buffer's bytes in place, for as long as it lives: bytes as they are (they
// cannot change), any other buffer as a copy (it could change under the
// reading).
std::unique_ptr<twdoc::Source> buffer_source(const py::object &data) {
    if (PyBytes_Check(data.ptr())) return std::make_unique<BytesSource>(py::reinterpret_borrow<py::bytes>(data));
    Py_buffer view;
    if (PyObject_GetBuffer(data.ptr(), &view, PyBUF_C_CONTIGUOUS) != 0) throw py::error_already_set();
    struct Release {
        Py_buffer *v;
        ~Release() { PyBuffer_Release(v); }
    } release{&view};
    return twdoc::Source::memory(
        std::span<const uint8_t>(static_cast<const uint8_t *>(view.buf), static_cast<size_t>(view.len)));
}

std::shared_ptr<Doc> open_buffer(const py::object &data, const std::string &name, const std::string &encoding,
                                 bool force) {
    twdoc::OpenOptions options = open_options(encoding, force);
    return make_doc(twdoc::Document::open(buffer_source(data), name, std::move(options)), nullptr);
}

// A FileObjectSource that the caller keeps a share of, so that the Python
// exception behind a failed opening outlives the opening.
class SharedFileSource final : public twdoc::Source {
public:
    explicit SharedFileSource(std::shared_ptr<FileObjectSource> s) : s_(std::move(s)) {}
    size_t read(void *into, size_t size) override { return s_->read(into, size); }
    uint64_t seek(int64_t offset, Whence whence) override { return s_->seek(offset, whence); }
    uint64_t tell() override { return s_->tell(); }

private:
    std::shared_ptr<FileObjectSource> s_;
};

std::shared_ptr<FileObjectSource> file_source(const py::object &file, const std::string &name) {
    try {
        return std::make_shared<FileObjectSource>(file);
    } catch (const twdoc::Error &) {
        rethrow_named(name);
    }
}

// What `call` returns; a library error that a Python exception of the file
// object's caused raises that exception, as it was.
template <class F>
decltype(auto) reading_file(FileObjectSource &source, F &&call) {
    try {
        return call();
    } catch (const twdoc::Error &) {
        if (auto failure = source.take_failure()) throw std::move(*failure);
        throw;
    }
}

std::shared_ptr<Doc> open_file(const py::object &file, const std::string &name, const std::string &encoding,
                               bool force) {
    twdoc::OpenOptions options = open_options(encoding, force);
    const std::shared_ptr<FileObjectSource> source = file_source(file, name);
    return make_doc(reading_file(*source, [&] {
                        return twdoc::Document::open(std::make_unique<SharedFileSource>(source), name, std::move(options));
                    }),
                    source.get());
}

py::object identify_path(const py::bytes &path_bytes) {
    const std::string path = path_bytes;
    twdoc::Identity i;
    {
        py::gil_scoped_release nogil;
        i = twdoc::identify(std::filesystem::path(path));
    }
    return identity_object(i);
}

py::object identify_buffer(const py::object &data) {
    const std::unique_ptr<twdoc::Source> source = buffer_source(data);
    return identity_object(twdoc::identify(*source));
}

py::object identify_file(const py::object &file, const std::string &name) {
    const std::shared_ptr<FileObjectSource> source = file_source(file, name);
    try {
        return identity_object(reading_file(*source, [&] { return twdoc::identify(*source); }));
    } catch (const twdoc::Error &) {
        rethrow_named(name);
    }
}

void close_doc(Doc &d) {
    if (d.user.load() == std::this_thread::get_id())
        throw py::value_error("the document is being read on this thread (by a call its file object made)");
    std::deque<Doc::Ahead> ahead;  // let go of with the GIL
    {
        py::gil_scoped_release nogil;
        std::lock_guard<std::mutex> lock(d.mutex);
        ahead = d.take_ahead();
        d.cursor.reset();
        d.doc.reset();
        d.file = nullptr;
    }
    d.format_key.reset();
    d.format_object = py::object();
}

// ---------------------------------------------------------------------------
// Paragraphs as Python objects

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
        if (d.runs.empty() || d.runs.back().attrs != piece.attrs || d.runs.back().type_size != piece.type_size)
            d.runs.push_back({{}, piece.attrs, piece.type_size});
        std::string &t = d.runs.back().text;
        switch (piece.kind) {
            case twdoc::Piece::text: t += piece.utf8; break;
            case twdoc::Piece::tab: t.append(piece.count, '\t'); break;
            case twdoc::Piece::hyphen: t.append(piece.count, '-'); break;
            case twdoc::Piece::hard_space:
                t.reserve(t.size() + 2 * size_t{piece.count});
                for (uint32_t i = 0; i < piece.count; ++i) t += "\xC2\xA0";
                break;
            case twdoc::Piece::command: break;
        }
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
    if (!items) {
        for (PyObject *a : args) Py_XDECREF(a);
        throw py::error_already_set();
    }
    Py_ssize_t i = 0;
    for (PyObject *a : args) PyTuple_SET_ITEM(items.ptr(), i++, a);  // steals
    PyObject *r;
    if (PyType_IsSubtype(reinterpret_cast<PyTypeObject *>(type), &PyTuple_Type)) {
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

template <typename E>
PyObject *name_of(PyObject *const (&names)[5], E code) {
    const int i = static_cast<int>(code);
    return new_ref(names[i >= 1 && i <= 4 ? i : 0]);
}

py::object format_object(Doc &d, const twdoc::Paragraph &p) {
    if (d.format_key && d.format_key->same(p)) return d.format_object;
    const auto &f = p.format;
    auto stops = py::reinterpret_steal<py::object>(PyTuple_New(static_cast<Py_ssize_t>(f.tabs.size())));
    if (!stops) throw py::error_already_set();
    for (size_t i = 0; i < f.tabs.size(); ++i) {
        const auto &t = f.tabs[i];
        const int ch = t.align_char == SO_TAB_ALIGN_COMMA ? 1 : t.align_char == SO_TAB_ALIGN_POINT ? 2 : 0;
        py::object stop =
            call(types.tab_stop, {name_of(types.tab_kind, t.kind), int_of(t.position), new_ref(types.align_char[ch])});
        PyTuple_SET_ITEM(stops.ptr(), static_cast<Py_ssize_t>(i), stop.release().ptr());
    }
    py::object o = call(types.format, {name_of(types.align, f.align), int_of(f.left), int_of(f.right), int_of(f.first),
                                       int_of(p.rest_left), int_of(p.rest_right), stops.release().ptr(),
                                       int_of(f.type_size), int_of(f.line_height)});
    d.format_key = FormatKey{f, p.rest_left, p.rest_right};
    d.format_object = o;
    return o;
}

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
    return call(types.paragraph, {str_of(data.text), runs.release().ptr(), format.release().ptr(), int_of(data.page),
                                  new_ref(types.role[data.role <= 2 ? data.role : 0]),
                                  new_ref(types.kind[data.kind <= 2 ? data.kind : 0]), commands.release().ptr()});
}

// At most this many paragraphs, or about this much text, are read ahead.
constexpr size_t kAheadParagraphs = 64;
constexpr size_t kAheadBytes = size_t{1} << 20;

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
        std::deque<Doc::Ahead> made;
        for (Taken &t : batch) made.push_back({std::move(t.position), paragraph_object(doc, t.paragraph, t.data)});
        std::lock_guard<std::mutex> lock(doc.ahead_mutex);
        for (auto &a : made) doc.ahead.push_back(std::move(a));
        return true;
    });
}

// The paragraphs from the document's position on.
struct ParagraphIterator {
    std::shared_ptr<Doc> doc;

    py::object next() {
        if (!types.paragraph) throw py::value_error("twfilter._twfilter is not initialised");
        Doc &d = *doc;
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(d.ahead_mutex);
                if (!d.ahead.empty()) {
                    py::object p = std::move(d.ahead.front().paragraph);
                    d.ahead.pop_front();
                    return p;
                }
            }
            if (!read_ahead(d)) throw py::stop_iteration();
        }
    }
};

// ---------------------------------------------------------------------------
// Conversions

// "letter" or "a4" as the library names them; ValueError for anything else.
std::optional<twdoc::Paper> paper_named(const std::optional<std::string> &name) {
    if (!name) return std::nullopt;
    try {
        return twdoc::paper_named(*name);
    } catch (const twdoc::Error &e) {
        throw py::value_error(e.reason());
    }
}

twdoc::ConvertOptions convert_options(const Doc &d, bool show_commands, bool keep_tabs, bool headers,
                                      const std::optional<std::string> &title,
                                      const std::optional<std::string> &font = std::nullopt,
                                      const std::optional<std::string> &paper = std::nullopt) {
    twdoc::ConvertOptions o;
    o.show_commands = show_commands;
    o.keep_tabs = keep_tabs;
    o.markdown_headers = headers;
    o.title = title ? *title : d.title;
    if (font) o.font = *font;
    o.paper = paper_named(paper);
    return o;
}

py::str to_str(const std::string &s) {
    PyObject *o = PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "strict");
    if (!o) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(o);
}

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

}  // namespace

}  // namespace twpy

PYBIND11_MODULE(_twfilter, m) {
    using namespace twpy;
    m.doc() = "The document library's binding; use the package twfilter.";

    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p) std::rethrow_exception(p);
        } catch (const twdoc::NotADocumentError &e) {
            set_not_a_document(e);
        } catch (const twdoc::Error &e) {
            set_error(e);
        }
    });

    m.def("_init", &init_types, "error"_a, "not_a_document"_a, "identity"_a, "tab_stop"_a, "format"_a, "run"_a,
          "paragraph"_a, "Hands in the package's errors and data types (once, from twfilter/__init__.py).");
    m.def(
        "formats",
        [] {
            py::list out;
            for (const twdoc::FormatInfo &f : twdoc::formats()) out.append(py::make_tuple(f.name, f.extensions[0]));
            return out;
        },
        "The library's output formats as (name, file extension) pairs.");
    m.def(
        "filter_identity",
        [](const std::string &encoding) {
            const auto o = open_options(encoding);
            return py::make_tuple(filename_object(o.filter->path()), o.filter->identity());
        },
        "encoding"_a = std::string(twdoc::CodePage::kDefault),
        "The filter library that documents use: (its path, its build stamp).");
    m.def(
        "paper",
        [](const std::optional<std::string> &name) {
            return std::string(twdoc::paper_name(paper_named(name).value_or(twdoc::locale_paper())));
        },
        "name"_a = py::none(),
        "The sheet of that name (\"letter\" or \"a4\", in any case), or the locale's for None; ValueError for any other.");

    py::class_<ParagraphIterator>(m, "ParagraphIterator", "The paragraphs of a document, one at a time.")
        .def("__iter__", [](py::object self) { return self; })
        .def("__next__", &ParagraphIterator::next);
    m.attr("ParagraphIterator").attr("__module__") = "twfilter";
    py::class_<Doc, std::shared_ptr<Doc>> doc(m, "Document", kDocumentDoc);
    doc.attr("__module__") = "twfilter";

    m.def("open_path", &open_path, "path"_a, "encoding"_a, "force"_a,
          "A document from a file system path (bytes, as os.fsencode gives).");
    m.def("open_buffer", &open_buffer, "data"_a, "name"_a, "encoding"_a, "force"_a, "A document from bytes or a buffer.");
    m.def("open_file", &open_file, "file"_a, "name"_a, "encoding"_a, "force"_a,
          "A document from a seekable binary file object.");
    m.def("identify_path", &identify_path, "path"_a, "What the file at a path (bytes) is, as a twfilter.Identity.");
    m.def("identify_buffer", &identify_buffer, "data"_a, "What bytes or a buffer are, as a twfilter.Identity.");
    m.def("identify_file", &identify_file, "file"_a, "name"_a,
          "What a seekable binary file object holds from its position on, as a twfilter.Identity.");

    doc.def_property_readonly(
           "name", [](const Doc &d) { return filename_object(d.name); },
           "The name it was opened under (the path, or the name given).")
        .def_property_readonly(
            "size", [](const Doc &d) { return d.size; }, "Its size in bytes.")
        .def_property_readonly(
            "identity", [](const Doc &d) { return identity_object(d.identity); },
            "What it is, a twfilter.Identity: a document, or what else when opened with force=True.")
        .def_property_readonly(
            "closed", [](Doc &d) { return !d.doc.has_value(); }, "Whether close() was called.")
        .def(
            "text",
            [](Doc &d, bool show_commands, bool keep_tabs) {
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
               std::optional<std::string> title, std::optional<std::string> font, std::optional<std::string> paper) {
                const twdoc::Format f = format_named(format);
                const std::string out = convert_to_string(
                    d, f, convert_options(d, show_commands, keep_tabs, headers, title, font, paper));
                return py::bytes(out);
            },
            "format"_a, py::kw_only(), "show_commands"_a = false, "keep_tabs"_a = false, "headers"_a = false,
            "title"_a = py::none(), "font"_a = py::none(), "paper"_a = py::none(),
            R"(The document in any format of twfilter.FORMATS, as bytes.

The options are those of text(), html() and markdown(); each applies to
the formats it belongs to. font: the typeface of "odt" and "fodt"
(default: Liberation Mono). paper: the sheet of "html", "odt" and "fodt",
"letter" or "a4" (default: the locale's, LC_PAPER).)")
        .def(
            "save",
            [](Doc &d, const py::bytes &path_bytes, const std::string &format, bool show_commands, bool keep_tabs,
               bool headers, std::optional<std::string> title, std::optional<std::string> font,
               std::optional<std::string> paper) {
                const twdoc::Format f = format_named(format);
                const std::filesystem::path path(static_cast<std::string>(path_bytes));
                const auto options = convert_options(d, show_commands, keep_tabs, headers, title, font, paper);
                locked(d, [&](Doc &doc) { doc.doc->convert(f, path, options); });
            },
            "path"_a, "format"_a, py::kw_only(), "show_commands"_a = false, "keep_tabs"_a = false,
            "headers"_a = false, "title"_a = py::none(), "font"_a = py::none(), "paper"_a = py::none(),
            "Writes the document to a file (see twfilter.Document.save).")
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
                if (PyLong_Check(position.ptr()) && !PyBool_Check(position.ptr())) {
                    if (position.cast<long long>() != 0)
                        throw py::value_error("a document's position is bytes from tell(), or 0 for the start");
                    std::deque<Doc::Ahead> ahead;  // read ahead of the old position; let go of with the GIL
                    locked(d, [&](Doc &doc) {
                        // A new cursor is at the start already.
                        std::optional<twdoc::Position> keep;
                        keep.swap(doc.resume);
                        try {
                            doc.ensure_cursor();
                        } catch (const twdoc::Error &) {
                            doc.resume = keep;
                            throw;
                        }
                        doc.seek(doc.start);
                        ahead = doc.take_ahead();
                    });
                    return;
                }
                if (!PyObject_CheckBuffer(position.ptr()) || PyUnicode_Check(position.ptr()))
                    throw py::type_error("a document's position is bytes from tell(), or 0 for the start");
                Py_buffer view;
                if (PyObject_GetBuffer(position.ptr(), &view, PyBUF_C_CONTIGUOUS) != 0) throw py::error_already_set();
                const std::string bytes(static_cast<const char *>(view.buf), static_cast<size_t>(view.len));
                PyBuffer_Release(&view);
                std::deque<Doc::Ahead> ahead;
                locked(d, [&](Doc &doc) {
                    twdoc::Position p;
                    try {
                        p = twdoc::Position::from_bytes(bytes);
                    } catch (const twdoc::Error &) {
                        rethrow_named(doc.name);
                    }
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
            py::object name = filename_object(d.name);
            return "<twfilter.Document " + py::repr(name).cast<std::string>() + (d.doc ? "" : " (closed)") + ">";
        });

}
