// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// twdoc: TotalWord documents for C++ programs, on top of libtwfilter.
//
// libtwfilter (twfilter.h) is a C-interface filter that a host pulls a
// document through call by call. This library is such a host, written once:
// it loads the filter, feeds it a file, memory or any seekable stream, turns
// its calls into a document of pages and paragraphs, and writes that document
// as text, HTML, Markdown, OpenDocument (twfilter/revenge.hpp) or a trace of
// the calls. twview is its command line.
//
// Converting, the common case:
//
//     twdoc::Document doc = twdoc::Document::open("letter.tw");
//     doc.convert(twdoc::Format::markdown, std::cout);        // or a path, or
//     std::string html = doc.convert(twdoc::Format::html);     // a string
//
// Receiving the document as events (an office-suite import, an indexer):
// derive from Listener and call Document::read(listener). Events arrive in
// document order:
//
//     document_begins(info)        margins and page width, once
//     running(p)                   a running header or footer was defined
//     paragraph(p)                 a paragraph of the body: its format and
//                                  its content as pieces (runs of text with
//                                  attributes, tabs, the document's hyphen,
//                                  hard spaces, command echoes)
//     page_begins(page)            the page's header is settled
//     page_ends(page)              a page break, or the end of the text
//     document_ends()
//
// page_begins comes when the page's first text paragraph arrives (or at
// page_ends for a page without text), since the header a page shows is the
// one in force when its text begins; empty and command paragraphs of the page
// that came before it have already been delivered with the page's number.
// A listener writing a format with page styles (an ODT writer driving
// librevenge::RVNGTextInterface: openPageSpan with PageInfo's sizes and
// margins, openHeader/openFooter from PageInfo::header and footer,
// openParagraph from ParagraphFormat, openSpan per attribute change,
// insertTab, insertSpace for Piece::hard_space, a hyphen for Piece::hyphen,
// and a new page span at page_ends) has everything the model knows.
//
// Reading in bounded memory, one paragraph at a time (a pull API, as a Python
// iterator or a pager wants it):
//
//     twdoc::Reader r = doc.reader();
//     while (const twdoc::Paragraph *p = r.next()) {
//         use(p->page, p->role, *p);           // body, header or footer
//         if (want_to_come_back) mark = r.position();
//     }
//     r.seek(mark);                            // cheap: no reading from the start
//
// A Position is the filter's 44-byte save block plus what the library needs
// to check and complete it (the document's fingerprint, the page number, the
// format in force, the header and footer in force): the paragraphs a reader
// gives after seeking to it are those of reading straight through, format
// and all. A reader that has read (or been seeked) once has its layout
// index, and restoring then reads only from the saved place on: a viewer
// that keeps one Reader and one Position per screen page (a terminal viewer
// paging back) jumps to any page at the cost of one screen. A position of
// another document, or bytes that are no position at all (damaged ones too:
// the bytes carry a checksum), are refused with an Error, never read.
//
// Bindings (a Python module): Document::open takes a path,
// Document::from_bytes bytes, and Document::open(source) any Source, whose
// read/seek/tell map onto a Python file object's; convert() writes every
// format into a path or returns it as a string; Reader is an iterator that
// yields Paragraph with its page and role; Position::block() is the filter's
// 44-byte save block and Position::to_bytes() the whole position for
// pickling. Exceptions a Source or Listener throws (a Python error) come back
// out of the call that read, after the filter has returned.
//
// Errors: every failure of the library's own throws twdoc::Error, whose
// file() names the document (or library) and reason() says why; what() is
// "file: reason". kind() says what failed in a way a program can switch on
// (the system refused, no such format, a damaged position, ...), and
// error_number() is the system's errno when the system refused. A file that
// is no document (identify() says what it is: empty, truncated, or something
// else) is refused at open with NotADocumentError, a twdoc::Error of kind
// not_a_document, unless OpenOptions::force. What a Source, Listener or
// ByteSink of the caller's throws comes out of the call that met it as the
// same exception object, whatever its type; a twdoc::Error among them that
// names no file is given the document's name. Memory that runs out
// (std::bad_alloc, wherever it was thrown, in the library, a writer's
// libraries or the caller's objects) fails the call that met it with
// Error(out_of_memory, document, "out of memory"), what that call held
// given back: the Document takes new calls and the other documents are
// untouched, so a batch goes on with the next one.
//
// Threads: there is no global state (but for a once-only opening of an
// empty zip archive before the first ODT package, which libzip needs to
// make archives on several threads at once). A Document and the Readers
// made from it are used by one thread at a time; different Documents may be
// used on different threads at once, sharing one Filter and one CodePage,
// which are immutable once made.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <twfilter/twfilter.h>

