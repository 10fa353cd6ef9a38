/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
/*
 * twfilter: a document filter for TotalWord files.
 *
 * A host loads libtwfilter.so.1 (TWFILTER_LIBRARY_NAME), finds VwGetRtns by
 * name (or links the entry points directly), creates an instance and pulls
 * the document through by calling VwStreamRead again and again. The filter
 * never opens or reads a file on its own: it reads through the host's
 * BlockFile routines and reports the document only through the host's output
 * routines (SOOut...), which it calls with the codes named in this header.
 *
 * Calling order:
 *   VwGetRtns / VwGetInfo                      any time
 *   VwAllocProc
 *   VwLocalUp(blockFile, &charFile, proc)      resets every output routine
 *   VwSetSoRtn(id, routine, proc) ... ; VwSetUser(user1, user2, proc)
 *   VwStreamOpen(0, 0, 0, &fileInfo, proc); VwStreamSection(0, proc)
 *   VwStreamRead(charFile, proc) until a SOOutBreak of SO_BREAK_END_OF_TEXT
 *     save:    VwStreamTell(charFile, proc); VwGetData(block, proc)
 *     restore: VwSetData(block, proc); VwStreamSeek(charFile, proc)
 *   VwStreamClose(0, 0); VwLocalDown(charFile, &blockFile, 0); VwFreeProc(proc)
 *
 * What one VwStreamRead sends: first the state in force (on the first read
 * after VwStreamOpen SOOutMargins; on every read SOOutTypeSize and the layout
 * in force: SOOutIndents, SOOutTypeSize, SOOutSpacing and SOOutAlign as the
 * layout gives them, and its tab stops from SOOutTabsBegin to SOOutTabsEnd;
 * then SOOutAttr(code, SO_ATTR_ON) for every attribute that is on and
 * SOOutAlign with the current alignment), then the text. Because every read
 * announces this state again, a read can begin at any saved position; a host
 * treats each announcement as "set", never as "toggle".
 *
 * Units: every position, indent, margin and line spacing is in twips
 * (TWFILTER_TWIPS_PER_INCH, TWFILTER_TWIPS_PER_POINT); the type size is in
 * points. Characters are the document's own 8-bit codes, 32 to 255,
 * untranslated: the host decodes them from the document's code page.
 *
 * Calls on one instance must not overlap; separate instances are independent
 * and may run on different threads at once. Nothing here allocates or frees
 * host memory: the host owns its BlockFile, FileInfo, save blocks and entry
 * table; the filter owns the VwProc and CharFile it hands out until they are
 * given back.
 */
#ifndef TWFILTER_TWFILTER_H
#define TWFILTER_TWFILTER_H

#include <stddef.h>
#include <stdint.h>

#include <twfilter/version.h> /* TWFILTER_VERSION_..., TWFILTER_LIBRARY_NAME */

#if defined(TWFILTER_BUILDING)
#define TWFILTER_API __attribute__((visibility("default")))
#else
#define TWFILTER_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------ */
/* Generic routine addresses and opaque records                              */

/* One slot of the host's entry-point table VwRtns; cast it to the slot's
 * ...Fn type below before calling it. */
typedef void (*VwRoutine)(void);
/* A registered output routine; the filter calls it through the signature
 * that its id gives (the SOOut...Rtn types below). */
typedef void (*SoRoutine)(void);

typedef struct VwProc VwProc;       /* one filter instance; opaque */
typedef struct CharFile CharFile;   /* buffered reader over a BlockFile; opaque */
typedef struct BlockFile BlockFile; /* the host's file handle, below */
typedef struct FileInfo FileInfo;   /* filled by VwStreamOpen, below */

/* ------------------------------------------------------------------------ */
/* Units and the page                                                        */

#define TWFILTER_TWIPS_PER_INCH 1440
#define TWFILTER_TWIPS_PER_POINT 20
/* The width of one ruler column and of one leading blank: tab stops lie on
 * multiples of it, and leading blanks of a line count this much each. */
#define TWFILTER_COLUMN_TWIPS 144
/* SOOutMargins, sent once before the text: the left and right margin, in
 * twips (the right one 8.5 inches from the left). Right indents count back
 * from SO_MARGIN_RIGHT. */
#define SO_MARGIN_LEFT 0
#define SO_MARGIN_RIGHT 12240

/* ------------------------------------------------------------------------ */
/* Entry-point table: slot numbers of VwRtns as VwGetRtns fills it           */

