/*
 * twfilter: a document filter for TotalWord files.
 *
 * A host loads libtwfilter.so, finds VwGetRtns by name (or links the entry
 * points directly), creates an instance and pulls the document through by
 * calling VwStreamRead again and again. The filter never opens or reads a
 * file on its own: it reads through the host's BlockFile routines and reports
 * the document only through the host's output routines.
 *
 * Calling order:
 *   VwGetRtns / VwGetInfo                      any time
 *   VwAllocProc
 *   VwLocalUp(blockFile, &charFile, proc)      resets every output routine
 *   VwSetSoRtn(id, routine, proc) ... ; VwSetUser(user1, user2, proc)
 *   VwStreamOpen(0, 0, 0, &fileInfo, proc); VwStreamSection(0, proc)
 *   VwStreamRead(charFile, proc) until a SOOutBreak of kind 2 arrives
 *     save:    VwStreamTell(charFile, proc); VwGetData(block, proc)
 *     restore: VwSetData(block, proc); VwStreamSeek(charFile, proc)
 *   VwStreamClose(0, 0); VwLocalDown(charFile, &blockFile, 0); VwFreeProc(proc)
 *
 * Calls on one instance must not overlap; separate instances are independent
 * and may run on different threads at once.
 */
#ifndef TWFILTER_TWFILTER_H
#define TWFILTER_TWFILTER_H

#include <stddef.h>
#include <stdint.h>

#if defined(TWFILTER_BUILDING)
#define TWFILTER_API __attribute__((visibility("default")))
#else
#define TWFILTER_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------ */
/* Generic routine addresses                                                 */

/* One slot of the host's entry-point table VwRtns. */
typedef void (*VwRoutine)(void);
/* A registered output routine; the filter calls it through the signature
 * that its id gives (see the SOOut...Rtn types below). */
typedef void (*SoRoutine)(void);

typedef struct VwProc VwProc;     /* one filter instance; opaque */
typedef struct CharFile CharFile; /* buffered reader over a BlockFile; opaque */

/* ------------------------------------------------------------------------ */
/* Entry-point table: slot numbers of VwRtns as VwGetRtns fills it           */

enum VwRtnSlot {
    VWRTN_STREAMOPEN = 0,
    VWRTN_STREAMSECTION = 1,
    VWRTN_STREAMREAD = 2,
    VWRTN_STREAMTELL = 3,
    VWRTN_STREAMSEEK = 4,
    VWRTN_GETINFO = 5,
    VWRTN_GETDATA = 6,
    VWRTN_SETDATA = 7,
    VWRTN_LOCALUP = 8,
    VWRTN_LOCALDOWN = 9,
    VWRTN_ALLOCPROC = 10,
    VWRTN_FREEPROC = 11,
    VWRTN_SETUSER = 12,
    VWRTN_SETSORTN = 13,
    VWRTN_STREAMCLOSE = 14,
    VWRTN_RESERVED15 = 15, /* always null */
    VWRTN_RESERVED16 = 16, /* always null */
    VWRTN_STREAMREADRECORD = 17,
    VWRTN_DOSPECIAL = 18, /* written only when the table has 19 slots or more */
    VWRTN_COUNT = 19
};

/* ------------------------------------------------------------------------ */
/* Output-routine ids (VwSetSoRtn) and the signature of each                */

enum SoRtnId {
    SO_OUTCHAR = 1,
    SO_OUTCHARKIND = 2,
    SO_OUTSPECIAL = 3,
    SO_OUTATTR = 4,
    SO_OUTALIGN = 6,
    SO_OUTINDENTS = 7,
    SO_OUTTABSBEGIN = 8,
    SO_OUTTABSEND = 9,
    SO_OUTTABSTOP = 10,
    SO_OUTMARGINS = 11,
    SO_OUTBREAK = 13,
    SO_OUTSECTIONSTART = 26,
    SO_OUTTYPESIZE = 44,
    SO_OUTSPACING = 46,
    SO_RTN_MAX = 65 /* ids run from 1 to 65 */
};

