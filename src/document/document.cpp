// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include <new>
#include <ostream>

#include <twfilter/document.hpp>

#include "host/driver.h"
#include "host/filter_access.h"
#include "input/line_ends.h"
#include "input/sources.h"
#include "model/builder.h"
#include "model/document_impl.h"
#include "writers/output.h"
#include "writers/registry.h"
#include "writers/sinks.h"

namespace twdoc {

// Opens documents and runs each reading or conversion of them. Every way of opening ends in the
// overload that takes a Source, which measures, identifies and perhaps wraps it before the
// document owns it. Reading and converting then drive the filter over that one source, either
// through a DocumentBuilder that feeds a Listener or, for writers that want them, with the
// filter's raw calls. The convert overloads for streams, paths and strings only differ in the sink
// they pass to the ByteSink one.
Document::Document(std::unique_ptr<DocumentImpl> impl) : impl_(std::move(impl)) {}
Document::Document(Document &&) noexcept = default;
Document &Document::operator=(Document &&) noexcept = default;
Document::~Document() = default;

Document Document::open(const std::filesystem::path &path, OpenOptions options) {
    ready_to_throw();
    std::unique_ptr<Source> source;
    try {
        source = Source::file(path);
    } catch (const Error &e) {
        // The source's own error is given the path here, because the overload called below has not
        // yet been reached to add the name.
        throw e.with_file(path.string());
    } catch (const std::bad_alloc &) {
        throw Error::out_of_memory(path.string());
    }
    return open(std::move(source), path.string(), std::move(options));
}

Document Document::from_bytes(std::span<const uint8_t> bytes, std::string name, OpenOptions options) {
    return open(Source::memory(bytes), std::move(name), std::move(options));
}

Document Document::open(std::unique_ptr<Source> source, std::string name, OpenOptions options) {
    ready_to_throw();
    // Made before the try block, and named at once, so that the handler below has an object to
    // call and a name for the error.
    auto impl = std::make_unique<DocumentImpl>();
    impl->name = std::move(name);
    try {
        if (!source) throw Error("", "no source given");
        // A filter or code page from the caller wins; the search and the default table are used
        // only when none is given.
        impl->filter = options.filter ? std::move(options.filter) : Filter::find();
        impl->code_page = options.code_page ? std::move(options.code_page) : CodePage::open(CodePage::kDefault);
        // Seeking to the end yields the size. The source must be back at its start before identify
        // reads it.
        impl->size = source->seek(0, Source::Whence::end);
        source->seek(0, Source::Whence::start);
        // A document of exactly kMaxDocumentSize bytes is refused too.
        if (impl->size >= kMaxDocumentSize) throw Error(ErrorKind::not_a_document, "", too_large_message());
        impl->identity = identify(*source);
        // With force, an unrecognised document is opened all the same, and its identity still
        // tells that it was not recognised.
        if (!impl->identity && !options.force) throw NotADocumentError(impl->name, impl->identity);
        // Asked of the source as given, before a MendedSource may take its place.
        impl->file = source->file_id();
        if (impl->identity.text_mode_line_ends && options.mend_line_ends) {
            source = std::make_unique<MendedSource>(std::move(source));
            // Measured again through the wrapper, since the size must match the bytes that
            // readings will get from it.
            impl->size = source->seek(0, Source::Whence::end);
            source->seek(0, Source::Whence::start);
            impl->mended = true;
        }
        impl->source = std::move(source);
    } catch (...) {
        impl->rethrow();
    }
    return Document(std::move(impl));
}

const std::string &Document::name() const { return impl_->name; }
uint64_t Document::size() const { return impl_->size; }
const Identity &Document::identity() const { return impl_->identity; }
bool Document::mended() const { return impl_->mended; }
std::optional<FileId> Document::file_id() const { return impl_->file; }
const Filter &Document::filter() const { return *impl_->filter; }

uint64_t Document::fingerprint() const { return impl_->fingerprint(); }

namespace {

// The whole document through the builder into `listener`, on that sheet.
void build(const DocumentImpl &d, Listener &listener, int32_t break_answer, Paper paper) {
    SourceBlockFile file(*d.source, d.size);
    DocumentBuilder builder(*d.code_page, listener, d.info(paper));
    const DriveResult run = drive(FilterAccess::entry(*d.filter), file, builder, break_answer, d.max_reads());
    // drive throws the source's, sink's and filter's failures itself, so this is the one case
    // left: max_reads used up without an end-of-text break.
    if (!run.ended) throw Error(ErrorKind::filter, "", "no end of the text after " + std::to_string(d.max_reads()) + " reads");
    // Reached only after a complete reading; a failed one leaves the listener without the
    // builder's finish.
    builder.finish();
}

}  // namespace

void Document::read(Listener &listener, int32_t break_answer) const {
    ready_to_throw();
    try {
        build(*impl_, listener, break_answer, locale_paper());
    } catch (...) {
        impl_->rethrow();
    }
}

void Document::convert(Format format, ByteSink &sink, const ConvertOptions &o) const {
    ready_to_throw();
    const DocumentImpl &d = *impl_;
    try {
        const WriterRow &row = writer_for(format);
        // Checked before any output is produced, so a refusal leaves the sink untouched.
        check_memory(row, d.size, o.memory_limit);
        Output out(sink);
        const WriterArgs args{out, sink, o, d.name};
        // A row either takes the filter's calls as they come or supplies a Listener for the
        // builder's events. The first kind has no use for the paper size.
        if (row.calls) {
            // The trace records the reads that were made, the bound included.
            SourceBlockFile file(*d.source, d.size);
            row.calls(args, CallFeed{FilterAccess::entry(*d.filter), file, o.break_answer, d.max_reads()});
        } else {
            const std::unique_ptr<Listener> writer = row.events(args);
            // A writer that reads on overrides the caller's answer to breaks. The locale's paper
            // is used only when the options name none.
            build(d, *writer, row.reads_on ? SO_BREAK_GO_ON : o.break_answer, o.paper.value_or(locale_paper()));
        }
        // Inside the try block, so that a failure to write the last buffered bytes is handled like
        // any other.
        out.flush();
    } catch (...) {
        d.rethrow();
    }
}

void Document::convert(Format format, std::ostream &os, const ConvertOptions &options) const {
    OstreamSink sink(os);
    convert(format, sink, options);
    os.flush();
}

void Document::convert(Format format, const std::filesystem::path &path, const ConvertOptions &options) const {
    try {
        check_memory(writer_for(format), impl_->size, options.memory_limit);  // before the output is made
    } catch (...) {
        impl_->rethrow();
    }
    try {
        FileSink sink(path);
        // The sink must know the document's own file before open() is called. Sources without a
        // file identity have nothing to pass.
        if (impl_->file) sink.protect(*impl_->file);
        sink.open();  // before the document is read
        convert(format, sink, options);
        // Skipped when the conversion throws, so the sink is then destroyed uncommitted.
        sink.commit();
    } catch (const std::bad_alloc &) {
        impl_->rethrow();
    }
}

std::string Document::convert(Format format, const ConvertOptions &options) const {
    StringSink sink;
    convert(format, sink, options);
    // A member of a local is not moved implicitly on return; without std::move the whole text
    // would be copied.
    return std::move(sink.text);
}

}  // namespace twdoc
