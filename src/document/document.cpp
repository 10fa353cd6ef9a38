// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include <ostream>

#include <twfilter/document.hpp>

#include "host/driver.h"
#include "input/sources.h"
#include "model/builder.h"
#include "model/document_impl.h"
#include "writers/html_writer.h"
#include "writers/markdown_writer.h"
#if TWDOC_HAVE_ODT
#include "writers/odt_writer.h"
#endif
#include "writers/output.h"
#include "writers/sinks.h"
#include "writers/text_writer.h"
#include "writers/trace_writer.h"

namespace twdoc {

const char *format_name(Format format) {
    switch (format) {
        case Format::text: return "text";
        case Format::html: return "html";
        case Format::markdown: return "markdown";
        case Format::trace: return "trace";
        case Format::odt: return "odt";
        case Format::fodt: return "fodt";
    }
    return "unknown";
}

const char *extension(Format format) {
    switch (format) {
        case Format::text: return "txt";
        case Format::html: return "html";
        case Format::markdown: return "md";
        case Format::trace: return "trace";
        case Format::odt: return "odt";
        case Format::fodt: return "fodt";
    }
    return "out";
}

Document::Document(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Document::Document(Document &&) noexcept = default;
Document &Document::operator=(Document &&) noexcept = default;
Document::~Document() = default;

Document Document::open(const std::filesystem::path &path, OpenOptions options) {
    std::unique_ptr<Source> source;
    try {
        source = Source::file(path);
    } catch (const Error &e) {
        throw Error(path.string(), e.reason());
    }
    return open(std::move(source), path.string(), std::move(options));
}

Document Document::from_bytes(std::span<const uint8_t> bytes, std::string name, OpenOptions options) {
    return open(Source::memory(bytes), std::move(name), std::move(options));
}

Document Document::open(std::unique_ptr<Source> source, std::string name, OpenOptions options) {
    auto impl = std::make_unique<Impl>();
    impl->name = std::move(name);
    try {
        if (!source) throw Error("", "no source given");
        impl->filter = options.filter ? std::move(options.filter) : Filter::find();
        impl->code_page = options.code_page ? std::move(options.code_page) : CodePage::open(CodePage::kDefault);
        impl->size = source->seek(0, Source::Whence::end);
        source->seek(0, Source::Whence::start);
        if (impl->size >= kMaxDocumentSize) throw Error("", too_large_message());
        impl->source = std::move(source);
    } catch (...) {
        impl->rethrow();
    }
    return Document(std::move(impl));
}

const std::string &Document::name() const { return impl_->name; }
uint64_t Document::size() const { return impl_->size; }
const Filter &Document::filter() const { return *impl_->filter; }

uint64_t Document::fingerprint() const { return impl_->fingerprint(); }

namespace {

// The whole document through the builder into `listener`, on that sheet.
void build(const Document::Impl &d, Listener &listener, int32_t break_answer, Paper paper) {
    SourceBlockFile file(*d.source, d.size);
    DocumentBuilder builder(*d.code_page, listener, d.info(paper));
    const DriveResult run = drive(d.filter->entry(), file, builder, break_answer, d.max_reads());
    if (!run.ended) throw Error("", "no end of the text after " + std::to_string(d.max_reads()) + " reads");
    builder.finish();
}

}  // namespace

void Document::read(Listener &listener, int32_t break_answer) const {
    try {
        build(*impl_, listener, break_answer, locale_paper());
    } catch (...) {
        impl_->rethrow();
    }
}

void Document::convert(Format format, ByteSink &sink, const ConvertOptions &o) const {
    const Impl &d = *impl_;
    try {
        const Paper paper = o.paper.value_or(locale_paper());
        Output out(sink);
        switch (format) {
            case Format::trace: {
                // The trace records the reads that were made, the bound included.
                SourceBlockFile file(*d.source, d.size);
                TraceWriter trace(out);
                drive(d.filter->entry(), file, trace, o.break_answer, d.max_reads());
                break;
            }
            case Format::text: {
                TextWriter text(out, o.show_commands, o.keep_tabs);
                build(d, text, o.break_answer, paper);
                break;
            }
            case Format::html: {
                HtmlWriter html(out, o.title.empty() ? d.name : o.title, o.show_commands);
                build(d, html, o.break_answer, paper);
                break;
            }
            case Format::markdown: {
                MarkdownWriter md(out, o.show_commands, o.markdown_headers);
                build(d, md, o.break_answer, paper);
                break;
            }
            case Format::odt:
            case Format::fodt:
#if TWDOC_HAVE_ODT
                write_odt(*this, format == Format::fodt, sink, o, paper);
                break;
#else
                throw Error("", "this build has no ODT writer (it needs librevenge, libodfgen and libzip)");
#endif
        }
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
    FileSink sink(path);
    convert(format, sink, options);
    sink.commit();
}

std::string Document::convert(Format format, const ConvertOptions &options) const {
    StringSink sink;
    convert(format, sink, options);
    return std::move(sink.text);
}

}  // namespace twdoc