enum VwRtnSlot {
    VWRTN_STREAMOPEN = 0,        /* VwStreamOpenFn */
    VWRTN_STREAMSECTION = 1,     /* VwStreamSectionFn */
    VWRTN_STREAMREAD = 2,        /* VwStreamReadFn */
    VWRTN_STREAMTELL = 3,        /* VwStreamTellFn */
    VWRTN_STREAMSEEK = 4,        /* VwStreamSeekFn */
    VWRTN_GETINFO = 5,           /* VwGetInfoFn */
    VWRTN_GETDATA = 6,           /* VwGetDataFn */
    VWRTN_SETDATA = 7,           /* VwSetDataFn */
    VWRTN_LOCALUP = 8,           /* VwLocalUpFn */
    VWRTN_LOCALDOWN = 9,         /* VwLocalDownFn */
    VWRTN_ALLOCPROC = 10,        /* VwAllocProcFn */
    VWRTN_FREEPROC = 11,         /* VwFreeProcFn */
    VWRTN_SETUSER = 12,          /* VwSetUserFn */
    VWRTN_SETSORTN = 13,         /* VwSetSoRtnFn */
    VWRTN_STREAMCLOSE = 14,      /* VwStreamCloseFn */
    VWRTN_RESERVED15 = 15,       /* always null */
    VWRTN_RESERVED16 = 16,       /* always null */
    VWRTN_STREAMREADRECORD = 17, /* VwStreamReadRecordFn */
    VWRTN_DOSPECIAL = 18,        /* VwDoSpecialFn; written only when the table has 19 slots or more */
    VWRTN_COUNT = 19             /* slots a host's table needs to receive every entry point */
};

/* The type of each slot, and of VwGetRtns itself (what a dlopen host finds by
 * name). Each matches the declaration of the entry point of the same name. */
typedef void (*VwGetRtnsFn)(VwRoutine *table, uint32_t slotCount);
typedef int32_t (*VwStreamOpenFn)(intptr_t, intptr_t, intptr_t, FileInfo *info, VwProc *proc);
typedef int32_t (*VwStreamSectionFn)(intptr_t, VwProc *proc);
typedef int32_t (*VwStreamReadFn)(CharFile *charFile, VwProc *proc);
typedef int32_t (*VwStreamTellFn)(CharFile *charFile, VwProc *proc);
typedef int32_t (*VwStreamSeekFn)(CharFile *charFile, VwProc *proc);
typedef uint32_t (*VwGetInfoFn)(void *out, uint32_t id, intptr_t unused);
typedef void (*VwGetDataFn)(void *saveBlock, VwProc *proc);
typedef void (*VwSetDataFn)(const void *saveBlock, VwProc *proc);
typedef void (*VwLocalUpFn)(BlockFile *file, CharFile **charFileOut, VwProc *proc);
typedef void (*VwLocalDownFn)(CharFile *charFile, BlockFile **fileOut, intptr_t unused);
typedef VwProc *(*VwAllocProcFn)(void);
typedef void (*VwFreeProcFn)(VwProc *proc);
typedef void (*VwSetUserFn)(intptr_t user1, intptr_t user2, VwProc *proc);
typedef void (*VwSetSoRtnFn)(int32_t id, SoRoutine routine, VwProc *proc);
typedef void (*VwStreamCloseFn)(intptr_t, intptr_t);
typedef void (*VwStreamReadRecordFn)(intptr_t, intptr_t, intptr_t);
typedef void (*VwDoSpecialFn)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t);

/* ------------------------------------------------------------------------ */
/* Output-routine ids (VwSetSoRtn) and the signature of each                 */

enum SoRtnId {
    SO_OUTCHAR = 1,          /* SOOutCharRtn */
    SO_OUTCHARKIND = 2,      /* SOOutCharKindRtn */
    SO_OUTSPECIAL = 3,       /* SOOutSpecialRtn */
    SO_OUTATTR = 4,          /* SOOutAttrRtn */
    SO_OUTALIGN = 6,         /* SOOutAlignRtn */
    SO_OUTINDENTS = 7,       /* SOOutIndentsRtn */
    SO_OUTTABSBEGIN = 8,     /* SOOutTabsBeginRtn */
    SO_OUTTABSEND = 9,       /* SOOutTabsEndRtn */
    SO_OUTTABSTOP = 10,      /* SOOutTabStopRtn */
    SO_OUTMARGINS = 11,      /* SOOutMarginsRtn */
    SO_OUTBREAK = 13,        /* SOOutBreakRtn */
    SO_OUTSECTIONSTART = 26, /* SOOutSectionStartRtn */
    SO_OUTTYPESIZE = 44,     /* SOOutTypeSizeRtn */
    SO_OUTSPACING = 46,      /* SOOutSpacingRtn */
    SO_RTN_MAX = 65          /* ids run from 1 to 65; the filter calls only the ones above */
};

