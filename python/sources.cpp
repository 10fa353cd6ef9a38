// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "sources.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace twpy {

namespace {

// Where a seek lands, or an error before the start.
uint64_t moved(uint64_t pos, uint64_t size, int64_t offset, twdoc::Source::Whence whence) {
    using W = twdoc::Source::Whence;
    const int64_t base = whence == W::start ? 0 : whence == W::end ? static_cast<int64_t>(size) : static_cast<int64_t>(pos);
    const int64_t where = base + offset;
    if (where < 0) throw twdoc::Error("", "seek before the start");
    return static_cast<uint64_t>(where);
}

// The integer a Python call returned, or an error naming the call.
uint64_t offset_from(const py::object &r, const char *call) {
    if (!PyLong_Check(r.ptr())) throw twdoc::Error("", std::string("the file object's ") + call + " returned no integer");
    const long long v = PyLong_AsLongLong(r.ptr());
    if (v == -1 && PyErr_Occurred()) throw py::error_already_set();
    if (v < 0) throw twdoc::Error("", std::string("the file object's ") + call + " returned a negative offset");
    return static_cast<uint64_t>(v);
}

}  // namespace

FileObjectSource::FileObjectSource(py::object file) : file_(file.release().ptr()) {
    py::handle f(file_);
    has_readinto_ = py::hasattr(f, "readinto");
    base_ = offset_from(f.attr("tell")(), "tell()");
    const uint64_t end = offset_from(f.attr("seek")(0, 2), "seek()");
    f.attr("seek")(base_, 0);
    size_ = end > base_ ? end - base_ : 0;
}

FileObjectSource::~FileObjectSource() {
    // Documents may be let go of on any thread, with or without the GIL.
    const PyGILState_STATE state = PyGILState_Ensure();
    failure_.reset();
    Py_DECREF(file_);
    PyGILState_Release(state);
}

std::optional<py::error_already_set> FileObjectSource::take_failure() {
    std::optional<py::error_already_set> e;
    e.swap(failure_);
    return e;
}

void FileObjectSource::fail(py::error_already_set &&e) {
    std::string what = e.what();
    if (!failure_) failure_.emplace(std::move(e));
    throw twdoc::Error("", "cannot read: the file object failed: " + what);
}

void FileObjectSource::fill(Window &w) {
    py::gil_scoped_acquire gil;
    try {
        // Ctrl-C reaches a long reading here.
        if (PyErr_CheckSignals() != 0) throw py::error_already_set();
        py::handle f(file_);
        f.attr("seek")(base_ + w.start, 0);
        const size_t want = static_cast<size_t>(std::min<uint64_t>(kWindow, size_ - w.start));
        while (w.len < want) {
            const size_t ask = want - w.len;
            size_t got = 0;
            if (has_readinto_) {
                auto view = py::reinterpret_steal<py::object>(
                    PyMemoryView_FromMemory(reinterpret_cast<char *>(w.bytes.data() + w.len),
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
                if (PyObject_GetBuffer(r.ptr(), &view, PyBUF_SIMPLE) != 0) throw py::error_already_set();
                got = static_cast<size_t>(view.len);
                if (got <= ask) std::memcpy(w.bytes.data() + w.len, view.buf, got);
                PyBuffer_Release(&view);
                if (got > ask) throw twdoc::Error("", "the file object's read() returned more bytes than asked for");
            }
            if (got == 0) break;
            w.len += got;
        }
    } catch (py::error_already_set &e) {
        fail(std::move(e));
    } catch (const twdoc::Error &e) {
        // The library rethrows a source's errors as they are: this one says
        // what failed.
        throw twdoc::Error("", "cannot read: " + e.reason());
    }
}

FileObjectSource::Window &FileObjectSource::window_at(uint64_t at) {
    Window *oldest = &windows_[0];
    for (auto &w : windows_) {
        if (w.len > 0 && at >= w.start && at < w.start + w.len) {
            w.used = ++clock_;
            return w;
        }
        if (w.used < oldest->used) oldest = &w;
    }
    Window &w = *oldest;
    if (w.bytes.empty()) w.bytes.resize(kWindow);
    w.start = at - at % kWindow;
    w.len = 0;
    w.used = ++clock_;
    fill(w);
    return w;
}

size_t FileObjectSource::read(void *into, size_t count) {
    size_t got = 0;
    auto *out = static_cast<uint8_t *>(into);
    while (got < count && pos_ < size_) {
        const Window &w = window_at(pos_);
        if (pos_ >= w.start + w.len) break;  // the object ended early
        const size_t at = static_cast<size_t>(pos_ - w.start);
        const size_t n = std::min<size_t>(count - got, w.len - at);
        std::memcpy(out + got, w.bytes.data() + at, n);
        got += n;
        pos_ += n;
    }
    return got;
}

uint64_t FileObjectSource::seek(int64_t offset, Whence whence) { return pos_ = moved(pos_, size_, offset, whence); }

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
    const uint64_t left = pos_ < size_ ? size_ - pos_ : 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(left, count));
    if (n) std::memcpy(into, data_ + pos_, n);
    pos_ += n;
    return n;
}

uint64_t BytesSource::seek(int64_t offset, Whence whence) { return pos_ = moved(pos_, size_, offset, whence); }

}  // namespace twpy
