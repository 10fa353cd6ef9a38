// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "document.h"

#include <filesystem>
#include <utility>

#include "errors.h"
#include "library.h"
#include "types.h"

namespace twpy {

using namespace pybind11::literals;

// The cursor can be past what was handed out: with five paragraphs read and two handed out, three
// are queued and the front one's position is the answer. The cursor's own position counts only
// when the queue is empty. The caller holds the document's mutex, as the cursor may be made here.
twdoc::Position Doc::position() {
    {
        std::lock_guard<std::mutex> lock(ahead_mutex);
        if (!ahead.empty()) return ahead.front().position;
    }
    // ahead_mutex is released by now, since making a cursor calls the library.
    ensure_cursor();
    return cursor->position();
}

// Does nothing while a cursor exists. The document must be open. A new reader's position is noted
// as the start before any move to resume, which is cleared only once that move has succeeded.
void Doc::ensure_cursor() {
    if (cursor) return;
    try {
        cursor.emplace(doc->reader());
        start = cursor->position();
        if (resume) cursor->seek(*resume);
        resume.reset();
    } catch (const twdoc::Error &) {
        // A reader left here would pass for one already at resume. Dropped, with resume still set,
        // it lets the next call try the same place again.
        cursor.reset();
        throw;
    }
}

const twdoc::Paragraph *Doc::next() {
    ensure_cursor();
    try {
        return cursor->next();
    } catch (const twdoc::Error &) {
        drop_cursor();
        throw;
    }
}

void Doc::seek(const twdoc::Position &p) {
    if (p.fingerprint() != doc->fingerprint())
        throw twdoc::Error(twdoc::ErrorKind::bad_position, name, "the position belongs to another document");
    // Where to go back to after a failed reading: the cursor's position, else the resume point of
    // an earlier failure, else nothing, which means the start.
    std::optional<twdoc::Position> before = resume;
    if (cursor) before = cursor->position();
    try {
        // ensure_cursor() is not used here, as it would first go to resume, a reading this seek
        // does not need and which could fail.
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

void Doc::drop_cursor() {
    // Without a cursor, an earlier resume stays as it is.
    if (cursor) resume = cursor->position();
    cursor.reset();
}

void close_doc(Doc &d) {
    // The mutex is not recursive, so this thread would wait for itself forever.
    if (d.user.load() == std::this_thread::get_id())
        throw py::value_error("the document is being read on this thread (by a call its file object made)");
    std::deque<Doc::Ahead> ahead;  // let go of with the GIL
    std::optional<twdoc::Document> gone;  // and the document with its source
    {
        py::gil_scoped_release nogil;
        std::lock_guard<std::mutex> lock(d.mutex);
        ahead = d.take_ahead();
        // The reader goes before the document it was made from.
        d.cursor.reset();
        gone.swap(d.doc);
    }
    // The GIL is held again and the source still lives in gone, which is destroyed at return, so
    // neither pointer outlasts its source. A second close finds everything empty and changes
    // nothing.
    d.stopper = nullptr;
    d.file = nullptr;
    d.format_key.reset();
    d.format_object = py::object();
}

namespace {

// For "docs/a.tw" the last slash is at 4, so the result is "a.tw"; a name without a slash comes
// back whole.
std::string base_name(const std::string &path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::shared_ptr<Doc> make_doc(twdoc::Document &&doc, PythonStop *stopper, FileObjectSource *file) {
    auto d = std::make_shared<Doc>();
    // Copied out before the document is moved from below; these copies also outlive close_doc().
    d->name = doc.name();
    d->title = base_name(d->name);
    d->size = doc.size();
    d->identity = doc.identity();
    d->mended = doc.mended();
    d->stopper = stopper;
    d->file = file;
    d->doc.emplace(std::move(doc));
    return d;
}

std::shared_ptr<Doc> open_path(const py::bytes &path_bytes, const std::string &encoding, bool force, bool mend) {
    const std::string path = path_bytes;
    twdoc::OpenOptions options = open_options(encoding, force, mend);
    const std::shared_ptr<InterruptibleFile> source = path_source(path);
    std::optional<twdoc::Document> doc;
    reading_file(*source, [&] {
        // The options and the source are made before this, with the GIL. The document goes into an
        // optional outside the lambda.
        py::gil_scoped_release nogil;
        doc.emplace(twdoc::Document::open(shared_source(source), path, std::move(options)));
    });
    return make_doc(std::move(*doc), source.get(), nullptr);
}

std::shared_ptr<Doc> open_buffer(const py::object &data, const std::string &name, const std::string &encoding,
                                 bool force, bool mend) {
    twdoc::OpenOptions options = open_options(encoding, force, mend);
    // No Python exception can stop a reading from memory, so there is neither a stopper nor a file
    // object.
    return make_doc(twdoc::Document::open(buffer_source(data), name, std::move(options)), nullptr, nullptr);
}

std::shared_ptr<Doc> open_file(const py::object &file, const std::string &name, const std::string &encoding,
                               bool force, bool mend) {
    twdoc::OpenOptions options = open_options(encoding, force, mend);
    const std::shared_ptr<FileObjectSource> source = file_source(file, name);
    // One source serves as both stopper and file object. Unlike open_path's, this lambda does not
    // release the GIL itself.
    return make_doc(reading_file(*source, [&] {
                        return twdoc::Document::open(shared_source(source), name, std::move(options));
                    }),
                    source.get(), source.get());
}

py::object identify_path(const py::bytes &path_bytes) {
    const std::string path = path_bytes;
    twdoc::Identity i;
    {
        // Only the copied path is used in here; the Python result is made after the block, with
        // the GIL.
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
        // identify() was given only the source, so the name is supplied here.
        rethrow_named(name);
    }
}

}  // namespace

void bind_opening(py::module_ &m) {
    m.def("open_path", &open_path, "path"_a, "encoding"_a, "force"_a, "mend"_a = true,
          "A document from a file system path (bytes, as os.fsencode gives).");
    m.def("open_buffer", &open_buffer, "data"_a, "name"_a, "encoding"_a, "force"_a, "mend"_a = true,
          "A document from bytes or a buffer.");
    m.def("open_file", &open_file, "file"_a, "name"_a, "encoding"_a, "force"_a, "mend"_a = true,
          "A document from a seekable binary file object.");
    m.def("identify_path", &identify_path, "path"_a, "What the file at a path (bytes) is, as a twfilter.Identity.");
    m.def("identify_buffer", &identify_buffer, "data"_a, "What bytes or a buffer are, as a twfilter.Identity.");
    m.def("identify_file", &identify_file, "file"_a, "name"_a,
          "What a seekable binary file object holds from its position on, as a twfilter.Identity.");
}

}  // namespace twpy