/* SOOutCharKind: the kind it always carries. Characters of this kind are not
 * document text but the echo of a command line: a dot command ("..PAGE",
 * "..HEAD", ...) or a layout selection line ("..LAYOUT001"), and, after a dot
 * command other than "..HEAD", "..FOOT" or a line of three dots, every
 * character up to the next carriage return or byte 20 (a line feed does not
 * end it). */
enum SoCharKind { SO_CHARKIND_COMMAND = 6 };

/* SOOutAttr(code, state): a character attribute goes on or off. The state is
 * the new one, not a toggle: the start of every read sends SO_ATTR_ON again
 * for each attribute that is on, and a paragraph break (document byte 20)
 * first sends SO_ATTR_OFF for each one that is on. The document byte that
 * switches each attribute is given for reference. */
enum SoAttrCode {
    SO_ATTR_BOLD = 2,             /* byte 18 */
    SO_ATTR_ITALIC = 4,           /* byte 31 */
    SO_ATTR_DOUBLE_UNDERLINE = 8, /* byte 29 */
    SO_ATTR_SUBSCRIPT = 10,       /* byte 25; never on together with SO_ATTR_SUPERSCRIPT */
    SO_ATTR_SUPERSCRIPT = 11,     /* byte 24; never on together with SO_ATTR_SUBSCRIPT */
    SO_ATTR_UNDERLINE = 12        /* byte 28 */
};
enum SoAttrState { SO_ATTR_OFF = 0, SO_ATTR_ON = 1 };

/* SOOutAlign(align): the alignment of the paragraphs that follow. It comes
 * with every read's start, from the layout in force (its justification item)
 * and after a "..HEAD" or "..FOOT" echo, where it is the alignment of that
 * running header or footer, not of the body (see below). */
enum SoAlign { SO_ALIGN_LEFT = 1, SO_ALIGN_RIGHT = 2, SO_ALIGN_CENTER = 3, SO_ALIGN_JUSTIFY = 4 };

/* SOOutSpecial(code, variant): a character with a meaning of its own. Each
 * code always comes with the one variant named beside it. */
enum SoSpecialCode {
    SO_SPECIAL_TAB = 1,        /* byte 9: to the next tab stop of the layout in force */
    SO_SPECIAL_HYPHEN = 3,     /* byte 22: a hyphen the document marks as its own */
    SO_SPECIAL_PAGE_BREAK = 4, /* a "..PAGE" line: the page ends here */
    SO_SPECIAL_HARD_SPACE = 6  /* byte 0: a blank at which a line must not be broken */
};
enum SoSpecialVariant {
    SO_SPECIAL_TAB_VARIANT = 1,
    SO_SPECIAL_HYPHEN_VARIANT = 2,
    SO_SPECIAL_PAGE_BREAK_VARIANT = 1,
    SO_SPECIAL_HARD_SPACE_VARIANT = 1
};

/* SOOutBreak(kind, 0), and what the host's answer does. */
enum SoBreakKind {
    /* A paragraph ends: at document byte 20, at a line feed met before any
     * character of the paragraph (an empty line between paragraphs), or at a
     * layout selection line. The host's answer is read. */
    SO_BREAK_PARAGRAPH = 1,
    /* The text ends: at the end of the data (VwStreamRead returns
     * VWREAD_END_OF_DATA) or where the layout area begins (it returns
     * VWREAD_STOPPED). The answer is ignored; the host reads no further. */
    SO_BREAK_END_OF_TEXT = 2
};
enum SoBreakAnswer {
    /* Any answer but SO_BREAK_STOP: the read goes on. */
    SO_BREAK_GO_ON = 0,
    /* To SO_BREAK_PARAGRAPH: the current VwStreamRead returns VWREAD_STOPPED
     * at once, and the next one starts after the break (re-announcing the
     * state first). A host that always answers this gets one paragraph per
     * read and can save its position between them. */
    SO_BREAK_STOP = 1
};

