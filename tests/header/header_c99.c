/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
/*
 * The public header in strict C99, included first: every entry point has the
 * type of its table slot, the table holds those very routines, and the
 * documented sizes hold (FileInfo takes all that VwStreamOpen writes, each
 * VwGetInfo answer is as long as its id says). Exits 0 when every check holds.
 */
#include <twfilter/twfilter.h>

#include <stdio.h>

/* Compares the public header with the library it is linked to, from a plain C caller. The typed
   constants below bind each entry point to its typedef at compile time, and the check functions
   then call or compare through several of those constants at run time. CHECK prints a failed
   condition, adds to this counter and carries on, so one run can report several mismatches. main
   turns the counter into the exit status. */
static int failures = 0;

/* The do/while (0) shell makes the macro a single statement, so it can follow an if or a for
   without braces, as it does in the loops below. */
#define CHECK(cond)                                                    \
    do {                                                               \
        if (!(cond)) {                                                 \
            fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #cond); \
            ++failures;                                                \
        }                                                              \
    } while (0)

/* Every slot's typedef takes its entry point without a cast: a mismatch is a
 * compile error under -Werror. */
static const VwGetRtnsFn get_rtns = VwGetRtns;
static const VwStreamOpenFn stream_open = VwStreamOpen;
static const VwStreamSectionFn stream_section = VwStreamSection;
static const VwStreamReadFn stream_read = VwStreamRead;
static const VwStreamTellFn stream_tell = VwStreamTell;
static const VwStreamSeekFn stream_seek = VwStreamSeek;
static const VwGetInfoFn get_info = VwGetInfo;
static const VwGetDataFn get_data = VwGetData;
static const VwSetDataFn set_data = VwSetData;
static const VwLocalUpFn local_up = VwLocalUp;
static const VwLocalDownFn local_down = VwLocalDown;
static const VwAllocProcFn alloc_proc = VwAllocProc;
static const VwFreeProcFn free_proc = VwFreeProc;
static const VwSetUserFn set_user = VwSetUser;
static const VwSetSoRtnFn set_so_rtn = VwSetSoRtn;
static const VwStreamCloseFn stream_close = VwStreamClose;
static const VwStreamReadRecordFn stream_read_record = VwStreamReadRecord;
static const VwDoSpecialFn do_special = VwDoSpecial;

static void check_table(void) {
    VwRoutine table[VWRTN_COUNT];
    int i;
    /* SODummy marks a slot as not yet written. The two reserved slots must therefore be set to
       NULL by VwGetRtns itself; leaving them alone would fail the check. */
    for (i = 0; i < VWRTN_COUNT; ++i) table[i] = (VwRoutine)SODummy;
    get_rtns(table, VWRTN_COUNT);
    CHECK(table[VWRTN_STREAMOPEN] == (VwRoutine)stream_open);
    CHECK(table[VWRTN_STREAMSECTION] == (VwRoutine)stream_section);
    CHECK(table[VWRTN_STREAMREAD] == (VwRoutine)stream_read);
    CHECK(table[VWRTN_STREAMTELL] == (VwRoutine)stream_tell);
    CHECK(table[VWRTN_STREAMSEEK] == (VwRoutine)stream_seek);
    CHECK(table[VWRTN_GETINFO] == (VwRoutine)get_info);
    CHECK(table[VWRTN_GETDATA] == (VwRoutine)get_data);
    CHECK(table[VWRTN_SETDATA] == (VwRoutine)set_data);
    CHECK(table[VWRTN_LOCALUP] == (VwRoutine)local_up);
    CHECK(table[VWRTN_LOCALDOWN] == (VwRoutine)local_down);
    CHECK(table[VWRTN_ALLOCPROC] == (VwRoutine)alloc_proc);
    CHECK(table[VWRTN_FREEPROC] == (VwRoutine)free_proc);
    CHECK(table[VWRTN_SETUSER] == (VwRoutine)set_user);
    CHECK(table[VWRTN_SETSORTN] == (VwRoutine)set_so_rtn);
    CHECK(table[VWRTN_STREAMCLOSE] == (VwRoutine)stream_close);
    CHECK(table[VWRTN_RESERVED15] == NULL);
    CHECK(table[VWRTN_RESERVED16] == NULL);
    CHECK(table[VWRTN_STREAMREADRECORD] == (VwRoutine)stream_read_record);
    CHECK(table[VWRTN_DOSPECIAL] == (VwRoutine)do_special);
}

