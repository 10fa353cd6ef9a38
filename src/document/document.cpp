// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <optional>
#include <ostream>

#include <twfilter/document.hpp>

#include "builder.h"
#include "driver.h"
#include "html_writer.h"
#include "markdown_writer.h"
#if TWDOC_HAVE_ODT
#include "odt_writer.h"
#endif
#include "output.h"
#include "sources.h"
#include "text_writer.h"
#include "trace_writer.h"

namespace twdoc {

struct Document::Impl {
    std::string name;
    std::unique_ptr<Source> source;
    std::shared_ptr<const Filter> filter;
    std::shared_ptr<const CodePage> code_page;
    uint64_t size = 0;
    Identity identity;
    mutable std::optional<uint64_t> fingerprint_cache;

    uint64_t fingerprint() const;

    // The filter ends the text within a read per byte and two more.
    uint64_t max_reads() const { return size + 2; }
    DocumentInfo info() const {
        DocumentInfo i;
        i.name = name;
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
            if (e.file().empty()) throw Error(name, e.reason());
            throw;
        }
    }
};

namespace {

// The document's fingerprint: FNV-1a over its size and its first and last
// 64 KiB, never 0 (which marks a position of no document).
uint64_t fingerprint_of(Source &source, uint64_t size) {
    uint64_t h = 0xcbf29ce484222325u;
    const auto mix = [&h](const uint8_t *p, size_t n) {
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3u;
    };
    uint8_t size_bytes[8];
    for (int i = 0; i < 8; ++i) size_bytes[i] = static_cast<uint8_t>(size >> (8 * i));
    mix(size_bytes, 8);
    constexpr size_t kEnd = 64 * 1024;
    std::vector<uint8_t> buf(kEnd);
    const auto take = [&](uint64_t from, size_t n) {
        source.seek(static_cast<int64_t>(from), Source::Whence::start);
        size_t got = 0;
        while (got < n) {
            const size_t r = source.read(buf.data() + got, n - got);
            if (r == 0) break;
            got += r;
        }
        mix(buf.data(), got);
    };
    take(0, static_cast<size_t>(std::min<uint64_t>(size, kEnd)));
    if (size > kEnd) take(size - std::min<uint64_t>(size - kEnd, kEnd), static_cast<size_t>(std::min<uint64_t>(size - kEnd, kEnd)));
    source.seek(0, Source::Whence::start);
    return h ? h : 1;
}

class OstreamSink final : public ByteSink {
public:
    explicit OstreamSink(std::ostream &os) : os_(os) {}
    void write(std::string_view bytes) override {
        os_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!os_) throw Error("", "cannot write the output stream");
    }

private:
    std::ostream &os_;
};

class StringSink final : public ByteSink {
public:
    void write(std::string_view bytes) override { text += bytes; }
    std::string text;
};

// A file that appears under its name only once complete: a temporary beside
// it, renamed over it at the end.
class FileSink final : public ByteSink {
public:
    explicit FileSink(const std::filesystem::path &path) : path_(path), final_(path) {
        struct stat st {};
        if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
            // A FIFO, a terminal or /dev/null is written into: a file renamed
            // over it would replace the device instead of feeding it.
            fd_ = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
            if (fd_ < 0) fail();
            return;
        }
        // A symbolic link to a file is kept and the file it names replaced.
        std::error_code ec;
        if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            if (auto real = std::filesystem::canonical(path, ec); !ec) final_ = real;
        std::string templ = final_.string() + ".XXXXXX";
        fd_ = mkostemp(templ.data(), O_CLOEXEC);
        if (fd_ < 0) fail();
        temp_ = templ;
    }
    ~FileSink() override {
        if (fd_ >= 0) close(fd_);
        if (!temp_.empty()) unlink(temp_.c_str());
    }
    void write(std::string_view bytes) override {
        const char *p = bytes.data();
        size_t n = bytes.size();
        while (n > 0) {
            const ssize_t w = ::write(fd_, p, n);
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) fail();
            p += w;
            n -= static_cast<size_t>(w);
        }
    }
    void commit() {
        const int fd = fd_;
        if (temp_.empty()) {  // written into directly
            fd_ = -1;
            if (close(fd) != 0) fail();
            return;
        }
        // The mode a plain creat() would give, or the replaced file's.
        struct stat old {};
        mode_t mode = 0644;
        if (stat(final_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) mode = old.st_mode & 0777;
        if (fchmod(fd, mode) != 0) fail();
        fd_ = -1;
        if (close(fd) != 0) fail();
        if (rename(temp_.c_str(), final_.c_str()) != 0) fail();
        temp_.clear();
    }

private:
    [[noreturn]] void fail() { throw Error(path_.string(), std::string("cannot write: ") + std::strerror(errno)); }
    std::filesystem::path path_;
    std::filesystem::path final_;  // path_ with a symbolic link resolved
    std::string temp_;
    int fd_ = -1;
};

