/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
/*
 * minimal_host: print the text of a TotalWord document.
 *
 * The smallest useful host of libtwfilter. It links the library directly
 * (a host that loads it with dlopen calls the same routines through the table
 * that VwGetRtns fills), hands the filter a file of its own, registers a few
 * output routines and pulls the document through with VwStreamRead.
 *
 *   cc minimal_host.c $(pkg-config --cflags --libs twfilter) \
 *       -Wl,-rpath,"$(pkg-config --variable=libdir twfilter)" -o minimal_host
 *   ./minimal_host letter.tw
 *
 * (the rpath lets it find libtwfilter.so.1 where pkg-config found it; a
 * library installed in /usr needs none), or with CMake from the
 * CMakeLists.txt beside this file.
 *
 * Characters are written as the document's 8-bit bytes, undecoded; a real
 * host converts them from the document's code page.
 */
#include <stdio.h>
#include <stdlib.h>

#include <twfilter/twfilter.h>

/* The filter reads only through these routines. BlockFile comes first, so the
 * filter's BlockFile pointer is also a pointer to our FileBlock. */
typedef struct FileBlock {
    BlockFile routines;
    FILE *fp;
} FileBlock;

static int32_t fb_close(BlockFile *self) { return fclose(((FileBlock *)self)->fp) == 0 ? 0 : -1; }

static int32_t fb_read(BlockFile *self, void *destination, uint32_t count, uint32_t *got) {
    FILE *fp = ((FileBlock *)self)->fp;
    *got = (uint32_t)fread(destination, 1, count, fp);
    return ferror(fp) ? -1 : 0; /* a short count at the end of the file is success */
}

/* From the end, offset is a signed 32-bit distance (0xFFFFFFFF: one byte
 * before the end). */
static int32_t fb_seek(BlockFile *self, int32_t origin, uint32_t offset) {
    FILE *fp = ((FileBlock *)self)->fp;
    if (origin == BLOCK_SEEK_END) {
        const long back = offset > 0x7FFFFFFFu ? -(long)(0xFFFFFFFFu - offset) - 1 : (long)offset;
        return fseek(fp, back, SEEK_END) == 0 ? 0 : -1;
    }
    return fseek(fp, (long)offset, SEEK_SET) == 0 ? 0 : -1;
}

static int32_t fb_tell(BlockFile *self, uint32_t *position) {
    long at = ftell(((FileBlock *)self)->fp);
    *position = (uint32_t)at;
    return at < 0 ? -1 : 0;
}

/* The filter asks for a name, or for a bare name beside another file; this
 * host keeps every document in the current directory, so both open the name
 * as given. */
static int32_t fb_open(BlockFile **handleOut, int32_t kind, const void *target, int32_t one) {
    const char *name = kind == BLOCK_OPEN_BESIDE ? ((const BlockOpenSpec *)target)->name : (const char *)target;
    FileBlock *file = malloc(sizeof *file);
    (void)one;
    if (file == NULL || (kind != BLOCK_OPEN_NAME && kind != BLOCK_OPEN_BESIDE) ||
        (file->fp = fopen(name, "rb")) == NULL) {
        free(file);
        return -1;
    }
    file->routines = (BlockFile){fb_close, fb_read, NULL, fb_seek, fb_tell, NULL, fb_open};
    *handleOut = &file->routines;
    return 0;
}

/* Output routines get their arguments, then the two user words given to
 * VwSetUser: here user1 points at this host's state. Results are ignored
 * except SOOutBreak's answer to a paragraph break (SO_BREAK_STOP would end the
 * current read there). */
typedef struct Host {
    FILE *out;
    int ended; /* SO_BREAK_END_OF_TEXT arrived: the text is over */
} Host;

static int32_t on_char(int32_t ch, intptr_t user1, intptr_t user2) {
    (void)user2;
    fputc(ch, ((Host *)user1)->out);
    return 0;
}

static int32_t on_special(int32_t code, int32_t variant, intptr_t user1, intptr_t user2) {
    (void)variant, (void)user2;
    if (code == SO_SPECIAL_TAB)
        fputc('\t', ((Host *)user1)->out);
    else if (code == SO_SPECIAL_PAGE_BREAK)
        fputc('\f', ((Host *)user1)->out);
    return 0;
}

static int32_t on_break(int32_t kind, int32_t zero, intptr_t user1, intptr_t user2) {
    Host *host = (Host *)user1;
    (void)zero, (void)user2;
    if (kind == SO_BREAK_PARAGRAPH)
        fputc('\n', host->out);
    else if (kind == SO_BREAK_END_OF_TEXT)
        host->ended = 1;
    return SO_BREAK_GO_ON; /* the whole document arrives in as few reads as possible */
}

int main(int argc, char **argv) {
    Host host = {stdout, 0};
    BlockFile *file = NULL;
    CharFile *cf = NULL;
    VwProc *proc = NULL;
    FileInfo info; /* the filter writes the format's name here */
    int reads = 0;

    if (argc != 2) {
        fprintf(stderr, "usage: %s FILE.tw\n", argv[0]);
        return 2;
    }
    if (fb_open(&file, BLOCK_OPEN_NAME, argv[1], 1) != 0 || (proc = VwAllocProc()) == NULL) {
        fprintf(stderr, "%s: cannot open\n", argv[1]);
        return 1;
    }

    /* VwLocalUp wraps the file in the filter's buffer and resets every output
     * routine, so register routines after it. Unregistered ids stay no-ops. */
    VwLocalUp(file, &cf, proc);
    if (cf == NULL) {
        fprintf(stderr, "out of memory\n");
        return 1;
    }
    VwSetSoRtn(SO_OUTCHAR, (SoRoutine)on_char, proc);
    VwSetSoRtn(SO_OUTSPECIAL, (SoRoutine)on_special, proc);
    VwSetSoRtn(SO_OUTBREAK, (SoRoutine)on_break, proc);
    VwSetUser((intptr_t)&host, 0, proc);

    VwStreamOpen(0, 0, 0, &info, proc);
    VwStreamSection(0, proc);
    /* Each read returns VWREAD_STOPPED or VWREAD_END_OF_DATA; only
     * SO_BREAK_END_OF_TEXT says the text is over. The bound guards against a
     * document that never ends. */
    while (!host.ended && reads++ < 1000000) VwStreamRead(cf, proc);

    VwStreamClose(0, 0);
    VwLocalDown(cf, &file, 0); /* frees the buffer, gives our file back */
    file->close(file);
    free(file);
    VwFreeProc(proc);
    return host.ended ? 0 : 1;
}
