/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// Document sources that Python hands in: a binary file object, and bytes or
// another buffer.
//
// They are read by the filter with the GIL released. A file object is
// called back into Python for each block read (the GIL taken for just that
// call); a Python exception raised there is kept, so that the call into the
// module that was reading raises it as it was. A file from a path is read by
// the library alone, but now and then its reading takes the GIL briefly on
// the main thread to let a signal's handler run (Ctrl-C), and a
// KeyboardInterrupt stops it the same way.
#pragma once

#include <pybind11/pybind11.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <twfilter/document.hpp>

namespace twpy {

namespace py = pybind11;

// A source whose reading a Python exception may stop: the reading fails with
// a library error, which is only its echo, and the exception is kept for the
// module's call to raise instead.
class PythonStop {
public:
    // The Python exception that made a read fail, once.
    std::optional<py::error_already_set> take_failure();

protected:
    PythonStop() = default;
    ~PythonStop() = default;
    // Keeps `e` (the first one) and stops the reading with Error("", reason).
    [[noreturn]] void stop(py::error_already_set &&e, const std::string &reason);

private:
    std::optional<py::error_already_set> failure_;
};

// A seekable binary file object (io.RawIOBase, io.BufferedIOBase, BytesIO, a
// zip member...). The document is the object's bytes from the position it
// had when opened to its end then. Reads go through the library's read-ahead
// windows (twdoc::WindowedSource), so the filter's small reads, seeks and
// tells cost no Python call of their own.
class FileObjectSource final : public twdoc::WindowedSource, public PythonStop {
public:
    // With the GIL held. Throws py::error_already_set when the object's
    // tell() or seek() fail.
    explicit FileObjectSource(py::object file);
    ~FileObjectSource() override;  // takes the GIL to let go of the object

    // The file object (a borrowed reference, for the garbage collector).
    PyObject *object() const { return file_; }

private:
    // The object's bytes from `start` into `bytes`, at most `capacity`; the
    // number read. Takes the GIL.
    size_t fill(uint64_t start, uint8_t *bytes, size_t capacity) override;
    [[noreturn]] void fail(py::error_already_set &&e);

    PyObject *file_;  // a strong reference
    bool has_readinto_ = false;
    uint64_t base_ = 0;  // where the document starts in the object
};

// A file by path, as the library reads it (twdoc::Source::file), whose
// reading on the main thread lets Python's signal handlers run every 50 ms
// (looked at once a MiB read), the GIL taken just for that: an exception they raise (KeyboardInterrupt)
// stops it. On other threads, where Python runs no handler, it is the
// library's source alone.
class InterruptibleFile final : public twdoc::Source, public PythonStop {
public:
    // `file` read on behalf of the thread that Python calls its main one.
    InterruptibleFile(std::unique_ptr<twdoc::Source> file, unsigned long main_thread);

    size_t read(void *into, size_t size) override;
    uint64_t seek(int64_t offset, Whence whence) override { return file_->seek(offset, whence); }
    uint64_t tell() override { return file_->tell(); }
    std::optional<twdoc::FileId> file_id() const override { return file_->file_id(); }

private:
    std::unique_ptr<twdoc::Source> file_;
    unsigned long main_thread_;  // Python's identifier of it
    std::chrono::steady_clock::time_point next_check_{};
    size_t unread_ = 0;  // bytes to read before the clock is looked at again
};

// An immutable bytes object, read in place (the object is kept alive).
class BytesSource final : public twdoc::Source {
public:
    explicit BytesSource(py::bytes bytes);  // with the GIL held
    ~BytesSource() override;                // takes the GIL

    size_t read(void *into, size_t size) override;
    uint64_t seek(int64_t offset, Whence whence) override;
    uint64_t tell() override { return pos_; }

private:
    PyObject *bytes_;
    const uint8_t *data_;
    uint64_t size_;
    uint64_t pos_ = 0;
};

// A buffer's bytes: bytes read in place, for as long as they live (they
// cannot change); any other buffer as a copy (it could change under the
// reading). With the GIL held.
std::unique_ptr<twdoc::Source> buffer_source(const py::object &data);

// A file object's source, of which the caller keeps a share, so that the
// Python exception behind a failed opening outlives the opening. A library
// error of looking at the object names `name`.
std::shared_ptr<FileObjectSource> file_source(const py::object &file, const std::string &name);
// The same for the file at `path`, its errors naming it.
std::shared_ptr<InterruptibleFile> path_source(const std::string &path);
// A Source that reads through such a share, for the library to own.
std::unique_ptr<twdoc::Source> shared_source(std::shared_ptr<twdoc::Source> source);

// What `call` returns; a library error that a Python exception stopping the
// reading caused (a file object's, a KeyboardInterrupt) raises that
// exception, as it was.
template <class F>
decltype(auto) reading_file(PythonStop &source, F &&call) {
    try {
        return call();
    } catch (const twdoc::Error &) {
        if (auto failure = source.take_failure()) throw std::move(*failure);
        throw;
    }
}

}  // namespace twpy
