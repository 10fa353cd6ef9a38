/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
/*
 * A host that knows the filter only by its binary interface: it loads the
 * library given on its command line with dlopen, finds VwGetRtns by name and
 * reaches every other entry point through the table, with each routine type
 * declared here on its own. It reads a two-letter document from its own
 * in-memory BlockFile, saves the position before the first read, reads to the
 * end, restores and reads again. Exits 0 when every check holds.
 */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

/* ---- The interface, as a host declares it ------------------------------ */

typedef void (*VwRoutine)(void);
/* Generic pointer type for registration. C lets a function pointer be cast to it and back, but a
   call must go through the real type, so each routine below needs the exact signature of its id. */
typedef void (*SoRoutine)(void);
typedef struct VwProc VwProc;
typedef struct CharFile CharFile;
typedef struct BlockFile BlockFile;

/* The order of the members is the interface. slot2 and slot5 hold their places so that seek, tell
   and open stay at the right offsets. A read may deliver fewer bytes than count and says how many
   through got. */
struct BlockFile {
    int32_t (*close)(BlockFile *self);
    int32_t (*read)(BlockFile *self, void *destination, uint32_t count, uint32_t *got);
    void (*slot2)(void);
    int32_t (*seek)(BlockFile *self, int32_t origin, uint32_t offset);
    int32_t (*tell)(BlockFile *self, uint32_t *position);
    void (*slot5)(void);
    int32_t (*open)(BlockFile **handleOut, int32_t kind, const void *target, int32_t one);
};

/* The name has no size of its own, so the caller must supply storage that goes on past the two
   codes; main uses a 32-byte buffer. */
typedef struct FileInfo {
    uint16_t type_code;
    uint16_t second;
    char name[];
} FileInfo;

typedef void (*VwGetRtnsFn)(VwRoutine *table, uint32_t slotCount);
typedef uint32_t (*VwGetInfoFn)(void *out, uint32_t id, intptr_t unused);
typedef VwProc *(*VwAllocProcFn)(void);
typedef void (*VwFreeProcFn)(VwProc *proc);
typedef void (*VwSetSoRtnFn)(int32_t id, SoRoutine routine, VwProc *proc);
typedef void (*VwSetUserFn)(intptr_t user1, intptr_t user2, VwProc *proc);
typedef void (*VwStreamCloseFn)(intptr_t, intptr_t);
typedef void (*VwLocalUpFn)(BlockFile *file, CharFile **charFileOut, VwProc *proc);
typedef void (*VwLocalDownFn)(CharFile *charFile, BlockFile **fileOut, intptr_t unused);
typedef int32_t (*VwStreamOpenFn)(intptr_t, intptr_t, intptr_t, FileInfo *info, VwProc *proc);
typedef int32_t (*VwStreamSectionFn)(intptr_t, VwProc *proc);
typedef int32_t (*VwStreamReadFn)(CharFile *charFile, VwProc *proc);
typedef int32_t (*VwStreamTellFn)(CharFile *charFile, VwProc *proc);
typedef int32_t (*VwStreamSeekFn)(CharFile *charFile, VwProc *proc);
typedef void (*VwGetDataFn)(void *saveBlock, VwProc *proc);
typedef void (*VwSetDataFn)(const void *saveBlock, VwProc *proc);

/* Indices into the table that VwGetRtns fills. 15 and 16 have no name here because main expects
   them to be NULL; 17 and 18 are expected to be filled but are not called. */
enum {
    SLOT_STREAMOPEN = 0,
    SLOT_STREAMSECTION = 1,
    SLOT_STREAMREAD = 2,
    SLOT_STREAMTELL = 3,
    SLOT_STREAMSEEK = 4,
    SLOT_GETINFO = 5,
    SLOT_GETDATA = 6,
    SLOT_SETDATA = 7,
    SLOT_LOCALUP = 8,
    SLOT_LOCALDOWN = 9,
    SLOT_ALLOCPROC = 10,
    SLOT_FREEPROC = 11,
    SLOT_SETUSER = 12,
    SLOT_SETSORTN = 13,
    SLOT_STREAMCLOSE = 14,
    SLOT_COUNT = 19
};

/* ---- Checks ------------------------------------------------------------- */

static int failures = 0;

/* Counts a failure and carries on, so a caller that cannot continue needs its own return. The
   condition is evaluated once, which matters because many checks contain the library call itself. */
