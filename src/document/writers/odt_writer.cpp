// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "writers/odt_writer.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <libodfgen/libodfgen.hxx>
#include <librevenge/librevenge.h>
#include <twfilter/revenge.hpp>

#include "writers/revenge_adapter.h"

namespace twdoc {

namespace {

constexpr size_t kChunk = 64 * 1024;
// zlib's default level: a package about 2% larger than at level 9, deflated
// in half the time.
constexpr zip_uint32_t kDeflateLevel = 6;
constexpr char kMimeType[] = "application/vnd.oasis.opendocument.text";

// libodfgen's element events as XML text: attributes escaped for double
// quotes, characters the XML 1.0 grammar does not allow (C0 controls other
// than tab, line feed and carriage return) left out, empty elements closed
// at once.
class XmlWriter final : public OdfDocumentHandler {
public:
    // `settings`: LibreOffice's document settings of config_items() go
    // into the document (flat) or are the settings stream's content.
    explicit XmlWriter(ByteSink &to, bool settings = false) : to_(to), settings_(settings) {}

    void startDocument() override { buf_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"; }
    void endDocument() override {
        close_start();
        buf_ += '\n';
        flush();
    }
    void startElement(const char *name, const librevenge::RVNGPropertyList &attrs) override {
        close_start();
        // In a flat document the settings come before the font faces.
        if (settings_ && std::strcmp(name, "office:font-face-decls") == 0) write_settings();
        buf_ += '<';
        buf_ += name;
        librevenge::RVNGPropertyList::Iter i(attrs);
        for (i.rewind(); i.next();) {
            if (i.child()) continue;
            buf_ += ' ';
            buf_ += i.key();
            buf_ += "=\"";
            escape(i()->getStr().cstr(), true);
            buf_ += '"';
        }
        open_ = true;
    }
    void endElement(const char *name) override {
        if (settings_ && std::strcmp(name, "office:document-settings") == 0) {
            close_start();
            write_settings();
        }
        if (open_) {
            buf_ += "/>";
            open_ = false;
        } else {
            buf_ += "</";
            buf_ += name;
            buf_ += '>';
        }
        if (buf_.size() >= kChunk) flush();
    }
    void characters(const librevenge::RVNGString &text) override {
        close_start();
        escape(text.cstr(), false);
        if (buf_.size() >= kChunk) flush();
    }

    void flush() {
        if (!buf_.empty()) to_.write(buf_);
        buf_.clear();
    }

private:
    void close_start() {
        if (open_) buf_ += '>';
        open_ = false;
    }
    void write_settings() {
        settings_ = false;
        // LibreOffice reads the set's name as a name in its own namespace.
        buf_ += "<office:settings xmlns:ooo=\"http://openoffice.org/2004/office\">"
                "<config:config-item-set config:name=\"ooo:configuration-settings\">";
        for (const auto &[name, value] : config_items())
            buf_ += std::string("<config:config-item config:name=\"") + name + "\" config:type=\"boolean\">" + value +
                    "</config:config-item>";
        buf_ += "</config:config-item-set></office:settings>";
    }
    // Tab stops count from the text area's left edge, column 0, as the
    // documents count them (revenge::Options::tabs_from_text_area), and so
    // does the half-inch grid past the last stop.
    static constexpr std::pair<const char *, const char *> kConfig[] = {{"TabsRelativeToIndent", "false"}};
    static std::span<const std::pair<const char *, const char *>> config_items() { return kConfig; }
    void escape(const char *s, bool attribute) {
        for (; *s; ++s) {
            const auto c = static_cast<unsigned char>(*s);
            switch (c) {
                case '&': buf_ += "&amp;"; break;
                case '<': buf_ += "&lt;"; break;
                case '>': buf_ += "&gt;"; break;
                case '"': buf_ += attribute ? "&quot;" : "\""; break;
                case '\t': buf_ += attribute ? "&#9;" : "\t"; break;
                case '\n': buf_ += attribute ? "&#10;" : "\n"; break;
                case '\r': buf_ += "&#13;"; break;
                default:
                    if (c >= 0x20) buf_ += static_cast<char>(c);
                    break;
            }
        }
    }

    ByteSink &to_;
    std::string buf_;
    bool open_ = false;  // a start tag waits for its '>'
    bool settings_;      // still to be written
};

[[noreturn]] void fail(const std::string &what) { throw Error::system("", what, errno); }

// An unnamed temporary file, gone when closed.
class TempFile final : public ByteSink {
public:
    TempFile() {
        const char *env = std::getenv("TMPDIR");
        const std::string dir = env && *env ? env : "/tmp";
        int fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0) {
            // File systems without O_TMPFILE: a named one, unlinked at once.
            std::string name = dir + "/twdoc-odt.XXXXXX";
            fd = mkostemp(name.data(), O_CLOEXEC);
            if (fd >= 0) unlink(name.c_str());
        }
        if (fd < 0) fail("cannot create a temporary file in " + dir);
        file_ = fdopen(fd, "w+b");
        if (!file_) {
            close(fd);
            fail("cannot open a temporary file");
        }
    }
    ~TempFile() override {
        if (file_) std::fclose(file_);
    }
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    void write(std::string_view bytes) override {
        if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail("cannot write a temporary file");
    }
    // The file from its start, handed over (libzip closes it).
    FILE *release() {
        if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) fail("cannot write a temporary file");
        FILE *f = file_;
        file_ = nullptr;
        return f;
    }

private:
    FILE *file_ = nullptr;
};

struct ZipSourceFree {
    void operator()(zip_source_t *s) const { zip_source_free(s); }
};
using ZipSource = std::unique_ptr<zip_source_t, ZipSourceFree>;

struct ZipDiscard {
    void operator()(zip_t *z) const { zip_discard(z); }
};

[[noreturn]] void zip_fail(const char *what, zip_error_t *error) {
    const std::string why = std::string("cannot make the ODF package (") + what + "): " + zip_error_strerror(error);
    zip_error_fini(error);
    throw Error("", why);
}

// libzip (1.7) fills two static masks of the operations it needs at the
// first zip_open_from_source of the process, without a lock: a second
// thread that comes in between sees one set and the other not, takes the
// buffer for read-only and refuses it ("Read-only archive"). One archive
// opened and dropped before any other makes them settle once.
void settle_libzip() {
    static std::once_flag once;
    std::call_once(once, [] {
        zip_error_t error;
        zip_error_init(&error);
        if (zip_source_t *s = zip_source_buffer_create(nullptr, 0, 0, &error)) {
            if (zip_t *z = zip_open_from_source(s, ZIP_TRUNCATE, &error))
                zip_discard(z);  // frees the source too
            else
                zip_source_free(s);
        }
        zip_error_fini(&error);
    });
}

class Package {
public:
    Package() {
        settle_libzip();
        zip_error_t error;
        zip_error_init(&error);
        buffer_.reset(zip_source_buffer_create(nullptr, 0, 0, &error));
        if (!buffer_) zip_fail("a buffer", &error);
        zip_.reset(zip_open_from_source(buffer_.get(), ZIP_TRUNCATE, &error));
        if (!zip_) zip_fail("an archive", &error);
        // The archive owns the source now; keep it for reading the result.
        zip_source_keep(buffer_.get());
    }

