/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// What a Document holds: its source, the filter and code page it is read
// with, its size, what identify() said of it and, once asked for, its
// fingerprint. The reader and the
// facade share it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <twfilter/document.hpp>

namespace twdoc {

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
    // the document; anything else goes on as it was thrown.
    [[noreturn]] void rethrow() const {
        try {
            throw;
        } catch (const NotADocumentError &) {
            throw;  // named at open already
        } catch (const Error &e) {
            if (e.file().empty()) throw e.with_file(name);
            throw;
        }
    }
};

}  // namespace twdoc