/* A tab stop, valid only during the SOOutTabStop call that receives it. */
typedef struct TabStopRec {
    int16_t kind;       /* 1, 2, 3 or 4 */
    int16_t align_char; /* 44 or 46 for kind 4, else 0 */
    int16_t reserved;   /* 0 */
    int32_t position;   /* twips */
} TabStopRec;

/* Every routine receives the host's two user words last (VwSetUser). Only
 * the result of SOOutBreak with kind 1 is read: exactly 1 ends the current
 * VwStreamRead call with result 0. */
typedef int32_t (*SOOutCharRtn)(int32_t ch, intptr_t user1, intptr_t user2);
typedef int32_t (*SOOutCharKindRtn)(int32_t ch, int32_t kind, intptr_t user1, intptr_t user2);
typedef int32_t (*SOOutSpecialRtn)(int32_t code, int32_t variant, intptr_t user1, intptr_t user2);
typedef int32_t (*SOOutAttrRtn)(int32_t code, int32_t state, intptr_t user1, intptr_t user2);
typedef int32_t (*SOOutAlignRtn)(int32_t align, intptr_t user1, intptr_t user2);
typedef int32_t (*SOOutIndentsRtn)(int32_t left, int32_t right, int32_t first, intptr_t user1, intptr_t user2);
typedef int32_t (*SOOutTabsBeginRtn)(intptr_t user1, intptr_t user2);
typedef int32_t (*SOOutTabsEndRtn)(intptr_t user1, intptr_t user2);
typedef int32_t (*SOOutTabStopRtn)(const TabStopRec *stop, intptr_t user1, intptr_t user2);
typedef int32_t (*SOOutMarginsRtn)(int32_t left, int32_t right, intptr_t user1, intptr_t user2);
typedef int32_t (*SOOutBreakRtn)(int32_t kind, int32_t zero, intptr_t user1, intptr_t user2);
typedef int32_t (*SOOutSectionStartRtn)(int32_t zero, intptr_t user1, intptr_t user2);
typedef int32_t (*SOOutTypeSizeRtn)(int32_t size, intptr_t user1, intptr_t user2); /* 0..65535 */
typedef int32_t (*SOOutSpacingRtn)(int32_t three, int32_t spacing, int32_t zero1, int32_t zero2, intptr_t user1,
                                   intptr_t user2);

/* ------------------------------------------------------------------------ */
/* The host's file                                                           */

typedef struct BlockFile BlockFile;

/* The host's file handle. The filter calls only these routines; a host puts
 * its own data after them (embed BlockFile as the first member). Every
 * routine returns 0 for success and anything else for failure.
 *
 *   close  closes the file; the result is ignored.
 *   read   reads up to count bytes at the current position into
 *          destination, stores the number read through got (0 at the end of
 *          the file) and advances the position by that many.
 *   seek   origin 0: offset from the start; origin 2: offset from the end.
 *   tell   stores the current position, in bytes from the start.
 *   open   opens another file and stores its handle through handleOut.
 *          kind 1: target is a NUL-terminated name; kind 9: target is a
 *          BlockOpenSpec: a bare name to find beside its `related` file.
 *          The last argument is always 1.
 *   slot2, slot5 are never called.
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

typedef struct BlockOpenSpec {
    BlockFile *related; /* the file whose open routine is called */
    char name[256];     /* bare file name, NUL-terminated */
} BlockOpenSpec;

/* Filled by VwStreamOpen: type_code 120, second 1, name "TotalWord" with its
 * NUL. The host provides at least 10 bytes for the name. */
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic" /* flexible array member in C++ */
#endif
typedef struct FileInfo {
    uint16_t type_code;
    uint16_t second;
    char name[];
} FileInfo;
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

/* ------------------------------------------------------------------------ */
/* Exported tables                                                           */

typedef struct OverlayIdEntry {
    uint16_t file_id;  /* 1024 */
    uint8_t type_code; /* 120 */
    char name[41];     /* "TotalWord" */
} OverlayIdEntry;

TWFILTER_API extern const OverlayIdEntry VwTwOverlayId[10];
TWFILTER_API extern const char TwInit[8][10];

/* ------------------------------------------------------------------------ */
/* Entry points                                                              */