// What libtwdoc.so exports: the classes and functions of its public headers
// (this one, revenge.hpp), and nothing else; the library is built with
// everything hidden by default. Programs see the same attribute, so that a
// twdoc::Error thrown in the library is caught as one in a program or module
// built with hidden visibility (a Python extension), one type on both sides.
#define TWDOC_API __attribute__((visibility("default")))
// The private parts of those classes that no inline code of theirs calls.
#define TWDOC_LOCAL __attribute__((visibility("hidden")))

namespace twdoc {

// ---------------------------------------------------------------------------
// Errors

enum class ErrorKind : uint8_t {
    other,             // none of the below (a Source of the caller's answered wrongly, ...)
    system,            // the system refused: error_number() says why (no such file,
                       // permission denied, no space left, ...); 0 when it gave no number
    not_a_document,    // bytes the filter cannot read as a document (4 GiB or more)
    bad_position,      // a position of another document, a damaged one, or bytes that are no position
    unknown_format,    // no format of that name, or one whose writer this build lacks
    unknown_encoding,  // no single-byte code page of that name
    filter,            // the filter library cannot be loaded, or broke its protocol
    out_of_memory      // memory ran out during the call (std::bad_alloc)
};

class TWDOC_API Error : public std::runtime_error {
public:
    // `file` may be "" when no file is concerned (an unknown encoding).
    Error(std::string file, std::string reason);  // ErrorKind::other
    Error(ErrorKind kind, std::string file, std::string reason, int error_number = 0);
    // kind system, the reason "what: <the system's text for error_number>".
    static Error system(std::string file, const std::string &what, int error_number);
    // kind out_of_memory, the reason "out of memory".
    static Error out_of_memory(std::string file);

    const std::string &file() const noexcept { return file_; }
    const std::string &reason() const noexcept { return reason_; }
    ErrorKind kind() const noexcept { return kind_; }
    int error_number() const noexcept { return errno_; }  // errno, for kind system
    // The same error, naming `file`.
    Error with_file(std::string file) const { return Error(kind_, std::move(file), reason_, errno_); }

private:
    std::string file_, reason_;
    ErrorKind kind_ = ErrorKind::other;
    int errno_ = 0;
};

struct Identity;
// A file that is no TotalWord document (identify() says what it is), refused
// by Document::open unless OpenOptions::force; reason() is the identity's.
class TWDOC_API NotADocumentError : public Error {
public:
    NotADocumentError(std::string file, const Identity &identity);
    const Identity &identity() const noexcept { return *identity_; }

private:
    std::shared_ptr<const Identity> identity_;  // copying an exception must not throw
};

// ---------------------------------------------------------------------------
// The filter library and the documents' code page

// libtwfilter, loaded with dlopen (or linked) and reached only through the
// table that VwGetRtns fills. Immutable once loaded: share it between
// documents and threads.
class TWDOC_API Filter {
public:
    // The library at `path`. Error(filter, path, "cannot load the filter
    // library: ...", with the errno when the file could not be read) or
    // (filter, path, "the filter library lacks the entry point ...").
    static std::shared_ptr<const Filter> load(const std::string &path);
    // The first libtwfilter.so.1 of: beside this library (beside the
    // program, when it is linked in statically); in the library folder of
    // the program's installed tree (bin/../lib/...); in the build tree that
    // made this library; then the dynamic loader's own search. Every program
    // of the project finds its filter so (twview and twless, unless given
    // --filter PATH; the Python module).
    static std::shared_ptr<const Filter> find();
    // A filter linked into the program: Filter::linked(&VwGetRtns).
    static std::shared_ptr<const Filter> linked(VwGetRtnsFn get_rtns);

    const std::string &path() const { return path_; }  // "" when linked
    // "built Oct 12 1995 17:04:52": the build stamp from VwGetInfo.
    std::string identity() const;

    ~Filter();
    Filter(const Filter &) = delete;
    Filter &operator=(const Filter &) = delete;

private:
    friend struct FilterAccess;  // the library's host loop
    struct TWDOC_LOCAL Table;
    TWDOC_LOCAL Filter();
    TWDOC_LOCAL void take(VwGetRtnsFn get_rtns);
    void *handle_ = nullptr;
    std::string path_;
    std::unique_ptr<Table> table_;
};

// A single-byte code page (the documents' characters are 8-bit codes),
// decoded to UTF-8 through iconv once, then only read.
class TWDOC_API CodePage {
public:
    static constexpr const char *kDefault = "CP437";
    // Error("", "unknown encoding NAME ...") or ("", "encoding NAME is not a
    // single-byte code page ...").
    static std::shared_ptr<const CodePage> open(const std::string &name);