#define CHECK(cond)                                                                    \
    do {                                                                               \
        if (!(cond)) {                                                                 \
            fprintf(stderr, "outside_host.c:%d: %s does not hold\n", __LINE__, #cond); \
            ++failures;                                                                \
        }                                                                              \
    } while (0)

/* ---- The host's file: a BlockFile over a memory buffer ------------------ */

typedef struct MemFile {
    BlockFile rtns; /* first, so that the handle is the record */
    const unsigned char *data;
    uint32_t size;
    /* May lie beyond size after a seek; mem_read then delivers nothing. */
    uint32_t pos;
} MemFile;

static int32_t mem_close(BlockFile *self) {
    (void)self;
    return 0;
}

/* The end of the data is a successful read with *got set to 0, not an error result. */
static int32_t mem_read(BlockFile *self, void *destination, uint32_t count, uint32_t *got) {
    MemFile *f = (MemFile *)self;
    uint32_t n = 0;
    /* Comparing pos with size first keeps the subtraction from wrapping. With size 2, pos 1 and
       count 2048, one byte is delivered. */
    if (f->pos < f->size) n = f->size - f->pos < count ? f->size - f->pos : count;
    if (n > 0) memcpy(destination, f->data + f->pos, n);
    f->pos += n;
    *got = n;
    return 0;
}

static int32_t mem_seek(BlockFile *self, int32_t origin, uint32_t offset) {
    MemFile *f = (MemFile *)self;
    if (origin == 0) {
        f->pos = offset;
    } else if (origin == 2) {
        /* The offset is unsigned, so a step back from the end relies on wrapping: with size 2, an
           offset of 0xFFFFFFFF gives position 1. */
        f->pos = f->size + offset;
    } else {
        return -1;
    }
    return 0;
}

static int32_t mem_tell(BlockFile *self, uint32_t *position) {
    *position = ((MemFile *)self)->pos;
    return 0;
}

/* Refuses every request with -1 and leaves *handleOut alone, as this host has no second file to
   offer. */
static int32_t mem_open(BlockFile **handleOut, int32_t kind, const void *target, int32_t one) {
    (void)handleOut;
    (void)kind;
    (void)target;
    (void)one;
    return -1;
}

/* ---- The host's output routines ----------------------------------------- */

#define USER2 ((intptr_t)0x5eed)

/* The text, chars and kind2_breaks members are reset for each pass by read_to_end; the others add
   up over the whole run. */
typedef struct Host {
    char text[16];
    int chars;
    int sections;
    int kind2_breaks;
    int other_breaks;
    int bad_words;
} Host;

static Host the_host;

/* The host's context comes back as the first user word. */
static Host *host_of(intptr_t user1, intptr_t user2) {
    /* The words are compared before the cast, so a wrong value is counted and never dereferenced.
       The routines get a usable record either way. */
    if (user1 != (intptr_t)&the_host || user2 != USER2) {
        ++the_host.bad_words;
        return &the_host;
    }
    return (Host *)user1;
}

static int32_t on_char(int32_t ch, intptr_t user1, intptr_t user2) {
    Host *h = host_of(user1, user2);
    /* Stores at most 15 characters, so the last byte stays zero for strcmp. The count goes on past
       that, so the index must be tested each time. */
    if (h->chars < (int)sizeof h->text - 1) h->text[h->chars] = (char)ch;
    ++h->chars;
    return 0;
}

static int32_t on_break(int32_t kind, int32_t zero, intptr_t user1, intptr_t user2) {
    Host *h = host_of(user1, user2);
    CHECK(zero == 0);
    /* Kind 2 is what ends the loop in read_to_end; other kinds are counted apart because this
       document should cause none. */
    if (kind == 2) {
        ++h->kind2_breaks;
    } else {
        ++h->other_breaks;
    }
    return 0;
}

static int32_t on_section_start(int32_t zero, intptr_t user1, intptr_t user2) {
    Host *h = host_of(user1, user2);
    CHECK(zero == 0);
    ++h->sections;
    return 0;
}

/* Reads until a break of kind 2; returns the result of the last read. */
static int32_t read_to_end(VwStreamReadFn stream_read, CharFile *cf, VwProc *proc) {
    int32_t r = 0;
    int calls;
    memset(the_host.text, 0, sizeof the_host.text);
    the_host.chars = 0;
    the_host.kind2_breaks = 0;
    /* Ten calls are the limit, so a library that never reports the end fails the check below
       instead of looping for ever. */
    for (calls = 0; calls < 10 && the_host.kind2_breaks == 0; ++calls) r = stream_read(cf, proc);
    CHECK(the_host.kind2_breaks == 1);
    return r;
}

/* Copies through memcpy because p need not be aligned; the value is read in the machine's own byte
   order. */
static uint32_t u32_at(const unsigned char *p) {
    uint32_t v;
    memcpy(&v, p, sizeof v);
    return v;
}

static uint16_t u16_at(const unsigned char *p) {
    uint16_t v;
    memcpy(&v, p, sizeof v);
    return v;
}

/* Returns 2 for wrong usage, and 1 when the library or its entry point cannot be had, when no
   instance or character file comes back, or when a check failed. */
int main(int argc, char **argv) {
    void *lib;
    void *sym;
    VwGetRtnsFn get_rtns;
    VwRoutine rtns[SLOT_COUNT];
    VwGetInfoFn get_info;
    VwAllocProcFn alloc_proc;
    VwFreeProcFn free_proc;
    VwSetSoRtnFn set_so_rtn;
    VwSetUserFn set_user;
    VwStreamCloseFn stream_close;
    VwLocalUpFn local_up;
    VwLocalDownFn local_down;
    VwStreamOpenFn stream_open;
    VwStreamSectionFn stream_section;
    VwStreamReadFn stream_read;
    VwStreamTellFn stream_tell;
    VwStreamSeekFn stream_seek;
    VwGetDataFn get_data;
    VwSetDataFn set_data;
    static const unsigned char document[] = {'A', 'B'};
    MemFile file;
    VwProc *proc;
    CharFile *cf = NULL;
    BlockFile *back = NULL;
    unsigned char out[16];
    /* The uint32_t member is there for alignment, so that the bytes can be passed as a FileInfo. */
    union {
        uint32_t align;
        unsigned char bytes[32];
    } info;
    unsigned char save[64];
    int i;

    if (argc != 2) {
        fprintf(stderr, "usage: %s path/to/libtwfilter.so\n", argv[0]);
        return 2;
    }
    /* RTLD_NOW makes an unresolved symbol fail here rather than at some later call; RTLD_LOCAL
       keeps the library's symbols from serving other lookups. */
    lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    sym = dlsym(lib, "VwGetRtns");
    if (!sym) {
        fprintf(stderr, "dlsym: %s\n", dlerror());
        return 1;
    }
    /* ISO C defines no cast from an object pointer to a function pointer, so the pointer's bytes
       are copied. */
    memcpy(&get_rtns, &sym, sizeof get_rtns);

    /* Without this, a slot the library leaves alone would hold an indeterminate value and the
       check below would mean nothing. */
    for (i = 0; i < SLOT_COUNT; ++i) rtns[i] = NULL;
    get_rtns(rtns, SLOT_COUNT);
    /* Works both ways: 15 and 16 must be empty and the others filled, the ones called below among
       them. */
    for (i = 0; i < SLOT_COUNT; ++i) CHECK((rtns[i] == NULL) == (i == 15 || i == 16));

    get_info = (VwGetInfoFn)rtns[SLOT_GETINFO];
    alloc_proc = (VwAllocProcFn)rtns[SLOT_ALLOCPROC];
    free_proc = (VwFreeProcFn)rtns[SLOT_FREEPROC];
    set_so_rtn = (VwSetSoRtnFn)rtns[SLOT_SETSORTN];
    set_user = (VwSetUserFn)rtns[SLOT_SETUSER];
    stream_close = (VwStreamCloseFn)rtns[SLOT_STREAMCLOSE];
    local_up = (VwLocalUpFn)rtns[SLOT_LOCALUP];
    local_down = (VwLocalDownFn)rtns[SLOT_LOCALDOWN];
    stream_open = (VwStreamOpenFn)rtns[SLOT_STREAMOPEN];
    stream_section = (VwStreamSectionFn)rtns[SLOT_STREAMSECTION];
    stream_read = (VwStreamReadFn)rtns[SLOT_STREAMREAD];
    stream_tell = (VwStreamTellFn)rtns[SLOT_STREAMTELL];
    stream_seek = (VwStreamSeekFn)rtns[SLOT_STREAMSEEK];
    get_data = (VwGetDataFn)rtns[SLOT_GETDATA];
    set_data = (VwSetDataFn)rtns[SLOT_SETDATA];

    /* Who it is. */
    memset(out, 0xA5, sizeof out);
    CHECK(get_info(out, 1, 0) == 1);
    /* The answer is 16 bits wide, so the third byte must still hold the 0xA5 fill. */
    CHECK(u16_at(out) == 44 && out[2] == 0xA5);
    memset(out, 0xA5, sizeof out);
    CHECK(get_info(out, 7, 0) == 1);
    CHECK(u16_at(out) == 1024 && out[2] == 0xA5);
    memset(out, 0xA5, sizeof out);
    CHECK(get_info(out, 12, 0) == 1);
    /* This answer is 32 bits wide, which moves the first untouched byte to out[4]. */
    CHECK(u32_at(out) == 0x12345678u && out[4] == 0xA5);
    memset(out, 0xA5, sizeof out);
    /* An id that is not answered returns 0 and must leave the whole buffer as it was. */
    CHECK(get_info(out, 13, 0) == 0);
    for (i = 0; i < (int)sizeof out; ++i) CHECK(out[i] == 0xA5);

    /* An instance over the host's file, which stands in its middle. */
    file.rtns.close = mem_close;
    file.rtns.read = mem_read;
    file.rtns.slot2 = NULL;
    file.rtns.seek = mem_seek;
    file.rtns.tell = mem_tell;
    file.rtns.slot5 = NULL;
    file.rtns.open = mem_open;
    file.data = document;
    file.size = sizeof document;
    /* Starts at the second letter, so the library has to seek for itself; reading from where the
       file stands would lose the "A". */
    file.pos = 1;

    proc = alloc_proc();
    CHECK(proc != NULL);
    if (!proc) return 1;
    local_up(&file.rtns, &cf, proc);
    CHECK(cf != NULL);
    if (!cf) return 1;
    /* Registered after local_up, which resets the routines, and before stream_section, which
       already calls the one for id 26. */
    set_so_rtn(1, (SoRoutine)on_char, proc);
    set_so_rtn(13, (SoRoutine)on_break, proc);
    set_so_rtn(26, (SoRoutine)on_section_start, proc);
    /* The context pointer travels as an integer and is turned back in host_of; the_host is static,
       so it outlives the calls. */
    set_user((intptr_t)&the_host, USER2, proc);

    memset(info.bytes, 0xA5, sizeof info.bytes);
    CHECK(stream_open(0, 0, 0, (FileInfo *)info.bytes, proc) == 0);
    CHECK(u16_at(info.bytes) == 120);
    CHECK(u16_at(info.bytes + 2) == 1);
    /* Nine letters and the terminating zero fill bytes 4 to 13, so byte 14 is the first that must
       be untouched. */
    CHECK(memcmp(info.bytes + 4, "TotalWord", 10) == 0);
    CHECK(info.bytes[14] == 0xA5);
    CHECK(stream_section(0, proc) == 0);
    /* The section start is reported by stream_section itself, before any read. */
    CHECK(the_host.sections == 1);

    /* Save the position before the first read. */
    memset(save, 0xA5, sizeof save);
    /* stream_tell returns just a status; the position comes out in the block that get_data fills,
       so the tell has to come first. */
    CHECK(stream_tell(cf, proc) == 0);
    get_data(save, proc);
    CHECK(u32_at(save) == 0);         /* seek_pos */
    CHECK(u16_at(save + 12) == 1);    /* layout_num */
    CHECK(u32_at(save + 20) == 9360); /* right_edge */
    CHECK(save[40] == 1);             /* first_read */
    /* The block is 44 bytes long, so the 20 bytes after it must keep their fill. */
    for (i = 44; i < (int)sizeof save; ++i) CHECK(save[i] == 0xA5);

    CHECK(read_to_end(stream_read, cf, proc) == -1);
    CHECK(strcmp(the_host.text, "AB") == 0);

    /* Restore and read it again. */
    set_data(save, proc);
    /* Restoring mirrors saving: set_data puts the state back, then stream_seek moves the file to
       it. It has to work even though the first pass ran to the end. */
    CHECK(stream_seek(cf, proc) == 0);
    CHECK(read_to_end(stream_read, cf, proc) == -1);
    CHECK(strcmp(the_host.text, "AB") == 0);
    /* Covers both passes, because read_to_end does not reset this count. */
    CHECK(the_host.other_breaks == 0);
    CHECK(the_host.bad_words == 0);

    stream_close(0, 0);
    local_down(cf, &back, 0);
    /* The host gets its own handle back. The release order matters from here: the instance is
       freed while the library is loaded, as the entry points are gone after dlclose. */
    CHECK(back == &file.rtns);
    free_proc(proc);
    dlclose(lib);

    if (failures) fprintf(stderr, "%d checks failed\n", failures);
    return failures == 0 ? 0 : 1;
}