/* The layout a host relies on when it declares FileInfo itself. */
static void check_file_info(void) {
    /* A char array needs no alignment, so `after` starts right behind info. If VwStreamOpen wrote
       past the end of FileInfo, the bytes would land here and disturb the 0xA5 fill. */
    struct {
        FileInfo info;
        char after[16];
    } guarded;
    const char *name = TWFILTER_FORMAT_NAME;
    unsigned char *bytes = (unsigned char *)&guarded;
    VwProc *proc = alloc_proc();
    size_t i;

    /* Checked at run time because C99 has no static assertion. */
    CHECK(sizeof(FileInfo) == 14);
    CHECK(sizeof guarded.info.name == sizeof TWFILTER_FORMAT_NAME);
    for (i = 0; i < sizeof guarded; ++i) bytes[i] = 0xA5;
    CHECK(proc != NULL);
    if (proc == NULL) return;
    CHECK(stream_open(0, 0, 0, &guarded.info, proc) == 0);
    /* The instance can go before the results are examined, because info is the caller's own
       storage. */
    free_proc(proc);

    CHECK(guarded.info.type_code == TWFILTER_TYPE_CODE);
    CHECK(guarded.info.second == 1);
    /* The bound includes the terminator, so a name without its closing null fails as well. */
    for (i = 0; i < sizeof TWFILTER_FORMAT_NAME; ++i) CHECK(guarded.info.name[i] == name[i]);
    for (i = 0; i < sizeof guarded.after; ++i) CHECK((unsigned char)guarded.after[i] == 0xA5);
    CHECK(VwTwOverlayId[0].type_code == TWFILTER_TYPE_CODE);
    CHECK(VwTwOverlayId[0].file_id == TWFILTER_FILE_ID);
}

/* How many bytes of out an id writes: the last byte that differs from the
 * fill, over two fills, so a written byte equal to one fill still counts. out
 * holds the answer afterwards. */
static unsigned written_by(uint32_t id, unsigned char out[64], uint32_t *answered) {
    /* The two fills are bitwise complements: a byte that gets the same value in both rounds can
       match one of them at most. */
    static const unsigned char fills[2] = {0xA5, 0x5A};
    unsigned last = 0, f, i;
    for (f = 0; f < 2; ++f) {
        for (i = 0; i < 64; ++i) out[i] = fills[f];
        *answered = get_info(out, id, 0);
        /* i + 1 turns an index into a length, and last only grows. If bytes 0 and 1 change, the
           result is 2; an untouched byte before the last changed one is counted too. */
        for (i = 0; i < 64; ++i)
            if (out[i] != fills[f] && i + 1 > last) last = i + 1;
    }
    return last;
}

/* Places the two bytes in a uint16_t's own storage. The number is thus read in the machine's byte
   order, and p needs no particular alignment. */
static unsigned u16(const unsigned char *p) {
    uint16_t v;
    unsigned char *q = (unsigned char *)&v;
    q[0] = p[0];
    q[1] = p[1];
    return v;
}