    std::string_view decode(unsigned char b) const { return {table_[b].bytes, table_[b].size}; }
    // Byte b's UTF-8 in the first `size` of eight bytes, so a copy of all
    // eight needs no length test first.
    struct Utf8 {
        char bytes[7];
        unsigned char size;
    };
    const std::array<Utf8, 256> &table() const { return table_; }

private:
    std::array<Utf8, 256> table_{};
};

// ---------------------------------------------------------------------------
// Where a document comes from

// A file as the system knows it: the same under every name and link.
struct TWDOC_API FileId {
    uint64_t device = 0, inode = 0;
    bool operator==(const FileId &) const = default;
    static std::optional<FileId> of(const std::filesystem::path &path);  // following links; none if absent
    static std::optional<FileId> of(int fd);
};

// A seekable stream of bytes (what the filter reads as its BlockFile). Any
// stream a program has can be one: implement these three (a Python file
// object maps onto them directly). Failures are thrown; the library catches
// them at the filter's boundary, lets the filter end its read, and rethrows
// the same exception object from the call that read (Document::open for the
// size, Document::fingerprint, Reader::next, convert, read). The library's
// own sources throw twdoc::Error("", "cannot read: ..."). The document is as
// long as the seek to the end said when it was opened: a source that ends
// before that (a file cut short while it is read) fails the call that read
// with Error(document, "the input changed while it was read"), never with a
// shorter document.
class TWDOC_API Source {
public:
    enum class Whence { start, current, end };
    virtual ~Source() = default;
    // Up to `size` bytes at the current position into `into`; the number
    // read, 0 only at the end.
    virtual size_t read(void *into, size_t size) = 0;
    // Moves the position; returns the new one, from the start.
    virtual uint64_t seek(int64_t offset, Whence whence) = 0;
    virtual uint64_t tell() = 0;
    // The file it reads in place, if any: what Document::file_id() tells and
    // a conversion never writes onto. A Source that reads through another
    // passes the other's on.
    virtual std::optional<FileId> file_id() const { return std::nullopt; }

    // A file by name: a seekable regular file is read in place through a few
    // 64 KiB windows; anything else (a pipe, a FIFO, a device) is read to its
    // end first, into memory up to 8 MiB, the rest into an unnamed temporary
    // file.
    static std::unique_ptr<Source> file(const std::filesystem::path &path);
    // The same for an open descriptor, which stays the caller's (standard
    // input: descriptor(0)).
    static std::unique_ptr<Source> descriptor(int fd);
    // Bytes of the caller's, copied.
    static std::unique_ptr<Source> memory(std::span<const uint8_t> bytes);
    static std::unique_ptr<Source> memory(std::vector<uint8_t> bytes);

    // Where a seek from `pos` in a stream of `size` bytes lands, as the
    // library's sources take it: past the end is allowed (a read there gives
    // nothing), before the start is an Error.
    static uint64_t seek_within(uint64_t pos, uint64_t size, int64_t offset, Whence whence);
};

// A Source for a stream whose own reads are dear (a system call, a call into
// another language, as the Python module's file objects): the filter's small
// reads, seeks and tells are served from a few read-ahead windows of 64 KiB,
// as the library's own file sources are, and only a read that no window
// holds calls fill().
class TWDOC_API WindowedSource : public Source {
public:
    // A stream of `size` bytes, fixed.
    explicit WindowedSource(uint64_t size = 0);
    ~WindowedSource() override;
    WindowedSource(const WindowedSource &) = delete;
    WindowedSource &operator=(const WindowedSource &) = delete;