/* SOOutSpacing(SO_SPACING_LINE_HEIGHT, spacing, 0, 0): the only kind sent;
 * spacing is the distance from one line to the next, in twips (240, a sixth
 * of an inch, for single spacing unless the layout says otherwise). */
enum SoSpacingKind { SO_SPACING_LINE_HEIGHT = 3 };

/* SOOutTabStop: one stop of the layout in force, between SOOutTabsBegin and
 * SOOutTabsEnd, in the ruler's order. The list replaces the previous one. */
enum SoTabKind {
    SO_TAB_LEFT = 1,   /* text starts at the stop */
    SO_TAB_RIGHT = 2,  /* text ends at the stop */
    SO_TAB_CENTER = 3, /* text is centred on the stop */
    SO_TAB_CHAR = 4    /* text is aligned on its first align_char at the stop (decimal tab) */
};
enum SoTabAlignChar {
    SO_TAB_ALIGN_NONE = 0,   /* kinds 1 to 3 */
    SO_TAB_ALIGN_COMMA = 44, /* ',' */
    SO_TAB_ALIGN_POINT = 46  /* '.' */
};

/* A tab stop, valid only during the SOOutTabStop call that receives it. */
typedef struct TabStopRec {
    int16_t kind;       /* SoTabKind */
    int16_t align_char; /* SoTabAlignChar: ',' or '.' for SO_TAB_CHAR, else 0 */
    int16_t reserved;   /* 0 */
    int32_t position;   /* twips from the left margin */
} TabStopRec;

/* Every routine receives the host's two user words last (VwSetUser) and
 * returns int32_t. Only the answer to SOOutBreak with SO_BREAK_PARAGRAPH is
 * read (SoBreakAnswer); return 0 from every other routine. */

/* ch: a character of the text, 32 to 255, in the document's own code. */
typedef int32_t (*SOOutCharRtn)(int32_t ch, intptr_t user1, intptr_t user2);
/* ch: the echoed byte in its low 8 bits (control bytes such as a carriage
 * return included), or -1 where an echo ran into the end of the file: test
 * for -1 first; kind: SO_CHARKIND_COMMAND. */
typedef int32_t (*SOOutCharKindRtn)(int32_t ch, int32_t kind, intptr_t user1, intptr_t user2);
/* code: SoSpecialCode; variant: SoSpecialVariant. */
typedef int32_t (*SOOutSpecialRtn)(int32_t code, int32_t variant, intptr_t user1, intptr_t user2);
/* code: SoAttrCode; state: SoAttrState. */
typedef int32_t (*SOOutAttrRtn)(int32_t code, int32_t state, intptr_t user1, intptr_t user2);
/* align: SoAlign. */
typedef int32_t (*SOOutAlignRtn)(int32_t align, intptr_t user1, intptr_t user2);
/* Twips: left, the left indent from the left margin; right, the right indent
 * back from the right margin (SO_MARGIN_RIGHT); first, where the first line
 * of a paragraph starts, from the left margin. It holds until the next
 * SOOutIndents. Most come from a layout, before the paragraphs they shape;
 * one sent inside a paragraph's text (the document's indent sequence after a
 * tab) indents the lines that follow in that paragraph: a hanging indent. */
typedef int32_t (*SOOutIndentsRtn)(int32_t left, int32_t right, int32_t first, intptr_t user1, intptr_t user2);
/* A new list of tab stops begins (it may be empty). */
typedef int32_t (*SOOutTabsBeginRtn)(intptr_t user1, intptr_t user2);
/* The list of tab stops is complete. */
typedef int32_t (*SOOutTabsEndRtn)(intptr_t user1, intptr_t user2);
typedef int32_t (*SOOutTabStopRtn)(const TabStopRec *stop, intptr_t user1, intptr_t user2);
/* SO_MARGIN_LEFT, SO_MARGIN_RIGHT; once per stream open, before any text. */
typedef int32_t (*SOOutMarginsRtn)(int32_t left, int32_t right, intptr_t user1, intptr_t user2);
/* kind: SoBreakKind; zero: 0. The answer: SoBreakAnswer. */
typedef int32_t (*SOOutBreakRtn)(int32_t kind, int32_t zero, intptr_t user1, intptr_t user2);
/* From VwStreamSection; zero: 0. */
typedef int32_t (*SOOutSectionStartRtn)(int32_t zero, intptr_t user1, intptr_t user2);
/* size: points, 0 to 65535; 0 when the document gives none. */
typedef int32_t (*SOOutTypeSizeRtn)(int32_t size, intptr_t user1, intptr_t user2);
/* kind: SO_SPACING_LINE_HEIGHT; spacing: twips from line to line. */
typedef int32_t (*SOOutSpacingRtn)(int32_t kind, int32_t spacing, int32_t zero1, int32_t zero2, intptr_t user1,
                                   intptr_t user2);

