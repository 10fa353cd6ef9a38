/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// Document sources that Python hands in: a binary file object, and bytes or
// another buffer.
//
// They are read by the filter with the GIL released. A file object is
// called back into Python for each block read (the GIL taken for just that
// call); a Python exception raised there is kept, so that the call into the
// module that was reading raises it as it was.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <twfilter/document.hpp>

namespace twpy {

namespace py = pybind11;

// A seekable binary file object (io.RawIOBase, io.BufferedIOBase, BytesIO, a
// zip member...). The document is the object's bytes from the position it
// had when opened to its end then. Reads go through the library's read-ahead
// windows (twdoc::WindowedSource), so the filter's small reads, seeks and
// tells cost no Python call of their own.
class FileObjectSource final : public twdoc::WindowedSource {
public:
    // With the GIL held. Throws py::error_already_set when the object's
    // tell() or seek() fail.
    explicit FileObjectSource(py::object file);
    ~FileObjectSource() override;  // takes the GIL to let go of the object

    // The Python exception that made a read fail, once; with it, the
    // library's error about the failed read is only its echo.
    std::optional<py::error_already_set> take_failure();

private:
    // The object's bytes from `start` into `bytes`, at most `capacity`; the
    // number read. Takes the GIL.
    size_t fill(uint64_t start, uint8_t *bytes, size_t capacity) override;
    [[noreturn]] void fail(py::error_already_set &&e);

    PyObject *file_;  // a strong reference
    bool has_readinto_ = false;
    uint64_t base_ = 0;  // where the document starts in the object
    std::optional<py::error_already_set> failure_;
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
// A Source that reads through such a share, for the library to own.
std::unique_ptr<twdoc::Source> shared_source(std::shared_ptr<FileObjectSource> source);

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

}  // namespace twpy
