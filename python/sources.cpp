// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "sources.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "errors.h"

namespace twpy {

namespace {

// The integer a Python call returned, or an error naming the call.
uint64_t offset_from(const py::object &r, const char *call) {
    if (!PyLong_Check(r.ptr())) throw twdoc::Error("", std::string("the file object's ") + call + " returned no integer");
    const long long v = PyLong_AsLongLong(r.ptr());
    // -1 is both the error return and a possible value, so PyErr_Occurred() tells them apart: an
    // integer too large for long long raises OverflowError, and a true -1 goes on to the check
    // below.
    if (v == -1 && PyErr_Occurred()) throw py::error_already_set();
    if (v < 0) throw twdoc::Error("", std::string("the file object's ") + call + " returned a negative offset");
    return static_cast<uint64_t>(v);
}

}  // namespace

std::optional<py::error_already_set> PythonStop::take_failure() {
    std::optional<py::error_already_set> e;
    // The swap leaves failure_ empty, so a failure is handed out once.
    e.swap(failure_);
    return e;
}

void PythonStop::stop(py::error_already_set &&e, const std::string &reason) {
    // Keeps the first failure if several follow. The library gets a twdoc::Error to handle, and
    // the Python exception waits here for take_failure().
    if (!failure_) failure_.emplace(std::move(e));
    throw twdoc::Error("", reason);
}

FileObjectSource::FileObjectSource(py::object file) : file_(file.release().ptr()) {
    py::handle f(file_);
    has_readinto_ = py::hasattr(f, "readinto");
    // The document begins where the file object stands, not at offset 0: a tell() of 100 and an
    // end at 1100 give a size of 1000, and fill() adds the 100 back. A position beyond the end
    // gives size 0.
    base_ = offset_from(f.attr("tell")(), "tell()");
    const uint64_t end = offset_from(f.attr("seek")(0, 2), "seek()");
    f.attr("seek")(base_, 0);
    set_size(end > base_ ? end - base_ : 0);
}

FileObjectSource::~FileObjectSource() {
    // Documents may be let go of on any thread, with or without the GIL.
    const PyGILState_STATE state = PyGILState_Ensure();
    Py_DECREF(file_);
    PyGILState_Release(state);
}

void FileObjectSource::fail(py::error_already_set &&e) {
    // The text must be taken before e is moved from.
    std::string what = e.what();
    stop(std::move(e), "cannot read: the file object failed: " + what);
}

size_t FileObjectSource::fill(uint64_t start, uint8_t *bytes, size_t capacity) {
    py::gil_scoped_acquire gil;
    try {
        // Ctrl-C reaches a long reading here.
        if (PyErr_CheckSignals() != 0) throw py::error_already_set();
        py::handle f(file_);
        f.attr("seek")(base_ + start, 0);
        // Stops at the size measured in the constructor, so data appended later is not read: size
        // 1000, start 900 and capacity 4096 give 100.
        const size_t want = static_cast<size_t>(std::min<uint64_t>(capacity, size() - start));
        size_t len = 0;
        // One call may return less than was asked for, so this goes on until want is reached or a
        // call gives 0, the end of the file.
        while (len < want) {
            const size_t ask = want - len;
            size_t got = 0;
            if (has_readinto_) {
                auto view = py::reinterpret_steal<py::object>(
                    PyMemoryView_FromMemory(reinterpret_cast<char *>(bytes + len),
                                            static_cast<Py_ssize_t>(ask), PyBUF_WRITE));
                if (!view) throw py::error_already_set();
                py::object r = f.attr("readinto")(view);
                // A view kept by the object could write into the window later.
                view.attr("release")();
                if (r.is_none()) throw twdoc::Error("", "the file object had no data ready (a non-blocking stream)");
                got = static_cast<size_t>(offset_from(r, "readinto()"));
                if (got > ask) throw twdoc::Error("", "the file object's readinto() claims more bytes than asked for");
            } else {
                py::object r = f.attr("read")(ask);
                if (r.is_none()) throw twdoc::Error("", "the file object had no data ready (a non-blocking stream)");
                Py_buffer view;
                // Takes any object with a buffer. A str, as a text stream returns it, has none,
                // and the TypeError becomes the failure.
                if (PyObject_GetBuffer(r.ptr(), &view, PyBUF_SIMPLE) != 0) throw py::error_already_set();
                got = static_cast<size_t>(view.len);
                // Copies only what fits. The check that throws comes after the release, so the
                // buffer is given back in either case.
                if (got <= ask) std::memcpy(bytes + len, view.buf, got);
                PyBuffer_Release(&view);
                if (got > ask) throw twdoc::Error("", "the file object's read() returned more bytes than asked for");
            }
            if (got == 0) break;
            len += got;
        }
        return len;
    } catch (py::error_already_set &e) {
        // fail() throws a twdoc::Error from inside this handler, and the handler below does not
        // catch that, so the message is not prefixed twice.
        fail(std::move(e));
    } catch (const twdoc::Error &e) {
        // The library rethrows a source's errors as they are: this one says
        // what failed.
        throw twdoc::Error("", "cannot read: " + e.reason());
    }
}

InterruptibleFile::InterruptibleFile(std::unique_ptr<twdoc::Source> file, unsigned long main_thread)
    : file_(std::move(file)), main_thread_(main_thread) {}

size_t InterruptibleFile::read(void *into, size_t size) {
    // The filter reads a few KiB at a time: the clock is looked at once a MiB.
    if ((unread_ -= std::min(unread_, size)) == 0) {
        unread_ = size_t{1} << 20;
        const auto now = std::chrono::steady_clock::now();
        // Python runs signal handlers in the main thread only, so other threads need not wait for
        // the GIL here. The main thread takes it at most once in 50 ms.
        if (now >= next_check_ && PyThread_get_thread_ident() == main_thread_) {
            next_check_ = now + std::chrono::milliseconds(50);
            py::gil_scoped_acquire gil;
            if (PyErr_CheckSignals() != 0) stop(py::error_already_set(), "interrupted");
        }
    }
    return file_->read(into, size);
}

// Reads from the bytes object's own memory: such objects are immutable, and the reference held
// keeps data_ valid. bytes_ must be declared before data_ and size_, which are computed from it.
BytesSource::BytesSource(py::bytes bytes)
    : bytes_(bytes.release().ptr()),
      data_(reinterpret_cast<const uint8_t *>(PyBytes_AS_STRING(bytes_))),
      size_(static_cast<uint64_t>(PyBytes_GET_SIZE(bytes_))) {}

BytesSource::~BytesSource() {
    const PyGILState_STATE state = PyGILState_Ensure();
    Py_DECREF(bytes_);
    PyGILState_Release(state);
}

size_t BytesSource::read(void *into, size_t count) {
    // A position at or past the end leaves 0 bytes, without the unsigned subtraction wrapping.
    // Size 10, position 8 and a count of 4 read 2.
    const uint64_t left = pos_ < size_ ? size_ - pos_ : 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(left, count));
    if (n) std::memcpy(into, data_ + pos_, n);
    pos_ += n;
    return n;
}