    // `data` must outlive the package; `store` leaves it uncompressed.
    void add(const char *name, std::string_view data, bool store) {
        zip_source_t *s = zip_source_buffer(zip_.get(), data.data(), data.size(), 0);
        if (!s) entry_fail(name);
        put(name, s, store);
    }
    void add(const char *name, FILE *file) {
        zip_source_t *s = zip_source_filep(zip_.get(), file, 0, -1);
        if (!s) {
            std::fclose(file);
            entry_fail(name);
        }
        put(name, s, false);
    }

    // Writes the archive and hands its bytes to `sink`.
    void write_to(ByteSink &sink) {
        zip_t *z = zip_.release();
        if (zip_close(z) != 0) {
            const std::string why = zip_strerror(z);
            zip_discard(z);
            throw Error("", "cannot make the ODF package: " + why);
        }
        zip_source_t *b = buffer_.get();
        if (zip_source_open(b) != 0) throw Error("", std::string("cannot read the ODF package: ") +
                                                         zip_error_strerror(zip_source_error(b)));
        std::string chunk(size_t{1} << 20, '\0');
        for (;;) {
            const zip_int64_t n = zip_source_read(b, chunk.data(), chunk.size());
            if (n < 0) {
                zip_source_close(b);
                throw Error("", "cannot read the ODF package");
            }
            if (n == 0) break;
            sink.write(std::string_view(chunk.data(), static_cast<size_t>(n)));
        }
        zip_source_close(b);
    }

private:
    [[noreturn]] void entry_fail(const char *name) {
        throw Error("", std::string("cannot add ") + name + " to the ODF package: " + zip_strerror(zip_.get()));
    }
    void put(const char *name, zip_source_t *s, bool store) {
        const zip_int64_t i = zip_file_add(zip_.get(), name, s, ZIP_FL_ENC_UTF_8);
        if (i < 0) {
            zip_source_free(s);
            entry_fail(name);
        }
        const auto index = static_cast<zip_uint64_t>(i);
        // 1980-01-01 00:00, the first date a zip entry can hold.
        if (zip_file_set_dostime(zip_.get(), index, 0, (1 << 5) | 1, 0) != 0 ||
            zip_set_file_compression(zip_.get(), index, store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, store ? 0 : kDeflateLevel) != 0)
            entry_fail(name);
    }

