/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
/* The real filter with a fault put into one of its reads, for twless's
 * tests of a filter that fails: VwStreamRead number TWLESS_CRASH_AT raises
 * TWLESS_CRASH (segv, bus or abort), or with TWLESS_CRASH "hang" never
 * returns, or with "exit" calls exit(3) as a library that gives up might.
 * TWLESS_REAL_FILTER names the library that does the work. */
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <twfilter/twfilter.h>

enum fault { fault_signal, fault_hang, fault_exit };

static VwStreamReadFn real_read;
static long reads;
static long crash_at = -1;
static int crash_signal = SIGSEGV;
static enum fault how = fault_signal;

static int32_t crashing_read(CharFile *charFile, VwProc *proc) {
    if (++reads == crash_at) {
        if (how == fault_hang)
            for (;;) pause();
        if (how == fault_exit) exit(3);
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
    const char *kind = getenv("TWLESS_CRASH");
    crash_at = at ? atol(at) : -1;
    if (kind && strcmp(kind, "bus") == 0) crash_signal = SIGBUS;
    if (kind && strcmp(kind, "abort") == 0) crash_signal = SIGABRT;
    if (kind && strcmp(kind, "hang") == 0) how = fault_hang;
    if (kind && strcmp(kind, "exit") == 0) how = fault_exit;
}