uint64_t BytesSource::seek(int64_t offset, Whence whence) {
    return pos_ = twdoc::Source::seek_within(pos_, size_, offset, whence);
}

std::unique_ptr<twdoc::Source> buffer_source(const py::object &data) {
    if (PyBytes_Check(data.ptr())) return std::make_unique<BytesSource>(py::reinterpret_borrow<py::bytes>(data));
    Py_buffer view;
    if (PyObject_GetBuffer(data.ptr(), &view, PyBUF_C_CONTIGUOUS) != 0) throw py::error_already_set();
    struct Release {
        Py_buffer *v;
        ~Release() { PyBuffer_Release(v); }
    } release{&view};
    // release runs after the returned Source is built, so the view stays held while memory() runs,
    // and is given back if it throws.
    return twdoc::Source::memory(
        std::span<const uint8_t>(static_cast<const uint8_t *>(view.buf), static_cast<size_t>(view.len)));
}

std::shared_ptr<FileObjectSource> file_source(const py::object &file, const std::string &name) {
    try {
        return std::make_shared<FileObjectSource>(file);
    } catch (const twdoc::Error &) {
        rethrow_named(name);
    }
}

std::shared_ptr<InterruptibleFile> path_source(const std::string &path) {
    const auto main_thread = py::module_::import("threading").attr("main_thread")().attr("ident").cast<unsigned long>();
    std::unique_ptr<twdoc::Source> file;
    try {
        // When opening throws, nogil ends with the try block, so the handler runs with the GIL
        // held again.
        py::gil_scoped_release nogil;  // opening a FIFO waits for its writer
        file = twdoc::Source::file(path);
    } catch (const twdoc::Error &) {
        rethrow_named(path);
    }
    return std::make_shared<InterruptibleFile>(std::move(file), main_thread);
}

namespace {

// Lets the library own a unique_ptr while the caller keeps its shared_ptr and can still reach the
// source afterwards. Wrappers of one source share its read position.
class SharedFileSource final : public twdoc::Source {
public:
    explicit SharedFileSource(std::shared_ptr<twdoc::Source> s) : s_(std::move(s)) {}
    size_t read(void *into, size_t size) override { return s_->read(into, size); }
    uint64_t seek(int64_t offset, Whence whence) override { return s_->seek(offset, whence); }
    uint64_t tell() override { return s_->tell(); }
    std::optional<twdoc::FileId> file_id() const override { return s_->file_id(); }

private:
    std::shared_ptr<twdoc::Source> s_;
};

}  // namespace

std::unique_ptr<twdoc::Source> shared_source(std::shared_ptr<twdoc::Source> source) {
    return std::make_unique<SharedFileSource>(std::move(source));
}

}  // namespace twpy
