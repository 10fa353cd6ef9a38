// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "output_stream.h"

#include <unistd.h>

#include <cstring>

#include "temporaries.h"

namespace twview {

namespace {

// The system's reason, or the library's own without its "cannot write: ".
std::string why(const twdoc::Error &e) {
    if (e.error_number()) return std::strerror(e.error_number());
    const std::string &r = e.reason();
    return r.rfind("cannot write: ", 0) == 0 ? r.substr(14) : r;
}

}  // namespace

OutputStream::OutputStream(const std::string &path) {
    if (path.empty())
        sink_.emplace(STDOUT_FILENO);
    else
        sink_.emplace(path, &temporaries::registered());
}

void OutputStream::write(std::string_view bytes) {
    if (!error_.empty()) return;
    try {
        sink_->write(bytes);
    } catch (const twdoc::Error &e) {
        error_ = why(e);
    }
}

std::string OutputStream::finish() {
    if (!error_.empty()) {
        sink_->discard();
        return error_;
    }
    try {
        sink_->commit();  // an empty result is still a file
    } catch (const twdoc::Error &e) {
        error_ = why(e);
    }
    return error_;
}

void OutputStream::discard() { sink_->discard(); }

}  // namespace twview