/*
 * Pages, running headers and footers
 *
 * The filter has no page model of its own; it passes on the document's
 * commands, and a host that shows pages builds them from these calls:
 *
 * - Page break: a line "..PAGE" (any case) arrives as its echo, characters
 *   of SO_CHARKIND_COMMAND, then SOOutSpecial(SO_SPECIAL_PAGE_BREAK,
 *   SO_SPECIAL_PAGE_BREAK_VARIANT). The rest of that line is echoed too.
 * - Running header or footer: a line "..HEAD" or "..FOOT" (any case), digits,
 *   a terminator byte and, when the terminator is 'E' or 'O', an optional
 *   alignment letter ('L', 'R', 'C', 'A' or 'M'), arrives as the echo of all
 *   these bytes. When the terminator was 'E' or 'O', SOOutAlign follows with
 *   the header's or footer's alignment (SO_ALIGN_RIGHT for 'R',
 *   SO_ALIGN_CENTER for 'C', else SO_ALIGN_LEFT); it is not the body's, and
 *   the body's alignment is unchanged. The rest of the line arrives as
 *   ordinary characters (SOOutChar): the header's or footer's text, which
 *   runs to the next echo or break. It holds for the pages that follow, until
 *   the next "..HEAD" or "..FOOT"; the digits are the document's own and the
 *   filter gives them no meaning.
 * - Any other dot-command line arrives as its echo (a line that begins with
 *   three dots: its first eleven bytes; the rest is text), and so does a layout
 *   selection line ("..LAYOUT" or "..TWFMT " and three digits), after which
 *   SOOutBreak(SO_BREAK_PARAGRAPH, 0) and the new layout's announcements
 *   follow.
 * - The end of the text is SOOutBreak(SO_BREAK_END_OF_TEXT, 0); the last
 *   page ends there.
 */

/* VwStreamRead's result. */
enum VwReadResult {
    VWREAD_STOPPED = 0,     /* the host answered SO_BREAK_STOP, or the layout area begins */
    VWREAD_END_OF_DATA = -1 /* the file has no more bytes */
};

/* ------------------------------------------------------------------------ */
/* The host's file                                                           */

/* The host's file handle. The filter calls only these routines; a host puts
 * its own data after them (embed BlockFile as the first member). Every
 * routine returns 0 for success and anything else for failure.
 *
 *   close  closes the file; the result is ignored.
 *   read   reads up to count bytes at the current position into
 *          destination, stores the number read through got (0 at the end of
 *          the file) and advances the position by that many. A failed
 *          read, or a count larger than was asked for, is the end of the
 *          data for that refill of the filter's buffer, and so is a refill
 *          whose seek failed; the next refill tries again.
 *   seek   origin BLOCK_SEEK_START: to offset from the start; BLOCK_SEEK_END:
 *          to the end plus offset taken as a signed 32-bit number
 *          (0xFFFFFFF6 is 10 bytes before the end). The filter seeks from the
 *          end only when the host asks VwCharSeek for CHAR_SEEK_END.
 *   tell   stores the current position, in bytes from the start.
 *   open   opens another file and stores its handle through handleOut.
 *          kind BLOCK_OPEN_NAME: target is a NUL-terminated name;
 *          BLOCK_OPEN_BESIDE: target is a BlockOpenSpec, a bare name to find
 *          beside its `related` file. The last argument is always 1.
 *   slot2, slot5 are never called.
 *
 * Positions and offsets are unsigned 32-bit byte counts: a file of 4 GiB or
 * more cannot be read whole. The data ends before position 0xFFFFFFFF;
 * bytes at or beyond it are never read.
 */