    size_t read(void *into, size_t size) final;
    uint64_t seek(int64_t offset, Whence whence) final;
    uint64_t tell() final { return pos_; }
    uint64_t size() const { return size_; }

protected:
    // For a stream whose size is known only once the derived object has
    // looked (before any read).
    void set_size(uint64_t size) { size_ = size; }
    // The stream's bytes from `start` into `bytes`, at most `capacity` (fewer
    // only where the stream ends): how many. What it throws leaves the
    // window empty and comes out of the read that needed it.
    virtual size_t fill(uint64_t start, uint8_t *bytes, size_t capacity) = 0;

private:
    struct TWDOC_LOCAL Windows;
    std::unique_ptr<Windows> windows_;
    uint64_t size_;
    uint64_t pos_ = 0;
};

// ---------------------------------------------------------------------------
// What a file is

// A TotalWord document ends with its layout area ("+++LIFETREE" and the
// layout definitions the text selects). Without it the filter takes its
// layouts from the start of the text and gives garbage, so a file that lacks
// it is no document: truncated when its text begins as a TotalWord
// document's does (a "..LAYOUT", "..HEAD" or like command line in its first
// 64 KiB), not a document otherwise (a PDF, an image, an archive, plain
// text). Only the first 64 KiB and the last MiB are read.
struct Identity {
    enum class Kind { document, empty, truncated, not_document };
    Kind kind = Kind::document;
    // "" for a document; otherwise the one line a person is told, which
    // begins with what the file is:
    //   "empty: not a TotalWord document"
    //   "truncated: the layout area at its end is missing"
    //   "truncated: its layout area holds no layout definition"
    //   "truncated: its last layout definition is cut off"
    //   "not a TotalWord document: it has no layout area"
    std::string reason;
    uint64_t size = 0;         // of the whole file
    uint64_t layout_area = 0;  // where "+++LIFETREE" begins; the size without one
    // Its lines end in a bare line feed where a TotalWord document has CR LF
    // (after its paragraph ends, byte 20, and the lines of its layout area),
    // and no CR LF is in the parts read: a text-mode transfer (an ASCII-mode
    // FTP, dos2unix, a text-mode copy) took its CRs away. Document::open
    // reads such a file with a CR before every line feed that has none,
    // which gives the document it was, unless OpenOptions::mend_line_ends
    // is false.
    bool text_mode_line_ends = false;
    explicit operator bool() const { return kind == Kind::document; }
};
// "document", "empty", "truncated", "not a document".
TWDOC_API const char *kind_name(Identity::Kind kind);
// What a front-end tells a person once of a document whose line ends it
// mends (Document::mended()), after the file's name:
// "its CR LF line ends had become LF (a text-mode transfer): read with CR LF"
TWDOC_API const char *mended_notice();

// The source's position goes back to its start; what it throws comes out.
TWDOC_API Identity identify(Source &source);
// Error(path, "cannot open: ...") and the like.
TWDOC_API Identity identify(const std::filesystem::path &path);
TWDOC_API Identity identify(std::span<const uint8_t> bytes);

// ---------------------------------------------------------------------------
// The document model

// Attribute codes as bits: bit c is SoAttrCode c (SO_ATTR_BOLD, ...).
using AttrSet = uint16_t;
constexpr AttrSet attr_bit(SoAttrCode code) { return static_cast<AttrSet>(1u << code); }
constexpr bool has(AttrSet set, SoAttrCode code) { return (set & attr_bit(code)) != 0; }

struct TabStop {
    SoTabKind kind = SO_TAB_LEFT;
    SoTabAlignChar align_char = SO_TAB_ALIGN_NONE;  // ',' or '.' for SO_TAB_CHAR
    int32_t position = 0;                           // twips from the left margin
    bool operator==(const TabStop &) const = default;
};

// The layout of a paragraph, in force when its text began. Twips throughout.
struct ParagraphFormat {
    SoAlign align = SO_ALIGN_LEFT;
    int32_t left = 0;         // left indent, from the left margin
    int32_t right = 0;        // right indent, back from the right margin
    int32_t first = 0;        // where the first line starts, from the left margin
    int32_t type_size = 0;    // points; 0 when the document gave none
    int32_t line_height = 0;  // line to line; 0 when the document gave none
    std::vector<TabStop> tabs;
    bool operator==(const ParagraphFormat &) const = default;
};

// One piece of a paragraph's content.
struct Piece {
    enum Kind : uint8_t {
        text,       // utf8: text with one set of attributes
        tab,        // count tabs in a row, to the layout's tab stops
        command,    // utf8: the echo of a dot command ("..PAGE", "..HEAD01E"); not text
        hyphen,     // count hyphens that the document marks as its own (byte 22)
        hard_space  // count blanks at which a line must not break (byte 0)
    };
    Kind kind = text;
    std::string_view utf8;  // text and command; valid while the paragraph is
    uint32_t count = 1;     // tab, hyphen, hard_space: how many in a row
    AttrSet attrs = 0;
    int32_t type_size = 0;  // points, 0 when none was given
};

// A paragraph's content in about one byte per character: UTF-8 text with
// marker bytes (0xF8 and above, which UTF-8 never uses) for changes of
// attributes or type size, counted runs of control pieces and command echoes.
class TWDOC_API Content {
public:
    void add_text(std::string_view utf8, AttrSet attrs, int32_t type_size);
    void add_command(std::string_view utf8, AttrSet attrs, int32_t type_size);
    void add_run(Piece::Kind kind, AttrSet attrs, int32_t type_size);  // one more tab, hyphen or hard space
    bool empty() const { return data_.empty(); }
    void clear();
    // Drops blanks at either end, as far as text pieces reach.
    void trim_blanks();

    // Hands out the pieces in order.
    class Cursor {
    public:
        explicit Cursor(std::string_view data) : p_(data.data()), end_(data.data() + data.size()) {}
        bool next(Piece &piece);  // false at the end
        bool at_end() const { return p_ == end_; }

    private:
        const char *p_, *end_;
        AttrSet attrs_ = 0;
        int32_t type_size_ = 0;
    };
    Cursor cursor() const { return Cursor(data_); }
    // Every piece, for range-for.
    std::vector<Piece> pieces() const;
    // The text as plain UTF-8: text pieces, a tab as '\t', a hyphen '-', a
    // hard space U+00A0; commands left out.
    std::string plain_text() const;