    ZipSource buffer_;
    std::unique_ptr<zip_t, ZipDiscard> zip_;
};

}  // namespace

struct OdtWriter::Parts {
    struct Stream {
        const char *name;
        OdfStreamType type;
        TempFile file;
    };
    // The package's streams, in the order it holds them.
    struct Streams {
        Stream all[5] = {{"content.xml", ODF_CONTENT_XML, {}},
                         {"styles.xml", ODF_STYLES_XML, {}},
                         {"settings.xml", ODF_SETTINGS_XML, {}},
                         {"meta.xml", ODF_META_XML, {}},
                         {"META-INF/manifest.xml", ODF_MANIFEST_XML, {}}};
    };

    Parts(ByteSink &to, bool flat_xml) : sink(to), flat(flat_xml) {
        if (flat) {
            writers.push_back(std::make_unique<XmlWriter>(sink, true));
            generator.emplace();
            generator->addDocumentHandler(writers[0].get(), ODF_FLAT_XML);
            return;
        }
        streams = std::make_unique<Streams>();
        generator.emplace();
        for (Stream &s : streams->all) {
            writers.push_back(std::make_unique<XmlWriter>(s.file, s.type == ODF_SETTINGS_XML));
            generator->addDocumentHandler(writers.back().get(), s.type);
        }
    }

    ByteSink &sink;
    bool flat;
    std::unique_ptr<Streams> streams;  // none for flat XML
    std::vector<std::unique_ptr<XmlWriter>> writers;
    std::optional<OdtGenerator> generator;
    std::optional<revenge::Adapter> adapter;
};

OdtWriter::OdtWriter(ByteSink &sink, bool flat, const ConvertOptions &options, const std::string &name)
    : parts_(std::make_unique<Parts>(sink, flat)) {
    revenge::Options ro;
    if (!options.font.empty()) ro.font = options.font;
    ro.show_commands = options.show_commands;
    // The sheet comes with the document's DocumentInfo, the paper resolved.
    ro.tabs_from_text_area = true;
    parts_->adapter.emplace(*parts_->generator, ro, name);
}

OdtWriter::~OdtWriter() = default;

void OdtWriter::document_begins(const DocumentInfo &info) { parts_->adapter->document_begins(info); }
void OdtWriter::paragraph(const Paragraph &p) { parts_->adapter->paragraph(p); }
void OdtWriter::page_ends(const PageInfo &page) { parts_->adapter->page_ends(page); }

void OdtWriter::document_ends() {
    Parts &p = *parts_;
    p.adapter->document_ends();
    for (auto &w : p.writers) w->flush();
    if (p.flat) return;
    // The generator's copy of the document goes before the package is made.
    p.adapter.reset();
    p.generator.reset();
    p.writers.clear();

    Package package;
    package.add("mimetype", kMimeType, true);
    for (Parts::Stream &s : p.streams->all) package.add(s.name, s.file.release());
    package.write_to(p.sink);
}

}  // namespace twdoc