// The checks a save block has to pass before the filter sees it: the
// position lies in the document, and the fields with few values have one of
// them. The byte positions are those of the filter's save block.
const char *block_fault(const std::array<uint8_t, VW_SAVE_SIZE> &b, uint64_t size) {
    uint32_t seek_pos;
    std::memcpy(&seek_pos, &b[0], 4);
    if (seek_pos > size) return "its position lies past the document's end";
    for (int i = 4; i <= 10; ++i)
        if (b[i] > 1) return "an attribute flag is neither 0 nor 1";
    uint16_t justify;
    std::memcpy(&justify, &b[24], 2);
    if (justify > 1) return "the justification flag is neither 0 nor 1";
    if (b[26] < SO_ALIGN_LEFT || b[26] > SO_ALIGN_JUSTIFY) return "the alignment is out of range";
    if (b[40] > 1) return "the first-read flag is neither 0 nor 1";
    for (int i : {11, 14, 15, 27, 30, 31, 41, 42, 43})
        if (b[i] != 0) return "a padding byte is not 0";
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------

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
        impl->identity = identify(*source);
        if (!impl->identity && !options.force) throw NotADocumentError(impl->name, impl->identity);
        impl->source = std::move(source);
    } catch (...) {
        impl->rethrow();
    }
    return Document(std::move(impl));
}

const std::string &Document::name() const { return impl_->name; }
uint64_t Document::size() const { return impl_->size; }
const Identity &Document::identity() const { return impl_->identity; }
const Filter &Document::filter() const { return *impl_->filter; }

uint64_t Document::Impl::fingerprint() const {
    if (!fingerprint_cache) {
        try {
            fingerprint_cache = fingerprint_of(*source, size);
        } catch (...) {
            rethrow();
        }
    }
    return *fingerprint_cache;
}

uint64_t Document::fingerprint() const { return impl_->fingerprint(); }

namespace {

// The whole document through the builder into `listener`.
void build(const Document::Impl &d, Listener &listener, int32_t break_answer) {
    SourceBlockFile file(*d.source, d.size);
    DocumentBuilder builder(*d.code_page, listener, d.info());
    const DriveResult run = drive(d.filter->entry(), file, builder, break_answer, d.max_reads());
    if (!run.ended) throw Error("", "no end of the text after " + std::to_string(d.max_reads()) + " reads");
    builder.finish();
}

}  // namespace

void Document::read(Listener &listener, int32_t break_answer) const {
    try {
        build(*impl_, listener, break_answer);
    } catch (...) {
        impl_->rethrow();
    }
}

void Document::convert(Format format, ByteSink &sink, const ConvertOptions &o) const {
    const Impl &d = *impl_;
    try {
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
                build(d, text, o.break_answer);
                break;
            }
            case Format::html: {
                HtmlWriter html(out, o.title.empty() ? d.name : o.title, o.show_commands);
                build(d, html, o.break_answer);
                break;
            }
            case Format::markdown: {
                MarkdownWriter md(out, o.show_commands, o.markdown_headers);
                build(d, md, o.break_answer);
                break;
            }
            case Format::odt:
            case Format::fodt:
#if TWDOC_HAVE_ODT
                write_odt(*this, format == Format::fodt, sink, o);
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

// ---------------------------------------------------------------------------
// Positions

Position::Position(std::span<const uint8_t> block, uint64_t fingerprint, uint32_t page, uint32_t skip,
                   FormatState format)
    : fingerprint_(fingerprint), page_(page), skip_(skip), format_(std::move(format)) {
    if (block.size() != kBlockSize)
        throw Error("", "a save block has " + std::to_string(kBlockSize) + " bytes, not " +
                            std::to_string(block.size()));
    std::memcpy(block_.data(), block.data(), kBlockSize);
}

namespace {
// The last byte is the form's version: a form that holds other things is
// another tag, so an older or newer one is refused rather than misread.
constexpr char kTag[8] = {'t', 'w', 'd', 'o', 'c', 'p', 'o', '2'};

void put64(std::string &s, uint64_t v) {
    for (int i = 0; i < 8; ++i) s += static_cast<char>(v >> (8 * i));
}
uint64_t get64(const char *p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    return v;
}
void put32(std::string &s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
}
uint32_t get32(const char *p) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{static_cast<unsigned char>(p[i])} << (8 * i);
    return v;
}
void put16(std::string &s, uint16_t v) {
    for (int i = 0; i < 2; ++i) s += static_cast<char>(v >> (8 * i));
}
uint16_t get16(const char *p) {
    return static_cast<uint16_t>(static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8);
}
// Signed values as their two's complement bits, and back.
void put_signed(std::string &s, int32_t v) { put32(s, static_cast<uint32_t>(v)); }
int32_t get_signed(const char *p) { return static_cast<int32_t>(get32(p)); }
}  // namespace