    // The same pieces in the same order.
    bool operator==(const Content &other) const { return data_ == other.data_; }

private:
    // The builder appends text to data_ directly, in the style that
    // open_text set.
    friend class DocumentBuilder;
    TWDOC_LOCAL void open_text(AttrSet attrs, int32_t type_size);
    TWDOC_LOCAL void style(AttrSet attrs, int32_t type_size);
    // The same marker written at `at` (room for kStyleSize bytes) instead
    // of appended: its size, 0 when the style is the one in force.
    static constexpr size_t kStyleSize = 7;
    TWDOC_LOCAL size_t style_at(char *at, AttrSet attrs, int32_t type_size);
    std::string data_;
    size_t open_ = std::string::npos;  // the run or command that an equal piece extends
    Piece::Kind open_kind_ = Piece::text;
    AttrSet attrs_ = 0;
    int32_t type_size_ = 0;
};

struct Paragraph {
    enum Kind : uint8_t {
        text,    // has text (or tabs, hyphens, hard spaces)
        empty,   // nothing: the documents mark the space between paragraphs so
        command  // only dot-command echoes
    };
    enum Role : uint8_t { body, header, footer };
    Kind kind = text;
    Role role = body;
    uint32_t page = 1;  // from 1; a page break starts the next
    ParagraphFormat format;
    int32_t rest_left = 0;  // indents of the lines after the first (a hanging
    int32_t rest_right = 0; // indent changes them within the paragraph)
    Content content;
};

// The sheets that the formats with pages (HTML's print, ODT) set a
// document on.
enum class Paper : uint8_t {
    letter,  // 8.5 x 11 inches
    a4       // 210 x 297 mm
};
// "letter", "a4".
TWDOC_API const char *paper_name(Paper paper);
// The paper of that name, in any case; Error("", "unknown paper 'NAME'
// (letter or a4)") for any other.
TWDOC_API Paper paper_named(std::string_view name);
// The paper of the locale's LC_PAPER (as LC_ALL, LC_PAPER or LANG name
// it): Letter where its sheet is 216 mm (8.5 inches) wide, A4 for every
// other and where the locale cannot be loaded. Where LOCPATH is set,
// glibc's newlocale keeps a copy of it at every call: a program that
// converts many documents takes the paper once (as twview does).
TWDOC_API Paper locale_paper();

struct DocumentInfo {
    std::string name;                        // as given to open
    int32_t margin_left = SO_MARGIN_LEFT;    // the text's left edge, twips
    int32_t margin_right = SO_MARGIN_RIGHT;  // its right edge, twips from the left one
    // The sheet, for writers that need one (ConvertOptions::paper), in
    // twips. Column 0 (the left margin above) lies half an inch in from the
    // sheet's left edge, where the documents' printers put it, and the
    // filter's 8.5-inch line runs to the right from there: the sheet's
    // right edge ends it at column 80 on Letter, about 77 on A4, beyond
    // the lines of the documents' usual right indents. Three quarters of an
    // inch are left above the running header and below the footer. The
    // filter gives only the margins above.
    Paper paper = Paper::letter;
    int32_t page_width = 12240;
    int32_t page_height = 15840;
    int32_t page_margin_left = TWFILTER_TWIPS_PER_INCH / 2;
    int32_t page_margin_top = TWFILTER_TWIPS_PER_INCH * 3 / 4;
    // Sets the sheet to that paper's.
    TWDOC_API void use(Paper sheet);
};

struct PageInfo {
    uint32_t number = 1;
    // The running header the page shows (in force when its text began) and
    // the footer in force when it was announced; null for none. At
    // page_ends, footer is the one in force at the page's end, which the
    // page shows.
    const Paragraph *header = nullptr;
    const Paragraph *footer = nullptr;
};

class TWDOC_API Listener {
public:
    virtual ~Listener() = default;
    virtual void document_begins(const DocumentInfo & /*info*/) {}
    virtual void running(const Paragraph & /*p*/) {}  // role header or footer; empty content: none from now on
    virtual void paragraph(const Paragraph &p) = 0;   // valid only during the call
    virtual void page_begins(const PageInfo & /*page*/) {}
    virtual void page_ends(const PageInfo & /*page*/) {}
    virtual void document_ends() {}
};

// ---------------------------------------------------------------------------
// Output

// Where a conversion's bytes go, in chunks of up to a megabyte.
class TWDOC_API ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void write(std::string_view bytes) = 0;  // throws on failure
};

// How a FileSink names, renames and removes a temporary, for a program that
// has to know every such name while it exists (twview removes them all when
// a signal ends it): it overrides these, calls the library's own (these
// bodies) under its lock and notes the names. Each acts on a name in the
// directory `dir`, an open descriptor, so that moving the directory changes
// nothing.
class TWDOC_API TemporaryFiles {
public:
    virtual ~TemporaryFiles() = default;
    // A new file `name` ("...XXXXXX", rewritten to the name made), open for
    // writing: its descriptor, or -1 with errno set.
    virtual int create(int dir, std::string &name);
    // Gives the unnamed file `fd` (O_TMPFILE) the new name `name`
    // ("...XXXXXX", rewritten to the name made): 0, or the errno.
    virtual int link(int dir, int fd, std::string &name);
    // Renames `name` to `target`: 0, or the errno, `name` then removed.
    virtual int commit(int dir, const std::string &name, const std::string &target);
    virtual void remove(int dir, const std::string &name);
};

