// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// A document as Python holds it (twfilter.Document): the library's Document,
// its pull reader and the paragraphs read ahead, and how calls on it take
// turns.
//
// The GIL is released whenever the library reads, so documents convert in
// parallel on threads. A document may be used from several threads; its
// calls take turns on its own mutex, which is only ever waited for without
// the GIL (a thread that holds the mutex may need the GIL to call a file
// object's read()).
#pragma once

#include <pybind11/pybind11.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <twfilter/document.hpp>

#include "sources.h"

namespace twpy {

namespace py = pybind11;

// What a paragraph's format object was made of.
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
    // The document's source when a Python exception may stop its reading (a
    // file object, a file by path), and when it is a file object. Changed
    // only with the GIL held, while the source lives.
    PythonStop *stopper = nullptr;
    FileObjectSource *file = nullptr;
    std::optional<twdoc::Reader> cursor;
    twdoc::Position start;
    std::string name, title;
    uint64_t size = 0;
    twdoc::Identity identity;
    bool mended = false;  // read with its text-mode line ends mended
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
    twdoc::Position position();

    // Where the cursor was when a reading failed. A reader whose source
    // failed keeps failing, so it is dropped, and the next call goes on with a
    // new one from here: a passing fault (a network file's) loses nothing.
    std::optional<twdoc::Position> resume;

    bool closed() const { return !doc; }

    void ensure_cursor();
    const twdoc::Paragraph *next();
    // Goes to `p`; a position of another document, or one the reader
    // refuses, leaves the document where it was.
    void seek(const twdoc::Position &p);
    void drop_cursor();
};

// Runs f(doc) without the GIL, with the document's mutex held. A library
// error caused by a file object's Python exception raises that exception.
template <class F>
decltype(auto) locked(Doc &d, F &&f) {
    if (d.user.load() == std::this_thread::get_id())
        throw py::value_error("the document is being read on this thread already (by a call its file object made)");
    if (d.stopper) d.stopper->take_failure();  // nothing left over from an earlier call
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
            if (d.stopper) failure = d.stopper->take_failure();
            if (!failure) throw;
        }
    }
    throw std::move(*failure);
}

// Lets go of the document's file; further calls raise ValueError.
void close_doc(Doc &d);

// twfilter._twfilter's open_path, open_buffer, open_file and identify_path,
// identify_buffer, identify_file.
void bind_opening(py::module_ &m);

}  // namespace twpy