struct BlockFile {
    int32_t (*close)(BlockFile *self);
    int32_t (*read)(BlockFile *self, void *destination, uint32_t count, uint32_t *got);
    void (*slot2)(void);
    int32_t (*seek)(BlockFile *self, int32_t origin, uint32_t offset);
    int32_t (*tell)(BlockFile *self, uint32_t *position);
    void (*slot5)(void);
    int32_t (*open)(BlockFile **handleOut, int32_t kind, const void *target, int32_t one);
};

enum BlockSeekOrigin { BLOCK_SEEK_START = 0, BLOCK_SEEK_END = 2 };
enum BlockOpenKind {
    BLOCK_OPEN_NAME = 1,  /* target: const char *, NUL-terminated */
    BLOCK_OPEN_BESIDE = 9 /* target: const BlockOpenSpec * */
};

typedef struct BlockOpenSpec {
    BlockFile *related; /* the file whose open routine is called */
    char name[256];     /* bare file name, NUL-terminated */
} BlockOpenSpec;

/* VwCharSeek's mode (the low 16 bits, signed). */
enum CharSeekMode {
    CHAR_SEEK_START = 0, /* and every value but the two below */
    CHAR_SEEK_RELATIVE = 1,
    CHAR_SEEK_END = 2
};

/* Failure results of the block and character wrappers. */
#define VW_BLOCK_OPEN_FAILED ((BlockFile *)(intptr_t)-1) /* VwBlockOpen */
#define VW_CHAR_OPEN_FAILED ((CharFile *)(intptr_t)-1)   /* VwCharBlockOpen */
#define VW_BLOCK_TELL_FAILED 0xFFFFFFFFu                 /* VwBlockTell */

/* Filled by VwStreamOpen: type_code TWFILTER_TYPE_CODE, second 1, and name
 * TWFILTER_FORMAT_NAME with its NUL (10 bytes, nothing written after the
 * NUL). sizeof(FileInfo) is 14: a host declares `FileInfo info;` and passes
 * &info. */
struct FileInfo {
    uint16_t type_code; /* byte 0 */
    uint16_t second;    /* byte 2 */
    char name[10];      /* byte 4 */
};

#define TWFILTER_TYPE_CODE 120 /* FileInfo.type_code and OverlayIdEntry.type_code */
#define TWFILTER_FILE_ID 1024  /* OverlayIdEntry.file_id, VwGetInfo VWINFO_FILE_IDS */
#define TWFILTER_FORMAT_NAME "TotalWord"

/* ------------------------------------------------------------------------ */
/* Position save blocks                                                      */

/* Bytes that VwGetData writes and VwSetData reads (VwGetInfo
 * VWINFO_SAVE_SIZE answers the same). The block holds no addresses: it stays
 * valid for the same document read through any instance. A host keeps it
 * unchanged and does not interpret it. Any 44 bytes are safe to hand back:
 * what the instance knows of the document beyond the block (its index of
 * the layouts, found from the start of the file by the first read) comes
 * from the document alone, so blocks restored after a damaged one read as
 * they would in a fresh instance. */
#define VW_SAVE_SIZE 44

/* ------------------------------------------------------------------------ */
/* VwGetInfo ids: what each answers and how many bytes it writes into out    */

enum VwInfoId {
    VWINFO_SAVE_SIZE = 1,      /* 2 bytes, uint16_t 44: VW_SAVE_SIZE */
    VWINFO_DATA_SIZE = 2,      /* 2 bytes, uint16_t 1088: the stream state inside an instance */
    VWINFO_KEYWORDS_SIZE = 3,  /* 2 bytes, uint16_t 80: sizeof TwInit */
    VWINFO_FIXED_400 = 4,      /* 2 bytes, uint16_t 400: a fixed answer */
    VWINFO_IDENTITY_SIZE = 5,  /* 2 bytes, uint16_t 440: sizeof VwTwOverlayId */
    VWINFO_IDENTITY_COUNT = 6, /* 2 bytes, uint16_t 1: entries of VwTwOverlayId in use */
    VWINFO_FILE_IDS = 7,       /* 2 bytes per entry in use (2): uint16_t TWFILTER_FILE_ID */
    VWINFO_BUILD_DATE = 8,     /* 12 bytes: "Mmm dd yyyy" and its NUL */
    VWINFO_BUILD_TIME = 9,     /* 9 bytes: "hh:mm:ss" and its NUL */
    VWINFO_FIXED_ZERO10 = 10,  /* 2 bytes, uint16_t 0 */
    VWINFO_FIXED_ZERO11 = 11,  /* 2 bytes, uint16_t 0 */
    VWINFO_PATTERN = 12        /* 4 bytes, uint32_t 0x12345678 in the machine's byte order */
};
/* The most bytes any id writes (VWINFO_BUILD_DATE): a buffer of this size
 * takes every answer. out need not be aligned; numbers are written in the
 * machine's byte order. */