// The tag, fingerprint, page, skip, the block; then the format: alignment,
// indents (left, right, first), type size and line height of the layout, the
// attributes, the text's type size and the number of tab stops, each 32-bit;
// then each tab stop as its kind and character (16-bit, as the filter passes
// them) and its position.
std::string Position::to_bytes() const {
    const ParagraphFormat &f = format_.layout;
    std::string s(kTag, sizeof kTag);
    s.reserve(kBytesFixed + kBytesPerTab * f.tabs.size());
    put64(s, fingerprint_);
    put32(s, page_);
    put32(s, skip_);
    s.append(reinterpret_cast<const char *>(block_.data()), kBlockSize);
    for (const int32_t v : {static_cast<int32_t>(f.align), f.left, f.right, f.first, f.type_size, f.line_height})
        put_signed(s, v);
    put32(s, format_.attrs);
    put_signed(s, format_.type_size);
    put32(s, static_cast<uint32_t>(f.tabs.size()));
    for (const TabStop &t : f.tabs) {
        put16(s, static_cast<uint16_t>(t.kind));
        put16(s, static_cast<uint16_t>(t.align_char));
        put_signed(s, t.position);
    }
    return s;
}

Position Position::from_bytes(std::string_view bytes) {
    const auto refuse = [](const char *why) {
        return Error("", std::string("not a saved position (") + why + ")");
    };
    if (bytes.size() < kBytesFixed || std::memcmp(bytes.data(), kTag, sizeof kTag) != 0)
        throw refuse("expected the bytes that to_bytes made");
    const char *p = bytes.data() + sizeof kTag;
    const uint64_t fingerprint = get64(p);
    const uint32_t page = get32(p + 8);
    const uint32_t skip = get32(p + 12);
    const auto *block = reinterpret_cast<const uint8_t *>(p + 16);
    p += 16 + kBlockSize;
    // Codes that name no value of their enumeration are refused before they
    // become one.
    const int32_t align = get_signed(p);
    if (align < SO_ALIGN_LEFT || align > SO_ALIGN_JUSTIFY) throw refuse("damaged");
    FormatState format;
    ParagraphFormat &f = format.layout;
    f.align = static_cast<SoAlign>(align);
    f.left = get_signed(p + 4);
    f.right = get_signed(p + 8);
    f.first = get_signed(p + 12);
    f.type_size = get_signed(p + 16);
    f.line_height = get_signed(p + 20);
    const uint32_t attrs = get32(p + 24);
    format.type_size = get_signed(p + 28);
    const uint32_t tabs = get32(p + 32);
    p += 36;
    if ((bytes.size() - kBytesFixed) % kBytesPerTab != 0 || (bytes.size() - kBytesFixed) / kBytesPerTab != tabs)
        throw refuse("its length and its number of tab stops disagree");
    if (fingerprint == 0 || page == 0 || attrs > 0xFFFF) throw refuse("damaged");
    format.attrs = static_cast<AttrSet>(attrs);
    f.tabs.reserve(tabs);
    for (uint32_t i = 0; i < tabs; ++i, p += kBytesPerTab) {
        const uint16_t kind = get16(p), ch = get16(p + 2);
        if (kind < SO_TAB_LEFT || kind > SO_TAB_CHAR ||
            (ch != SO_TAB_ALIGN_NONE && ch != SO_TAB_ALIGN_COMMA && ch != SO_TAB_ALIGN_POINT))
            throw refuse("damaged");
        f.tabs.push_back(TabStop{static_cast<SoTabKind>(kind), static_cast<SoTabAlignChar>(ch), get_signed(p + 4)});
    }
    return Position(std::span<const uint8_t>(block, kBlockSize), fingerprint, page, skip, std::move(format));
}