/* Identity: fills slots 0..17 (and 18 when slotCount, low 16 bits, is >= 19). */
TWFILTER_API void VwGetRtns(VwRoutine *table, uint32_t slotCount);
/* Writes the answer for id 1..12 into out and returns 1; else 0, nothing written. */
TWFILTER_API uint32_t VwGetInfo(void *out, uint32_t id, intptr_t unused);
TWFILTER_API void VwStreamReadRecord(intptr_t, intptr_t, intptr_t);
TWFILTER_API void VwDoSpecial(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t);
TWFILTER_API void VwGetSectionData(intptr_t, intptr_t);
TWFILTER_API void VwSetSectionData(intptr_t, intptr_t);

/* Instances and output routines. */
TWFILTER_API VwProc *VwAllocProc(void); /* uninitialised; null when out of memory */
TWFILTER_API void VwFreeProc(VwProc *proc);
TWFILTER_API void *SUAlloc(uint32_t size); /* zeroed; null when out of memory */
/* id (low 16 bits, signed) 1..65; a null routine registers SODummy. */
TWFILTER_API void VwSetSoRtn(int32_t id, SoRoutine routine, VwProc *proc);
TWFILTER_API void VwSetUser(intptr_t user1, intptr_t user2, VwProc *proc);
TWFILTER_API void SODummy(void);
TWFILTER_API void VwStreamClose(intptr_t, intptr_t);

/* Block file access: thin wrappers over the host's routines. */
TWFILTER_API BlockFile *VwBlockOpen(BlockFile *file, const char *name,
                                    uint32_t unused); /* (BlockFile *)-1 on failure */
TWFILTER_API int32_t VwBlockRead(BlockFile *file, void *destination, uint32_t size, uint16_t *count);
TWFILTER_API int32_t VwBlockSeek(BlockFile *file, uint32_t offset, uint32_t origin);
TWFILTER_API uint32_t VwBlockTell(BlockFile *file); /* 0xFFFFFFFF on failure */
TWFILTER_API int32_t VwBlockClose(BlockFile *file);

/* Character buffer. */
TWFILTER_API CharFile *VwBlockToChar(BlockFile *file);
TWFILTER_API BlockFile *VwCharToBlock(CharFile *charFile);
/* Wraps file in a new CharFile (null when out of memory: check it) and
 * resets every output routine of proc to SODummy. */
TWFILTER_API void VwLocalUp(BlockFile *file, CharFile **charFileOut, VwProc *proc);
/* Frees charFile and gives back the BlockFile it was made from. */
TWFILTER_API void VwLocalDown(CharFile *charFile, BlockFile **fileOut, intptr_t unused);
TWFILTER_API uint32_t VwCharTell(CharFile *charFile);
TWFILTER_API int32_t vxfilbuf(CharFile *charFile);
/* mode (low 16 bits, signed) 1: relative; 2: from the end; else absolute. */
TWFILTER_API int32_t VwCharSeek(CharFile *charFile, uint32_t offset, int32_t mode);
TWFILTER_API CharFile *VwCharBlockOpen(CharFile *charFile, const char *name,
                                       uint32_t unused); /* (CharFile *)-1 on failure */
TWFILTER_API int32_t VwCharBlockClose(CharFile *charFile);

/* The document stream. */
TWFILTER_API int32_t VwStreamOpen(intptr_t, intptr_t, intptr_t, FileInfo *info, VwProc *proc);
TWFILTER_API int32_t VwStreamSection(intptr_t, VwProc *proc);
/* 0: ended at a stopping break or at the layout area; -1: end of the data. */
TWFILTER_API int32_t VwStreamRead(CharFile *charFile, VwProc *proc);
TWFILTER_API int32_t VwStreamTell(CharFile *charFile, VwProc *proc);
TWFILTER_API int32_t VwStreamSeek(CharFile *charFile, VwProc *proc);
/* Copy the 44-byte save block (VwGetInfo id 1) out of and back into proc. */
TWFILTER_API void VwGetData(void *saveBlock, VwProc *proc);
TWFILTER_API void VwSetData(const void *saveBlock, VwProc *proc);

#ifdef __cplusplus
}
#endif

#endif /* TWFILTER_TWFILTER_H */