#define VWINFO_MAX_SIZE 12
#define VWINFO_BUILD_DATE_SIZE 12
#define VWINFO_BUILD_TIME_SIZE 9

/* ------------------------------------------------------------------------ */
/* Exported tables                                                           */

typedef struct OverlayIdEntry {
    uint16_t file_id;  /* TWFILTER_FILE_ID */
    uint8_t type_code; /* TWFILTER_TYPE_CODE */
    char name[41];     /* TWFILTER_FORMAT_NAME */
} OverlayIdEntry;

/* Entry 0 describes the format; entries 1 to 9 are zero. */
TWFILTER_API extern const OverlayIdEntry VwTwOverlayId[10];
/* The format's keywords, ten bytes each. */
TWFILTER_API extern const char TwInit[8][10];

/* ------------------------------------------------------------------------ */
/* Entry points                                                              */

/* Identity: fills slots 0..17 (and 18 when slotCount, low 16 bits, is >= 19). */
TWFILTER_API void VwGetRtns(VwRoutine *table, uint32_t slotCount);
/* Writes the answer for id (low 16 bits; VwInfoId) into out, at most
 * VWINFO_MAX_SIZE bytes, and returns 1; for any other id returns 0 and writes
 * nothing. */
TWFILTER_API uint32_t VwGetInfo(void *out, uint32_t id, intptr_t unused);
/* These do nothing. */
TWFILTER_API void VwStreamReadRecord(intptr_t, intptr_t, intptr_t);
TWFILTER_API void VwDoSpecial(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t);
TWFILTER_API void VwGetSectionData(intptr_t, intptr_t);
TWFILTER_API void VwSetSectionData(intptr_t, intptr_t);

/* Instances and output routines. */
/* A new instance, zeroed, every routine SODummy; null when out of memory. A
 * VwStreamRead before VwStreamOpen returns VWREAD_END_OF_DATA after
 * SOOutBreak(SO_BREAK_END_OF_TEXT, 0); a VwStreamSeek before it does nothing. */
TWFILTER_API VwProc *VwAllocProc(void);
TWFILTER_API void VwFreeProc(VwProc *proc); /* null is ignored */
TWFILTER_API void *SUAlloc(uint32_t size);  /* zeroed; null when out of memory; release with free() */
/* id (low 16 bits, signed; SoRtnId) 1..65, others ignored; a null routine
 * registers SODummy. Register after VwLocalUp, which resets them all. A
 * registration takes effect at once for every later call, also when made
 * inside an output routine during VwStreamRead. */
TWFILTER_API void VwSetSoRtn(int32_t id, SoRoutine routine, VwProc *proc);
/* The two words every output routine receives last; like a registration,
 * a change takes effect at once, also inside an output routine. */
TWFILTER_API void VwSetUser(intptr_t user1, intptr_t user2, VwProc *proc);
/* Accepts anything and does nothing: every routine not registered. */
TWFILTER_API void SODummy(void);
/* Does nothing; the host calls it when done reading. */
TWFILTER_API void VwStreamClose(intptr_t, intptr_t);

/* Block file access: thin wrappers over the host's routines. Results 0 or -1
 * unless noted. */
/* Opens name with BLOCK_OPEN_NAME, and after a failure its bare name (after
 * the last '/', '\\' or ':') with BLOCK_OPEN_BESIDE; VW_BLOCK_OPEN_FAILED when
 * both fail or name is empty. */
TWFILTER_API BlockFile *VwBlockOpen(BlockFile *file, const char *name, uint32_t unused);
/* size and *count are 16-bit byte counts. */
TWFILTER_API int32_t VwBlockRead(BlockFile *file, void *destination, uint32_t size, uint16_t *count);
/* origin: BlockSeekOrigin (low 16 bits). */
TWFILTER_API int32_t VwBlockSeek(BlockFile *file, uint32_t offset, uint32_t origin);
TWFILTER_API uint32_t VwBlockTell(BlockFile *file); /* VW_BLOCK_TELL_FAILED on failure */
TWFILTER_API int32_t VwBlockClose(BlockFile *file); /* always 0 */