// ---------------------------------------------------------------------------
// The pull reader

struct Reader::State final : Listener {
    explicit State(const Document &d)
        : impl(d.impl()),
          file(*impl.source, impl.size),
          instance(impl.filter->entry(), file.handle()),
          builder(*impl.code_page, *this, impl.info()),
          forward(builder) {
        if (instance.failure()) throw Error("", instance.failure());
        forward.break_answer = SO_BREAK_STOP;  // one paragraph per read
        instance.attach(forward);
        instance.open();
        block = instance.save();
    }

    void paragraph(const Paragraph &p) override { queue.push_back(p); }
    void running(const Paragraph &p) override { queue.push_back(p); }

    // One more read; false at the end of the text.
    bool read_once() {
        if (ended) return false;
        block = instance.save();
        builder_state = builder.state();
        taken = 0;
        const int32_t r = instance.read();
        ++reads;
        (void)r;
        check_reading(file, forward.bad_user_word, forward.failure);
        if (forward.saw_end) {
            ended = true;
        } else if (reads >= impl.max_reads()) {
            throw Error("", "no end of the text after " + std::to_string(impl.max_reads()) + " reads");
        }
        return true;
    }

    const Paragraph *next() {
        while (queue.empty())
            if (!read_once()) return nullptr;
        current = std::move(queue.front());
        queue.pop_front();
        ++taken;
        return &current;
    }

    const Document::Impl &impl;
    SourceBlockFile file;
    protocol::Instance instance;
    DocumentBuilder builder;
    Forwarder<DocumentBuilder> forward;
    std::deque<Paragraph> queue;
    Paragraph current;
    // Where the current read began, and how many of its paragraphs were taken.
    protocol::Instance::Block block{};
    DocumentBuilder::State builder_state;
    uint32_t taken = 0;
    bool ended = false;
    uint64_t reads = 0;
};

Reader::Reader(const Document &doc) {
    try {
        state_ = std::make_unique<State>(doc);
        state_->builder_state = state_->builder.state();
    } catch (...) {
        doc.impl().rethrow();
    }
}
Reader::~Reader() = default;
Reader::Reader(Reader &&) noexcept = default;
Reader &Reader::operator=(Reader &&) noexcept = default;

const Paragraph *Reader::next() {
    try {
        return state_->next();
    } catch (...) {
        state_->impl.rethrow();
    }
}

Position Reader::position() const {
    const State &s = *state_;
    Position p(s.block, s.impl.fingerprint(), s.builder_state.page, s.taken, s.builder_state.format);
    p.header_ = s.builder_state.header;
    p.footer_ = s.builder_state.footer;
    return p;
}

void Reader::seek(const Position &position) {
    State &s = *state_;
    try {
        if (!position.valid()) throw Error("", "the position is empty");
        if (position.fingerprint() != s.impl.fingerprint()) throw Error("", "the position belongs to another document");
        if (const char *fault = block_fault(position.block(), s.impl.size))
            throw Error("", std::string("the position is damaged: ") + fault);
        s.instance.restore(position.block().data());
        DocumentBuilder::State b;
        b.page = position.page();
        b.header = position.header_;
        b.footer = position.footer_;
        b.format = position.format();
        // A page whose text had begun before the position shows its header
        // already; the position's own page starts afresh.
        b.page_text = false;
        s.builder.restore(b);
        s.queue.clear();
        s.ended = false;
        s.forward.saw_end = false;
        s.builder_state = b;
        s.block = position.block();
        s.taken = 0;
        // The bound on reads counts from where the reading goes on: a reader
        // seeked back and forth never reaches it.
        s.reads = 0;
        // The paragraphs of that read that were taken before it was saved.
        for (uint32_t k = 0; k < position.skip(); ++k)
            if (!s.next()) break;
    } catch (...) {
        s.impl.rethrow();
    }
}

const Paragraph *Reader::header() const { return state_->builder.header(); }
const Paragraph *Reader::footer() const { return state_->builder.footer(); }

Reader Document::reader() const { return Reader(*this); }

Reader Document::reader(const Position &position) const {
    Reader r(*this);
    r.seek(position);
    return r;
}

}  // namespace twdoc