// A file as every front-end writes one (Document::convert into a path,
// twview's outputs, the Python module's save()), by one rule:
// - the file that standard output is (-o /dev/stdout) is written through
//   descriptor 1, so that a redirection that appends still appends;
// - an existing FIFO, terminal or device is written into;
// - a directory is refused (EISDIR), and so is the file protect() names;
// - anything else appears under its name only once complete: written
//   unnamed (O_TMPFILE, so that even a killed process leaves nothing; where
//   the file system has none, a temporary ".NAME.XXXXXX" beside it), then
//   linked or renamed into place by commit(), within the directory held
//   open since the first write, wherever it is moved meanwhile. A symbolic
//   link is kept and the file it names written, created if it does not
//   exist; a link in a sticky directory that others may write (/tmp) is
//   followed only if its owner is this process's or the directory's, as
//   fs.protected_symlinks has it (EACCES). A replaced file keeps its
//   permission bits and, as far as the process may set them, its owner and
//   group (as cp -p does); a new one gets creat()'s mode (0666 less the
//   umask).
// The file is opened, or the temporary made, at the first write (or open()).
// A sink destroyed without commit() leaves the file as it was. Failures throw
// Error(system, path, "cannot write: ...") with the errno.
class TWDOC_API FileSink final : public ByteSink {
public:
    explicit FileSink(std::filesystem::path path, TemporaryFiles *temporaries = nullptr);
    // An open descriptor, written into; it stays the caller's.
    explicit FileSink(int fd);
    ~FileSink() override;
    FileSink(const FileSink &) = delete;
    FileSink &operator=(const FileSink &) = delete;

    // Never writes onto this file (the input of the conversion), by whatever
    // name or link: open() throws Error(other, path, "cannot write: it is
    // the input itself; nothing written"). Call before open().
    void protect(FileId input);
    void write(std::string_view bytes) override;
    void open();
    // Opens the file if nothing was written (an empty output is a file too),
    // then closes it and, for a new file, puts it into place.
    void commit();
    // Drops what was written: the file stays as it was.
    void discard();

private:
    [[noreturn]] TWDOC_LOCAL void fail(int error_number);
    [[noreturn]] TWDOC_LOCAL void refuse();
    TWDOC_LOCAL void open_file();
    std::filesystem::path path_;
    std::string name_;  // of the file in dir_: path_'s, or its link's target
    TemporaryFiles *temporaries_;
    std::optional<FileId> protected_;
    int fd_ = -1;
    int dir_ = -1;        // the directory held open, for a new file
    std::string temp_;    // a named temporary's name in dir_, or ""
    bool unnamed_ = false;  // fd_ is an O_TMPFILE
    bool own_fd_ = true;  // not the caller's descriptor, nor standard output
    bool opened_ = false;
    bool done_ = false;
};

enum class Format {
    text,      // UTF-8 plain text laid out in ruler columns
    html,      // one standalone HTML5 page
    markdown,  // GitHub-flavoured Markdown
    trace,     // one line per output call of the filter, in call order
    odt,       // an OpenDocument text (twfilter/revenge.hpp says how it is made)
    fodt       // the same as one flat XML file
};

// A format as a front-end lists and chooses it (twview's --format and its
// output names, the Python module's FORMATS): one table in the library.
struct FormatInfo {
    Format format;
    const char *name;     // "text", "html", ...: the name to choose it by, in any case
    const char *summary;  // what it is, in a few words ("UTF-8 plain text")
    // File extensions without the dot, the first the one written ("html",
    // then "htm"); every one names this format alone.
    std::span<const char *const> extensions;
    bool binary;     // bytes that are no text (the ODT package)
    bool calls;      // a record of the filter's calls rather than the document (the trace)
    bool available;  // this build has its writer (ODT needs librevenge, libodfgen and libzip)
};
// Every format, in the order of Format's values.
TWDOC_API std::span<const FormatInfo> formats();
// The format of that name, in any case; null for none.
TWDOC_API const FormatInfo *format_by_name(std::string_view name);
// The format with that file extension, in any case and with or without its
// dot ("TXT", ".htm", "markdown"); null for none.
TWDOC_API const FormatInfo *format_by_extension(std::string_view extension);
// formats()'s name of a format: "text", "html", "markdown", "trace", "odt",
// "fodt"; "unknown" for a value of none.
TWDOC_API const char *format_name(Format format);
// The file extension written for it: "txt", "html", "md", "trace", "odt",
// "fodt"; "out" for a value of none.
TWDOC_API const char *extension(Format format);
// The name of the file a conversion of `input` into a directory writes
// (twview -o DIR, the Python module's convert(), the Dask example): the
// input's file name with a ".tw" extension (in any case) replaced by the
// format's ("letter.tw" -> "letter.txt"), and any other extension kept, so
// that names as DOS archives have them stay apart ("BRIEF.001" ->
// "BRIEF.001.txt", "notes" -> "notes.txt"). Standard input ("-") is
// "stdin". Names that still meet ("a.tw" and "a.TW") are the caller's to
// refuse.
TWDOC_API std::string output_name(std::string_view input, Format format);