/* Character buffer. */
TWFILTER_API CharFile *VwBlockToChar(BlockFile *file);     /* null when out of memory */
TWFILTER_API BlockFile *VwCharToBlock(CharFile *charFile); /* frees charFile */
/* Wraps file in a new CharFile (null when out of memory: check it) and
 * resets every output routine of proc to SODummy. Reading starts at byte 0
 * of the file, wherever its position stood. */
TWFILTER_API void VwLocalUp(BlockFile *file, CharFile **charFileOut, VwProc *proc);
/* Frees charFile and gives back the BlockFile it was made from. */
TWFILTER_API void VwLocalDown(CharFile *charFile, BlockFile **fileOut, intptr_t unused);
/* The position of the next byte to be read; inside SOOutChar, the position
 * just after the character being sent (for the blank that joins two lines,
 * just after the line feed). Never calls the host. */
TWFILTER_API uint32_t VwCharTell(CharFile *charFile);
TWFILTER_API int32_t vxfilbuf(CharFile *charFile);
/* mode: CharSeekMode. */
TWFILTER_API int32_t VwCharSeek(CharFile *charFile, uint32_t offset, int32_t mode);
TWFILTER_API CharFile *VwCharBlockOpen(CharFile *charFile, const char *name,
                                       uint32_t unused); /* VW_CHAR_OPEN_FAILED on failure */
TWFILTER_API int32_t VwCharBlockClose(CharFile *charFile);

/* The document stream. */
/* Fills *info (sizeof(FileInfo) bytes at most) and sets the starting state;
 * returns 0. Calling it again starts the document over. */
TWFILTER_API int32_t VwStreamOpen(intptr_t, intptr_t, intptr_t, FileInfo *info, VwProc *proc);
/* Sends SOOutSectionStart(0); returns 0. */
TWFILTER_API int32_t VwStreamSection(intptr_t, VwProc *proc);
/* VwReadResult: VWREAD_STOPPED at a stopping break or at the layout area;
 * VWREAD_END_OF_DATA at the end of the data. Only SO_BREAK_END_OF_TEXT says
 * the text is over. */
TWFILTER_API int32_t VwStreamRead(CharFile *charFile, VwProc *proc);
/* Notes the current position for VwGetData; returns 0. */
TWFILTER_API int32_t VwStreamTell(CharFile *charFile, VwProc *proc);
/* Goes to the position held in proc (set by VwSetData, or by VwStreamTell);
 * returns 0. The next VwStreamRead reads on from there. */
TWFILTER_API int32_t VwStreamSeek(CharFile *charFile, VwProc *proc);
/* Copy the VW_SAVE_SIZE-byte save block out of and back into proc. */
TWFILTER_API void VwGetData(void *saveBlock, VwProc *proc);
TWFILTER_API void VwSetData(const void *saveBlock, VwProc *proc);

/* ------------------------------------------------------------------------ */
/* Layout checks: the byte positions above are part of the interface         */

#if defined(__cplusplus) && __cplusplus >= 201103L
#define TWFILTER_LAYOUT_CHECK(name, condition) static_assert(condition, #name)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define TWFILTER_LAYOUT_CHECK(name, condition) _Static_assert(condition, #name)
#else /* C99, C++98: an array of negative size does not compile */
#define TWFILTER_LAYOUT_CHECK(name, condition) typedef char twfilter_layout_check_##name[(condition) ? 1 : -1]
#endif
TWFILTER_LAYOUT_CHECK(FileInfo_is_14_bytes, sizeof(FileInfo) == 14);
TWFILTER_LAYOUT_CHECK(FileInfo_name_at_byte_4, offsetof(FileInfo, name) == 4);
TWFILTER_LAYOUT_CHECK(TabStopRec_is_12_bytes, sizeof(TabStopRec) == 12);
TWFILTER_LAYOUT_CHECK(TabStopRec_position_at_byte_8, offsetof(TabStopRec, position) == 8);
TWFILTER_LAYOUT_CHECK(OverlayIdEntry_is_44_bytes, sizeof(OverlayIdEntry) == 44);
TWFILTER_LAYOUT_CHECK(BlockOpenSpec_name_after_related, offsetof(BlockOpenSpec, name) == sizeof(BlockFile *));
#undef TWFILTER_LAYOUT_CHECK

#ifdef __cplusplus
}
#endif

#endif /* TWFILTER_TWFILTER_H */
