/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// The documents twless was given: each opened when it is first shown, and
// kept open, with its place, while twless runs (so going back to one is
// instant, and standard input, read once, stays at hand).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <twfilter/document.hpp>

#include "layout.h"
#include "pager.h"
#include "stream.h"

namespace twless {

// How documents are opened: the filter, code page and -f.
struct OpenWith {
    std::shared_ptr<const twdoc::Filter> filter;
    std::shared_ptr<const twdoc::CodePage> code_page;
    bool force = false;
    bool mend = true;  // text-mode line ends read as CR LF
    bool running_texts = false;
    // Asked while a document is opened and its first screen read: true
    // stops it (Files::open then says so).
    bool (*stop)() = nullptr;
};

// A document open, without a pager yet: for writing it out as text.
struct OpenedDocument {
    std::optional<twdoc::Document> doc;
    NotingSource *source = nullptr;  // the document's own
};

// The document at `file` ("-": standard input), or the line that says why
// not (the file named, quoted where it holds control characters): a file
// that is no document says so, and that -f shows it anyway. `notice` is
// the line that says a text-mode transfer's line ends were mended, or "".
OpenedDocument open_document(const std::string &file, const OpenWith &with, std::string &error,
                             std::string &notice);
// The name a file goes by in messages, as a terminal may be shown it.
std::string shown_name(const std::string &file);

// One document being shown.
class Session {
public:
    Session(OpenedDocument opened, Layouter &layouter, Geometry geometry, bool running_texts);
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    const twdoc::Document &document() const { return *doc_; }
    Pager &pager() { return pager_; }

private:
    std::optional<twdoc::Document> doc_;
    Stream stream_;
    Pager pager_;
};

class Files {
public:
    Files(std::vector<std::string> names, OpenWith with, Layouter &layouter);

    size_t count() const { return names_.size(); }
    const std::string &name(size_t k) const { return names_[k]; }
    // File `k`'s session, opened now if it is not yet (its first screen
    // laid out for `geometry`, and `notice` set as open_document sets it);
    // null with the reason in `error`.
    Session *open(size_t k, Geometry geometry, std::string &error, std::string &notice);
    // A session opened elsewhere, for file `k`.
    void adopt(size_t k, std::unique_ptr<Session> session);
    // A file more, after file `after`; its index.
    size_t insert(size_t after, const std::string &name);
    void remove(size_t k);

private:
    std::vector<std::string> names_;
    std::vector<std::unique_ptr<Session>> sessions_;
    OpenWith with_;
    Layouter &layouter_;
};

}  // namespace twless