struct ConvertOptions {
    bool show_commands = false;      // text, HTML, Markdown, ODT: keep dot-command echoes
    bool keep_tabs = false;          // text: '\t' instead of blanks to the layout's stops
    bool markdown_headers = false;   // Markdown: running headers and footers, once per page
    std::string title;               // HTML: the page's title; "" for the document's name
    std::string font;                // ODT, FODT: the typeface; "" for Liberation Mono
    std::optional<Paper> paper;      // HTML, ODT, FODT: the sheet; none: locale_paper()
    // The answer to every paragraph break: SO_BREAK_STOP reads one paragraph
    // per VwStreamRead, as a Reader does. Trace, text, HTML and Markdown
    // honour it (ODT and FODT always read on). The trace shows the reads; the
    // other formats are the same for documents of the usual form, but every
    // read applies the layout again, so a type size or an indent set within
    // the text lasts only to its paragraph's end (twview(1) says more).
    int32_t break_answer = SO_BREAK_GO_ON;
    // ODT, FODT: the memory a conversion may take, in bytes. Their generator
    // holds the whole document until its end, so a document whose estimate
    // (its size times what such a writer takes per byte) passes the limit is
    // refused with an Error before it is read, rather than the process being
    // killed when memory runs out. 0: default_memory_limit(); UINT64_MAX:
    // none. The formats that stream ignore it.
    uint64_t memory_limit = 0;
};

// Half of the machine's physical memory.
TWDOC_API uint64_t default_memory_limit();

// ---------------------------------------------------------------------------
// Positions and the pull reader

// What a reading has in force besides the filter's save block: the layout
// as the paragraphs take it, and the attributes and type size of the text.
// The filter announces again at every read only what the layout in force
// has items for (its indents, type size, line spacing and justification, and
// always its tab stops, the attributes that are on and the alignment), so a
// position brings the rest back itself.
struct FormatState {
    ParagraphFormat layout;
    AttrSet attrs = 0;      // attribute codes on
    int32_t type_size = 0;  // points, of the text from here on; 0 for none
    bool operator==(const FormatState &) const = default;
};

class TWDOC_API Position {
public:
    static constexpr size_t kBlockSize = VW_SAVE_SIZE;
    // to_bytes(): kBytesFixed, and kBytesPerTab for each tab stop in force.
    static constexpr size_t kBytesFixed = 112;
    static constexpr size_t kBytesPerTab = 8;

    Position() = default;
    // A position kept elsewhere as its parts (as block(), fingerprint(),
    // page(), skip() and format() gave them).
    Position(std::span<const uint8_t> block, uint64_t fingerprint, uint32_t page, uint32_t skip, FormatState format);

    // The filter's save block, as VwGetData wrote it.
    const std::array<uint8_t, kBlockSize> &block() const { return block_; }
    uint64_t fingerprint() const { return fingerprint_; }  // of the document it belongs to
    uint32_t page() const { return page_; }
    uint32_t skip() const { return skip_; }  // paragraphs of that read already taken
    const FormatState &format() const { return format_; }
    bool valid() const { return fingerprint_ != 0; }

    // A tag with the form's version, the fingerprint, page, skip, the block
    // and the format in force, then a checksum over all of them (kBytesFixed
    // bytes, kBytesPerTab more a tab stop), little-endian. The header and
    // footer in force are not kept: a position made from bytes shows none
    // until the document defines one again.
    std::string to_bytes() const;
    // Error("", "not a saved position ...") for anything to_bytes did not
    // make: another version of the form, or bytes damaged since (which the
    // checksum shows).
    static Position from_bytes(std::string_view bytes);

private:
    friend class Reader;
    std::array<uint8_t, kBlockSize> block_{};
    uint64_t fingerprint_ = 0;
    uint32_t page_ = 1;
    uint32_t skip_ = 0;
    FormatState format_;
    std::shared_ptr<const Paragraph> header_, footer_;
};

class Document;
struct DocumentImpl;  // what a Document holds (the library's own)

// Paragraphs one at a time: each next() reads only as far as the next
// paragraph (the filter answers one paragraph per read), so memory holds one
// paragraph whatever the document's size. A reader's filter instance builds
// its layout index once, in one pass over the document (as any reading from
// the start does); from then on seek() reads only from the position on, so a
// viewer keeps one Reader and seeks it. A Reader uses its Document's
// source: the Document must outlive it.
class TWDOC_API Reader {
public:
    ~Reader();
    Reader(Reader &&) noexcept;
    Reader &operator=(Reader &&) noexcept;

