/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// What a Document holds: its source, the filter and code page it is read
// with, its size, what identify() said of it and, once asked for, its
// fingerprint. The reader and the
// facade share it.
#pragma once

#include <memory>
#include <exception>
#include <new>
#include <optional>
#include <string>

#include <twfilter/document.hpp>

namespace twdoc {

// Makes this thread's exception state in the C++ runtime now, while there is
// memory for it; every call of a Document or Reader begins so. Where
// libstdc++ was loaded with dlopen (into a Python interpreter), a thread
// would otherwise get it at its first exception, and when that is a
// std::bad_alloc the dynamic loader finds no memory for it and ends the
// process.
inline void ready_to_throw() {
    volatile int in_flight = std::uncaught_exceptions();  // a pure function: only a used result is asked for
    (void)in_flight;
}

struct DocumentImpl {
    std::string name;
    std::unique_ptr<Source> source;
    std::shared_ptr<const Filter> filter;
    std::shared_ptr<const CodePage> code_page;
    uint64_t size = 0;  // of the bytes the filter reads
    Identity identity;
    bool mended = false;          // source is the file with its line ends mended
    std::optional<FileId> file;   // the file read, if one
    mutable std::optional<uint64_t> fingerprint_cache;

    uint64_t fingerprint() const;

    // The filter ends the text within a read per byte and two more.
    uint64_t max_reads() const { return size + 2; }
    DocumentInfo info(Paper paper = Paper::letter) const {
        DocumentInfo i;
        i.name = name;
        i.use(paper);
        return i;
    }
    // Errors of the library's own parts (and a Source's twdoc::Error) name
    // the document, and so does memory running out, wherever it did;
    // anything else goes on as it was thrown.
    [[noreturn]] void rethrow() const {
        try {
            throw;
        } catch (const NotADocumentError &) {
            throw;  // named at open already
        } catch (const Error &e) {
            if (e.file().empty()) throw e.with_file(name);
            throw;
        } catch (const std::bad_alloc &) {
            // What the failed call held is given back by now.
            throw Error::out_of_memory(name);
        }
    }
};

}  // namespace twdoc
