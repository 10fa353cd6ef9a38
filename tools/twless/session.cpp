// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "session.h"

#include <unistd.h>

#include "program.h"

namespace twless {

// Opens documents and keeps each one's session in a slot that shares its index with the file's
// name. open_document hands the input to the document wrapped in a NotingSource and keeps a bare
// pointer to that source. Files::open builds a Session on the pair, whose stream and pager then
// read through the same source. A library error comes back as a line in `error`, with an empty or
// null result.
std::string shown_name(const std::string &file) { return file == "-" ? "standard input" : twtools::quote_name(file); }

OpenedDocument open_document(const std::string &file, const OpenWith &with, std::string &error,
                             std::string &notice) {
    const std::string name = file == "-" ? "standard input" : file;
    notice.clear();
    OpenedDocument o;
    try {
        std::unique_ptr<twdoc::Source> inner;
        try {
            inner = file == "-" ? twdoc::Source::descriptor(STDIN_FILENO) : twdoc::Source::file(file);
        } catch (const twdoc::Error &e) {
            throw e.with_file(name);  // its kind and errno kept
        }
        auto noting = std::make_unique<NotingSource>(std::move(inner));
        // Taken before the move below: ownership passes to the document, but the object stays at
        // its address.
        NotingSource &source = *noting;
        twdoc::OpenOptions open;
        open.filter = with.filter;
        open.code_page = with.code_page;
        open.force = with.force;
        open.mend_line_ends = with.mend;
        try {
            o.doc.emplace(twdoc::Document::open(std::move(noting), name, open));
        } catch (const twdoc::NotADocumentError &e) {
            error = twtools::shown(e) + " (twless -f shows it anyway)";
            return OpenedDocument{};
        } catch (const twdoc::Error &) {
            // Rethrown to the outer catch, so the next handler cannot wrap it in a second "cannot
            // read".
            throw;  // "cannot read: ..." and the like, named already
        } catch (const std::exception &e) {
            throw twdoc::Error(name, std::string("cannot read: ") + e.what());
        }
        // Known only once the document is open. With a text end of 1000, a read of 512 bytes at
        // 900 notes 1000, and one at 1024 notes nothing.
        source.set_text_end(o.doc->identity().layout_area);
        o.source = &source;
        if (o.doc->mended())
            notice = shown_name(file) + ": " + twdoc::mended_notice() + " (twless --no-mend shows it as it is)";
    } catch (const twdoc::Error &e) {
        error = twtools::shown(e);
        return OpenedDocument{};
    }
    return o;
}

// `opened.doc` must hold a value. The members depend on their declaration order: the stream needs
// doc_, the pager needs the stream.
Session::Session(OpenedDocument opened, Layouter &layouter, Geometry geometry, bool running_texts)
    : doc_(std::move(opened.doc)),
      stream_(*doc_, *opened.source, running_texts),
      // The file's size, as the source notes how far it was read.
      pager_(stream_, layouter, doc_->identity().size, geometry, running_texts) {}

// Sized from names_, since `names` has been moved from by then.
Files::Files(std::vector<std::string> names, OpenWith with, Layouter &layouter)
    : names_(std::move(names)), sessions_(names_.size()), with_(std::move(with)), layouter_(layouter) {}

Session *Files::open(size_t k, Geometry geometry, std::string &error, std::string &notice) {
    notice.clear();
    if (sessions_[k]) {
        sessions_[k]->pager().resize(geometry);
        return sessions_[k].get();
    }
    const std::string name = shown_name(names_[k]);
    try {
        OpenedDocument o = open_document(names_[k], with_, error, notice);
        if (!o.doc) return nullptr;
        NotingSource &source = *o.source;
        // If the constructor throws, the slot stays null and a later call tries again.
        source.set_stop(with_.stop);
        sessions_[k] = std::make_unique<Session>(std::move(o), layouter_, geometry, with_.running_texts);
        source.set_stop(nullptr);
    } catch (const Stopped &) {
        error = name + ": stopped before its first screen";
        return nullptr;
    } catch (const twdoc::Error &e) {
        error = twtools::shown(e);
        return nullptr;
    } catch (const std::exception &e) {
        error = name + ": cannot read: " + e.what();
        return nullptr;
    }
    return sessions_[k].get();
}

// Destroys any session already in the slot, so pointers to it from open() dangle.
void Files::adopt(size_t k, std::unique_ptr<Session> session) { sessions_[k] = std::move(session); }

size_t Files::insert(size_t after, const std::string &name) {
    // With three names, `after` 2 or 9 both give 3, the end.
    const size_t at = std::min(after + 1, names_.size());
    names_.insert(names_.begin() + static_cast<ptrdiff_t>(at), name);
    sessions_.insert(sessions_.begin() + static_cast<ptrdiff_t>(at), nullptr);
    return at;
}

// Later files move down one index.
void Files::remove(size_t k) {
    names_.erase(names_.begin() + static_cast<ptrdiff_t>(k));
    sessions_.erase(sessions_.begin() + static_cast<ptrdiff_t>(k));
}

}  // namespace twless