    // The next paragraph (body, header or footer; empty and command ones
    // too), valid until the next call; null at the end of the text.
    const Paragraph *next();
    // Where the next call of next() begins.
    Position position() const;
    // The same into `into`, reusing what it holds: a loop that keeps a
    // position a paragraph (a pager noting where each one begins) allocates
    // nothing for it.
    void position(Position &into) const;
    // Goes to a position of this document; Error when it is empty or
    // belongs to another document. The block is the filter's alone to
    // interpret, and what the reader knows of the document (the filter's
    // layout index) comes from the document, never from a position: a block
    // damaged in its parts reads from some place of the document, and every
    // position sought after it reads as on a fresh Reader.
    void seek(const Position &position);
    // With `on`, the paragraphs read from here on come skimmed, built with
    // only what their lines need: kind, role, page, format, indents, text,
    // tabs, hyphens and hard spaces as ever, but the body's text without
    // its attributes and type sizes (all 0), and without command echoes (a
    // command paragraph keeps its kind, its content empty). LineLayout
    // (twfilter/layout.hpp) gives them the lines, widths and shown()
    // counts of the whole paragraphs, so a program that only counts lines
    // or rows (a pager going to the end) skims and reads again whole what
    // it shows. Running headers and footers come whole, and positions are
    // the same either way. Paragraphs of a read already made keep the way
    // they were read; a seek reads anew. Off by default.
    void skim(bool on);
    // The running header and footer in force; null for none.
    const Paragraph *header() const;
    const Paragraph *footer() const;

private:
    struct TWDOC_LOCAL State;
    friend class Document;
    TWDOC_LOCAL explicit Reader(const Document &doc);
    std::unique_ptr<State> state_;
};

// ---------------------------------------------------------------------------
// A document

struct OpenOptions {
    std::shared_ptr<const Filter> filter;        // null: Filter::find()
    std::shared_ptr<const CodePage> code_page;   // null: CodePage::kDefault
    // Open a file that identify() finds no document (a fragment, a damaged
    // file) anyway; the filter reads whatever bytes it is given.
    bool force = false;
    // Read a file whose CR LF line ends became LF (Identity::
    // text_mode_line_ends) as the document it was; false reads its bytes
    // as they are.
    bool mend_line_ends = true;
};

class TWDOC_API Document {
public:
    // Every open identifies the document first and refuses a file that is
    // none with NotADocumentError, unless options.force.
    // The file at `path`; Error(path, "cannot open: ...") and the like.
    static Document open(const std::filesystem::path &path, OpenOptions options = {});
    // Any source; `name` names it in errors and titles.
    static Document open(std::unique_ptr<Source> source, std::string name, OpenOptions options = {});
    // Bytes in memory, copied.
    static Document from_bytes(std::span<const uint8_t> bytes, std::string name, OpenOptions options = {});

    Document(Document &&) noexcept;
    Document &operator=(Document &&) noexcept;
    ~Document();

    const std::string &name() const;
    // Of the bytes the filter reads: the file's size, and one more for each
    // CR put back when its line ends are mended.
    uint64_t size() const;
    // What identify() said at open (a forced open may hold no document);
    // its sizes and offsets are the file's.
    const Identity &identity() const;
    // Its line ends are read mended: the filter gets CR LF where the file
    // has a bare line feed (Identity::text_mode_line_ends).
    bool mended() const;
    // The file it was opened from (by path, or a descriptor of a regular
    // file); none for bytes, a pipe read through, or a program's Source.
    std::optional<FileId> file_id() const;
    // A hash of the document's size and its first and last 64 KiB: what a
    // Position is checked against.
    uint64_t fingerprint() const;
    const Filter &filter() const;

    // The whole document, from the start, as events; DocumentInfo's sheet
    // is the locale's (locale_paper()).
    void read(Listener &listener, int32_t break_answer = SO_BREAK_GO_ON) const;

    // The whole document in a format.
    void convert(Format format, ByteSink &out, const ConvertOptions &options = {}) const;
    void convert(Format format, std::ostream &out, const ConvertOptions &options = {}) const;
    // Into a file, by FileSink's rule: it appears under its name only once
    // complete (a temporary beside it is renamed over it; a symbolic link is
    // kept and the file it names replaced); an existing FIFO or device is
    // written into; the document's own file is never written (FileSink::
    // protect). The file is made before the document is read.
    void convert(Format format, const std::filesystem::path &path, const ConvertOptions &options = {}) const;
    std::string convert(Format format, const ConvertOptions &options = {}) const;

    // A pull reader from the start, or from a position.
    Reader reader() const;
    Reader reader(const Position &position) const;

private:
    friend class Reader;
    TWDOC_LOCAL explicit Document(std::unique_ptr<DocumentImpl> impl);
    std::unique_ptr<DocumentImpl> impl_;
};

}  // namespace twdoc