static void check_info(void) {
    struct Answer {
        uint32_t id;
        unsigned bytes;
        long value; /* -1: text */
    };
    /* For the two-byte ids, value is the number that u16 must read. The pattern's four bytes are
       put together separately in the loop. */
    static const struct Answer answers[] = {
        {VWINFO_SAVE_SIZE, 2, VW_SAVE_SIZE},
        {VWINFO_DATA_SIZE, 2, 1088},
        {VWINFO_KEYWORDS_SIZE, 2, sizeof TwInit},
        {VWINFO_FIXED_400, 2, 400},
        {VWINFO_IDENTITY_SIZE, 2, sizeof VwTwOverlayId},
        {VWINFO_IDENTITY_COUNT, 2, 1},
        {VWINFO_FILE_IDS, 2, TWFILTER_FILE_ID},
        {VWINFO_BUILD_DATE, VWINFO_BUILD_DATE_SIZE, -1},
        {VWINFO_BUILD_TIME, VWINFO_BUILD_TIME_SIZE, -1},
        {VWINFO_FIXED_ZERO10, 2, 0},
        {VWINFO_FIXED_ZERO11, 2, 0},
        {VWINFO_PATTERN, 4, 0x12345678L},
    };
    unsigned char out[64];
    uint32_t answered = 0, pattern = 0;
    unsigned largest = 0, i;
    for (i = 0; i < sizeof answers / sizeof answers[0]; ++i) {
        const unsigned n = written_by(answers[i].id, out, &answered);
        CHECK(answered == 1);
        CHECK(n == answers[i].bytes);
        if (n > largest) largest = n;
        if (answers[i].bytes == 2) CHECK((long)u16(out) == answers[i].value);
        /* The text sizes include the terminator. Neither fill is zero, so a null found here was
           written by VwGetInfo. */
        if (answers[i].value == -1) CHECK(out[answers[i].bytes - 1] == '\0');
        if (answers[i].id == VWINFO_PATTERN) {
            unsigned char *q = (unsigned char *)&pattern;
            q[0] = out[0], q[1] = out[1], q[2] = out[2], q[3] = out[3];
            CHECK(pattern == 0x12345678u);
        }
    }
    /* Must equal the longest answer exactly: a smaller constant would let a host's buffer
       overflow, and a larger one fails here too. */
    CHECK(largest == VWINFO_MAX_SIZE);
    /* Ids that have no answer, 0 and the one after VWINFO_PATTERN, must return 0 and leave the
       buffer untouched. */
    CHECK(written_by(0, out, &answered) == 0 && answered == 0);
    CHECK(written_by(VWINFO_PATTERN + 1, out, &answered) == 0 && answered == 0);
    printf("VwGetInfo: %u ids, at most %u bytes each\n", i, largest);
}

static void check_version(void) {
    static const char expected[] = TWFILTER_EXPECTED_VERSION;
    static const char given[] = TWFILTER_VERSION_STRING;
    size_t i;
    CHECK(sizeof expected == sizeof given);
    /* Bounded by both sizes, so a difference in length is reported above without reading past the
       shorter string. */
    for (i = 0; i < sizeof given && i < sizeof expected; ++i) CHECK(given[i] == expected[i]);
    /* The comparison includes the version itself. For 1.2.3, the tests for 1.2.3 and 1.0.0 hold,
       while 2.0.0, 1.3.0 and 1.2.4 must not. */
    CHECK(TWFILTER_VERSION_AT_LEAST(TWFILTER_VERSION_MAJOR, TWFILTER_VERSION_MINOR, TWFILTER_VERSION_PATCH));
    CHECK(TWFILTER_VERSION_AT_LEAST(TWFILTER_VERSION_MAJOR, 0, 0));
    CHECK(!TWFILTER_VERSION_AT_LEAST(TWFILTER_VERSION_MAJOR + 1, 0, 0));
    CHECK(!TWFILTER_VERSION_AT_LEAST(TWFILTER_VERSION_MAJOR, TWFILTER_VERSION_MINOR + 1, 0));
    CHECK(!TWFILTER_VERSION_AT_LEAST(TWFILTER_VERSION_MAJOR, TWFILTER_VERSION_MINOR, TWFILTER_VERSION_PATCH + 1));
}

int main(void) {
    check_table();
    check_file_info();
    check_info();
    check_version();
    return failures == 0 ? 0 : 1;
}
