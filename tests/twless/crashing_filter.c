/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
/* The real filter with a fault put into one of its reads, for twless's
 * tests of a crash in the filter: VwStreamRead number TWLESS_CRASH_AT raises
 * TWLESS_CRASH (segv, bus or abort). TWLESS_REAL_FILTER names the library
 * that does the work. */
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>

#include <twfilter/twfilter.h>

static VwStreamReadFn real_read;
static long reads;
static long crash_at = -1;
static int crash_signal = SIGSEGV;

static int32_t crashing_read(CharFile *charFile, VwProc *proc) {
    if (++reads == crash_at) {
        if (crash_signal == SIGABRT) abort();
        raise(crash_signal);
    }
    return real_read(charFile, proc);
}

void VwGetRtns(VwRoutine *table, uint32_t slots) {
    const char *real = getenv("TWLESS_REAL_FILTER");
    void *lib = real ? dlopen(real, RTLD_NOW | RTLD_LOCAL) : NULL;
    VwGetRtnsFn get = NULL;
    if (lib) *(void **)&get = dlsym(lib, "VwGetRtns");
    if (!get) {
        for (uint32_t i = 0; i < slots; ++i) table[i] = NULL;
        return;
    }
    get(table, slots);
    real_read = (VwStreamReadFn)table[VWRTN_STREAMREAD];
    table[VWRTN_STREAMREAD] = (VwRoutine)crashing_read;
    const char *at = getenv("TWLESS_CRASH_AT");
    const char *how = getenv("TWLESS_CRASH");
    crash_at = at ? atol(at) : -1;
    if (how && strcmp(how, "bus") == 0) crash_signal = SIGBUS;
    if (how && strcmp(how, "abort") == 0) crash_signal = SIGABRT;
}
